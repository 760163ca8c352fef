// TimingTrace: times a long operation and adds its milliseconds to a named counter.
#pragma once

#include "platform/mfc/CString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plantools::app {

// Totals of several traces: the names in the order they first appeared, and milliseconds by name.
struct TimingStats {
    std::vector<CString> names;
    std::map<CString, std::uint32_t> totals;
};

// Adds `value` to the counter `name` (created with 0, its name listed on first use); returns
// the counter.
std::uint32_t* addToNamedCounter(TimingStats& sink, const CString& name, std::uint32_t value);

class TimingTrace {
public:
    TimingTrace(const CString& name, const char* label, TimingStats* sink = nullptr);
    // A running trace adds its time to the sink; it prints nothing, its time is no message.
    ~TimingTrace();
    TimingTrace(const TimingTrace&) = delete;
    TimingTrace& operator=(const TimingTrace&) = delete;

    void start();
    // Stops the clock; the time up to here is what the trace counts.
    void pause();
    bool isRunning() const { return m_running; }

    // "Time for '<label>': <ms> msec\n", with the trace's own label when `label` is null.
    CString format(const char* label = nullptr) const;

private:
    std::uint32_t elapsed() const;

    CString m_name;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_stopTick = 0;
    TimingStats* m_sink = nullptr;
    std::uint32_t m_paused = 0;
    // Ticks start at 0 on the host's virtual clock, so a start tick of 0 cannot mean "idle".
    bool m_running = false;
    std::string m_label;
};

} // namespace plantools::app
