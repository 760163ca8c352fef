// CDynSplashWnd: the one splash window: image, text line and a minimum time on screen.
#include "platform/basekit/CDynSplashWnd.h"

#include "platform/basekit/FilePaths.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"

namespace basekit {

CDynSplashWnd& CDynSplashWnd::GetInstance()
{
    static CDynSplashWnd splash;
    return splash;
}

bool CDynSplashWnd::SetImageFile(const CString& path)
{
    if (!CFilePath(path).Exists()) {
        m_image = CString();
        return false;
    }
    m_image = path;
    return true;
}

void CDynSplashWnd::SetText(const CString& text)
{
    m_text = text;
    if (m_visible && !text.IsEmpty())
        host::app::uiDriver().print("Splash: " + text.str());
}

void CDynSplashWnd::Show(bool show, HWND)
{
    host::app::EventLoop& loop = host::app::eventLoop();
    if (show) {
        if (m_visible || m_image.IsEmpty())
            return;
        if (m_closeTimer)
            loop.killTimer(m_closeTimer);
        m_closeTimer = 0;
        m_visible = true;
        m_shownAtMs = loop.nowMs();
        host::app::uiDriver().print("Splash: " + m_image.str());
        if (!m_text.IsEmpty())
            host::app::uiDriver().print("Splash: " + m_text.str());
        return;
    }
    if (!m_visible || m_closeTimer)
        return;
    const std::uint64_t shown = loop.nowMs() - m_shownAtMs;
    if (shown >= m_minShowMs) {
        close();
        return;
    }
    m_closeTimer = loop.setTimer(static_cast<unsigned>(m_minShowMs - shown), [this] { close(); });
}

void CDynSplashWnd::Destroy()
{
    close();
}

void CDynSplashWnd::close()
{
    if (m_closeTimer)
        host::app::eventLoop().killTimer(m_closeTimer);
    m_closeTimer = 0;
    if (!m_visible)
        return;
    m_visible = false;
    host::app::uiDriver().print("Splash: closed");
}

} // namespace basekit
