// The installation types of potable-water connection boxes, kept for the whole module.
#include "plantools/drafting/Einbauart.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace {

// Keeps one list of installation types for the whole module and moves the current choice between a
// combo box, the settings store and callers. Names and keys sit in parallel vectors, so each entry
// has to be added to both. Index 0 is the none entry once the list is set up, and -1 means that
// nothing is selected. Appending and filling the combo create the none entry when the list is
// empty, so neither needs a load first.
constexpr const char* kNoneKey = "_NONE_";
constexpr const char* kStoredKey = "EINBAUART_KZL";

struct EinbauartList {
    std::vector<CString> names;
    std::vector<CString> keys;
    int selected = -1;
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

void ensureNoneEntry()
{
    // An empty list is the one case that gets the none entry, which is why it lands at index 0 and
    // is not added twice.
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

} // namespace

CString getEinbauartNoneText()
{
    return plantools::app::translate("@Einbauart@keine");
}

void loadEinbauartList()
{
    EinbauartList& state = list();
    // Cutting both vectors to one slot drops entries appended earlier.
    state.names.resize(1);
    state.keys.resize(1);
    state.names[0] = getEinbauartNoneText();
    state.keys[0] = kNoneKey;
    // The manufacturers' installation types come from their material data, which this build
    // does not ship: the list holds what callers appended and the none entry.
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    host::db::Database* db = host::db::workingDatabase();
    // The drawing's modified flag is noted here and put back at the end, so that reading and
    // writing the setting does not mark the drawing as changed.
    const int modified = db ? db->dbmod() : 0;
    CString stored;
    store->get(kStoredKey, stored, 2);
    const int index = stored.IsEmpty() ? 0 : indexOfKey(stored);
    state.selected = index > 0 ? index : 0;
    store->set(kStoredKey, state.keys[static_cast<std::size_t>(state.selected)], 0);
    if (db)
        db->setDbmod(modified);
}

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
    for (const CString& name : state.names)
        combo.AddString(name);
    if (combo.GetCount() > 0) {
        if (!validIndex(state.selected))
            state.selected = 0;
        combo.SetCurSel(state.selected);
    }
}

CString getSelectedEinbauartKey()
{
    // Both -1 and the none entry at 0 give an empty string, so callers never receive the none key
    // from here.
    const int index = list().selected;
    return index > 0 && validIndex(index) ? list().keys[static_cast<std::size_t>(index)]
                                          : CString();
}

int storeEinbauartSelection(CComboBox& combo)
{
    list().selected = combo.GetCurSel();
    return list().selected;
}

void selectEinbauartByKey(const CString& key, CComboBox& combo)
{
    // An unknown key leaves -1 as the selection and the combo as it was.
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
    list() = EinbauartList();
}
