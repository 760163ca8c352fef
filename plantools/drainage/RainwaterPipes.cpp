// The connection tube round a drain pipe's corner and the U-net with its dialog.
#include "plantools/drainage/RainwaterPipes.h"

#include "plantools/app/BendGeometry.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/ConnectionTube.h"
#include "plantools/connect/symbols/SymbolInsert.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

double rainwaterUnit()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return unit > 0.0 && unit < 1e300 ? unit : 1.0;
}

bool isFitting(const host::db::BlockReference& reference)
{
    return reference.blockName().rfind("FIT_", 0) == 0;
}

// What of the corner goes with the connection pipe, besides it: the fittings standing at the
// lines' near ends or at the corner, the marker circles centred there, and the lines lying
// within the corner, each of whose ends lies between a near end and the corner (a chamfer
// joining the two lines, a piece of pipe left in a gap). Another pipe that merely ends at or
// passes through a near end stays, and so does a marker of another fitting.
std::vector<ObjectId> tubeCornerLeftovers(ObjectId connection, ObjectId collecting,
                                          const Point3d& corner,
                                          const std::vector<Point3d>& nearEnds, double tolerance)
{
    RESBUFCLASS filter;
    filter.Add(-4, "<OR");
    filter.Add(0, "LINE");
    filter.Add(0, "CIRCLE");
    filter.Add(-4, "<AND");
    filter.Add(0, "INSERT");
    filter.Add(2, "FIT_*");
    filter.Add(-4, "AND>");
    filter.Add(-4, "OR>");

    std::vector<ObjectId> out;
    const auto add = [&out](ObjectId id) {
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    const auto withinCorner = [&](const Point3d& p) {
        if (p.distanceTo(corner) <= tolerance)
            return true;
        return std::any_of(nearEnds.begin(), nearEnds.end(), [&](const Point3d& n) {
            return host::geom::LineSeg3d(n, corner).distanceTo(p) <= tolerance;
        });
    };
    std::vector<Point3d> centres{corner};
    std::vector<Point3d> places = nearEnds;
    places.push_back(corner);
    for (const Point3d& place : places) {
        for (const ObjectId id : CollectObjectsAtPoint(place, 1, 0.0, &filter)) {
            if (id == connection || id == collecting)
                continue;
            if (ObjectPtr<host::db::BlockReference> fitting(id); fitting) {
                if (isFitting(*fitting)) {
                    add(id);
                    centres.push_back(fitting->position());
                }
            } else if (ObjectPtr<host::db::Line> line(id);
                       line && withinCorner(line->start()) && withinCorner(line->end())) {
                add(id);
            }
        }
    }
    for (const Point3d& place : nearEnds)
        centres.push_back(place);
    const auto atCentre = [&centres, tolerance](const Point3d& p) {
        return std::any_of(centres.begin(), centres.end(),
                           [&](const Point3d& c) { return c.distanceTo(p) <= tolerance; });
    };
    host::db::Database* database = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> model(database ? database->modelSpaceId() : ObjectId());
    if (model)
        for (const ObjectId id : model->entityIds())
            if (ObjectPtr<host::db::Circle> circle(id); circle && atCentre(circle->center()))
                add(id);
    return out;
}

} // namespace

namespace DG {

std::string tubeBlockName(double firstLeg, double secondLeg, double angle)
{
    // The legs are lengths of lines in the drawing, which a file may make as long as a double
    // allows: bounded to an int's range (no number: 0) before they are cut to whole units.
    const auto whole = [](double v) {
        if (std::isnan(v))
            return 0;
        return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
    };
    // An angle that is no number, or one turned beyond any a drawing keeps, names no turn.
    const double turn = angle * 18000.0 / std::numbers::pi;
    const long hundredths = std::fabs(turn) < 1e15 ? std::lround(turn) : 0;
    char name[96];
    if (hundredths == 9000)
        std::snprintf(name, sizeof name, "S_TUBE_%i_%i", whole(firstLeg), whole(secondLeg));
    else
        std::snprintf(name, sizeof name, "S_TUBE_%i_%i_%ld", whole(firstLeg), whole(secondLeg),
                      hundredths);
    return name;
}

ObjectId insertRainwaterTube(ObjectId connection, ObjectId collecting, const Point3d& onCollecting)
{
    if (connection == collecting)
        return {};
    std::vector<Point3d> corner;
    std::vector<Point3d> nearEnds;
    if (!cornerPointsOfTwoLines(connection, collecting, corner, nearEnds) || corner.size() != 3)
        return {};
    const Point3d start = corner[0];
    const Point3d x = corner[1];
    const Point3d& q = onCollecting;
    const Vector3d firstLeg = x - start;
    const Vector3d secondLeg = q - x;
    const double a = firstLeg.length();
    const double b = secondLeg.length();
    const Vector3d zAxis = firstLeg.crossProduct(secondLeg);
    // A tube needs two legs that span a plane.
    if (firstLeg.isZeroLength() || secondLeg.isZeroLength() || zAxis.isZeroLength())
        return {};
    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return {};

    const double tolerance = rainwaterUnit();
    std::vector<ObjectId> erase{connection};
    for (const ObjectId id : tubeCornerLeftovers(connection, collecting, x, nearEnds, tolerance))
        erase.push_back(id);

    // The corner's plane with its origin at the tube's start, the first axis back along the first
    // leg, and its map onto the XY plane of the block.
    const Vector3d xAxis = (start - x).normal();
    const Vector3d normal = xAxis.crossProduct(secondLeg).normal();
    const Matrix3d toWorld =
        Matrix3d::alignCoordSys(start, xAxis, normal.crossProduct(xAxis), normal);
    const std::optional<Matrix3d> toPlane = toWorld.inverse();
    if (!toPlane)
        return {};
    const std::string name = tubeBlockName(a, b, (-firstLeg).angleTo(secondLeg));
    if (database->findBlock(name).isNull()) {
        std::vector<Point3d> curve;
        sampleHermiteCurve({start, q}, {firstLeg.normal() * b, secondLeg.normal() * a}, curve);
        for (Point3d& point : curve)
            point.transformBy(*toPlane);
        if (defineConnectionTubeBlock(*database, name, curve, start.transformedBy(*toPlane),
                                      q.transformedBy(*toPlane))
                .isNull())
            return {};
    }

    const CString layer = FrameworkHelpers::GetLayerNameFor("", "SYMBOLE", "$OHNE$", true);
    auto reference =
        std::make_unique<host::db::BlockReference>(Point3d::kOrigin, database->findBlock(name));
    if (!layer.IsEmpty())
        (void)reference->setLayer(std::string_view(layer.GetString()));
    (void)reference->transformBy(toWorld);
    auto added = database->appendToModelSpace(std::move(reference));
    if (!added)
        return {};

    // Only now that the tube stands in for it does the collecting pipe give up its corner: a tube
    // that could not be placed leaves the pipes as they were.
    {
        ObjectPtr<host::db::Line> pipe(collecting, OpenMode::ForWrite);
        if (pipe) {
            if (pipe->start().distanceTo(x) < pipe->end().distanceTo(x))
                pipe->setStartPoint(q);
            else
                pipe->setEndPoint(q);
            if (pipe->start().isEqualTo(pipe->end()))
                erase.push_back(collecting);
        }
    }
    AttributeEinfuegen(*added);
    (void)ElementeLoeschen(erase);
    return *added;
}

std::string uNetzBlockName(int riserHeight, int leg1Length, int leg2Length, int chamfer)
{
    char name[96];
    std::snprintf(name, sizeof name, "UNETZ_%d_%d_%d_%d", riserHeight, leg1Length, leg2Length,
                  chamfer);
    return name;
}

void buildUNetzGeometry(host::db::BlockTableRecord& record, double riserHeight, double leg1Length,
                        double leg2Length, double chamfer)
{
    const Point3d p0(0, 0, 0);
    const Point3d p1(0, 0, riserHeight);
    const Point3d p2(0, leg1Length, riserHeight);
    const Point3d p3(0, -leg2Length, riserHeight);
    const Vector3d& x = Vector3d::kXAxis;
    const Vector3d& y = Vector3d::kYAxis;
    const Vector3d& z = Vector3d::kZAxis;
    const auto line = [&record](const Point3d& from, const Point3d& to) {
        (void)record.appendEntity(std::make_unique<host::db::Line>(from, to));
    };
    if (chamfer <= 0.0) {
        line(p0, p1);
        line(p1, p2);
        line(p2, p2 + x * 1000.0);
        line(p1 - z * 400.0, p1 - y * 400.0);
        line(p1 - y * 400.0, p3);
        line(p3, p3 + x * 1000.0);
        return;
    }
    const double f = chamfer / std::numbers::sqrt2;
    line(p0 - x * f, p0 + z * f);
    line(p0 + z * f, p1 - z * f);
    line(p1 - z * f, p1 + y * f);
    line(p1 + y * f, p2 - y * f);
    line(p2 - y * f, p2 + x * f);
    line(p2 + x * f, p2 + x * (f + 1000.0));
    line(p1 - z * (2.0 * f), p1 - y * (2.0 * f));
    line(p1 - y * (2.0 * f), p3 + y * f);
    line(p3 + y * f, p3 + x * f);
    line(p3 + x * f, p3 + x * (f + 1000.0));
}

} // namespace DG

// ---- the U-net dialog ------------------------------------------------------------------------

CNetzgenerator::CNetzgenerator(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("Netzgenerator");
    using mfc::ControlKind;
    using Dlg = CNetzgenerator;
    const CString mm = translate("mm");
    m_controls.declare({
        {kPicture, "Bild", ControlKind::Image},
        {-1, "H1 Text", ControlKind::Static, translate("H1")},
        {kRiserHeight, "H1", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::riserHeight, 1000, 100000)},
        {-1, "H1 Einheit", ControlKind::Static, mm},
        {-1, "L1 Text", ControlKind::Static, translate("L1")},
        {kLeg1Length, "L1", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::leg1Length, 1000, 100000)},
        {-1, "L1 Einheit", ControlKind::Static, mm},
        {-1, "L2 Text", ControlKind::Static, translate("L2")},
        {kLeg2Length, "L2", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::leg2Length, 1000, 100000)},
        {-1, "L2 Einheit", ControlKind::Static, mm},
        {-1, "Fase Text", ControlKind::Static, translate("Fase")},
        {kChamfer, "Fase", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::chamfer, 0, 300)},
        {-1, "Fase Einheit", ControlKind::Static, mm},
        {IDOK, "OK", ControlKind::Button, translate("OK")},
        {IDCANCEL, "Abbrechen", ControlKind::Button, translate("Abbrechen")},
    });
}

BOOL CNetzgenerator::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    SetWindowText(translate("U-Netz generieren").GetString());
    // The picture names the four measures on a U-net.
    GetDlgItem(kPicture)->state().imageFile =
        CString(mfc::moduleResourceFile(AfxGetResourceHandle(), "Bitmaps", kPicture, ".png"));
    UpdateData(FALSE);
    return TRUE;
}

void CNetzgenerator::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

tvx::Status CNetzgenerator::setControlValue(const std::string& name, const std::string& value)
{
    auto status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    if (const CWnd* control = findControl(name);
        control && control->state().kind == mfc::ControlKind::Edit)
        OnModified();
    return tvx::success();
}

// ---- the commands ----------------------------------------------------------------------------

namespace plantools::drainage {

void insertTubeCommand()
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    applySymbolOsnap();
    namespace ed = host::editor;
    ed::ads_point pick = {0, 0, 0};
    if (ed::acedGetPoint(nullptr,
                         translate("\nAnschlussleitung an Dachablauf wählen: ").GetString(),
                         pick) != host::db::RTNORM)
        return;
    const ObjectId connection =
        FindSingleObjectAtPoint(Point3d(pick[0], pick[1], pick[2]), 0, "AcDbLine", 0.0);
    if (connection.isNull() || !ObjectPtr<host::db::Line>(connection))
        return;
    if (ed::acedGetPoint(nullptr,
                         translate("\nAnschlusspunkt an horizontalen Leitung wählen: ").GetString(),
                         pick) != host::db::RTNORM)
        return;
    const Point3d picked(pick[0], pick[1], pick[2]);
    const ObjectId collecting = FindSingleObjectAtPoint(picked, 0, "AcDbLine", 0.0);
    if (collecting.isNull() || collecting == connection || !ObjectPtr<host::db::Line>(collecting))
        return;
    (void)DG::insertRainwaterTube(connection, collecting, ed::editor().ucsToWorld(picked));
}

void insertUNetzCommand()
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    applySymbolOsnap();
    plantools::app::ModuleResourceGuard resources;
    CNetzgenerator dialog;
    dialog.riserHeight = 5000;
    dialog.leg1Length = 3000;
    dialog.leg2Length = 3000;
    dialog.chamfer = 200;
    if (dialog.DoModal() != IDOK)
        return;
    host::db::Database* database = host::db::workingDatabase();
    if (!database)
        return;
    const std::string name = DG::uNetzBlockName(dialog.riserHeight, dialog.leg1Length,
                                                dialog.leg2Length, dialog.chamfer);
    if (database->findBlock(name).isNull()) {
        ObjectPtr<host::db::SymbolTable> blocks(database->blockTableId(), OpenMode::ForWrite);
        if (!blocks)
            return;
        auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        if (!added)
            return;
        ObjectPtr<host::db::BlockTableRecord> record(*added, OpenMode::ForWrite);
        if (!record)
            return;
        DG::buildUNetzGeometry(*record, dialog.riserHeight, dialog.leg1Length, dialog.leg2Length,
                               dialog.chamfer);
    }
    const double unit = rainwaterUnit();
    const CString layer = FrameworkHelpers::GetLayerNameFor("", "ZEICHNEN", "RW", true);
    CTarvexInsert insert;
    const ObjectId reference = insert.insert(CString(name), false, layer, nullptr, nullptr,
                                             host::geom::Scale3d{unit, unit, unit});
    if (reference.isNull())
        return;
    // The drawing keeps the lines, not the block: exploded, and every piece on the layer.
    auto& editor = host::editor::editor();
    CAdsCollect collect(1);
    (void)editor.commandS({{"._EXPLODE", {}}, {"", std::vector<ObjectId>{reference}}, {"", {}}});
    collect.Collect();
    const std::vector<ObjectId> pieces = collect.GetIds();
    if (!pieces.empty())
        (void)editor.commandS({{"._CHPROP", {}},
                               {"", pieces},
                               {"", {}},
                               {"_LAYER", {}},
                               {layer.str(), {}},
                               {"", {}}});
}

} // namespace plantools::drainage
