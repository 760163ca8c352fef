// The one user-interface loop: posted work and thread timers, on virtual time in a headless run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace host::app {

class EventLoop {
public:
    // A timer that keeps firing every elapseMs until killed, as a thread timer does.
    // Returns its id (never 0). An elapse of 0 fires at the next run.
    unsigned setTimer(unsigned elapseMs, std::function<void()> onTick);
    void killTimer(unsigned id);
    bool hasTimer(unsigned id) const;

    // Work to run on the loop after the current input has been handled.
    void post(std::function<void()> work);
    // Runs the posted work only, as a window receives its messages while a command waits for
    // input; timers wait for the loop. True when there was any.
    bool deliverPosted() { return runPosted(); }

    // Runs posted work and due timers; while a timer is set, advances virtual time to the
    // next one. A timer that never stops would hang the host, so one call runs at most
    // kMaxTicksPerRun timer ticks; it returns false when that bound cut the run short.
    bool runUntilIdle();

    // Virtual milliseconds since the loop started.
    uint64_t nowMs() const { return m_nowMs; }
    // Lets virtual time pass (a script's wait): fires the timers that fall due meanwhile.
    bool advance(uint64_t ms);

    // Clears timers and posted work (host shutdown, test isolation).
    void reset();

    static constexpr unsigned kMaxTicksPerRun = 10000;

private:
    struct Timer {
        unsigned elapseMs = 0;
        uint64_t dueMs = 0;
        std::function<void()> onTick;
    };
    bool runPosted();
    bool runTimersUntil(uint64_t limitMs, unsigned& ticks);

    std::deque<std::function<void()>> m_posted;
    std::map<unsigned, Timer> m_timers;
    unsigned m_nextId = 1;
    uint64_t m_nowMs = 0;
};

// The process's loop.
EventLoop& eventLoop();

} // namespace host::app
