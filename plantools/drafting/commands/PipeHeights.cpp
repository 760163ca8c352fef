// LEITUNGSHOEHE: the dialog walks a sloped pipe run point by point, drawing the walked path as a
// temporary polyline, and labels the heights.
#include "plantools/drafting/commands/PipeHeights.h"

#include "plantools/app/CApp.h"
#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drafting/commands/DraftingSettings.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/InsertText.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

TARVEXVARS* heightStore()
{
    return plantools::app::settingsStore();
}

// Without a settings store the preset is used, so callers need no check of their own.
double heightSetting(const char* key, double preset)
{
    TARVEXVARS* store = heightStore();
    return store ? draftingSetting(*store, key, preset) : preset;
}

// For the dialog fields and the label text. The height fields are read back by UpdateData(TRUE),
// so the rounded text then replaces the exact value: 2.9046 is carried on as 2.90.
CString twoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Ends with a separator, as labelBlockFile appends the name directly and labelBlockName compares
// folders including their last slash.
CString labelsFolder()
{
    const plantools::app::CApp* app = plantools::app::application();
    return app ? app->getStandardDataFolder() + "Labels\\" : CString();
}

// The file dialog and the settings may differ in slash direction and case for the same folder.
bool sameFolder(const CString& a, const CString& b)
{
    return basekit::toSlashes(a).CompareNoCase(basekit::toSlashes(b)) == 0;
}

// A leading slash, which covers network paths too, or a drive letter such as "D:".
bool isAbsolute(const CString& path)
{
    const CString slashed = basekit::toSlashes(path);
    return slashed.Left(1) == "/" || (slashed.GetLength() > 1 && slashed[1] == ':');
}

void runQuedel()
{
    (void)host::editor::editor().commandS({{"_QUEDEL", {}}});
}

} // namespace

// Metres from drawing units; the unit must not be zero. With unit 1 a stretch of 2500 gives 2.5,
// and with unit 0.001 a stretch of 2.5 gives 2.5 as well.
double walkedDistance(const Point3d& from, const Point3d& to, double unit)
{
    return from.distanceTo(to) * 0.001 / unit;
}

double heightAfter(double height, double distance, double percent, int type)
{
    const double sign = type == 1 ? 1.0 : -1.0;
    return height + sign * distance * percent / 100.0;
}

// Percent is rise over run, so 100 percent is 45 degrees.
double slopeDegrees(double percent)
{
    return std::atan(percent / 100.0) * 180.0 / std::numbers::pi;
}

// The inverse of slopeDegrees. The tangent has no usable value at 90 degrees, so onDegreesChanged
// turns such angles away first.
double slopePercent(double degrees)
{
    return std::tan(degrees * std::numbers::pi / 180.0) * 100.0;
}

// Turns a chosen file into the name kept in the settings; labelBlockFile goes the other way. With
// language "en", "OLeitungshoehe_en.dwg" in the labels folder becomes "OLeitungshoehe". A file
// from another folder keeps its full path, which labelBlockFile recognises as absolute. The
// extension has to go first, because the language suffix is looked for at the end of the name.
CString labelBlockName(const CString& path, const CString& folder, const CString& language)
{
    CString name = basekit::toSlashes(path);
    const int slash = name.ReverseFind('/');
    if (slash >= 0 && !folder.IsEmpty() && sameFolder(name.Left(slash + 1), folder))
        name = name.Mid(slash + 1);
    // The shipped label drawings are DXF files standing in for ".dwg".
    for (const char* extension : {".dwg", ".dxf"})
        if (name.GetLength() > 4 && name.Right(4).CompareNoCase(extension) == 0) {
            name = name.Left(name.GetLength() - 4);
            // Only one extension is removed: "a.dxf.dwg" becomes "a.dxf", not "a".
            break;
        }
    // With an empty language the suffix would be a bare underscore, so the check below keeps names
    // ending in one intact. The length check keeps a name from being cut down to nothing.
    const CString suffix = "_" + language;
    if (!language.IsEmpty() && name.GetLength() > suffix.GetLength() &&
        name.Right(suffix.GetLength()).CompareNoCase(suffix) == 0)
        name = name.Left(name.GetLength() - suffix.GetLength());
    return name;
}

// A plain name is looked up in the folder, an absolute one stands by itself: "D:/own/Label" gives
// "D:/own/Label.dwg".
CString labelBlockFile(const CString& name, const CString& folder)
{
    return (isAbsolute(name) ? CString() : folder) + name + ".dwg";
}

// Builds the controls in code. The names given here are the ones setControlValue compares against,
// so both places have to change together.
CDlgLeitungsHoehe::CDlgLeitungsHoehe(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("DlgLeitungsHoehe");
    SetWindowText(translate("Leitungshöhe").GetString());
    using mfc::ControlKind;
    AddControl(1000, "LetzteHoeheText", ControlKind::Static, translate("Letzte Höhe").GetString());
    AddControl(kLastHeight, "LetzteHoehe", ControlKind::Edit);
    AddControl(1001, "AbstandText", ControlKind::Static, translate("Abstand").GetString());
    AddControl(kDistance, "Abstand", ControlKind::Edit);
    AddControl(1002, "HoeheText", ControlKind::Static, translate("Höhe").GetString());
    AddControl(kHeight, "Hoehe", ControlKind::Edit);
    for (int id : {1003, 1004, 1005})
        AddControl(id,
                   id == 1003   ? "LetzteHoeheEinheit"
                   : id == 1004 ? "AbstandEinheit"
                                : "HoeheEinheit",
                   ControlKind::Static, "m");
    // Starts the radio group, which makes falling value 0 and rising value 1, the type heightAfter
    // tests for.
    AddControl(kFall, "Gefaelle", ControlKind::Radio, translate("Gefälle").GetString(), true);
    AddControl(kRise, "Steigung", ControlKind::Radio, translate("Steigung").GetString());
    AddControl(kPercent, "Prozent", ControlKind::Edit);
    AddControl(1006, "ProzentText", ControlKind::Static, "%");
    AddControl(kDegrees, "Grad", ControlKind::Edit);
    AddControl(1007, "GradText", ControlKind::Static, translate("Grad").GetString());
    AddControl(kPoint, "Punkt", ControlKind::Button, translate("Startpunkt <").GetString());
    AddControl(kLabel, "Beschriften", ControlKind::Button, translate("Beschriften <").GetString());
    AddControl(kSchemeBlock, "Schema", ControlKind::Button);
    AddControl(kPlanBlock, "Grundriss", ControlKind::Button);
    setClickHandler(kPoint, [this] { onNextPoint(); });
    setClickHandler(kLabel, [this] { onLabel(); });
    setClickHandler(kSchemeBlock, [this] { onChooseBlock(true); });
    setClickHandler(kPlanBlock, [this] { onChooseBlock(false); });
    setClickHandler(kFall, [this] { OnModified(); });
    setClickHandler(kRise, [this] { OnModified(); });
}

BOOL CDlgLeitungsHoehe::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    CString positionKey = "Dialogs";
    if (const plantools::app::CApp* app = plantools::app::application())
        positionKey = app->registryPath() + positionKey;
    // The key has to be set before RestorePosition can find the saved place.
    SetRegistryPath(positionKey, "DlgLeitungsHoehe_WndPos");
    RestorePosition();
    // There is no previous height or distance until a second point has been walked to; onNextPoint
    // then enables both fields.
    GetDlgItem(kLastHeight)->EnableWindow(FALSE);
    GetDlgItem(kDistance)->EnableWindow(FALSE);
    SetDlgItemText(kPoint, translate("Startpunkt <"));
    // Has to be set before UpdateData(FALSE), which copies it into the height field.
    m_height = heightSetting("GEFAELLE_STARTHOEHE", 0.0);
    UpdateData(FALSE);
    // The degrees are not part of DoDataExchange, so they are derived from the stored percentage
    // here.
    SetDlgItemText(kDegrees, plantools::app::doubleToString(
                                 slopeDegrees(heightSetting("GEFAELLE_PROZENT", 0.0))));
    // Replaces the height text written by UpdateData with the two-decimal form.
    showHeights();
    SetDlgItemText(kSchemeBlock, translate("Schema") + "...");
    SetDlgItemText(kPlanBlock, translate("Grundriss") + "...");
    return TRUE;
}

BOOL CDlgLeitungsHoehe::DestroyWindow()
{
    // Only a walk that has begun stores its slope and has a path to remove; closing the dialog
    // untouched does neither.
    if (m_started) {
        if (TARVEXVARS* store = heightStore()) {
            store->set("GEFAELLE_TYP", store->getInt("GEFAELLE_TYP", 2, 0), 5);
            store->set("GEFAELLE_PROZENT", heightSetting("GEFAELLE_PROZENT", 0.0), 5);
        }
        // The walked path was only a guide.
        if (ObjectPtr<host::db::Entity> path(m_path, OpenMode::ForWrite); path)
            (void)path->erase();
        m_path = ObjectId();
    }
    return CDialogExt::DestroyWindow();
}

// Slope type and percentage are exchanged directly with the settings store, not with members. Code
// that reads them from the store after an input therefore needs UpdateData(TRUE) first.
void CDlgLeitungsHoehe::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    if (TARVEXVARS* store = heightStore()) {
        DDX_TvxVarsRadio(dx, kFall, "GEFAELLE_TYP", store);
        DDX_TvxVarsDouble(dx, kPercent, "GEFAELLE_PROZENT", store);
    }
    DDX_Text(dx, kLastHeight, m_lastHeight);
    DDX_Text(dx, kDistance, m_distance);
    DDX_Text(dx, kHeight, m_height);
}

tvx::Status CDlgLeitungsHoehe::setControlValue(const std::string& name, const std::string& value)
{
    // A control may be addressed by its name or by its number as text.
    auto is = [&name](const char* controlName, int id) {
        return name == controlName || name == std::to_string(id);
    };
    CString before;
    // Zero stands for a control without follow-up work; for those the base class does everything.
    const int id = is("Prozent", kPercent)          ? kPercent
                   : is("Grad", kDegrees)           ? kDegrees
                   : is("Abstand", kDistance)       ? kDistance
                   : is("Hoehe", kHeight)           ? kHeight
                   : is("LetzteHoehe", kLastHeight) ? kLastHeight
                                                    : 0;
    if (id)
        GetDlgItemText(id, before);
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status || !id)
        return status;
    CString after;
    GetDlgItemText(id, after);
    // Comparing the text before and after skips the conversion when nothing changed. The two
    // height fields go on regardless, so entering the shown height again still counts as an input.
    if (after == before && id != kHeight && id != kLastHeight)
        return status;
    switch (id) {
    case kPercent:
        onPercentChanged();
        break;
    case kDegrees:
        onDegreesChanged();
        break;
    case kDistance:
        onDistanceChanged();
        break;
    default:
        OnModified();
        // Before the walk the field holds the start height, which is remembered for the next
        // dialog. Later it holds the running height, which must not overwrite it.
        if (id == kHeight && !m_started)
            if (TARVEXVARS* store = heightStore())
                store->set("GEFAELLE_STARTHOEHE", m_height, 2);
        break;
    }
    return status;
}

// Updates the degrees to match, then lets UpdateData carry the percentage into the store, where
// the height calculation reads it.
void CDlgLeitungsHoehe::onPercentChanged()
{
    CString text;
    GetDlgItemText(kPercent, text);
    const double percent = std::atof(text.GetString());
    SetDlgItemText(kDegrees, plantools::app::doubleToString(slopeDegrees(percent)));
    UpdateData(TRUE);
}

void CDlgLeitungsHoehe::onDegreesChanged()
{
    CString text;
    GetDlgItemText(kDegrees, text);
    const double degrees = std::atof(text.GetString());
    // A slope of 90 degrees or more has no percentage.
    if (std::abs(degrees) >= 90.0) {
        // The field goes back to the angle of the stored percentage and the store is left alone.
        // With 100 stored, an entry of 95 turns into 45 again.
        SetDlgItemText(kDegrees, plantools::app::doubleToString(
                                     slopeDegrees(heightSetting("GEFAELLE_PROZENT", 0.0))));
        return;
    }
    // The percent field has to be filled before UpdateData, since only the percentage is stored
    // and the degrees are not.
    SetDlgItemText(kPercent, plantools::app::doubleToString(slopePercent(degrees)));
    UpdateData(TRUE);
}

void CDlgLeitungsHoehe::onDistanceChanged()
{
    UpdateData(TRUE);
    TARVEXVARS* store = heightStore();
    const int type = store ? store->getInt("GEFAELLE_TYP", 2, 0) : 0;
    // Starts from the previous height, not the current one, so correcting the distance repeatedly
    // does not add up. From 3.00 falling 2 percent, 5 m gives 2.90, and a correction to 10 m gives
    // 2.80.
    m_height = heightAfter(m_lastHeight, m_distance, heightSetting("GEFAELLE_PROZENT", 0.0), type);
    SetDlgItemText(kHeight, twoDecimals(m_height));
}

void CDlgLeitungsHoehe::showHeights()
{
    SetDlgItemText(kHeight, twoDecimals(m_height));
    // The previous height and distance are shown only once a step has been walked, which is when
    // their fields are enabled.
    if (m_started > 0 && GetDlgItem(kDistance)->IsWindowEnabled()) {
        SetDlgItemText(kLastHeight, twoDecimals(m_lastHeight));
        SetDlgItemText(kDistance, twoDecimals(m_distance));
    }
}

// The first successful click sets the start point, each later one walks a step. A cancelled prompt
// changes neither points nor heights, so the button can simply be pressed again.
void CDlgLeitungsHoehe::onNextPoint()
{
    // Takes over values edited by hand, so a corrected height is the base of the next step.
    UpdateData(TRUE);
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    plantools::app::SwitchToAcadGuard focus(this, 1);
    if (!m_started) {
        auto start = ed.getPoint(translate("\nStartpunkt des Gefälles:").str());
        if (start.ok()) {
            // Kept in world coordinates, so a UCS change between two clicks does no harm; the next
            // prompt converts it back for its base point.
            m_lastPoint = ed.ucsToWorld(start.value);
            SetDlgItemText(kPoint, translate("Nächster Punkt <"));
            auto path = std::make_unique<host::db::LwPolyline>();
            path->addVertexAt(0, {m_lastPoint.x, m_lastPoint.y}, 0.0, -1.0, -1.0);
            // The polyline is flat: it stays at the height of the start point, and later points
            // add only their x and y.
            path->setElevation(m_lastPoint.z);
            if (auto id = host::editor::addEntityAsCurrent(ed, *db, std::move(path)))
                m_path = *id;
            // Set even if the polyline could not be added. The walk then works without a drawn
            // path, as the vertex step below checks for it.
            m_started = 1;
        }
    } else {
        auto next = ed.getPoint(translate("\nNächster Punkt:").str(), ed.worldToUcs(m_lastPoint));
        if (next.ok()) {
            const Point3d p = ed.ucsToWorld(next.value);
            TARVEXVARS* store = heightStore();
            // Order matters in this step: the distance needs the old point, and the previous
            // height must be saved before the new one replaces it. From 3.00, 5000 units at unit 1
            // falling 2 percent give distance 5.00, previous height 3.00 and height 2.90.
            m_distance = walkedDistance(m_lastPoint, p, heightSetting("ZEICHNUNGSEINHEIT", 1.0));
            m_lastHeight = m_height;
            m_height = heightAfter(m_height, m_distance, heightSetting("GEFAELLE_PROZENT", 0.0),
                                   store ? store->getInt("GEFAELLE_TYP", 2, 0) : 0);
            m_lastPoint = p;
            SetDlgItemText(kDistance, twoDecimals(m_distance));
            SetDlgItemText(kHeight, twoDecimals(m_height));
            if (ObjectPtr<host::db::LwPolyline> path(m_path, OpenMode::ForWrite); path)
                path->addVertexAt(path->numVerts(), {p.x, p.y}, 0.0, -1.0, -1.0);
            // From the first step on there is a previous height to calculate from, so the distance
            // can now be corrected by hand.
            if (!GetDlgItem(kLastHeight)->IsWindowEnabled()) {
                GetDlgItem(kLastHeight)->EnableWindow(TRUE);
                GetDlgItem(kDistance)->EnableWindow(TRUE);
            }
            SetDlgItemText(kLastHeight, twoDecimals(m_lastHeight));
        }
    }
    runQuedel();
    host::editor::acutPrintf("\n");
}

void CDlgLeitungsHoehe::onLabel()
{
    UpdateData(TRUE);
    TARVEXVARS* store = heightStore();
    host::db::Database* db = host::db::workingDatabase();
    if (!store || !db)
        return;
    plantools::app::SwitchToAcadGuard focus(this, 1);
    // Type 1 uses the label chosen with the scheme button, any other type the one chosen with the
    // plan button.
    const int drawingType = store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0);
    const CString name =
        store->getString(drawingType == 1 ? "GEFAELLE_LABEL_V" : "GEFAELLE_LABEL_O", 2,
                         drawingType == 1 ? "VLeitungshoehe" : "OLeitungshoehe");
    const CString file = CLocalizer::GetLocalizedFile(labelBlockFile(name, labelsFolder()));
    const CString layer = FrameworkHelpers::GetLayerNameFor(CString(), "TEXTE", "$OHNE$", true, db);
    const CString text = twoDecimals(m_height);
    // If the label drawing cannot be found, the height is written as plain text on the same layer.
    // An empty layer name leaves the current layer as it is.
    if (!host::dxf::findBlockFile(file.str(), {})) {
        GETSETVAR current("CLAYER", host::db::RTSTR);
        if (!layer.IsEmpty())
            current.set(layer);
        (void)InsertText(text, layer);
    } else {
        // At scale 50 and unit 1 the label is inserted at factor 50.
        const double scale =
            heightSetting("MASSSTAB", 1.0) * heightSetting("ZEICHNUNGSEINHEIT", 1.0);
        CTarvexInsert inserter;
        const ObjectId label =
            inserter.insert(file, false, layer, nullptr, nullptr, {scale, scale, scale});
        if (!label.isNull()) {
            // The ids are collected first, so the block reference is closed again before its
            // attributes are opened for writing.
            std::vector<ObjectId> attributes;
            if (ObjectPtr<host::db::BlockReference> reference(label); reference)
                attributes = reference->attributeIds();
            // The height goes into attributes tagged "H", in either case; others keep their text.
            // A label without that tag is inserted but shows no height.
            for (ObjectId id : attributes)
                if (ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
                    attribute && CString(attribute->tag()).CompareNoCase("H") == 0)
                    attribute->setTextString(text.str());
        }
    }
    runQuedel();
}

void CDlgLeitungsHoehe::onChooseBlock(bool scheme)
{
    TARVEXVARS* store = heightStore();
    if (!store)
        return;
    const char* key = scheme ? "GEFAELLE_LABEL_V" : "GEFAELLE_LABEL_O";
    // The dialog starts at the label in use, so its folder and name are preselected.
    const CString current = labelBlockFile(
        store->getString(key, 2, scheme ? "VLeitungshoehe" : "OLeitungshoehe"), labelsFolder());
    char filter[256];
    std::snprintf(filter, sizeof filter, "%s (*.dwg)|*.dwg|",
                  translate("Zeichnungsdateien").GetString());
    CFileDialog dialog(TRUE, "dwg", current.GetString(), OFN_ENABLESIZING | OFN_HIDEREADONLY,
                       filter, this);
    // Has to outlive DoModal, because the dialog structure holds only a pointer to the text.
    const CString title = translate("Beschrifter wählen");
    dialog.m_ofn.lpstrTitle = title.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    // Stored without folder, extension and language suffix where possible, the form onLabel turns
    // back into a file.
    const CString name = labelBlockName(dialog.GetPathName(), labelsFolder(),
                                        basekit::CTranslationManager::GetInstance().GetLanguage());
    store->set(key, name, 0);
    store->set(key, name, 1);
}

void leitungsHoeheCommand()
{
    // Declared before the dialog, so it is in effect while the dialog is built and until it has
    // been destroyed.
    plantools::app::ModuleResourceGuard resources;
    CDlgLeitungsHoehe dialog;
    (void)dialog.DoModal();
}

} // namespace plantools::drafting
