// The connection-set maker choice and the connection-set library of the radiator dialog.
#include "plantools/equipment/ConnectionSetMakers.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerper.h"
#include "plantools/equipment/RadiatorCatalog.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/db/Database.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <filesystem>

using plantools::app::translate;

namespace {

constexpr const char* kMakerRange = "RS_HZ";
// Compared through HmVersionIs. When it matches, the catalogue loop below takes only catalogues
// whose ID starts with "MARLO_".
constexpr int kMakerMarloEdition = 3;

// Material-data sets that have the tables "Heizung" and "StringTable" are radiator catalogues.
bool isMakerCatalogue(const matlib::MatData& data)
{
    // Both tables have to be there, because a set without "StringTable" has no manufacturer name
    // or logo to show in the dialog.
    return matlib::findTableOf(data, "Heizung") && matlib::findTableOf(data, "StringTable");
}

// Used on material-data names while the catalogues are gathered and on manufacturer names while
// the dialog fills its list.
bool makerListHolds(const std::vector<CString>& list, const CString& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

std::vector<CString>& mmdMakerNames()
{
    // Every caller gets a reference to this one vector, so what buildConnectionSetMakerList adds
    // is what the choice dialog filters by.
    static std::vector<CString> names;
    return names;
}

// The list is filled once: when it already has entries, `names` is ignored and the old count
// returned. An empty result is not kept as final, so a call that found nothing is repeated next
// time. Two sets naming the same manufacturer give two entries, so the result counts entries, not
// distinct names.
int buildConnectionSetMakerList(const std::vector<CString>& names)
{
    std::vector<CString>& makers = mmdMakerNames();
    if (!makers.empty())
        return static_cast<int>(makers.size());
    for (const CString& name : names) {
        if (name.IsEmpty())
            continue;
        const matlib::MatData* data = matlib::findMatData(name);
        if (!data || !matlib::findTableOf(*data, "Heizung"))
            continue;
        // Stored untranslated. OnInitDialog looks up the raw table value here and translates only
        // afterwards, so a translated entry would no longer match.
        const CString maker = matlib::stringTableValue(*data, "HERSTELLERNAME");
        if (!maker.IsEmpty())
            makers.push_back(maker);
    }
    return static_cast<int>(makers.size());
}

CString connectionSetLogoName(const CString& name)
{
    // Returned early, since an empty name would otherwise become ".bmp" and pass the caller's test
    // for a missing logo.
    if (name.IsEmpty())
        return name;
    // "logo" becomes "logo.bmp", while "logo.png" stays as it is.
    return std::filesystem::path(name.str()).has_extension() ? name : name + ".bmp";
}

// Loads the catalogues, builds the manufacturer list from their material-data names and lets the
// user choose. The dialog reports its result only through the global radiatorCatalogName, which is
// compared with its earlier value to decide whether the library is opened anew.
void chooseConnectionSetMaker(CDlgHeizkoerper& dialog)
{
    std::vector<CString> names;
    {
        // The inner block limits the wait cursor to the loading; it is gone before a message box
        // or the dialog appears.
        CWaitCursor wait;
        tvxCatalogManager& manager = tvxCatalogManager::instance();
        // The drawing keeps no list of activated catalogues: every installed one counts.
        std::vector<const tvxCatalogInfo*> catalogs;
        manager.getCatalogList(catalogs, nullptr, kMakerRange);
        const bool marlo = HmVersionIs(kMakerMarloEdition);
        for (const tvxCatalogInfo* catalog : catalogs) {
            if (marlo && catalog->getStrID().Left(6) != "MARLO_")
                continue;
            // An empty name means that nothing usable was loaded; such a catalogue is passed over
            // without a message.
            const CString name = manager.ensureMMDLoaded(*catalog, kMakerRange);
            if (!name.IsEmpty())
                names.push_back(name);
        }
        // The default and the user's own catalogue are added after the loop, so they take part
        // even when the "MARLO_" filter left them out. The test of the list keeps them from being
        // entered twice.
        if (!makerListHolds(names, defaultRadiatorCatalogName)) {
            const CString name = manager.ensureMMDLoaded(defaultCatalogId, kMakerRange);
            if (!name.IsEmpty())
                names.push_back(name);
        }
        if (!makerListHolds(names, kUserRadiatorCatalogName)) {
            const CString name = manager.ensureMMDLoaded(kUserRadiatorCatalogId, kMakerRange);
            if (!name.IsEmpty())
                names.push_back(name);
        }
    }
    if (buildConnectionSetMakerList(names) == 0) {
        AfxMessageBox(translate("Es konnten keine Materialdateien geladen werden.\n"
                                "Bitte überprüfen Sie die Installation.")
                          .GetString(),
                      MB_ICONERROR);
        return;
    }
    // A copy is needed, because OnOK overwrites the global. Choosing the same manufacturer again
    // leaves the open page untouched.
    const CString before = radiatorCatalogName;
    CDlgHerstellerWahl chooser(&dialog);
    if (chooser.DoModal() == IDOK && radiatorCatalogName != before)
        (void)openConnectionSetLibrary(dialog, radiatorCatalogName);
}

// The library is looked up first, so a failure leaves the existing page as it was. Only then is
// the text settled, the old page taken down and a new one created for the library.
bool openConnectionSetLibrary(CDlgHeizkoerper& dialog, const CString& name)
{
    const matlib::MatData* library = matlib::findMatData(name);
    if (!library) {
        CString text;
        text.Format(translate("Bibliothek '%s' konnte nicht geöffnet werden.").GetString(),
                    name.GetString());
        AfxMessageBox(text.GetString(), MB_ICONERROR);
        return false;
    }
    // Without callerMode, the last saved connection-set text replaces the dialog's, but only if it
    // contains this library's name; a text belonging to another manufacturer is not carried over.
    if (!dialog.callerMode)
        if (TARVEXVARS* store = plantools::app::settingsStore()) {
            const CString kept = store->getString("ACT_ANBINDESYSTEM", 2, CString());
            if (kept.Find(name.GetString()) >= 0)
                dialog.connectionSetText() = kept;
        }
    CAnschlussSetDlg& page = dialog.connectionSetPage();
    if (page.GetSafeHwnd() != nullptr) {
        // Copied before the page is destroyed and reset, to be written back after Reset.
        const CString text = dialog.connectionSetText();
        page.DestroyWindow();
        page.Reset();
        // The dialog's own connection-set text is the page's: it survives the new page.
        page.m_setText = text;
    }
    // Path and position are set after Reset and before Create, so the new page starts with the
    // chosen library's "Heizung" table.
    page.m_dataPath = CString(library->name) + "\\Heizung";
    page.m_position = radiatorText(dialog.record().data.connectionCode, 5);
    if (!page.Create(&dialog))
        return false;
    page.ShowWindow(SW_SHOW);
    return true;
}

CDlgHerstellerWahl::CDlgHerstellerWahl(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("HerstellerWahl");
}

CDlgHerstellerWahl::~CDlgHerstellerWahl() = default;

BOOL CDlgHerstellerWahl::OnInitDialog()
{
    SetWindowText(translate("Hersteller wählen").GetString());
    AddControl(kLogoFrame, "Logorahmen", mfc::ControlKind::Static);
    m_logo.attach(*AddControl(kLogo, "Logo", mfc::ControlKind::Image));
    m_logo.SetStretch(true);
    m_logo.SetFrameColour(0xF0F0F0);
    auto* list = static_cast<CComboBox*>(
        AddControl(kMakers, translate("Hersteller").GetString(), mfc::ControlKind::Combo));
    AddControl(IDOK, "OK", mfc::ControlKind::Button, translate("OK").GetString());
    AddControl(IDCANCEL, translate("Abbrechen").GetString(), mfc::ControlKind::Button,
               translate("Abbrechen").GetString());
    setSelectionHandler(kMakers, [this] { showLogo(); });
    int preselected = -1;
    // Runs over all loaded material data until the first empty name. Here `index` numbers the
    // material data, not the list items, because sets that are no radiator catalogue or not in the
    // manufacturer list are skipped.
    for (int index = 0;; ++index) {
        const CString shortName = matlib::matDataName(index);
        if (shortName.IsEmpty())
            break;
        const matlib::MatData* data = matlib::findMatData(shortName);
        if (!data || !isMakerCatalogue(*data))
            continue;
        CString maker = matlib::stringTableValue(*data, "HERSTELLERNAME");
        if (!makerListHolds(mmdMakerNames(), maker))
            continue;
        if (maker == "Benutzerdefiniert")
            maker = basekit::CTranslationManager::GetInstance().GetDataText(
                maker, plantools::app::translationModule());
        const int item = list->AddString(maker.GetString());
        // The item keeps the material-data index plus 1, and showLogo and OnOK subtract 1 again.
        // If sets 0 and 2 are accepted, their items hold 1 and 3. The three places have to change
        // together.
        list->SetItemData(item, static_cast<DWORD_PTR>(index) + 1);
        // Compared without regard to case; the first match stays selected.
        if (preselected < 0 && shortName.CompareNoCase(radiatorCatalogName.GetString()) == 0)
            preselected = item;
    }
    if (list->GetCount() == 0) {
        list->EnableWindow(FALSE);
    } else {
        // SetCurSel sends no selection message, so the logo for the initial item has to be shown
        // explicitly.
        list->SetCurSel(preselected < 0 ? 0 : preselected);
        showLogo();
    }
    return TRUE;
}

void CDlgHerstellerWahl::showLogo()
{
    // Cleared first, so a manufacturer without a logo, or one whose image fails to load, does not
    // keep showing the previous picture.
    m_logo.Clear();
    const auto* list = static_cast<const CComboBox*>(GetDlgItem(kMakers));
    const int chosen = list->GetCurSel();
    if (chosen < 0)
        return;
    const CString shortName = matlib::matDataName(static_cast<int>(list->GetItemData(chosen)) - 1);
    const matlib::MatData* data = matlib::findMatData(shortName);
    if (!data)
        return;
    const CString logo = connectionSetLogoName(matlib::stringTableValue(*data, "HERSTELLERLOGO"));
    // Folder and file name are joined without a separator, so the folder text has to end with its
    // own.
    if (!logo.IsEmpty())
        (void)m_logo.LoadImage(CString(data->folder) + logo);
}

// Takes over the chosen material data as the current radiator catalogue: name and key are set
// together and then saved. With nothing selected, or when the data is not found, the globals stay
// unchanged and the dialog still closes.
void CDlgHerstellerWahl::OnOK()
{
    const auto* list = static_cast<const CComboBox*>(GetDlgItem(kMakers));
    const int chosen = list->GetCurSel();
    if (chosen >= 0) {
        const CString shortName =
            matlib::matDataName(static_cast<int>(list->GetItemData(chosen)) - 1);
        if (const matlib::MatData* data = matlib::findMatData(shortName)) {
            radiatorCatalogName = CString(data->name);
            radiatorCatalogKey = matlib::stringTableValue(*data, "ACAD_STLKUERZEL_HEIZUNG");
            saveRadiatorCatalogSelection();
            // Extended data can be attached only under an application name registered in the
            // drawing, so the key is registered here unless it is empty or already known.
            if (host::db::Database* db = host::db::workingDatabase();
                db && !radiatorCatalogKey.IsEmpty() &&
                !db->isAppRegistered(radiatorCatalogKey.str()))
                (void)db->registerApp(radiatorCatalogKey.str());
        }
    }
    CDialogExt::OnOK();
}
