// The script directive "#desktop" through which a headless run uses the desktop.
#pragma once

namespace deskshell {
class CDesktopManager;
}

namespace deskshell::internal {

// "#desktop list" prints the items; "#desktop show <item>" prints the controls of its page;
// "#desktop press <item>" activates a button or header;
// "#desktop <item>|<control>=<value>|...|[<button>]" sets controls of the item's page and
// presses the page's button when one is named last.
void registerDesktopDirective(CDesktopManager& desktop);

} // namespace deskshell::internal
