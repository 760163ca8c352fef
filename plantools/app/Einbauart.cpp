// The installation types of potable-water connection boxes, kept for the whole module.
#include "plantools/app/Einbauart.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/db/Database.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

#include <cstdlib>
#include <vector>

namespace {

// Keeps one list of installation types, with the current selection, for the whole module and keeps
// it in step with the settings and a combo box. loadEinbauartList rebuilds the list from the
// stored catalogue's material data and restores the stored key; fillEinbauartCombo then shows it,
// and storeEinbauartSelection or selectEinbauartByKey moves the selection. List index and combo
// position are the same number throughout, with the "none" entry at 0. chooseEinbauartCatalog lets
// the user switch catalogue and runs load and fill again.
constexpr const char* kNoneKey = "_NONE_";
constexpr const char* kStoredKey = "EINBAUART_KZL";

constexpr const char* kEinbauartRange = "RS_TW";

// names and keys are parallel: the same index describes one type, so both have to grow and shrink
// together.
struct EinbauartList {
    std::vector<CString> names;
    std::vector<CString> keys;
    // -1 means no selection, 0 the "none" entry, and higher values a real type.
    int selected = -1;
    // While true, a load may switch to the catalogue of the manufacturer already stored under
    // HERSTELLER_KATALOG1988. It is false only while a catalogue picked by hand is being loaded,
    // unless a caller turns it off.
    bool followManufacturer = true;
    CString loadedCatalog;
    CString loadedManufacturer;
    bool menuBuilt = false;
    CString menu;
    // Catalogue ids in menu order; the number in a menu item is the index into this vector.
    std::vector<CString> menuIds;
};

EinbauartList& list()
{
    static EinbauartList state;
    return state;
}

int indexOfKey(const CString& key)
{
    const auto& keys = list().keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return static_cast<int>(i);
    return -1;
}

// Puts the "none" entry in when the list is still empty, so that appending or showing types before
// any load keeps index 0 reserved for it.
void ensureNoneEntry()
{
    EinbauartList& state = list();
    if (state.names.empty()) {
        state.names.push_back(getEinbauartNoneText());
        state.keys.push_back(kNoneKey);
    }
}

bool validIndex(int index)
{
    return index >= 0 && index < static_cast<int>(list().keys.size());
}

// A value of a field of "DIN1988.Texte": the row that the field names holds, after the name,
// the display text (selector 0) and the key (selector 1); the second selector names the entry
// and picks nothing within it.
bool einbauartDinValue(const matlib::Table& table, const CString& field, int selector,
                       int /*entry*/, CString& value)
{
    // The first row bearing the field's name decides; if its value cannot be read the search ends
    // there with false and later rows are not tried.
    for (int row = matlib::firstRow(table); row >= 0; row = matlib::nextRow(table, row)) {
        CString name;
        if (matlib::readText(table, row, 0, 0, name) != matlib::kOk || name != field)
            continue;
        const int result = selector == 1 ? matlib::readKey(table, row, 0, 2, value)
                                         : matlib::readText(table, row, 0, 1, value);
        return result == matlib::kOk;
    }
    return false;
}

// The installation types of the selected material data's "DIN1988.Texte", appended to the list.
void einbauartReadTypes(const matlib::Table& table)
{
    // The fields are numbered from Einbauart0 without gaps. The first number without a key ends
    // the reading, so with Einbauart0, 1 and 3 present only the first two are taken.
    for (int i = 0;; ++i) {
        CString field;
        field.Format("Einbauart%d", i);
        CString key;
        if (!einbauartDinValue(table, field, 1, i, key))
            break;
        CString text;
        // A type without a display text, or with a key already listed, is left out, but the
        // reading goes on with the next number.
        if (einbauartDinValue(table, field, 0, 0, text) && indexOfKey(key) < 0) {
            list().names.push_back(text);
            list().keys.push_back(key);
        }
    }
}

// The manufacturer's name of the catalogue's potable-water material data; empty when it has none.
CString einbauartManufacturerOf(const catalogkit::tvxCatalogInfo& catalog)
{
    return catalogkit::tvxCatalogManager::instance().ensureMMDLoaded(catalog, kEinbauartRange);
}

} // namespace

CString getEinbauartNoneText()
{
    return plantools::app::translate("@Einbauart@keine");
}

// Runs in three stages: reset to the "none" entry, read the types of the catalogue in the settings
// if there is one, then match the stored key against the new list. The key has to come last,
// because its index is only known once the types are in.
void loadEinbauartList()
{
    EinbauartList& state = list();
    state.loadedCatalog.Empty();
    state.loadedManufacturer.Empty();
    // Resizing to one drops the types of an earlier load and also creates the entry when the list
    // was empty.
    state.names.resize(1);
    state.keys.resize(1);
    state.names[0] = getEinbauartNoneText();
    state.keys[0] = kNoneKey;
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    // Only the editions with manufacturer catalogues choose one.
    const CString catalogId = HmVersionIs(eHmTarvex) || HmVersionIs(eHmAquaterm)
                                  ? store->getString("EINBAUART_CATALOGID", 0)
                                  : CString();
    auto& catalogs = catalogkit::tvxCatalogManager::instance();
    const catalogkit::tvxCatalogInfo* catalog =
        catalogId.IsEmpty() ? nullptr : catalogs.findCatalogInfo(catalogId);
    if (catalog) {
        state.loadedCatalog = catalogId;
        CString manufacturer = einbauartManufacturerOf(*catalog);
        const CString followed = store->getString("HERSTELLER_KATALOG1988", 2);
        // Applies when the stored catalogue belongs to another manufacturer than the one recorded.
        // The first catalogue of the recorded manufacturer is taken and stored instead; if none is
        // found, the stored catalogue stays in use.
        if (!manufacturer.IsEmpty() && state.followManufacturer && !followed.IsEmpty() &&
            followed != manufacturer) {
            std::vector<const catalogkit::tvxCatalogInfo*> all;
            catalogs.getCatalogList(all, nullptr, kEinbauartRange);
            for (const catalogkit::tvxCatalogInfo* other : all)
                if (einbauartManufacturerOf(*other) == followed) {
                    manufacturer = followed;
                    store->set("EINBAUART_CATALOGID", other->getStrID(), 0);
                    state.loadedCatalog = other->getStrID();
                    break;
                }
        }
        const matlib::Table* texts = nullptr;
        // The material data has to be selected before findTable, which names only the table and
        // searches the selected data. A manufacturer without this table leaves the list at "none".
        if (!manufacturer.IsEmpty() && matlib::selectMatData(manufacturer) >= 0 &&
            matlib::findTable("DIN1988.Texte", nullptr, texts) == matlib::kOk && texts) {
            state.loadedManufacturer = manufacturer;
            const matlib::Table* strings = nullptr;
            // With following off, the choice is the user's, so it is written back as the recorded
            // manufacturer. Later loads that follow then stay with it.
            if (!state.followManufacturer &&
                matlib::findTable("StringTable", nullptr, strings) == matlib::kOk) {
                store->set("HERSTELLER_DIN1988",
                           matlib::stringTableText(matlib::stringTableRow("HERSTELLERNAME")), 2);
                store->set("HERSTELLER_KATALOG1988", manufacturer, 2);
            }
            einbauartReadTypes(*texts);
        }
    }
    host::db::Database* db = host::db::workingDatabase();
    // The modified state is saved here and put back at the end, so that writing the key below does
    // not by itself leave the drawing marked as changed.
    const int modified = db ? db->dbmod() : 0;
    CString stored;
    store->get(kStoredKey, stored, 2);
    const int index = stored.IsEmpty() ? 0 : indexOfKey(stored);
    // A key missing from the new list, for instance one from another manufacturer's catalogue,
    // gives -1 and falls back to 0. The line below then stores "_NONE_" in its place.
    state.selected = index > 0 ? index : 0;
    store->set(kStoredKey, state.keys[static_cast<std::size_t>(state.selected)], 0);
    if (db)
        db->setDbmod(modified);
}

// Duplicates are judged by key alone; two types may share a display name. A rejected type leaves
// the list unchanged.
bool appendEinbauart(const CString& displayName, const CString& key)
{
    ensureNoneEntry();
    if (indexOfKey(key) >= 0)
        return false;
    list().names.push_back(displayName);
    list().keys.push_back(key);
    return true;
}

void fillEinbauartCombo(CComboBox& combo)
{
    ensureNoneEntry();
    EinbauartList& state = list();
    combo.ResetContent();
    // Strings go in by list order, and the combo has to keep that order: storeEinbauartSelection
    // takes the combo's position as the list index.
    for (const CString& name : state.names)
        combo.AddString(name);
    if (combo.GetCount() > 0) {
        // Covers a selection of -1 and one beyond a list that has since become shorter.
        if (!validIndex(state.selected))
            state.selected = 0;
        combo.SetCurSel(state.selected);
    }
}

// Returns an empty text for the "none" entry as well as for no selection, whereas
// einbauartKeyAt(0) returns "_NONE_".
CString getSelectedEinbauartKey()
{
    const int index = list().selected;
    return index > 0 && validIndex(index) ? list().keys[static_cast<std::size_t>(index)]
                                          : CString();
}

int storeEinbauartSelection(CComboBox& combo)
{
    // GetCurSel gives -1 when nothing is chosen, which matches the list's own mark for no
    // selection.
    list().selected = combo.GetCurSel();
    return list().selected;
}

// An unknown key sets the selection to -1 but leaves the combo showing what it did before.
void selectEinbauartByKey(const CString& key, CComboBox& combo)
{
    list().selected = indexOfKey(key);
    if (list().selected >= 0)
        combo.SetCurSel(list().selected);
}

int selectedEinbauartIndex()
{
    return list().selected;
}

CString einbauartKeyAt(int index)
{
    return validIndex(index) ? list().keys[static_cast<std::size_t>(index)] : CString();
}

void clearEinbauartList()
{
    // Resets everything, including the menu, which is then rebuilt at the next choice, and the
    // follow flag, which returns to true.
    list() = EinbauartList();
}

bool einbauartFollowsManufacturer()
{
    return list().followManufacturer;
}

void setEinbauartFollowsManufacturer(bool on)
{
    list().followManufacturer = on;
}

CString loadedEinbauartCatalog()
{
    return list().loadedCatalog;
}

CString loadedEinbauartManufacturer()
{
    return list().loadedManufacturer;
}

void chooseEinbauartCatalog(CComboBox& combo)
{
    EinbauartList& state = list();
    // The menu is built once and reused until clearEinbauartList, so catalogues added in between
    // do not appear.
    if (!state.menuBuilt) {
        state.menuBuilt = true;
        state.menu = "|CMD|";
        std::vector<const catalogkit::tvxCatalogInfo*> all;
        catalogkit::tvxCatalogManager::instance().getCatalogList(all, nullptr, kEinbauartRange);
        for (const catalogkit::tvxCatalogInfo* catalog : all) {
            CString item;
            // The second catalogue becomes "<1||name>"; choosing it answers "1", which is turned
            // back into index 1 of menuIds below.
            item.Format("<%i||%s>", static_cast<int>(state.menuIds.size()),
                        catalog->getRootItem().getName().GetString());
            state.menu += item;
            state.menuIds.push_back(catalog->getStrID());
        }
    }
    TvxKeyWordManager menu;
    menu.init(state.menu);
    const CString answer = menu.getCommandFromContextMenu(1);
    if (answer.IsEmpty())
        return;
    const int index = std::atoi(answer.GetString());
    // Choosing the catalogue already loaded changes nothing, which spares the reload and keeps the
    // current selection.
    if (index < 0 || index >= static_cast<int>(state.menuIds.size()) ||
        state.menuIds[static_cast<std::size_t>(index)] == state.loadedCatalog)
        return;
    // Stored before the load, because loadEinbauartList takes the catalogue from the settings.
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->set("EINBAUART_CATALOGID", state.menuIds[static_cast<std::size_t>(index)], 5);
    // Following is off for this load; otherwise it could switch straight back to the recorded
    // manufacturer's catalogue and undo the choice.
    state.followManufacturer = false;
    loadEinbauartList();
    fillEinbauartCombo(combo);
    state.followManufacturer = true;
}
