// What the hygiene and sprinkler selection trees share: the selection tables of a level under a
// catalogue table, the files a selection row names, and filling a dialog's list with entries.
#pragma once

#include "platform/mfc/CString.h"

#include <functional>
#include <string>

class CListModel;
class CWnd;

namespace matlib {
struct Table;
}

namespace CatalogSelection {

// Selection levels a catalogue may nest: the shipped ones use three or four. A deeper tree is a
// broken or hostile file; each level is loaded a call deeper, so it is refused whole instead.
inline constexpr int kMaxSelectionLevels = 32;

// Whether `parent` holds the first selection table of the level, "AUSWAHL<level>_1".
bool hasSelectionTable(const matlib::Table& parent, int level);

// Loads the selection tables of the level under `parent` with `loadChild`, each with the levels
// below it; false as soon as one nests deeper than kMaxSelectionLevels.
bool loadSelectionLevel(const matlib::Table& parent, int level,
                        const std::function<bool(const matlib::Table&)>& loadChild);

// Says that the catalogue of that material-data file nests its selections too deep and is left
// out.
void reportTooDeep(const CString& file);

// Calls `each` with the tables "AUSWAHL<level>_1", "AUSWAHL<level>_2", ... under `parent` in the
// selected material data, up to the first number that is missing.
void forEachSelectionTable(const matlib::Table& parent, int level,
                           const std::function<void(const matlib::Table&)>& each);

// A drawing or data-sheet name of a selection row completed to its file: `extension` (".dwg",
// ".pdf") added when the name has no dot, then the data folder, the sub-folder ("2D/", "3D/",
// "PDF/") and the name. An empty name stays empty.
CString selectionFile(const CString& name, const CString& folder, const char* subFolder,
                      const char* extension);
// The data sheet's file: as selectionFile under "PDF/", then localised.
CString selectionDataSheet(const CString& name, const CString& folder);
// A catalogue text as the user's language shows it.
CString selectionDataText(const CString& text);

// Adds an item with the entry as item data; with `sorted` it goes before the first item whose
// text sorts after its own, else at the end.
void addListEntry(CListModel& list, const CString& text, const void* entry, bool sorted);

// The picture of a selection with the sensors' suffix ("_T1_Q3"): every "." of the path becomes
// the suffix followed by "."; the path unchanged when the suffix is empty.
CString pictureVariant(const CString& picture, const CString& suffix);

// Why a chosen product cannot be placed: no manufacturer, no selection, or its drawing missing;
// empty when it can.
CString placementRefusal(bool hasManufacturer, bool hasSelection, const CString& drawing);

// A point of a script's mouse input "x,y" (client coordinates); false for anything else.
bool parseClientPoint(const std::string& value, int& x, int& y);

// What an assistant dialog shows, as a dialog describes itself, with hidden controls marked.
std::string describeShown(const CWnd& dialog, const std::string& head);

} // namespace CatalogSelection
