// The commands of the command table that work on frame elements: the wall base routes them to the
// handlers that the frame construction hands over, as it cannot name the construction itself.
#pragma once

namespace bathsuite::walls {

using FrameCommandHandler = void (*)();

struct FrameCommandHandlers {
    FrameCommandHandler changeProfileLength = nullptr;
    FrameCommandHandler measureDistance = nullptr;
    FrameCommandHandler drawProfile = nullptr;
    FrameCommandHandler drawConnector = nullptr;
    FrameCommandHandler drawDoubleConnector = nullptr;
};

void setFrameCommandHandlers(const FrameCommandHandlers& handlers);

// Each runs its handler; without one it says that the command is not available.
void changeProfileLengthCommand();
void measureDistanceCommand();
void drawProfileCommand();
void drawConnectorCommand();
void drawDoubleConnectorCommand();

} // namespace bathsuite::walls
