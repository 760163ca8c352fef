// The desktop of plantools: its items in the order the side panel shows them, each with its
// caption, handler and page factory.
#pragma once

#include "platform/deskshell/CDesktopManager.h"

#include <span>

namespace plantools::desktop {

// Where an item's caption comes from.
enum class CaptionKind {
    Translated,       // the translation of the source text
    Untranslated,     // the source text as it stands
    None,             // no caption
    UserSymbols,      // "%s ..." with the framework's display text of "USER_SYMBOLS"
    HygieneAssistant, // the edition's name of the hygiene assistant
    Step,             // "Schritt %d" with the number in `flag`
};

// When an item is added.
enum class ItemCondition {
    Always,
    DwgConverter, // the program folder holds "DwgConv\"
    DxfConverter, // the program folder holds "DxfConv\"
    KelvornEdition,
};

struct DesktopItemSpec {
    const char* name;
    deskshell::ItemKind kind;
    const char* caption; // German source text
    CaptionKind captionKind;
    deskshell::ItemHandler handler;
    deskshell::PageFactory factory;
    int flag; // of an expandable page; the number of a step label
    ItemCondition condition;
};

// All 91 items in order.
std::span<const DesktopItemSpec> desktopItemSpecs();

// The caption the item is added with; null for none.
CString desktopItemCaption(const DesktopItemSpec& spec);
// Whether the item is added in this installation and edition.
bool desktopItemWanted(const DesktopItemSpec& spec);

// Adds the items to the desktop in order; the symbol page gets the module's options dialog and
// command-line paste before it is added.
void addDesktopItems();

// Lends the spine's desktop build the items.
void installDesktop();

} // namespace plantools::desktop
