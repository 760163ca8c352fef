// Parsing and applying the "#desktop" directive of command scripts.
#include "platform/deskshell/internal/DesktopDirective.h"

#include "platform/deskshell/CDesktopManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDialog.h"

#include <string>
#include <vector>

namespace deskshell::internal {
namespace {

// Turns the text after "#desktop" into calls on a CDesktopManager and reports the outcome as a
// tvx::Status. The registered handler hands the text to apply, which tries the list, show and
// press words first and takes whatever remains as an item followed by bar-separated control
// settings. Listing and showing write to the editor's command line, while pressing and setting are
// passed on to the desktop manager. The string views cut along the way point into the directive's
// text, so they are copied into strings before they go to the desktop.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitBars(std::string_view s)
{
    // Bars delimit without swallowing empty parts: "Item|A=1|" gives "Item", "A=1" and an empty
    // third part, and an empty text gives one empty part.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t bar = s.find('|');
        parts.push_back(trim(s.substr(0, bar)));
        if (bar == std::string_view::npos)
            return parts;
        s.remove_prefix(bar + 1);
    }
}

// Prints what the item's page shows, control by control, as the user would read it.
tvx::Status showPage(CDesktopManager& desktop, std::string_view name)
{
    DesktopItem* item = name.empty() ? nullptr : desktop.findItem(CString(name));
    if (!item)
        return tvx::Status::failure(1,
                                    "Kein Element \"" + std::string(name) + "\" auf dem Desktop.");
    // The cast gives null both for an item without a page and for a page that is no CDialog; both
    // end in status 4.
    const auto* page = dynamic_cast<const CDialog*>(desktop.ensurePage(*item));
    if (!page)
        return tvx::Status::failure(4,
                                    "Das Element \"" + std::string(name) + "\" hat keine Seite.");
    auto& commandLine = host::editor::editor().commandLine();
    // One transcript line per control, as the user reads them.
    const std::string text = page->describe();
    std::string_view lines = text;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        commandLine.printLine(std::string(lines.substr(0, end)));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return tvx::success();
}

tvx::Status apply(CDesktopManager& desktop, std::string_view rest)
{
    auto& commandLine = host::editor::editor().commandLine();
    // Only all-lower and all-upper spellings count. "List" falls through to the splitting below
    // and fails there for lack of a bar.
    if (rest == "list" || rest == "LIST") {
        commandLine.printLine("Desktop:");
        for (const std::string& line : desktop.describe())
            commandLine.printLine("  " + line);
        return tvx::success();
    }
    // The blank belongs to the match, so a bare "show" ends in the usage message.
    if (rest.substr(0, 5) == "show " || rest.substr(0, 5) == "SHOW ")
        return showPage(desktop, trim(rest.substr(5)));
    if (rest.substr(0, 6) == "press " || rest.substr(0, 6) == "PRESS ") {
        const std::string_view name = trim(rest.substr(6));
        if (name.empty())
            return tvx::Status::failure(2, "#desktop press needs an item name");
        return desktop.pressItem(CString(name));
    }
    const auto parts = splitBars(rest);
    if (parts.size() < 2 || parts[0].empty())
        return tvx::Status::failure(2, "#desktop needs \"list\", \"show <item>\", \"press <item>\" "
                                       "or \"<item>|<control>=<value>...\"");
    std::vector<std::pair<std::string, std::string>> controls;
    std::string button;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // The first equals sign divides, so "Text=a=b" sets "Text" to "a=b".
        const std::size_t eq = parts[i].find('=');
        if (eq == std::string_view::npos) {
            // A part without an equals sign names the button and is accepted only in last place;
            // the empty part left by a closing bar is refused as well.
            if (i + 1 != parts.size() || parts[i].empty())
                return tvx::Status::failure(2, "the button must come last: \"" +
                                                   std::string(parts[i]) + "\"");
            button = std::string(parts[i]);
        } else {
            controls.emplace_back(std::string(trim(parts[i].substr(0, eq))),
                                  std::string(trim(parts[i].substr(eq + 1))));
        }
    }
    // Reached only once every part has parsed, so a malformed directive sets no control.
    return desktop.setPageControls(CString(parts[0]), controls, button);
}

} // namespace

void registerDesktopDirective(CDesktopManager& desktop)
{
    // The handler keeps a reference, so the desktop must outlive the registration.
    host::editor::editor().commandLine().registerDirective(
        "desktop", [&desktop](std::string_view rest) { return apply(desktop, rest); });
}

} // namespace deskshell::internal
