// One undo step of the pipe tools over the host's undo group.
#include "plantools/pipes2d/internal/StepUndo.h"

#include "plantools/app/ScopeGuards.h"

namespace plantools::pipes2d::internal {

namespace {

int& openSteps()
{
    static int depth = 0;
    return depth;
}

} // namespace

StepUndo::StepUndo(bool openNow)
{
    if (openNow)
        open();
}

StepUndo::~StepUndo()
{
    close();
}

void StepUndo::open()
{
    if (m_open)
        return;
    m_open = true;
    if (openSteps()++ == 0)
        plantools::app::beginUndoGroup();
}

void StepUndo::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (--openSteps() == 0)
        plantools::app::endUndoGroup();
}

} // namespace plantools::pipes2d::internal
