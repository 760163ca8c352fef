// The position-number settings dialog of the wall outputs.
#include "bathsuite/outputs/CPosPropDlg.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CHelpManager.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/LinFile.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bathsuite::outputs {
namespace {

enum : int {
    kIdAsk = 1111,
    kIdAutoDigits = 1112,
    kIdComputeSize = 1113,
    kIdFrameWidth = 1124,
    kIdDigits = 1144,
    kIdMerge = 1150,
    kIdFactor = 1151,
    kIdFrameHeight = 1155,
    kIdCircle = 1165,
    kIdLineColourName = 1181,
    kIdLineColour = 1182,
    kIdLineType = 1183,
    kIdPostfix = 1207,
    kIdPrefix = 1208,
    kIdFrameColourName = 1211,
    kIdFrameColour = 1212,
    kIdFrameType = 1213,
    kIdRectangle = 1214,
    kIdTextColourName = 1233,
    kIdTextHeight = 1234,
    kIdTextColour = 1240,
    kIdFreeNumbers = 1241,
    kIdHelp = 9,
};

const char* const kPosColourNames[] = {"VonBlock", "rot",  "gelb",    "grün",
                                       "cyan",     "blau", "magenta", "weiß"};

// The line types of the suite's line type file, "Continuous" first.
std::vector<CString> posLineTypeNames()
{
    std::vector<CString> names{"Continuous"};
    app::CApp* app = app::application();
    if (app == nullptr)
        return names;
    std::ifstream in((app->Get(DllModule::eStdData) + "acadiso.lin").str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = host::db::parseLinText(text.str());
    if (parsed.ok())
        for (const host::db::LinetypeDefinition& definition : *parsed)
            names.emplace_back(definition.name.c_str());
    return names;
}

} // namespace

CString posColourName(int index)
{
    if (index >= 0 && index <= 7)
        return kPosColourNames[index];
    if (index == 256)
        return "VonLayer";
    CString text;
    text.Format("%d", index);
    return text;
}

int posColourIndex(const CString& name)
{
    for (int i = 0; i <= 7; ++i)
        if (name.CompareNoCase(kPosColourNames[i]) == 0)
            return i;
    if (name.CompareNoCase("VonLayer") == 0)
        return 256;
    char* end = nullptr;
    const long value = std::strtol(name.GetString(), &end, 10);
    if (!name.IsEmpty() && end != nullptr && *end == '\0' && value >= 0 && value <= 256)
        return static_cast<int>(value);
    return -1;
}

CPosPropDlg::CPosPropDlg(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("CPosPropDlg");
    SetWindowText(app::translate("Einstellungen"));
    using mfc::ControlKind;
    using Dlg = CPosPropDlg;
    m_controls.declare({
        {kIdFreeNumbers, "FreiePositionen", ControlKind::CheckBox,
         "freie Positionsnummern verwenden", mfc::exchange(DDX_Check, &Dlg::useFreeNumbers)},
        {kIdTextColour, "Textfarbe", ControlKind::Button},
        {kIdTextHeight, "Texthoehe", ControlKind::Combo, mfc::exchange(DDX_Text, &Dlg::textHeight)},
        {kIdTextColourName, "TextfarbeName", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::textColourName)},
        {kIdFrameType, "Rahmenlinientyp", ControlKind::Combo,
         mfc::exchange(DDX_CBIndex, &Dlg::frameTypeIndex)},
        {kIdFrameColour, "Rahmenfarbe", ControlKind::Button},
        {kIdFrameColourName, "RahmenfarbeName", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::frameColourName)},
        {kIdPrefix, "Prefix", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::prefix)},
        {kIdPostfix, "Postfix", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::postfix)},
        {kIdLineType, "Linientyp", ControlKind::Combo,
         mfc::exchange(DDX_CBIndex, &Dlg::lineTypeIndex)},
        {kIdLineColour, "Linienfarbe", ControlKind::Button},
        {kIdLineColourName, "LinienfarbeName", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::lineColourName)},
        {kIdCircle, "Kreis", ControlKind::Radio, "Kreis", true,
         mfc::exchange(DDX_Radio, &Dlg::frameShape)},
        {kIdRectangle, "Rechteck", ControlKind::Radio, "Rechteck"},
        {kIdMerge, "GleicheBauteile", ControlKind::CheckBox, "gleiche Bauteile zusammenfassen",
         mfc::exchange(DDX_Check, &Dlg::mergeEqual)},
        {kIdDigits, "Stellenanzahl", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::digits, 0, 99999)},
        {kIdComputeSize, "GroesseBerechnen", ControlKind::CheckBox, "Größe berechnen",
         mfc::exchange(DDX_Check, &Dlg::computeSize)},
        {kIdAutoDigits, "Automatisch", ControlKind::CheckBox, "automatisch",
         mfc::exchange(DDX_Check, &Dlg::autoDigits)},
        {kIdAsk, "Fragen", ControlKind::CheckBox, "beim Beschriften nach Positionsnummer fragen",
         mfc::exchange(DDX_Check, &Dlg::askNumber)},
        {kIdFactor, "Faktor", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::frameFactor, 0.0, 999999.0)},
        {kIdFrameWidth, "Breite", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::frameWidth, 0.0, 9999999.0)},
        {kIdFrameHeight, "Hoehe", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::frameHeight, 0.0, 9999999.0)},
        {kIdHelp, "Hilfe", ControlKind::Button, "Hilfe"},
    });
    // The dialog's own exchange order, which is also the order in which refused values are told.
    m_controls.setExchangeOrder({kIdAsk, kIdAutoDigits, kIdComputeSize, kIdFrameWidth, kIdDigits,
                                 kIdMerge, kIdFactor, kIdFrameHeight, kIdCircle, kIdLineColourName,
                                 kIdLineType, kIdPostfix, kIdPrefix, kIdFrameColourName,
                                 kIdFrameType, kIdTextColourName, kIdTextHeight, kIdFreeNumbers});
    setClickHandler(kIdAutoDigits, [this] { OnAutoDigits(); });
    setClickHandler(kIdHelp, [this] { OnHelpButton(); });
    setClickHandler(kIdComputeSize, [this] { OnComputeSize(); });
    setClickHandler(kIdCircle, [this] { OnFrameShape(); });
    setClickHandler(kIdRectangle, [this] { OnFrameShape(); });
}

BOOL CPosPropDlg::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kHelpId, app::translationModule());
    if (auto* heights = dynamic_cast<CComboBox*>(GetDlgItem(kIdTextHeight)))
        for (const char* height : {"1.8", "2.5", "3.5", "5.0", "7.0", "10.0"})
            heights->AddString(height);
    const std::vector<CString> lineTypes = posLineTypeNames();
    for (const int id : {kIdFrameType, kIdLineType})
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id)))
            for (const CString& name : lineTypes)
                combo->AddString(name);
    loadSettings();
    return TRUE;
}

void CPosPropDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CPosPropDlg::enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

void CPosPropDlg::loadSettings()
{
    TARVEXVARS* store = app::vars();
    if (store == nullptr)
        return;
    const int type = app::kSaveAnyLevel;
    textHeight.Format("%.1f", store->getDouble("POS_TXT_HOEHE", type));
    textColour = store->getInt("POS_FARBE_NR", type);
    textColourName = posColourName(textColour);
    digits = store->getInt("DIGITS_POSNR", type);
    autoDigits = digits == 0 ? 1 : 0;
    enable(kIdDigits, digits != 0);
    prefix = store->getString("POSNR_PREFIX", type);
    postfix = store->getString("POSNR_POSTFIX", type);
    frameShape = store->getInt("POSNR_RAHMEN", type);
    enable(kIdFrameHeight, frameShape != 0);
    frameFactor = store->getDouble("POSNR_RAHMEN_FAKTOR", type);
    computeSize = std::fabs(frameFactor) <= 1e-10 ? 0 : 1;
    enable(kIdFrameWidth, computeSize == 0);
    enable(kIdFrameHeight, computeSize == 0);
    enable(kIdFactor, computeSize == 1);
    frameWidth = store->getDouble("POSNR_RAHMEN_BREITE", type);
    frameHeight = store->getDouble("POSNR_RAHMEN_HOEHE", type);
    frameColour = store->getInt("FARBE_POSRAHMEN", type);
    frameColourName = posColourName(frameColour);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdFrameType)))
        frameTypeIndex = combo->FindString(-1, store->getString("LTYP_POSRAHMEN", type));
    lineColour = store->getInt("FARBE_POSLINIE", type);
    lineColourName = posColourName(lineColour);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdLineType)))
        lineTypeIndex = combo->FindString(-1, store->getString("LTYP_POSLINIE", type));
    askNumber = store->getInt("ASK_POSNR", type);
    useFreeNumbers = store->getInt("USE_FREE_POS", type);
    mergeEqual = store->getInt("POS_GLEICHE_BAUTEILE", type);
    UpdateData(FALSE);
}

CString CPosPropDlg::lineTypeOf(int comboId, const char* key)
{
    CString text;
    if (CWnd* combo = GetDlgItem(comboId))
        text = combo->GetWindowText();
    // A line type the list does not hold shows nothing: the stored one stays.
    if (text.IsEmpty())
        text = app::vars()->getString(key, app::kSaveAnyLevel);
    return text;
}

void CPosPropDlg::saveSettings()
{
    TARVEXVARS* store = app::vars();
    if (store == nullptr || !UpdateData(TRUE))
        return;
    const int type = app::kSaveAnyLevel;
    store->set("POS_TXT_HOEHE", std::max(0.1, std::atof(textHeight.GetString())), type);
    store->set("POS_FARBE_NR", textColour, type);
    store->set("DIGITS_POSNR", digits, type);
    store->set("POSNR_PREFIX", prefix, type);
    store->set("POSNR_POSTFIX", postfix, type);
    store->set("POSNR_RAHMEN", frameShape, type);
    store->set("POSNR_RAHMEN_FAKTOR", frameFactor, type);
    store->set("POSNR_RAHMEN_BREITE", frameWidth, type);
    store->set("POSNR_RAHMEN_HOEHE", frameHeight, type);
    store->set("FARBE_POSRAHMEN", frameColour, type);
    store->set("LTYP_POSRAHMEN", lineTypeOf(kIdFrameType, "LTYP_POSRAHMEN"), type);
    store->set("FARBE_POSLINIE", lineColour, type);
    store->set("LTYP_POSLINIE", lineTypeOf(kIdLineType, "LTYP_POSLINIE"), type);
    store->set("ASK_POSNR", askNumber, type);
    store->set("USE_FREE_POS", useFreeNumbers, type);
    store->set("POS_GLEICHE_BAUTEILE", mergeEqual, type);
}

void CPosPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    saveSettings();
    CDialogExt::OnOK();
}

void CPosPropDlg::OnHelpButton()
{
    CHelpManager::OpenHelpTopic(kHelpId);
}

void CPosPropDlg::OnAutoDigits()
{
    UpdateData(TRUE);
    digits = autoDigits != 0 ? 0 : 3;
    enable(kIdDigits, autoDigits == 0);
    UpdateData(FALSE);
}

void CPosPropDlg::OnComputeSize()
{
    UpdateData(TRUE);
    if (computeSize != 0) {
        enable(kIdFrameWidth, false);
        enable(kIdFrameHeight, false);
        enable(kIdFactor, true);
        frameFactor = 1.3;
    } else {
        enable(kIdFrameWidth, true);
        enable(kIdFrameHeight, frameShape == 1);
        enable(kIdFactor, false);
        frameFactor = 0.0;
    }
    UpdateData(FALSE);
}

void CPosPropDlg::OnFrameShape()
{
    UpdateData(TRUE);
    if (!(frameShape == 1 && computeSize != 0))
        enable(kIdFrameHeight, frameShape == 1);
}

int* CPosPropDlg::colourOfButton(int id)
{
    return id == kIdTextColour    ? &textColour
           : id == kIdFrameColour ? &frameColour
           : id == kIdLineColour  ? &lineColour
                                  : nullptr;
}

void CPosPropDlg::OnTextColour()
{
    UpdateData(TRUE);
    textColourName = posColourName(textColour);
    UpdateData(FALSE);
}

void CPosPropDlg::OnFrameColour()
{
    UpdateData(TRUE);
    frameColourName = posColourName(frameColour);
    UpdateData(FALSE);
}

void CPosPropDlg::OnLineColour()
{
    UpdateData(TRUE);
    lineColourName = posColourName(lineColour);
    UpdateData(FALSE);
}

tvx::Status CPosPropDlg::setControlValue(const std::string& name, const std::string& value)
{
    CWnd* control = findControl(name);
    // A colour picked on a colour button (its name or index): the button reports the change and
    // the colour's name follows in the field beside it.
    if (int* picked = control != nullptr ? colourOfButton(control->GetDlgCtrlID()) : nullptr) {
        const int index = posColourIndex(CString(value.c_str()));
        if (index < 0)
            return tvx::Error{ERROR_INVALID_PARAMETER, "\"" + value + "\" is no colour"};
        *picked = index;
        const int id = control->GetDlgCtrlID();
        if (id == kIdTextColour)
            OnTextColour();
        else if (id == kIdFrameColour)
            OnFrameColour();
        else
            OnLineColour();
        return tvx::success();
    }
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status || control == nullptr)
        return status;
    // Leaving a colour name sets its button; a name that is no colour leaves the button as it is.
    const int id = control->GetDlgCtrlID();
    int* colour = id == kIdTextColourName    ? &textColour
                  : id == kIdFrameColourName ? &frameColour
                  : id == kIdLineColourName  ? &lineColour
                                             : nullptr;
    if (colour != nullptr) {
        const int index = posColourIndex(CString(value.c_str()));
        if (index >= 0)
            *colour = index;
    }
    return status;
}

} // namespace bathsuite::outputs
