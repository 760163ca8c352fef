// Routing the frame-element commands to the frame construction's handlers.
#include "bathsuite/walls/FrameCommandHooks.h"

#include "bathsuite/walls/CommandTable.h"

namespace bathsuite::walls {
namespace {

// Keeps one shared set of handlers, empty until the frame construction hands its own over, and
// sends the five frame commands through one null check.
FrameCommandHandlers g_handlers;

void run(FrameCommandHandler handler)
{
    if (handler)
        handler();
    else
        commandNotAvailable();
}

} // namespace

void setFrameCommandHandlers(const FrameCommandHandlers& handlers)
{
    // The whole set is replaced, so a handler left null here switches its command off again.
    g_handlers = handlers;
}

void changeProfileLengthCommand()
{
    run(g_handlers.changeProfileLength);
}

void measureDistanceCommand()
{
    run(g_handlers.measureDistance);
}

void drawProfileCommand()
{
    run(g_handlers.drawProfile);
}

void drawConnectorCommand()
{
    run(g_handlers.drawConnector);
}

void drawDoubleConnectorCommand()
{
    run(g_handlers.drawDoubleConnector);
}

} // namespace bathsuite::walls
