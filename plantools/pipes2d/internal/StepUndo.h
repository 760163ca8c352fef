// One undo step of the pipe tools over the host's undo group.
#pragma once

namespace plantools::pipes2d::internal {

// The host's undo group for one drawing step, opened once however deeply the tools nest (a cap
// drawn inside a pass of the pipe run belongs to the pass's step: a second group begun inside
// the first would end it early) and closed on every way out of the step.
class StepUndo {
public:
    explicit StepUndo(bool openNow = true);
    ~StepUndo();
    StepUndo(const StepUndo&) = delete;
    StepUndo& operator=(const StepUndo&) = delete;

    void open();
    void close();
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace plantools::pipes2d::internal
