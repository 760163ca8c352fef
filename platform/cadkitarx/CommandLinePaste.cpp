// Pasting command texts onto the host's command line.
#include "platform/cadkitarx/CommandLinePaste.h"

#include "platform/host/editor/Editor.h"

void TarvexPasteToCommandLine(const CString& text, int /*flag1*/, int /*flag2*/)
{
    if (text.IsEmpty())
        return;
    host::editor::editor().sendStringToExecute(text.str());
}

void SwitchToACAD(CWnd* /*window*/, int /*flag*/) {}

void SwitchFromACAD(CWnd* /*window*/, int /*flag*/) {}
