// CDynSplashWnd: the one splash window: image, text line and a minimum time on screen.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

namespace basekit {

// Headless, the window is a record: showing, text changes while shown and closing are
// printed to the command line ("Splash: ..."). Its minimum show time runs on the host's
// (virtual) clock: released early, it closes by a timer once the time is up.
class CDynSplashWnd {
public:
    static CDynSplashWnd& GetInstance();

    // False, and no image, when the file does not exist.
    bool SetImageFile(const CString& path);
    const CString& GetImageFile() const { return m_image; }
    void SetMinShowTime(unsigned ms) { m_minShowMs = ms; }
    unsigned GetMinShowTime() const { return m_minShowMs; }
    void SetText(const CString& text);
    const CString& GetText() const { return m_text; }

    // Shows the splash over `parent` (needs an image); Show(false, ...) releases it: it
    // closes at once when its minimum time is over, else when it is.
    void Show(bool show, HWND parent);
    // Closes at once (the window-destroy message).
    void Destroy();
    bool IsVisible() const { return m_visible; }

private:
    CDynSplashWnd() = default;
    void close();

    CString m_image;
    CString m_text;
    unsigned m_minShowMs = 0;
    bool m_visible = false;
    std::uint64_t m_shownAtMs = 0;
    unsigned m_closeTimer = 0;
};

} // namespace basekit

using basekit::CDynSplashWnd;
