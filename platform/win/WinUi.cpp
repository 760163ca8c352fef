// Ticks, message boxes and timers: the Win32 functions, served by the host's event loop and UI
// driver.
#include "platform/win/WinUi.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinModule.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace win {
namespace {

// Keeps two pieces of state between calls: the clock that ticks are read from, and a map from
// window timers to the ids the host loop gave them. SetTimer fills the map and KillTimer takes
// entries out, while timers without a window go by the loop's own id and have no entry. A firing
// timer hands its procedure the ticks of the chosen clock.
std::atomic<TickClock> g_tickClock{TickClock::HostLoop};

// Window timers by (window, id) -> the loop's timer id.
std::map<std::pair<HWND, UINT_PTR>, unsigned>& windowTimers()
{
    static std::map<std::pair<HWND, UINT_PTR>, unsigned> timers;
    return timers;
}

} // namespace

void setTickClock(TickClock clock)
{
    g_tickClock = clock;
}

} // namespace win

// The cast keeps the low 32 bits, so the count starts again at 0 after about 49.7 days; unsigned
// differences between ticks closer than that stay right.
DWORD GetTickCount()
{
    if (win::g_tickClock == win::TickClock::HostLoop)
        return static_cast<DWORD>(host::app::eventLoop().nowMs());
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

int MessageBoxW(HWND, LPCTSTR text, LPCTSTR caption, UINT type)
{
    return host::app::uiDriver().messageBox(caption ? caption : "", text ? text : "", type);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!proc) {
        win::setLastError(ERROR_INVALID_PARAMETER, "a timer needs a procedure to call");
        return 0;
    }
    auto& loop = host::app::eventLoop();
    if (!window) {
        // The loop's id is known only after the timer is set; the tick reads it from here.
        auto loopId = std::make_shared<unsigned>(0);
        *loopId = loop.setTimer(
            elapse, [proc, loopId] { proc(nullptr, WM_TIMER, *loopId, GetTickCount()); });
        return *loopId;
    }
    auto& timers = win::windowTimers();
    const auto key = std::make_pair(window, id);
    // The old loop timer must go first: once its id is overwritten, KillTimer could no longer
    // reach it.
    if (auto it = timers.find(key); it != timers.end())
        loop.killTimer(it->second);
    timers[key] =
        loop.setTimer(elapse, [proc, window, id] { proc(window, WM_TIMER, id, GetTickCount()); });
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    auto& loop = host::app::eventLoop();
    if (!window) {
        const auto loopId = static_cast<unsigned>(id);
        // UINT_PTR can be wider than the loop's ids: 0x100000001 would be cut to 1 and stop
        // another timer without this comparison.
        if (id != loopId || !loop.hasTimer(loopId))
            return FALSE;
        loop.killTimer(loopId);
        return TRUE;
    }
    auto& timers = win::windowTimers();
    auto it = timers.find(std::make_pair(window, id));
    if (it == timers.end())
        return FALSE;
    // Asked before killing, since the answer is the return value; the entry is erased in either
    // case.
    const bool had = loop.hasTimer(it->second);
    loop.killTimer(it->second);
    timers.erase(it);
    return had ? TRUE : FALSE;
}
