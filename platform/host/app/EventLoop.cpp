// The one user-interface loop: posted work and thread timers on virtual time.
#include "platform/host/app/EventLoop.h"

#include <limits>

namespace host::app {

unsigned EventLoop::setTimer(unsigned elapseMs, std::function<void()> onTick)
{
    unsigned id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    m_timers[id] = Timer{elapseMs, m_nowMs + elapseMs, std::move(onTick)};
    return id;
}

void EventLoop::killTimer(unsigned id)
{
    m_timers.erase(id);
}

bool EventLoop::hasTimer(unsigned id) const
{
    return m_timers.count(id) != 0;
}

void EventLoop::post(std::function<void()> work)
{
    m_posted.push_back(std::move(work));
}

bool EventLoop::runPosted()
{
    bool ran = false;
    while (!m_posted.empty()) {
        auto work = std::move(m_posted.front());
        m_posted.pop_front();
        if (work)
            work();
        ran = true;
    }
    return ran;
}

// Fires, in due order, every timer due no later than limitMs, moving virtual time forward to
// each. Returns false when the tick bound was reached first.
bool EventLoop::runTimersUntil(uint64_t limitMs, unsigned& ticks)
{
    for (;;) {
        runPosted();
        if (m_timers.empty())
            return true;
        auto next = m_timers.begin();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.dueMs < next->second.dueMs)
                next = it;
        if (next->second.dueMs > limitMs)
            return true;
        if (ticks >= kMaxTicksPerRun)
            return false;
        ++ticks;
        if (next->second.dueMs > m_nowMs)
            m_nowMs = next->second.dueMs;
        // Reschedule before the tick: the handler may kill or reset its own timer.
        next->second.dueMs = m_nowMs + (next->second.elapseMs == 0 ? 1 : next->second.elapseMs);
        auto onTick = next->second.onTick;
        if (onTick)
            onTick();
    }
}

bool EventLoop::runUntilIdle()
{
    unsigned ticks = 0;
    return runTimersUntil(std::numeric_limits<uint64_t>::max(), ticks);
}

bool EventLoop::advance(uint64_t ms)
{
    unsigned ticks = 0;
    uint64_t target = m_nowMs + ms;
    bool ok = runTimersUntil(target, ticks);
    if (ok && m_nowMs < target)
        m_nowMs = target;
    return ok;
}

void EventLoop::reset()
{
    m_posted.clear();
    m_timers.clear();
}

EventLoop& eventLoop()
{
    static EventLoop loop;
    return loop;
}

} // namespace host::app
