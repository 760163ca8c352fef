// advMessageBox over the host's UI driver: printed, answered from the queued answers.
#include "platform/basekit/AdvMessageBox.h"

#include "platform/basekit/StringTools.h"
#include "platform/host/app/UiDriver.h"

#include <string>
#include <vector>

namespace basekit {

namespace {

// The tick from a dialog answer naming the box by its title: the control is named by the
// check box's text (or "Check"), its value "1" or "0". Anything else is reported and leaves
// the tick as it was.
void applyTickAnswer(const host::app::DialogAnswer& answer, const std::string& checkText,
                     BOOL& ticked)
{
    auto& ui = host::app::uiDriver();
    for (const auto& [control, value] : answer.controls) {
        if (control != checkText && control != "Check") {
            ui.print("Message box: no check box \"" + control + "\"");
            continue;
        }
        if (value == "1")
            ticked = TRUE;
        else if (value == "0")
            ticked = FALSE;
        else
            ui.print("Message box: a check box takes 1 or 0, not \"" + value + "\"");
    }
}

} // namespace

int advMessageBox(LPCTSTR text, LPCTSTR buttons, UINT style, LPCTSTR title, LPCTSTR checkText,
                  BOOL* ticked)
{
    auto& ui = host::app::uiDriver();
    // No captions at all is a plain message box; otherwise every field is a button, empty ones too.
    const std::vector<CString> captions =
        buttons && *buttons ? splitText(buttons, ';') : std::vector<CString>();
    const std::string caption = title ? title : "";
    const bool hasCheck = checkText && *checkText && ticked;

    if (hasCheck) {
        if (auto answer = ui.takeDialogAnswer(caption))
            applyTickAnswer(*answer, checkText, *ticked);
    }

    std::string shown = text ? text : "";
    if (!captions.empty()) {
        shown += "\n";
        for (size_t i = 0; i < captions.size(); ++i)
            shown += (i ? " [" : "[") + std::to_string(i + 1) + ": " + captions[i].str() + "]";
    }
    if (hasCheck)
        shown += std::string("\n") + (*ticked ? "[x] " : "[ ] ") + checkText;

    if (captions.empty())
        return ui.messageBox(caption, shown, style);

    // Own captions: the box is asked as a one-button box with the style's icon, so that no
    // answer gives the first button; a queued answer is a button number from 1.
    const int answer = ui.messageBox(caption, shown, style & 0xF0u);
    if (answer >= 1 && answer <= static_cast<int>(captions.size()))
        return answer - 1;
    return kClosedWithoutButton;
}

int advMessageBox(LPCTSTR text, LPCTSTR title, UINT style, LPCTSTR checkText, BOOL* ticked)
{
    return advMessageBox(text, nullptr, style, title, checkText, ticked);
}

} // namespace basekit
