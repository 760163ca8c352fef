// Pasting command texts onto the host's command line.
#include "platform/cadkitarx/CommandLinePaste.h"

#include "platform/host/editor/Editor.h"

void TarvexPasteToCommandLine(const CString& text, int /*flag1*/, int /*flag2*/)
{
    if (text.IsEmpty())
        return;
    host::editor::editor().sendStringToExecute(text.str());
}

namespace {

CWnd*& switchedWindow()
{
    static CWnd* window = nullptr;
    return window;
}

} // namespace

void SwitchToACAD(CWnd* window, int /*flag*/)
{
    switchedWindow() = window;
}

void SwitchFromACAD(CWnd* window, int /*flag*/)
{
    if (switchedWindow() == window)
        switchedWindow() = nullptr;
}

CWnd* GetWindowSwitchedToACAD()
{
    return switchedWindow();
}
