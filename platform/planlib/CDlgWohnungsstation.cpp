// The flat-station dialog: a station from the station folder and the values the calculations
// need, handed back as the station node.
#include "platform/planlib/CDlgWohnungsstation.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace planlib {

namespace {

// The edit fields show °C while the "auslTemp_K_" leaves hold kelvin: 55 °C is stored as 328.15.
constexpr double kWohnungsstationKelvin = 273.15;

// One folder for all dialogs of the library; empty means that none was set and StationFolder falls
// back to the default.
CString& wohnungsstationFolderOverride()
{
    static CString folder;
    return folder;
}

// The parameter is unsigned char because std::tolower is undefined for negative values, which
// bytes of umlauts can have where char is signed.
std::string wohnungsstationLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A value of the station chosen before; `fallback` when it has none. A placed station keeps its
// calculation values apart from its node: they come back in its station data.
double wohnungsstationValue(const basekit::CNode* station, const char* child, const char* leaf,
                            double fallback)
{
    if (!station)
        return fallback;
    // The calculation child wins over the station data "WOST".
    for (const char* name : {child, "WOST"}) {
        const basekit::CNode* holder = station->GetChild(CString(name));
        // A holder that lacks the leaf is passed over, so an "HzEed" without "Q" still lets the
        // "Q" in "WOST" be found.
        if (holder && holder->GetLeaf(CString(leaf)))
            return holder->GetDoubleLeafValue(nullptr, leaf, fallback);
    }
    return fallback;
}

// Overwrites a leaf that is already there instead of adding a second one of the same name; this
// matters because OnOK starts from a copy of the earlier station. The argument's type picks the
// overload.
void wohnungsstationSet(basekit::CNode& node, const char* leaf, double value)
{
    if (basekit::CLeaf* found = node.GetLeaf(CString(leaf)))
        found->SetValue(value);
    else
        node.AddLeaf(leaf, value);
}

void wohnungsstationSet(basekit::CNode& node, const char* leaf, int value)
{
    if (basekit::CLeaf* found = node.GetLeaf(CString(leaf)))
        found->SetValue(value);
    else
        node.AddLeaf(leaf, value);
}

void wohnungsstationSet(basekit::CNode& node, const char* leaf, const CString& value)
{
    if (basekit::CLeaf* found = node.GetLeaf(CString(leaf)))
        found->SetValue(value);
    else
        node.AddLeaf(leaf, value);
}

// Reuses an existing child, so the leaves the dialog does not know survive in it.
basekit::CNode& wohnungsstationChild(basekit::CNode& node, const char* name)
{
    basekit::CNode* child = node.GetChild(CString(name));
    return child ? *child : *node.AddChild(CString(name));
}

// The station's name: its block file's name without folder, extension and side.
CString wohnungsstationName(const CString& path)
{
    // Backslashes are turned into slashes first, so that the folder part is also recognised where
    // the file system library only splits at slashes.
    std::string name = std::filesystem::path(basekit::toSlashes(path).str()).stem().string();
    const std::string lower = wohnungsstationLower(name);
    // Only the left side's ending is cut: "Typ1_L" becomes "Typ1", while "Typ1_R" keeps its name.
    // The length test leaves a file called just "_l" with a name.
    if (lower.size() > 2 && lower.compare(lower.size() - 2, 2, "_l") == 0)
        name.resize(name.size() - 2);
    return CString(name.c_str());
}

} // namespace

CString CDlgWohnungsstation::StationFolder()
{
    if (!wohnungsstationFolderOverride().IsEmpty())
        return wohnungsstationFolderOverride();
    return (basekit::CDirPath(CSymbolFileManager::DefaultFolder()) ^ "Wohnungsstationen").Get();
}

void CDlgWohnungsstation::SetStationFolder(const CString& folder)
{
    // An empty folder brings the default folder back.
    wohnungsstationFolderOverride() = folder;
}

// Returns file names without extension, sorted. Of a pair such as "Typ1_L.dxf" and "Typ1_R.dxf"
// only "Typ1_L" is listed; a right side without its left partner stays in the list.
std::vector<CString> CDlgWohnungsstation::StationsIn(const CString& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    // Uses the error code forms, so a missing or unreadable folder ends the loop and gives an
    // empty list rather than an exception.
    for (fs::directory_iterator it(folder.str(), ec), end; !ec && it != end; it.increment(ec))
        if (wohnungsstationLower(it->path().extension().string()) == ".dxf" &&
            it->is_regular_file(ec))
            files.push_back(it->path().stem().string());
    // Directory order is unspecified; sorting gives the drop-down list a stable order.
    std::sort(files.begin(), files.end());
    std::vector<CString> stations;
    for (const std::string& file : files) {
        const std::string lower = wohnungsstationLower(file);
        if (lower.size() > 2 && lower.compare(lower.size() - 2, 2, "_r") == 0) {
            // Both sides are compared in lower case, so "Typ1_R" also finds "TYP1_l".
            const std::string left = lower.substr(0, lower.size() - 2) + "_l";
            if (std::any_of(files.begin(), files.end(), [&](const std::string& other) {
                    return wohnungsstationLower(other) == left;
                }))
                continue;
        }
        stations.emplace_back(file.c_str());
    }
    return stations;
}

// Without "SchemeNetType" the net type is -1, which leaves both the heating and the drinking-water
// fields enabled. An absent "CatFilter" leaves the filter empty, and all stations are offered.
CDlgWohnungsstation::CDlgWohnungsstation(const basekit::CNode& param, CWnd* parent)
    : CDialogExt(kTemplateId, parent),
      m_netType(param.GetIntLeafValue(nullptr, "SchemeNetType", -1))
{
    if (const basekit::CLeaf* filter = param.GetLeaf(CString("CatFilter")))
        m_filter = filter->GetValue();
    setDialogName("Wohnungsstation");
    // The station chosen before is the first child of the parameters.
    if (param.GetChildCount() > 0)
        m_before = std::make_unique<basekit::CNode>(*param.GetChild(0));
    using mfc::ControlKind;
    AddControl(-1, "StationText", ControlKind::Static, "Station");
    AddControl(kStation, "Station", ControlKind::Combo);
    AddControl(kMirror, "Gespiegelt", ControlKind::CheckBox, "Gespiegelt");
    AddControl(-1, "HeizungText", ControlKind::Static, "Heizung");
    AddControl(-1, "HeizleistungText", ControlKind::Static, "Heizleistung");
    AddControl(kHeatOutput, "Heizleistung", ControlKind::Edit);
    AddControl(-1, "HeizleistungEinheit", ControlKind::Static, "W");
    AddControl(-1, "VorlaufNetzText", ControlKind::Static, "Vorlauftemperatur Netz");
    AddControl(kFlowNet, "Vorlauf Netz", ControlKind::Edit);
    AddControl(-1, "RuecklaufNetzText", ControlKind::Static, "Rücklauftemperatur Netz");
    AddControl(kReturnNet, "Ruecklauf Netz", ControlKind::Edit);
    AddControl(-1, "VorlaufHeizkreisText", ControlKind::Static, "Vorlauftemperatur Heizkreis");
    AddControl(kFlowCircuit, "Vorlauf Heizkreis", ControlKind::Edit);
    AddControl(-1, "RuecklaufHeizkreisText", ControlKind::Static, "Rücklauftemperatur Heizkreis");
    AddControl(kReturnCircuit, "Ruecklauf Heizkreis", ControlKind::Edit);
    AddControl(-1, "TrinkwasserText", ControlKind::Static, "Trinkwasser");
    AddControl(-1, "WarmwasserText", ControlKind::Static, "Warmwassertemperatur");
    AddControl(kHotWater, "Warmwassertemperatur", ControlKind::Edit);
    AddControl(-1, "TemperaturEinheit", ControlKind::Static, "°C");
    AddControl(kDeleteStation, "Station entfernen", ControlKind::Button, "Station entfernen");
    AddControl(kGetStation, "Station holen", ControlKind::Button, "Station holen");
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
    // Both buttons close the dialog without the checks of OnOK, so unfinished or invalid entries
    // do not hold them up.
    setClickHandler(kDeleteStation, [this] { endWithAction("DeleteStation"); });
    setClickHandler(kGetStation, [this] { endWithAction("GetStation"); });
}

// Ends with IDOK although no station was confirmed, because ShowDialog discards the result on any
// other code. The caller has to tell the outcomes apart by the node's name: "DeleteStation",
// "GetStation" or "DrawStation".
void CDlgWohnungsstation::endWithAction(const char* action)
{
    m_result = std::make_unique<basekit::CNode>(CString(action));
    EndDialog(IDOK);
}

CDlgWohnungsstation::~CDlgWohnungsstation() = default;

BOOL CDlgWohnungsstation::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    SetWindowText("Wohnungsstation");
    m_stations = StationsIn(StationFolder());
    if (!m_filter.IsEmpty()) {
        const std::string wanted = wohnungsstationLower(m_filter.str());
        // The filter matches any part of the displayed name, regardless of case. It is applied
        // before the list is filled, so that list and m_stations keep the same entries.
        std::erase_if(m_stations, [&](const CString& station) {
            return wohnungsstationLower(wohnungsstationName(station).str()).find(wanted) ==
                   std::string::npos;
        });
    }
    // Entries are added in the order of m_stations because OnOK uses the selected index to look up
    // the file name there.
    auto* list = static_cast<CComboBox*>(GetDlgItem(kStation));
    for (const CString& station : m_stations)
        list->AddString(wohnungsstationName(station).GetString());
    const basekit::CNode* before = m_before.get();
    // The first station is the preselection if the earlier one is not found; with no stations
    // nothing is selected and OnOK refuses to finish.
    int chosen = m_stations.empty() ? -1 : 0;
    if (before)
        if (const basekit::CLeaf* file = before->GetLeaf(CString("BlockFile2D"))) {
            // Compares names without folder and side, so a station is found again even if its
            // block file was stored under another folder.
            const int found =
                list->FindStringExact(-1, wohnungsstationName(file->GetValue()).GetString());
            if (found >= 0)
                chosen = found;
        }
    // Station data without a block file is matched by its "Bezeichnung", the same side-free name
    // that OnOK writes.
    if (before && !before->GetLeaf(CString("BlockFile2D")))
        if (const basekit::CNode* data = before->GetChild(CString("WOST"))) {
            const int found = list->FindStringExact(
                -1, data->GetStringLeafValue(nullptr, "Bezeichnung").GetString());
            if (found >= 0)
                chosen = found;
        }
    list->SetCurSel(chosen);
    // Only the value 1 ticks the box; a first run without an earlier station starts unmirrored.
    CheckDlgButton(kMirror, before && before->GetIntLeafValue(nullptr, "Mirror") == 1 ? 1 : 0);
    const auto show = [this](int id, double value) {
        CString text;
        // Six significant digits hide the rounding remainder of the kelvin conversion, so 328.15 K
        // appears as 55.
        text.Format("%g", value);
        SetDlgItemText(id, text.GetString());
    };
    show(kHeatOutput, wohnungsstationValue(before, "HzEed", "Q", 5000.0));
    show(kFlowNet, wohnungsstationValue(before, "HzEed", "t_VL", 70.0));
    show(kReturnNet, wohnungsstationValue(before, "HzEed", "t_RL", 45.0));
    // The fallback is given in kelvin as well, since the subtraction applies to stored and default
    // values alike.
    show(kFlowCircuit,
         wohnungsstationValue(before, "HzEed", "auslTemp_K_VL", 55.0 + kWohnungsstationKelvin) -
             kWohnungsstationKelvin);
    show(kReturnCircuit,
         wohnungsstationValue(before, "HzEed", "auslTemp_K_RL", 45.0 + kWohnungsstationKelvin) -
             kWohnungsstationKelvin);
    show(kHotWater, wohnungsstationValue(before, "TwEed", "PWH-Temperatur", 50.0));
    // A drinking-water scheme does not work out the heating side, nor a heating scheme the
    // drinking water: those values are shown as the station has them.
    for (int id : {kHeatOutput, kFlowNet, kReturnNet, kFlowCircuit, kReturnCircuit})
        GetDlgItem(id)->EnableWindow(m_netType == 0 ? FALSE : TRUE);
    // Net type 0 locks the heating fields and 1 the hot water. Locked fields are still read and
    // range-checked in OnOK, so their shown values go into the result too.
    GetDlgItem(kHotWater)->EnableWindow(m_netType == 1 ? FALSE : TRUE);
    return TRUE;
}

// Checks everything before it builds anything: each early return leaves the dialog open and
// m_result untouched. After the checks the station node is assembled, handed to m_result and the
// dialog closed.
void CDlgWohnungsstation::OnOK()
{
    const int chosen = static_cast<CComboBox*>(GetDlgItem(kStation))->GetCurSel();
    // Catches both an empty selection (-1) and an index beyond the list before it is used on
    // m_stations.
    if (chosen < 0 || chosen >= static_cast<int>(m_stations.size())) {
        AfxMessageBox("Bitte wählen Sie eine Wohnungsstation.", MB_ICONEXCLAMATION);
        return;
    }
    double output = 0.0;
    double flowNet = 0.0;
    double returnNet = 0.0;
    double flowCircuit = 0.0;
    double returnCircuit = 0.0;
    double hotWater = 0.0;
    {
        // TRUE means the transfer runs from the controls into the variables; each value is
        // followed by its own range check.
        CDataExchange dx(this, TRUE);
        DDX_Text(&dx, kHeatOutput, output);
        DDV_MinMaxDouble(&dx, output, 0.0, 1.0e7);
        DDX_Text(&dx, kFlowNet, flowNet);
        DDV_MinMaxDouble(&dx, flowNet, 0.0, 150.0);
        DDX_Text(&dx, kReturnNet, returnNet);
        DDV_MinMaxDouble(&dx, returnNet, 0.0, 150.0);
        DDX_Text(&dx, kFlowCircuit, flowCircuit);
        DDV_MinMaxDouble(&dx, flowCircuit, 0.0, 150.0);
        DDX_Text(&dx, kReturnCircuit, returnCircuit);
        DDV_MinMaxDouble(&dx, returnCircuit, 0.0, 150.0);
        DDX_Text(&dx, kHotWater, hotWater);
        DDV_MinMaxDouble(&dx, hotWater, 0.0, 100.0);
        // Asked once after all fields, so nothing below works with values from a failed transfer.
        if (dx.failed())
            return;
    }
    // Equal temperatures are refused as well: 70/45 passes, 45/45 does not.
    if (flowNet <= returnNet || flowCircuit <= returnCircuit) {
        AfxMessageBox("Die Vorlauftemperatur muss über der Rücklauftemperatur liegen.",
                      MB_ICONEXCLAMATION);
        return;
    }
    // The values the dialog does not show stay as the station had them.
    auto station =
        m_before ? std::make_unique<basekit::CNode>(*m_before) : std::make_unique<basekit::CNode>();
    // The copied node may carry another name, and callers recognise a confirmed station by this
    // one.
    station->SetName("DrawStation");
    // The folder is searched for .dxf files, but the node names the .dwg with the same stem. The
    // stem keeps its side ending here; only the displayed name drops it.
    const CString fileName = m_stations[static_cast<std::size_t>(chosen)] + ".dwg";
    const CString file = (basekit::CDirPath(StationFolder()) ^ fileName).Get();
    wohnungsstationSet(*station, "BlockFile2D", file);
    // A 3D drawing shows the station as a body: its block of the same name in the 3D folder.
    wohnungsstationSet(
        *station, "BlockFile3D",
        (basekit::CDirPath((basekit::CDirPath(StationFolder()) ^ "3D").Get()) ^ fileName).Get());
    wohnungsstationSet(*station, "Mirror", IsDlgButtonChecked(kMirror) ? 1 : 0);
    // Added only when absent, so an earlier station keeps its own "Explode" and "StationType"; a
    // new one starts with 0 for both.
    if (!station->GetLeaf(CString("Explode")))
        station->AddLeaf("Explode", 0);
    if (!station->GetLeaf(CString("StationType")))
        station->AddLeaf("StationType", 0);
    basekit::CNode& data = wohnungsstationChild(*station, "WOST");
    // Stored without the side ending, in the form the list shows, so that OnInitDialog can find it
    // by an exact comparison.
    wohnungsstationSet(data, "Bezeichnung", wohnungsstationName(file));
    basekit::CNode& heating = wohnungsstationChild(*station, "HzEed");
    basekit::CNode& water = wohnungsstationChild(*station, "TwEed");
    // The station data keeps the values too: "Station holen" shows them again.
    for (basekit::CNode* holder : {&heating, &data}) {
        wohnungsstationSet(*holder, "Q", output);
        wohnungsstationSet(*holder, "t_VL", flowNet);
        wohnungsstationSet(*holder, "t_RL", returnNet);
        // Converted back to kelvin, the reverse of what OnInitDialog does for display; the network
        // temperatures "t_VL" and "t_RL" stay in °C.
        wohnungsstationSet(*holder, "auslTemp_K_VL", flowCircuit + kWohnungsstationKelvin);
        wohnungsstationSet(*holder, "auslTemp_K_RL", returnCircuit + kWohnungsstationKelvin);
    }
    // Written to both holders for the same reason as the heating values.
    for (basekit::CNode* holder : {&water, &data})
        wohnungsstationSet(*holder, "PWH-Temperatur", hotWater);
    // Set before the dialog ends, because ShowDialog fetches it as soon as DoModal returns.
    m_result = std::move(station);
    EndDialog(IDOK);
}

// Gives the node away; the dialog holds none afterwards.
std::unique_ptr<basekit::CNode> CDlgWohnungsstation::takeResult()
{
    return std::move(m_result);
}

// Returns null on cancel. Otherwise the caller owns the node, which can be an action node without
// any station values.
std::unique_ptr<basekit::CNode> CDlgWohnungsstation::ShowDialog(const basekit::CNode& param,
                                                                CWnd* parent)
{
    CDlgWohnungsstation dialog(param, parent);
    if (dialog.DoModal() != IDOK)
        return nullptr;
    return dialog.takeResult();
}

} // namespace planlib
