// What the desktop's buttons and page headers do: each pastes its command onto the host's command
// line (after preparing settings or system variables where needed) or opens an outside program.
#pragma once

#include "platform/mfc/CString.h"

#include <span>

namespace plantools::desktop {

// A handler that only pastes a command.
struct PlainCommandItem {
    const char* name;    // the desktop item
    const char* command; // formatted with FmtCmd
    const char* option;  // null for none
    bool waits;          // lets the desktop wait for a modal dialog first
    int flag;            // first flag of the paste
};
std::span<const PlainCommandItem> plainCommandItems();
// The row of the item; null when the item has no plain handler.
const PlainCommandItem* findPlainCommandItem(const CString& itemName);

// The handler of every row of plainCommandItems(): nothing for an item without a row.
void onPlainCommandItem(CString itemName);

// The option of ELAYER for a value of ELAYERMODUS; empty for any other value.
CString elayerOption(int mode);
// The option of LEGENDE for the active planning type's and trade's dictionary keys.
CString legendOption(const CString& planningTypeKey, const CString& tradeKey);
// The scheme net type the last letter of a scheme button's name asks for; -1 for none.
int schemeNetTypeOfItem(const CString& itemName);
// The host's CECOLOR value for a text colour: "BYLAYER" (256), "BYBLOCK" (0), else the number.
CString colourSetting(int colour);

void onELayerHeader(CString itemName);
void onDrawingAidsButton(CString itemName);
void onPlotButton(CString itemName);
void onDwgConverterButton(CString itemName);
void onDxfConverterButton(CString itemName);
void onPropertiesHeader(CString itemName);
void onInlinePartsHeader(CString itemName);
void onPipeConstructionHeader(CString itemName);
void onLegendHeader(CString itemName);
void onSchemeButton(CString itemName);
void onMTextButton(CString itemName);
void onHygieneSettingsButton(CString itemName);
void onKelvorndeskBrowserButton(CString itemName);

// The handlers of buttons whose tools come with later parts of the module: the command is
// pasted as the tool's own handler would paste it.
void onHydraulicsButton(CString itemName);
void onFlatStationButton(CString itemName);
void onHygieneAssistantButton(CString itemName);
void onKvrnComposeButton(CString itemName);

// The web page of the drinking-water hygiene concept.
inline constexpr const char* kHygieneConceptPage = "https://www.kelvorn.de/trinkwasserhygiene";

} // namespace plantools::desktop
