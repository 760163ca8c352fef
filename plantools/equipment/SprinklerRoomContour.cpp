// The sprinkler room contour palette: the hazard class, the contour drawn point by point and the
// contour block with its data.
#include "plantools/equipment/SprinklerRoomContour.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;
using plantools::app::translate;

namespace {

// Lets the user draw a room outline and turns it into a block whose reference carries the chosen
// hazard class and the area. The command shows one modeless palette; its draw button runs
// drawPolygonContour, which collects points in a temporary polyline, has makeContourBlock turn it
// into a block definition and passes that with its origin to insertContourBlock. m_hazardClass and
// m_area are shared by these steps and are read when the reference is written, so they must be set
// by then. Points are entered in the user's coordinate system but stored in world coordinates.
constexpr const char* kHazardClasses[] = {"LH",   "OH1",  "OH2",  "OH3",  "OH4",  "HHP1", "HHP2",
                                          "HHP3", "HHP4", "HHS1", "HHS2", "HHS3", "HHS4"};

// A plain pointer: the module's end releases the palette after the function statics are gone.
CSprinklerRaumKonturDlg*& roomPaletteHolder()
{
    static CSprinklerRaumKonturDlg* palette = nullptr;
    return palette;
}

// Falls back when there is no store, or when the stored value is not finite or reaches DBL_MAX.
// Zero and negative values pass through unchanged.
double roomSettingDouble(TARVEXVARS* store, const char* name, double fallback)
{
    const double value = store ? store->getDouble(name, 2, fallback) : fallback;
    return std::isfinite(value) && value < DBL_MAX ? value : fallback;
}

} // namespace

// Sums the cross products of neighbouring corners, which gives twice the signed area; fabs drops
// the sign, so the drawing direction does not matter. A 4000 by 3000 rectangle with unit 1 sums to
// 24000000, halves to 12000000 and gives 12 m². With unit 0.001 the same room is 4 by 3, and 12 /
// (0.000001 * 1000000) is 12 again.
double sprinklerContourArea(const std::vector<Point3d>& outline, double unit)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3d& a = outline[i];
        // The modulo joins the last corner to the first, so the outline need not repeat its start.
        // An empty outline never gets here and yields 0.
        const Point3d& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0 / (unit * unit * 1000000.0);
}

// With RoomContour_5000 taken, 5000 yields RoomContour_5001. The name is looked up but not
// reserved, so add the definition before asking for another name.
CString uniqueContourBlockName(unsigned long ticks)
{
    for (;; ++ticks) {
        CString name;
        name.Format("%s_%u", "RoomContour", static_cast<unsigned>(ticks));
        if (getBlockDefId(name).isNull())
            return name;
    }
}

CSprinklerRaumKonturDlg::CSprinklerRaumKonturDlg() : CModelessDialog(kTemplateId, nullptr)
{
    setDialogName("Sprinkler-Raumkontur");
}

BOOL CSprinklerRaumKonturDlg::OnInitDialog()
{
    using mfc::ControlKind;
    SetWindowText(translate("Sprinkler-Raumkontur").GetString());
    const CString label = translate("Brandgefahrenklasse");
    AddControl(-1, "BrandgefahrenklasseText", ControlKind::Static, label.GetString());
    AddControl(kHazardClass, label.GetString(), ControlKind::Combo);
    const CString draw = translate("Zeichnen <");
    AddControl(kDraw, draw.GetString(), ControlKind::Button, draw.GetString());
    const CString close = translate("&Beenden");
    AddControl(IDOK, close.GetString(), ControlKind::Button, close.GetString());
    setClickHandler(kDraw, [this] { (void)drawPolygonContour(); });

    CString key = "Dialogs";
    // The application's path goes in front with no separator added here; without an application
    // the plain key is used.
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "SprinklerRaumKonturDlg_WndPos");
    RestorePosition();
    CComboBox& classes = *static_cast<CComboBox*>(GetDlgItem(kHazardClass));
    classes.ResetContent();
    for (const char* hazard : kHazardClasses)
        classes.AddString(hazard);
    classes.SetCurSel(0);
    // Must agree with the selected entry, because UpdateData(FALSE) runs DoDataExchange, which
    // selects by this text and not by index. A palette opened again after closing therefore starts
    // at LH.
    m_hazardClass = kHazardClasses[0];
    UpdateData(FALSE);
    return TRUE;
}

void CSprinklerRaumKonturDlg::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    CComboBox& classes = *static_cast<CComboBox*>(GetDlgItem(kHazardClass));
    if (dx->m_bSaveAndValidate) {
        const int chosen = classes.GetCurSel();
        // Emptied first, so that a list without a selection does not keep the class of an earlier
        // exchange.
        m_hazardClass.Empty();
        if (chosen >= 0)
            classes.GetLBText(chosen, m_hazardClass);
    } else {
        // Compares whole entries; when none matches, the index is -1 and SetCurSel clears the
        // selection.
        const int found = classes.FindStringExact(-1, m_hazardClass.GetString());
        classes.SetCurSel(found);
    }
}

// Destroys the window but keeps the palette object in its holder, so the next command finds no
// window handle and creates the window anew.
void CSprinklerRaumKonturDlg::OnOK()
{
    DestroyWindow();
}

void CSprinklerRaumKonturDlg::OnCancel()
{
    DestroyWindow();
}

ObjectId CSprinklerRaumKonturDlg::drawPolygonContour()
{
    using host::editor::PromptStatus;
    // Brings the class chosen in the list into m_hazardClass, which insertContourBlock writes at
    // the end.
    if (!UpdateData(TRUE))
        return {};
    // A modeless palette's button runs outside a command, so the document has to be locked before
    // the drawing is changed. The lock lasts until the function returns.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    plantools::app::SwitchToAcadGuard focus(this);
    // The user's system stays current while the user gives points: they are meant in it, and
    // the contour's vertices are taken into world coordinates.
    TvxUcs ucs;
    TARVEXVARS* store = plantools::app::settingsStore();
    const double height = roomSettingDouble(store, "KONSTRUKTIONSHOEHE", 0.0);
    const int type = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    const double unit = roomSettingDouble(store, "ZEICHNUNGSEINHEIT", 1.0);
    auto& ed = host::editor::editor();

    const auto first = ed.getPoint(translate("\nStartpunkt: ").str());
    if (!first.ok())
        return {};
    const Point3d start = first.value;
    using host::db::LwPolyline;
    using host::db::LwVertex;
    // Keeps x and y of the world point; the height comes from the polyline's elevation instead.
    const auto plan = [&ed](const Point3d& ucsPoint) {
        const Point3d world = ed.ucsToWorld(ucsPoint);
        return LwVertex{{world.x, world.y}};
    };
    const auto addPolyline = [&](const Point3d& next, double elevation) {
        auto polyline = std::make_unique<LwPolyline>();
        polyline->appendVertex(plan(start));
        polyline->appendVertex(plan(next));
        polyline->setElevation(elevation);
        return ObjektEinfuegen(polyline.release());
    };
    const auto erase = [](ObjectId id) {
        if (!id.isNull())
            (void)ElementLoeschen(id);
    };

    ObjectId polyline;
    // Type 1 takes a single further point at elevation 0. Other types collect corners in a loop,
    // at the height read from the settings.
    if (type == 1) {
        const auto end = ed.getPoint(translate("\nEndpunkt: ").str(), start);
        if (!end.ok())
            return {};
        polyline = addPolyline(end.value, 0.0);
    } else {
        Point3d last = start;
        for (;;) {
            // The start point counts as known although no polyline exists before the second point.
            // The read access ends with the if statement, so the polyline is not held open while
            // the user is asked or when it is opened for writing below.
            int known = 1;
            if (host::db::ObjectPtr<LwPolyline> open(polyline); open)
                known = static_cast<int>(open->numVerts());
            std::string prompt = translate("\nnächster Punkt: ").str();
            // Closing is offered from three corners on, taking back from the first.
            if (known >= 3) {
                ed.initGet(0, translate("Schließen Zurück").str());
                prompt = translate("\nSchließen/Zurück/<nächster Punkt>: ").str();
            } else if (known > 0) {
                ed.initGet(0, translate("Zurück").str());
                prompt = translate("\nZurück/<nächster Punkt>: ").str();
            }
            const auto next = ed.getPoint(prompt, last);
            host::db::ObjectPtr<LwPolyline> open(polyline, host::db::OpenMode::ForWrite);
            // The second point creates the polyline together with the start, later points are
            // appended. Both points compared here are in the user's system, and so is the base
            // point kept in last.
            if (next.status == PromptStatus::Normal && !next.value.isEqualTo(start)) {
                if (!open)
                    polyline = addPolyline(next.value, height);
                else
                    open->appendVertex(plan(next.value));
                last = next.value;
                continue;
            }
            if (next.status == PromptStatus::Normal || next.status == PromptStatus::None) {
                // Enter closes whatever polyline there is, while a click on the start closes it
                // from three vertices on. A shorter one stays open here, but makeContourBlock
                // closes its copy in any case.
                if (open && (next.status == PromptStatus::None || open->numVerts() >= 3))
                    open->setClosed(true);
                break;
            }
            if (next.status == PromptStatus::Keyword && next.keyword == translate("Schließen")) {
                if (!open)
                    continue;
                open->setClosed(true);
                break;
            }
            if (next.status == PromptStatus::Keyword && open) {
                // Taking back the only vertex left takes the polyline: none stays without one.
                if (open->numVerts() <= 1) {
                    // Closed before erasing, since the erase works through the id and should not
                    // meet an object still open for writing.
                    open.close();
                    erase(polyline);
                    return {};
                }
                (void)open->removeVertexAt(open->numVerts() - 1);
                // Vertices are stored in world coordinates while the prompt needs a base point in
                // the user's. After A, B, C, taking back C makes B the base point again.
                last = ed.worldToUcs(open->getPoint3dAt(open->numVerts() - 1));
                continue;
            }
            // Cancel, or "Zurück" before there is a polyline: nothing stays.
            open.close();
            erase(polyline);
            return {};
        }
    }
    // Input ended before a second point: there is no contour to keep.
    if (polyline.isNull())
        return {};
    Point3d origin;
    const ObjectId block = makeContourBlock(polyline, origin, type, unit);
    if (block.isNull())
        return {};
    return insertContourBlock(block, origin);
}

// Clones the drawn polyline, erases the original, moves the clone to the origin and puts it into a
// new definition. From the erase on the drawn polyline is gone, even if a later step fails.
ObjectId CSprinklerRaumKonturDlg::makeContourBlock(ObjectId polyline, Point3d& start,
                                                   int drawingType, double unit)
{
    using host::db::LwPolyline;
    std::unique_ptr<LwPolyline> copy;
    {
        host::db::ObjectPtr<LwPolyline> drawn(polyline, host::db::OpenMode::ForWrite);
        if (!drawn || drawn->numVerts() < 2) {
            if (drawn)
                (void)drawn->erase();
            return {};
        }
        // The contour's start in world coordinates, its elevation included, becomes the origin.
        start = drawn->getPoint3dAt(0);
        copy.reset(static_cast<LwPolyline*>(drawn->clone().release()));
        (void)drawn->erase();
    }
    // The block holds the contour as the user drew it, unturned in the user's system; its
    // reference turns it back into place.
    const host::geom::Matrix3d toBlock =
        host::geom::Matrix3d::rotation(-ucsAngleToWorld(0.0), host::geom::Vector3d::kZAxis,
                                       Point3d::kOrigin) *
        host::geom::Matrix3d::translation(Point3d::kOrigin - start);
    // The right-hand factor acts first: the start moves to the origin, then the contour turns back
    // by the user system's angle. With that system turned by 30 degrees, a side drawn along its x
    // axis runs at 30 degrees in the world and at 0 in the block.
    if (!copy || !copy->transformBy(toBlock))
        return {};
    // Covers contours whose input ended without closing. On layer "0" the contour takes on the
    // layer of the block reference.
    copy->setClosed(true);
    (void)copy->setLayer("0");
    if (drawingType != 1) {
        std::vector<Point3d> outline;
        for (unsigned i = 0; i < copy->numVerts(); ++i)
            outline.push_back(copy->getPoint3dAt(i));
        // Moving and turning do not change the area, so the block's copy can be measured.
        m_area = sprinklerContourArea(outline, unit);
    }
    auto* record = new host::db::BlockTableRecord(
        uniqueContourBlockName(static_cast<unsigned long>(GetTickCount())).str());
    record->setOrigin(Point3d::kOrigin);
    const ObjectId block = BlockDefEinfuegen(record);
    if (block.isNull())
        return {};
    host::db::ObjectPtr<host::db::BlockTableRecord> open(block, host::db::OpenMode::ForWrite);
    if (!open || !open->appendEntity(std::move(copy))) {
        // Without its contour the definition is useless, so it is closed and deleted again rather
        // than left empty in the drawing.
        open.close();
        (void)ElementLoeschen(block);
        return {};
    }
    return block;
}

// Places the block at the contour's world start. The extended data opens with the application name
// (1001), followed by two strings (1000) and the area as a real number (1040).
ObjectId CSprinklerRaumKonturDlg::insertContourBlock(ObjectId block, const Point3d& start)
{
    host::db::Database* db = host::db::workingDatabase();
    auto reference = std::make_unique<host::db::BlockReference>(start, block);
    // Must be the same angle that makeContourBlock turned out of the contour, so the user's system
    // may not change between the two calls.
    reference->setRotation(ucsAngleToWorld(0.0));
    const ObjectId layer = FrameworkHelpers::GetLayerId(
        tvxGewerkeManager::instance().getActDictkuerzel(db), "RAUMKONT", "$OHNE$", true, db);
    // Without a layer id the reference keeps the layer it was created with.
    if (!layer.isNull())
        reference->setLayer(layer);
    (void)reference->setXData({{1001, "TARVEX_SPR"},
                               {1000, "SPR_RAUMKONTUR"},
                               {1000, m_hazardClass.str()},
                               {1040, m_area}});
    return ObjektEinfuegen(reference.release());
}

CSprinklerRaumKonturDlg& sprinklerRoomPalette()
{
    CSprinklerRaumKonturDlg*& palette = roomPaletteHolder();
    if (!palette)
        palette = new CSprinklerRaumKonturDlg();
    return *palette;
}

void releaseSprinklerRoomPalette()
{
    // The holder is nulled before the object is destroyed, so a repeated call deletes nothing and
    // a later sprinklerRoomPalette makes a new palette.
    delete std::exchange(roomPaletteHolder(), nullptr);
}

void sprinklerRoomAssistCommand()
{
    plantools::app::ModuleResourceGuard resources;
    CSprinklerRaumKonturDlg& palette = sprinklerRoomPalette();
    // A palette that still has its window is brought back and refilled from m_hazardClass instead
    // of being created twice.
    if (palette.GetSafeHwnd()) {
        palette.ShowWindow(SW_RESTORE);
        palette.UpdateData(FALSE);
        return;
    }
    (void)palette.Create(CSprinklerRaumKonturDlg::kTemplateId, nullptr);
    palette.ShowWindow(SW_SHOW);
}
