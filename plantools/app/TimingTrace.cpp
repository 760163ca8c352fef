// TimingTrace: times a long operation and adds its milliseconds to a named counter.
#include "plantools/app/TimingTrace.h"

#include "platform/win/WinUi.h"

namespace plantools::app {

std::uint32_t* addToNamedCounter(TimingStats& sink, const CString& name, std::uint32_t value)
{
    auto it = sink.totals.find(name);
    if (it == sink.totals.end()) {
        sink.names.push_back(name);
        it = sink.totals.emplace(name, 0).first;
    }
    it->second += value;
    return &it->second;
}

TimingTrace::TimingTrace(const CString& name, const char* label, TimingStats* sink)
    : m_name(name), m_sink(sink), m_label(label ? label : "")
{
}

TimingTrace::~TimingTrace()
{
    if (!isRunning())
        return;
    // The time went to a debugger's output, which this host does not have: standard error is the
    // user's, where a run's errors are read, and a timing line there would look like one.
    if (m_sink)
        addToNamedCounter(*m_sink, m_name, elapsed());
    m_startTick = 0;
    m_running = false;
    m_paused = 0;
}

void TimingTrace::start()
{
    m_startTick = GetTickCount();
    m_running = true;
    m_paused = 0;
}

void TimingTrace::pause()
{
    if (!isRunning() || m_paused)
        return;
    m_stopTick = GetTickCount();
    m_paused = 1;
}

std::uint32_t TimingTrace::elapsed() const
{
    return (m_paused ? m_stopTick : GetTickCount()) - m_startTick;
}

CString TimingTrace::format(const char* label) const
{
    CString text;
    text.Format("Time for '%s': %u msec\n", label ? label : m_label.c_str(),
                static_cast<unsigned>(GetTickCount() - m_startTick));
    return text;
}

} // namespace plantools::app
