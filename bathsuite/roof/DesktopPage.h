// The desktop page "Badplanung" of bathsuite with its buttons, the module's application
// information with its layer components, and its print topics.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace bathsuite::roof {

struct DesktopButton {
    const char* name;
    const char* caption;
    const char* command; // null for the label
    bool translated;
};

// The page's controls in the order they are added.
std::span<const DesktopButton> desktopButtons();

// The print topics' source texts, in the order they are added.
inline constexpr const char* kTopicMaterial = "@Druckthema@Material-Stückliste";
inline constexpr const char* kTopicPanelling = "@Druckthema@Beplankungsliste";
inline constexpr const char* kTopicSawSorted = "@Druckthema@Sägeliste - sortiert";
inline constexpr const char* kTopicSawOptimised = "@Druckthema@Sägeliste - optimiert";

// Adds the page, the application information and the print topics of the application.
void buildBathsuiteDesktop(const CString& appName);
// Takes them away again; the result of removing the application information.
bool removeBathsuiteDesktop(const CString& appName);

} // namespace bathsuite::roof
