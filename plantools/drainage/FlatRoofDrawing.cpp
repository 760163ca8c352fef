// Flat roofs and box gutters drawn from the command line into blocks with their design data.
#include "plantools/drainage/FlatRoofDrawing.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/drainage/DrainSizing.h"
#include "plantools/drainage/RoofDrainXData.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

// Draws flat roofs and box gutters from points the user gives and turns them into block references
// that carry their design data. A roof's outline is first drawn in the world; roofBuild then has
// makeFlatRoofBlock move it into a block definition and places the reference. A gutter's block is
// modelled directly from its dimensions, and both paths end in roofReference, which attaches the
// list. RoofAssistValues is read and also written: the measured roof area or gutter length goes
// into it before the list is built, so that order has to stay. Points are taken in the user's
// system laid flat, and the placement matrix brings them back into the world.
constexpr int kRoofKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);

bool roofScheme()
{
    return roofDrainDrawingType() == 1;
}

// A point from the user, rubber-banded from `base` when one is given; the prompt status.
int roofPoint(const Point3d* base, const char* prompt, Point3d& out)
{
    host::db::ads_point from = {0, 0, 0};
    if (base) {
        from[0] = base->x;
        from[1] = base->y;
        from[2] = base->z;
    }
    host::db::ads_point p = {0, 0, 0};
    const int status =
        host::editor::acedGetPoint(base ? from : nullptr, translate(prompt).GetString(), p);
    // On any other status `out` keeps its former value, so callers test the status before they use
    // the point.
    if (status == host::db::RTNORM)
        out = Point3d(p[0], p[1], p[2]);
    return status;
}

std::string roofKeyword()
{
    // Zero-filled, so it reads as an empty word if no input is written to it.
    char input[512] = {};
    host::editor::acedGetInput(input, sizeof input);
    return input;
}

void roofErase(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (entity)
        (void)entity->erase();
}

// The reference to a roof or gutter block on the framework's roof layer with its design list.
ObjectId roofReference(ObjectId block, const host::geom::Matrix3d& placement,
                       const RESBUFCLASS& list)
{
    // Created at the origin without a turn; position and direction come entirely from the
    // placement matrix.
    auto reference = std::make_unique<host::db::BlockReference>(Point3d(), block);
    if (!reference->setBlockTransform(placement).ok())
        return ObjectId();
    reference->setLayer(FrameworkHelpers::GetLayerId("S", "DACH", "$OHNE$", true));
    const ObjectId id = ObjektEinfuegen(reference.release());
    if (id.isNull())
        return id;
    // Extended data can only be attached under an application name registered in the database, so
    // this comes before SetXData.
    if (host::db::Database* db = host::db::workingDatabase())
        (void)db->registerApp(DG::kDreApp);
    (void)XData::SetXData(id, list);
    return id;
}

// Reads the area from `dlg`, so it has to run after makeFlatRoofBlock, which stores the measured
// area there.
void roofFlatReference(RoofAssistValues& dlg, ObjectId block, const host::geom::Matrix3d& placement)
{
    DG::FlatRoofListValues values;
    values.name = dlg.roofName;
    values.area = dlg.roofArea;
    values.coefficient = dlg.runoffCoefficient;
    values.overflowHeight = dlg.overflowEdgeHeight;
    values.maxBackwater = dlg.storageLevel;
    values.facadeArea = dlg.facadeArea;
    (void)roofReference(block, placement, DG::makeFlatRoofList(values));
}

// The outline's plan area in drawing units².
double roofOutlineArea(const host::db::LwPolyline& outline)
{
    // The shoelace sum, with the modulo joining the last vertex to the first. A rectangle of 4 by
    // 3 from the origin adds 0 + 12 + 12 + 0 = 24 and gives 12. The absolute value makes the
    // direction of drawing irrelevant.
    double twice = 0.0;
    const unsigned n = outline.numVerts();
    for (unsigned i = 0; i < n; ++i) {
        const auto a = outline.getPoint2dAt(i);
        const auto b = outline.getPoint2dAt((i + 1) % n);
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// The user's system laid flat at the height 0: the roof assistant's drawing plane. The points
// the user gives are taken in it, and the roof stands in it as the user's X axis runs.
host::geom::Matrix3d roofPlane(const TvxUcs& keep)
{
    return ucsOnPlaneAt(keep.saved(), 0.0);
}

// A point of the drawing plane as a vertex of an outline drawn in the world.
host::geom::Point2d roofVertex(const host::geom::Matrix3d& plane, const Point3d& p)
{
    const Point3d world = p.transformedBy(plane);
    return {world.x, world.y};
}

// `insertion` is in the drawing plane `plane`; the outline was drawn in the world.
void roofBuild(RoofAssistValues& dlg, ObjectId outline, Point3d insertion,
               const host::geom::Matrix3d& plane)
{
    // Uses the height the outline's elevation was set to, so the outline comes to lie at z 0
    // inside its block.
    if (!roofScheme())
        insertion.z = roofDrainConstructionHeight();
    // The right-hand matrix acts first: a block point is moved to the insertion point within the
    // drawing plane, then taken into the world. The insertion point thus becomes the block's
    // origin.
    const host::geom::Matrix3d placement =
        plane * host::geom::Matrix3d::translation(insertion - Point3d::kOrigin);
    const ObjectId block = makeFlatRoofBlock(dlg, placement, outline);
    if (!block.isNull())
        roofFlatReference(dlg, block, placement);
}

} // namespace

CString uniqueRoofBlockName(const CString& word, unsigned tick)
{
    host::db::Database* db = host::db::workingDatabase();
    CString name;
    // Two roofs drawn within the same tick (a script) would otherwise share one block.
    for (unsigned n = tick;; ++n) {
        name.Format("%s_%u", word.GetString(), n);
        // If KASTENRINNE_1000 is taken, the next try is KASTENRINNE_1001. The unsigned counter
        // wraps past its maximum, and the test against tick - 1 ends the search after one full
        // round. Without a database the first name is returned.
        if (!db || db->findBlock(name.str()).isNull() || n == tick - 1)
            return name;
    }
}

void drawCircularFlatRoof(RoofAssistValues& dlg)
{
    TvxUcs keep;
    const host::geom::Matrix3d plane = roofPlane(keep);
    // From here on picked points come back in the plane's coordinates, which is what roofVertex
    // and the placement expect.
    host::editor::editor().setUcs(plane);
    const double height = roofDrainConstructionHeight();
    const CString keyword = translate("Kreispunkte");
    // Keywords hold for the next request only, so the points asked for later accept none.
    host::editor::acedInitGet(0, keyword.GetString());
    Point3d c;
    Point3d p;
    const int status = roofPoint(nullptr, "\nKreispunkte/<Mittelpunkt>: ", c);
    if (status == host::db::RTNORM) {
        if (roofPoint(&c, "\nPunkt auf Kreiskurve: ", p) != host::db::RTNORM)
            return;
    } else if (status == kRoofKeyword && CString(roofKeyword()) == keyword) {
        Point3d p1;
        if (roofPoint(nullptr, "\nKreispunkt 1: ", p1) != host::db::RTNORM ||
            roofPoint(&p1, "\nKreispunkt 2: ", p) != host::db::RTNORM)
            return;
        // The two points span a diameter: (0, 0) and (10, 0) give the centre (5, 0) and a radius
        // of 5. The second point stays in `p` as the point on the curve.
        c = p1 + (p - p1) * 0.5;
    } else {
        return;
    }
    // The block is inserted at the point on the curve, not at the centre. It is copied before z is
    // cleared, because a scheme drawing keeps the picked height.
    const Point3d insertion = p;
    c.z = 0.0;
    p.z = 0.0;
    Vector3d v = p - c;
    // A radius of zero would put all the vertices on one spot.
    if (v.isZeroLength())
        return;
    auto outline = std::make_unique<host::db::LwPolyline>();
    for (unsigned i = 0; i < 100; ++i) {
        // The arm is turned before it is used, so the first vertex lies 3.6 degrees past the
        // picked point and the hundredth falls back on it. The roof is a polygon of 100 straight
        // sides, so its area is about 0.07 percent below the true circle's.
        v.rotateBy(2.0 * std::numbers::pi / 100.0, Vector3d::kZAxis);
        outline->addVertexAt(i, roofVertex(plane, c + v), 0.0, -1.0, -1.0);
    }
    outline->setClosed(true);
    outline->setElevation(height);
    const ObjectId id = ObjektEinfuegen(outline.release());
    if (!id.isNull())
        roofBuild(dlg, id, insertion, plane);
}

void drawFlatRoof(RoofAssistValues& dlg)
{
    TvxUcs keep;
    const host::geom::Matrix3d plane = roofPlane(keep);
    host::editor::editor().setUcs(plane);
    Point3d start;
    if (roofPoint(nullptr, "\nStartpunkt: ", start) != host::db::RTNORM)
        return;
    // In a scheme drawing the roof is a single line seen from the side. It has no plan area, so
    // the area already in `dlg` stays in force.
    if (roofScheme()) {
        Point3d end;
        if (roofPoint(&start, "\nEndpunkt: ", end) != host::db::RTNORM)
            return;
        auto line = std::make_unique<host::db::LwPolyline>();
        line->addVertexAt(0, roofVertex(plane, start), 0.0, -1.0, -1.0);
        line->addVertexAt(1, roofVertex(plane, end), 0.0, -1.0, -1.0);
        const ObjectId id = ObjektEinfuegen(line.release());
        if (!id.isNull())
            roofBuild(dlg, id, start, plane);
        return;
    }
    const double height = roofDrainConstructionHeight();
    // Stays null until a second point is given. After that the polyline stands in the drawing and
    // grows with the input, so leaving early has to deal with it.
    ObjectId outline;
    const auto vertexCount = [&]() -> unsigned {
        host::db::ObjectPtr<host::db::LwPolyline> poly(outline);
        return poly ? poly->numVerts() : 0u;
    };
    const auto close = [&] {
        host::db::ObjectPtr<host::db::LwPolyline> poly(outline, host::db::OpenMode::ForWrite);
        if (poly)
            poly->setClosed(true);
    };
    // Counts the points so far, including the start, and decides which keywords the prompt offers;
    // closing is offered from the third point on.
    int n = 1;
    Point3d last = start;
    for (;;) {
        const char* prompt = "\nnächster Punkt: ";
        if (n >= 3) {
            // Set again in each round, because the keywords apply only to the request that
            // follows.
            host::editor::acedInitGet(0, translate("Schließen Zurück").GetString());
            prompt = "\nSchließen/Zurück/<nächster Punkt>: ";
        } else if (n >= 1) {
            host::editor::acedInitGet(0, translate("Zurück").GetString());
            prompt = "\nZurück/<nächster Punkt>: ";
        }
        Point3d p;
        const int status = roofPoint(&last, prompt, p);
        if (status == host::db::RTNORM) {
            // Picking the start again ends the outline without adding that point a second time.
            if (p.isEqualTo(start)) {
                if (vertexCount() >= 3)
                    close();
                break;
            }
            // The first segment needs two vertices, so the polyline is created here with the start
            // and this point; later points are appended to it.
            if (outline.isNull()) {
                auto poly = std::make_unique<host::db::LwPolyline>();
                poly->addVertexAt(0, roofVertex(plane, start), 0.0, -1.0, -1.0);
                poly->addVertexAt(1, roofVertex(plane, p), 0.0, -1.0, -1.0);
                poly->setElevation(height);
                outline = ObjektEinfuegen(poly.release());
                if (outline.isNull())
                    return;
            } else {
                host::db::ObjectPtr<host::db::LwPolyline> poly(outline,
                                                               host::db::OpenMode::ForWrite);
                if (!poly)
                    return;
                poly->addVertexAt(poly->numVerts(), roofVertex(plane, p), 0.0, -1.0, -1.0);
            }
            last = p;
            ++n;
        } else if (status == host::db::RTNONE) {
            // Enter finishes the roof, and the last side is drawn by closing the outline.
            if (!outline.isNull())
                close();
            break;
        } else if (status == kRoofKeyword) {
            const CString word(roofKeyword());
            if (word == translate("Schließen")) {
                if (!outline.isNull())
                    close();
                break;
            }
            // An unknown word, or a step back before there is an outline, just asks again.
            if (word != translate("Zurück") || outline.isNull())
                continue;
            host::db::ObjectPtr<host::db::LwPolyline> poly(outline, host::db::OpenMode::ForWrite);
            if (!poly)
                return;
            if (poly->numVerts() == 0) {
                (void)poly->erase();
                return;
            }
            (void)poly->removeVertexAt(poly->numVerts() - 1);
            // The prompts and the rubber band follow the outline as it now stands.
            n = static_cast<int>(poly->numVerts());
            if (poly->numVerts() > 0) {
                // Vertices are stored in the world but the rubber band starts in the user's
                // system, so the point is converted back. The vertex carries no height of its own,
                // so z is taken from the start.
                const auto q = poly->getPoint2dAt(poly->numVerts() - 1);
                last = host::editor::editor().worldToUcs(Point3d(q.x, q.y, 0.0));
                last.z = start.z;
            } else {
                last = start;
            }
        } else {
            // Any other status, such as a cancel, gives up the roof and removes what was drawn so
            // far.
            if (!outline.isNull())
                roofErase(outline);
            return;
        }
    }
    if (outline.isNull())
        return;
    // Less than a line is no roof: what is left of the outline goes.
    if (vertexCount() < 2) {
        roofErase(outline);
        return;
    }
    roofBuild(dlg, outline, start, plane);
}

// Moves the drawn outline into a new block definition and erases it from the drawing. Outside
// scheme drawings it also writes the measured area to `dlg`, which the caller's design list then
// picks up. A null id means there is no block to refer to.
ObjectId makeFlatRoofBlock(RoofAssistValues& dlg, const host::geom::Matrix3d& placement,
                           ObjectId outline)
{
    host::db::ObjectPtr<host::db::LwPolyline> drawn(outline, host::db::OpenMode::ForWrite);
    if (!drawn)
        return ObjectId();
    // A corner near a double's limit leaves the outline, moved to the insertion point, or its
    // area no finite number: the roof is not drawn, its outline goes.
    const auto refuse = [&drawn] {
        (void)drawn->erase();
        host::editor::acutPrintf(
            "\n%s\n", translate("Die Dachfläche übersteigt den Zahlenbereich; das Dach wird "
                                "nicht gezeichnet.")
                          .GetString());
        return ObjectId();
    };
    // The outline is in world coordinates, while the reference will apply `placement` to the
    // block's content. Applying the inverse first makes the roof appear exactly where it was
    // drawn.
    const auto back = placement.inverse();
    if (!back || !drawn->transformBy(*back))
        return refuse();
    drawn->setClosed(true);
    auto copy = std::make_unique<host::db::LwPolyline>();
    copy->setVertices(drawn->vertices());
    copy->setClosed(true);
    copy->setElevation(drawn->elevation());
    copy->setNormal(drawn->normal());
    // Content on layer 0 of a block takes on the layer of the reference, so the roof follows the
    // layer set in roofReference.
    copy->setLayer(std::string_view("0"));
    if (!roofScheme()) {
        const double unit = roofDrainUnit();
        // The unit is drawing units per millimetre, so this gives square metres. At unit 1 a roof
        // of 10000 by 5000 has 50,000,000 / 1,000,000 = 50 m²; at unit 0.001 the same roof is 10
        // by 5 and again gives 50.
        const double area = roofOutlineArea(*copy) / (unit * unit * 1000000.0);
        if (!std::isfinite(area))
            return refuse();
        dlg.roofArea = area;
    }
    const CString name = uniqueRoofBlockName(translate("@Blockname@Flachdach"), GetTickCount());
    const ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord(name.str()));
    if (block.isNull())
        return block;
    (void)drawn->erase();
    drawn.close();
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
    if (record)
        (void)record->appendEntity(std::move(copy));
    return block;
}

void drawBoxGutter(RoofAssistValues& dlg)
{
    TvxUcs keep;
    const host::geom::Matrix3d plane = roofPlane(keep);
    host::editor::editor().setUcs(plane);
    Point3d a;
    Point3d b;
    if (roofPoint(nullptr, "\nStartpunkt: ", a) != host::db::RTNORM ||
        roofPoint(&a, "\nEndpunkt: ", b) != host::db::RTNORM)
        return;
    const double height = roofDrainConstructionHeight();
    const double unit = roofDrainUnit();
    const bool scheme = roofScheme();
    double rotation = 0.0;
    if (scheme) {
        // A scheme gutter is drawn level: the end takes the start's y, so only the horizontal
        // distance counts. Points (0, 0) and (3000, 400) give a length of 3000 drawing units.
        b.y = a.y;
        a.z = b.z = 0.0;
    } else {
        a.z = b.z = height;
        rotation = std::atan2(b.y - a.y, b.x - a.x);
    }
    // Ends further apart than a number holds give no gutter length.
    const double length = a.distanceTo(b) / unit;
    if (!std::isfinite(length)) {
        host::editor::acutPrintf(
            "\n%s\n", translate("Die Rinnenlänge übersteigt den Zahlenbereich; die Rinne wird "
                                "nicht gezeichnet.")
                          .GetString());
        return;
    }
    // Must be set before makeGutterBlock, since drawGutterBody models the trough from this length,
    // and the design list takes it too.
    dlg.gutterLength = length;
    const ObjectId block = makeGutterBlock(dlg);
    if (block.isNull())
        return;
    host::geom::Matrix3d placement;
    if (scheme) {
        // The trough runs from its insertion point along +x, so the left end has to be the
        // insertion point, whichever end was picked first.
        if (a.x > b.x)
            std::swap(a, b);
        // The trough, modelled with its depth along -z, hangs below the insertion point in the
        // elevation: a block point (x, y, z) lands at (x, z, -y).
        placement = plane * host::geom::Matrix3d::alignCoordSys(
                                a, Vector3d::kXAxis, -Vector3d::kZAxis, Vector3d::kYAxis);
    } else {
        // Read from the right: turn about the block's origin, move to the start point, then go
        // from the drawing plane into the world. Another order would swing the start point away
        // from where it was picked.
        placement = plane * host::geom::Matrix3d::translation(a - Point3d::kOrigin) *
                    host::geom::Matrix3d::rotation(rotation, Vector3d::kZAxis);
    }
    DG::BoxGutterListValues values;
    values.name = dlg.gutterName;
    values.area = dlg.gutterRoofArea;
    values.coefficient = dlg.runoffCoefficient;
    values.length = dlg.gutterLength;
    values.width = dlg.gutterWidth;
    values.height = dlg.gutterHeight;
    values.wallAngle = dlg.gutterAngle;
    values.constant = dlg.gutterConstant;
    values.slope = dlg.gutterSlope;
    values.facadeArea = dlg.facadeArea;
    (void)roofReference(block, placement, DG::makeBoxGutterList(values));
}

// Needs the length, width, height and wall angle in `dlg` to be final, because the block is
// modelled with them once and placed without scaling.
ObjectId makeGutterBlock(RoofAssistValues& dlg)
{
    const CString name = uniqueRoofBlockName("KASTENRINNE", GetTickCount());
    const ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord(name.str()));
    if (block.isNull())
        return block;
    GETSETVAR layer("CLAYER", 5005);
    (void)layer.set("0");
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
    if (record)
        drawGutterBody(dlg, *record);
    return block;
}

// Models the trough in block coordinates: it starts at x 0, runs along +x with y 0 as its centre
// line, and has its upper edge at z 0 and its floor at -h. drawBoxGutter's placement depends on
// this position.
void drawGutterBody(const RoofAssistValues& dlg, host::db::BlockTableRecord& block)
{
    const double e = roofDrainUnit();
    const double h = dlg.gutterHeight * e;
    const double half = dlg.gutterWidth / 2.0 * e;
    const double l = dlg.gutterLength * e;
    // Half the width at the upper edge, where `half` is half the width at the floor. With a wall
    // angle of 0 the tangent is 0 and the two are equal, so the walls stand upright.
    const double t = (dlg.gutterHeight * std::tan(dlg.gutterAngle * std::numbers::pi / 180.0) +
                      dlg.gutterWidth) /
                     2.0 * e;
    // Two floor strips that meet on the centre line, then the two side walls and the two ends.
    // There is no face at z 0, so the trough is open at the top.
    const Point3d faces[6][4] = {
        {{0, 0, -h}, {0, half, -h}, {l, half, -h}, {l, 0, -h}},
        {{0, -half, -h}, {0, 0, -h}, {l, 0, -h}, {l, -half, -h}},
        {{l, t, 0}, {0, t, 0}, {0, half, -h}, {l, half, -h}},
        {{l, -t, 0}, {0, -t, 0}, {0, -half, -h}, {l, -half, -h}},
        {{0, -t, 0}, {0, t, 0}, {0, half, -h}, {0, -half, -h}},
        {{l, -t, 0}, {l, t, 0}, {l, half, -h}, {l, -half, -h}},
    };
    for (const auto& f : faces) {
        auto face = std::make_unique<host::db::Face>(f[0], f[1], f[2], f[3]);
        face->setLayer(std::string_view("0"));
        (void)block.appendEntity(std::move(face));
    }
}
