// The selection tables, row files and list entries that the hygiene and sprinkler trees share.
#include "plantools/equipment/CatalogSelection.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

#include <cstdio>

namespace CatalogSelection {

// Tries the names AUSWAHL2_1, AUSWAHL2_2 and so on for level 2 and ends at the first that is not
// found. The numbers must therefore run from 1 without a gap: if _3 is absent, _4 is not visited.
void forEachSelectionTable(const matlib::Table& parent, int level,
                           const std::function<void(const matlib::Table&)>& each)
{
    CString base;
    base.Format("%s%d", "AUSWAHL", level);
    for (int k = 1;; ++k) {
        CString name;
        name.Format("%s_%d", base.GetString(), k);
        const matlib::Table* table = nullptr;
        if (matlib::findTable(name, &parent, table) != matlib::kOk || !table)
            return;
        each(*table);
    }
}

// Looking for number 1 is enough, since forEachSelectionTable starts there and would visit nothing
// without it.
bool hasSelectionTable(const matlib::Table& parent, int level)
{
    CString name;
    name.Format("%s%d_1", "AUSWAHL", level);
    const matlib::Table* table = nullptr;
    return matlib::findTable(name, &parent, table) == matlib::kOk && table;
}

// False means that a child failed to load or that tables exist below the permitted depth. A level
// without tables counts as loaded.
bool loadSelectionLevel(const matlib::Table& parent, int level,
                        const std::function<bool(const matlib::Table&)>& loadChild)
{
    // Past the deepest level nothing is loaded. The result is true only if there is nothing there
    // to load.
    if (level > kMaxSelectionLevels)
        return !hasSelectionTable(parent, level);
    bool loaded = true;
    forEachSelectionTable(parent, level, [&](const matlib::Table& table) {
        // The walk itself cannot be stopped, so after the first failure the remaining tables are
        // passed over without loading.
        if (loaded)
            loaded = loadChild(table);
    });
    return loaded;
}

void reportTooDeep(const CString& file)
{
    CString text;
    text.Format(plantools::app::translate("Die Auswahl ist tiefer als %d Ebenen verschachtelt, "
                                          "der Katalog wird nicht geladen.")
                    .GetString(),
                kMaxSelectionLevels);
    host::editor::acutPrintf("\n%s: %s\n", file.GetString(), text.GetString());
}

// Folder, subfolder and name are joined as they are, so both folders must bring their closing
// slash. With "PDF/" and ".pdf", the name X1 in Kat/ gives Kat/PDF/X1.pdf. A name that already
// contains a dot gets no extension, and an empty name stays empty.
CString selectionFile(const CString& name, const CString& folder, const char* subFolder,
                      const char* extension)
{
    if (name.IsEmpty())
        return name;
    CString file = name;
    if (file.Find('.') < 0)
        file += extension;
    return folder + subFolder + file;
}

CString selectionDataSheet(const CString& name, const CString& folder)
{
    // Without a name there is no sheet, and the localizer is not asked.
    if (name.IsEmpty())
        return name;
    return basekit::CLocalizer::GetLocalizedFileEx(selectionFile(name, folder, "PDF/", ".pdf"), 1,
                                                   1, 0, 0);
}

// Texts from the catalogue go through the data text lookup and not through translate(), which
// serves the program's own wording.
CString selectionDataText(const CString& text)
{
    return basekit::CTranslationManager::GetInstance().GetDataText(
        text, plantools::app::translationModule());
}

// The list keeps only the address of the entry, so the entry must live as long as the list uses
// it. Sorted insertion assumes that the items are already in order; an equal text goes behind
// those present.
void addListEntry(CListModel& list, const CString& text, const void* entry, bool sorted)
{
    int at = list.GetCount();
    if (sorted)
        for (int i = 0; i < list.GetCount(); ++i) {
            const CString& other = list.state().items[static_cast<std::size_t>(i)].text;
            if (text.Compare(other.GetString()) < 0) {
                at = i;
                break;
            }
        }
    // The data is attached at the index InsertString returns, not at the one asked for.
    const int item = list.InsertString(at, text.GetString());
    list.SetItemData(item, reinterpret_cast<DWORD_PTR>(entry));
}

// Puts the suffix before the dot: bild.png with _2 becomes bild_2.png. Every dot is replaced, so
// the name should contain just one, and a name without a dot comes back unchanged.
CString pictureVariant(const CString& picture, const CString& suffix)
{
    if (suffix.IsEmpty())
        return picture;
    CString variant = picture;
    variant.Replace(".", (suffix + ".").GetString());
    return variant;
}

// An empty result means that placing may go ahead. The checks follow the order of the user's
// steps, so the message names the first one still open.
CString placementRefusal(bool hasManufacturer, bool hasSelection, const CString& drawing)
{
    if (!hasManufacturer)
        return plantools::app::translate("Es muss zuvor ein Hersteller ausgewählt werden.");
    if (!hasSelection)
        return plantools::app::translate("Es muss zuvor eine gültige Auswahl getroffen werden.");
    if (drawing.IsEmpty() || !host::dxf::findBlockFile(drawing.str(), {}))
        return "Element is not available.\nPath: " + drawing;
    return {};
}

// The trailing %c catches anything after the second number: "12,34" converts two values and is
// accepted, "12,34x" converts three and "12" only one. x and y may have been written even when the
// result is false.
bool parseClientPoint(const std::string& value, int& x, int& y)
{
    char rest = 0;
    return std::sscanf(value.c_str(), "%d,%d%c", &x, &y, &rest) == 2;
}

// Writes the head and then one line for each control, with name, kind and value. Disabled and
// hidden controls are listed too and marked as such.
std::string describeShown(const CWnd& dialog, const std::string& head)
{
    std::string out = head;
    for (const CWnd* control : dialog.controls()) {
        const mfc::ControlState& state = control->state();
        out += "  " + state.name + " (" + mfc::kindName(state.kind) +
               ") = " + CWnd::controlValue(*control);
        if (!state.enabled)
            out += " [disabled]";
        if (!state.visible)
            out += " [hidden]";
        out += '\n';
    }
    return out;
}

} // namespace CatalogSelection
