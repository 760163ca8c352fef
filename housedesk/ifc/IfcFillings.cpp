// The openings, windows and doors of an imported wall: collected from the wall's opening
// relations, measured in the wall (offset along it, level above its axis start, sizes) in the
// file's units, then made host openings, windows and doors anchored in the host wall; and curtain
// walls made host curtain-wall layouts.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcGeometryOps.h"
#include "housedesk/ifc/IfcLengthScale.h"
#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Tol.h"
#include "platform/modeler/DbSolid.h"
#include "platform/modeler/Modeler.h"

#include <cmath>

namespace housedesk::ifc {

namespace {

// The names are searched with their opening parenthesis, so that "IFCDOOR(" is not found in a
// longer name such as "IFCDOORSTYLE(".
bool fillingsContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

void fillingsErase(ObjectId id)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    // An entity that does not open or is already erased is passed over; the callers do not check
    // their ids beforehand.
    if (entity && !entity->isErased())
        (void)entity->erase();
}

// The wall's axis (the file's, else the computed one) in the world, in file units.
std::unique_ptr<Curve3d> fillingsWorldAxis(const IfcWall& wall)
{
    // The axis given by the file has priority over the one computed from the body. A wall with
    // neither gives null, and the measuring methods then fail.
    const Curve3d* axis =
        wall.representationAxis() ? wall.representationAxis() : wall.bodyAxis.get();
    if (!axis)
        return nullptr;
    // Works on a copy: the wall keeps its axis in its own frame, and each call can place it
    // afresh.
    std::unique_ptr<Curve3d> placed = axis->copy();
    placed->transformBy(wall.placement());
    return placed;
}

// Appends an opening of any kind at `location`, anchored in `wall`, and puts it back at the
// location when the anchoring moved it.
ObjectId fillingsAppendAnchored(AecDbOpeningBase& opening, const AecDbWall& wall,
                                const Point3d& location, host::db::Database* db)
{
    // Location, direction and anchor are all set before the opening is appended, so that it enters
    // the drawing already tied to its wall.
    opening.setLocation(location);
    opening.setDirection(wall.direction());
    opening.setAnchor(AecDbAnchorOpeningBaseToWall(wall.id()));
    const ObjectId id = opening.append(db);
    if (id.isNull())
        return {};
    // Opened again after appending to see where it ended up, and written back only if it was
    // moved. If this correction fails, the id is returned all the same, because the opening
    // exists.
    if (opening.open(id) && !opening.location().isEqualTo(location)) {
        opening.setLocation(location);
        (void)opening.write();
    }
    return id;
}

Point3d fillingsLocation(const AecDbWall& wall, double offset, double elevation)
{
    // The offset runs along the wall, the elevation straight up. From a start at (10, 0, 0) with
    // direction (1, 0, 0), offset 2 and elevation 0.9 lead to (12, 0, 0.9).
    return wall.startPoint() + wall.direction() * offset + Vector3d::kZAxis * elevation;
}

} // namespace

void CIfcImporter::collectWallOpenings(IfcWall& wall)
{
    // Without an axis there is nothing to measure offsets against, so such a wall collects
    // nothing, and no report is made.
    if (wall.openingRelations.empty() || (!wall.representationAxis() && !wall.bodyAxis))
        return;
    // The reports below carry this point, so that the user can find the wall concerned.
    const Point3d at = wall.referencePoint;
    // The list mixes two kinds of entries: an opening element stands for a plain opening, a fills
    // relation for a window or door together with the opening it sits in. Entries of other kinds
    // are ignored.
    for (const std::string& entry : wall.openingRelations) {
        const std::string text = getEntityText(entry);
        if (fillingsContains(text, "IFCOPENINGELEMENT(")) {
            std::string globalId, name, placement, representation;
            if (!m_reader.readProductArgs(text, globalId, name, placement, representation)) {
                addReport(app::translate("Abmessungen des Durchbruchs in dieser Wand konnten "
                                         "nicht bestimmt werden. Durchbruch wurde nicht erstellt.")
                              .str(),
                          0, at.x, at.y, at.z);
                addNotImported(kOpenings, entry);
                continue;
            }
            auto opening = std::make_unique<IfcOpening>(text, entry, globalId, name, placement,
                                                        representation);
            // The opening goes to the wall only once it has been measured; otherwise it is noted
            // as not imported and dropped at the end of this block.
            if (placeInWall(wall, *opening)) {
                opening->wallReference = wall.reference;
                wall.openings.push_back(std::move(opening));
            } else {
                addNotImported(kOpenings, entry);
            }
            continue;
        }
        if (!fillingsContains(text, "IFCRELFILLSELEMENT("))
            continue;
        std::string relId, relName, owner, description, openingRef, fillingRef;
        // A relation that cannot be read names no filling that could be reported, so it is skipped
        // silently.
        if (!m_reader.readRelFillsElement(text, relId, relName, owner, description, openingRef,
                                          fillingRef))
            continue;
        const std::string filling = getEntityText(fillingRef);
        const bool isWindow = fillingsContains(filling, "IFCWINDOW(");
        if (!isWindow && !fillingsContains(filling, "IFCDOOR("))
            continue;
        std::string globalId, name, placement, representation;
        double height = 0.0;
        double width = 0.0;
        // Height and width are the ones the window or door states itself. placeFillingInWall later
        // replaces them with those of the opening if they differ.
        const bool read = isWindow ? m_reader.readWindow(filling, globalId, name, placement,
                                                         representation, height, width)
                                   : m_reader.readDoor(filling, globalId, name, placement,
                                                       representation, height, width);
        if (!read) {
            addReport(app::translate(isWindow ? "Abmessungen des Fensters in dieser Wand konnten "
                                                "nicht bestimmt werden. Fenster wurde nicht "
                                                "erstellt."
                                              : "Abmessungen der Tür in dieser Wand konnten nicht "
                                                "bestimmt werden. Tür wurde nicht erstellt.")
                          .str(),
                      0, at.x, at.y, at.z);
            addNotImported(kOpenings, fillingRef);
            continue;
        }
        if (isWindow) {
            auto window =
                std::make_unique<IfcWindow>(filling, fillingRef, openingRef, globalId, name,
                                            placement, representation, height, width);
            // The window is measured first and handed to the wall afterwards; after the move the
            // pointer would be empty.
            if (placeWindowInWall(wall, *window))
                wall.windows.push_back(std::move(window));
            else
                addNotImported(kWindows, fillingRef);
        } else {
            auto door = std::make_unique<IfcDoor>(filling, fillingRef, openingRef, globalId, name,
                                                  placement, representation, height, width);
            if (placeDoorInWall(wall, *door))
                wall.doors.push_back(std::move(door));
            else
                addNotImported(kDoors, fillingRef);
        }
    }
}

bool CIfcImporter::placeInWall(IfcWall& wall, IfcBuildingElement& element)
{
    // 1. the wall's start and direction
    const std::unique_ptr<Curve3d> axis = fillingsWorldAxis(wall);
    Point3d w, end;
    if (!axis || !axis->startPoint(w) || !axis->endPoint(end))
        return false;
    const Vector3d d = end - w;
    // An axis whose ends coincide, such as a closed one, gives no direction to measure along.
    if (d.isZeroLength())
        return false;
    const Vector3d along = d.normal();
    // 2. the element's placement
    Matrix3d local;
    Matrix3d absolute;
    // If the placement cannot be read, the element keeps the one it has and the measuring goes on
    // with that.
    if (m_reader.readLocalPlacement(element.objectPlacement, local, absolute)) {
        element.setPlacement(absolute);
        element.relativePlacement = local;
    }
    Point3d p;
    double width = 0.0;
    double height = 0.0;
    // A negative depth stands for "not measured". The section gives no depth, and the value
    // already in the opening then stays.
    double depth = -1.0;
    auto* opening = dynamic_cast<IfcOpening*>(&element);
    if (opening && openingFromSweptSolid(*opening, &along)) {
        // 3. a vertical extrusion: its outline along the wall; the end met first along the
        // wall is where it begins, whichever way the profile runs.
        Point3d s, e;
        if (!opening->bodyAxis || !opening->bodyAxis->startPoint(s) ||
            !opening->bodyAxis->endPoint(e))
            return false;
        // With the wall starting at 0 and an outline running from 3 to 2, the end at 2 is the
        // smaller distance along the wall and becomes the starting point. Without the choice the
        // opening would sit one width too far along.
        p = (e - w).dotProduct(along) < (s - w).dotProduct(along) ? e : s;
        width = opening->width;
        depth = opening->depth;
        height = opening->height;
    } else {
        // 4. a section of the body along the wall
        bool noBody = false;
        modeler::Solid3d body;
        // The call has to come first: the body it is asked for is then looked up through
        // element.bodySolid and read into the local solid for cutting.
        if (!curtainWallBody(element, noBody) || element.bodySolid.isNull() ||
            !modeler::readSolid(element.bodySolid, body))
            return false;
        // The body lies in millimetres: the wall's plane joins it there.
        const double ls = m_lengthScale;
        // Dividing by the scale leads from file units to millimetres, multiplying leads back. With
        // a scale of 0.001, a start at 2.5 becomes 2500, and a point found at 2500 becomes 2.5
        // again.
        const Point3d wMm(w.x / ls, w.y / ls, w.z / ls);
        std::vector<std::vector<Point3d>> loops;
        // The normal is horizontal and at right angles to the wall, so the cutting plane stands
        // upright and contains the wall's start and direction. The section therefore shows the
        // element as seen from the front, with width and height undistorted.
        if (!body.section(Plane(wMm, along.crossProduct(Vector3d::kZAxis)), loops))
            return false;
        std::vector<Point3d> points;
        for (const auto& loop : loops)
            points.insert(points.end(), loop.begin(), loop.end());
        if (points.empty())
            return false;
        // For a rectangular section ahead of the wall's start and above it, the nearest point is
        // the lower corner on the near side and the farthest the upper corner opposite. Corners at
        // (2, 0, 0.9) and (3, 0, 2.1) give a width of 1 and a height of 1.2.
        const Point3d nearMm = nearestPoint(points, wMm);
        const Point3d farMm = farthestPoint(points, wMm);
        p = Point3d(nearMm.x * ls, nearMm.y * ls, nearMm.z * ls);
        const Point3d q(farMm.x * ls, farMm.y * ls, farMm.z * ls);
        // Only the part along the wall counts: the straight distance between the two corners would
        // be the diagonal.
        width = std::fabs(Plane(p, along).signedDistanceTo(q));
        height = std::fabs(q.z - p.z);
    }
    // 5. offset along the wall and level above its start
    const double offset = Plane(w, along).signedDistanceTo(p);
    const double level = p.z - w.z;
    // An element that is neither an opening nor a filling gets its placement but no measures, and
    // the result is still true.
    if (opening) {
        opening->offset = offset;
        opening->sillHeight = level;
        opening->width = width;
        opening->height = height;
        if (depth >= 0.0)
            opening->depth = depth;
    } else if (auto* filling = dynamic_cast<IfcFillingElement*>(&element)) {
        filling->offset = offset;
        filling->sillHeight = level;
        filling->width = width;
        filling->height = height;
    }
    return true;
}

bool CIfcImporter::placeFillingInWall(IfcWall& wall, IfcFillingElement& filling)
{
    // 1. the opening it fills
    const std::string openingText = getEntityText(filling.openingReference);
    std::string globalId, name, placement, representation;
    (void)m_reader.readProductArgs(openingText, globalId, name, placement, representation);
    // Made even if the opening's arguments could not be read; whether it is of use is decided in
    // step 3 by its text and by placeInWall.
    auto opening = std::make_unique<IfcOpening>(openingText, filling.openingReference, globalId,
                                                name, placement, representation);
    opening->secondString = filling.reference;
    // 2. the filling's own placement
    Matrix3d local;
    Matrix3d absolute;
    if (m_reader.readLocalPlacement(filling.objectPlacement, local, absolute)) {
        filling.setPlacement(absolute);
        filling.relativePlacement = local;
    }
    // 3. through its opening
    if (!openingText.empty() && placeInWall(wall, *opening)) {
        // The hole in the wall decides the size: a window stating 1.01 in an opening of 1.0
        // becomes 1.0. Differences up to 1e-5 are left alone as rounding.
        if (std::fabs(filling.width - opening->width) > 1e-5)
            filling.width = opening->width;
        if (std::fabs(filling.height - opening->height) > 1e-5)
            filling.height = opening->height;
        filling.offset = opening->offset;
        filling.sillHeight = opening->sillHeight;
        // The filling now owns its opening. insertCollectedFillings needs it later to erase the
        // opening's body.
        filling.opening = std::move(opening);
        return true;
    }
    // 4. on the wall's axis, when it fits the wall
    if (filling.width <= wall.getLength() && wall.height >= filling.height)
        return placeOnWallAxis(filling, wall);
    return false;
}

bool CIfcImporter::placeWindowInWall(IfcWall& wall, IfcWindow& window)
{
    return placeFillingInWall(wall, window);
}

bool CIfcImporter::placeDoorInWall(IfcWall& wall, IfcDoor& door)
{
    return placeFillingInWall(wall, door);
}

bool CIfcImporter::placeOnWallAxis(IfcBuildingElement& element, IfcWall& wall)
{
    auto* filling = dynamic_cast<IfcFillingElement*>(&element);
    auto* opening = dynamic_cast<IfcOpening*>(&element);
    if (!filling && !opening)
        return false;
    // 1. the wall's start, its direction and the plane across it there
    const std::unique_ptr<Curve3d> axis = fillingsWorldAxis(wall);
    Point3d s, e;
    if (!axis || !axis->startPoint(s) || !axis->endPoint(e) || (e - s).isZeroLength())
        return false;
    const Vector3d d = (e - s).normal();
    // The plane's normal is the wall's direction, so the signed distance of a point from it is the
    // offset along the wall.
    const Plane across(s, d);
    // 2. the element's line
    std::unique_ptr<Curve3d> line;
    double w = 0.0;
    if (filling) {
        w = filling->width;
        if (filling->opening && filling->opening->bodyAxis) {
            // The body axis lies in the opening's frame. Undoing the opening's placement and
            // applying the filling's carries it over to the filling. If the placement cannot be
            // inverted, no line is made and step 3 takes over.
            const std::optional<Matrix3d> back = filling->opening->placement().inverse();
            if (back) {
                line = filling->opening->bodyAxis->copy();
                line->transformBy(*back);
                line->transformBy(filling->placement());
            }
        }
    } else {
        w = opening->width;
        if (opening->bodyAxis)
            line = opening->bodyAxis->copy();
    }
    Point3d p0, p1;
    Vector3d v;
    // For a line without length v stays zero. It then never counts as running against the wall,
    // and its start point is used.
    if (line && line->startPoint(p0) && line->endPoint(p1)) {
        if (!(p1 - p0).isZeroLength())
            v = (p1 - p0).normal();
    } else {
        // 3. no line: the element's origin, moved by its width when it runs against the wall
        Point3d o;
        Vector3d x, y, z;
        element.placement().getCoordSystem(o, x, y, z);
        // On a wall along +x, an element with its origin at 3, width 1 and its own x axis pointing
        // to -x covers 2 to 3. Moving the origin by the width along that axis gives 2, the end
        // nearer to the wall's start.
        p0 = x.isCodirectionalTo(d) ? o : o + x.normal() * w;
        p1 = p0;
    }
    // 4. a line against the wall counts from its far end
    const Point3d& from = v.isEqualTo(-d) ? p1 : p0;
    // A line from 4 to 3 on a wall along +x runs against it, so its end at 3 is measured and not
    // its start at 4. The level is the height of that same point above the wall's start.
    const double offset = across.signedDistanceTo(from);
    const double level = (from - s).z;
    // 5.
    if (filling) {
        filling->offset = offset;
        filling->sillHeight = level;
    } else {
        opening->offset = offset;
        opening->sillHeight = level;
    }
    return true;
}

void CIfcImporter::insertCollectedFillings(ObjectId hostWall, IfcWall& wall)
{
    for (const auto& opening : wall.openings) {
        // The scaling has to come before the insertion, which reads offset, sizes and sill height
        // straight from the element.
        ifc::lengthScale(*this, *opening);
        // A failed element is noted and the loop goes on, so one bad opening does not cost the
        // wall its others. The opening's body is erased within the call, unlike for windows and
        // doors below.
        if (insertHostOpening(hostWall, *opening).isNull())
            addNotImported(kOpenings, opening->reference);
    }
    for (const auto& window : wall.windows) {
        ifc::lengthScale(*this, *window);
        if (insertHostWindow(hostWall, window->offset, window->width, window->height,
                             window->sillHeight)
                .isNull()) {
            addNotImported(kWindows, window->reference);
            continue;
        }
        // Erased only after the window exists: the body served for measuring, and the window now
        // takes its place. If the insertion failed, the loop has already moved on and the body
        // stays.
        if (window->opening)
            fillingsErase(window->opening->bodySolid);
    }
    for (const auto& door : wall.doors) {
        ifc::lengthScale(*this, *door);
        // Doors are handed the wall's axis vector as their direction, which windows do without.
        const Vector3d direction = wall.getAxisVector();
        if (insertHostDoor(hostWall, door->offset, door->width, door->height, door->sillHeight,
                           std::string(), direction)
                .isNull()) {
            addNotImported(kDoors, door->reference);
            continue;
        }
        if (door->opening)
            fillingsErase(door->opening->bodySolid);
    }
}

ObjectId CIfcImporter::insertHostOpening(ObjectId hostWall, IfcOpening& opening)
{
    AecDbWall wall;
    if (!wall.open(hostWall))
        return {};
    AecDbOpening made;
    // A size the host refuses ends the call before anything is appended; the null id tells the
    // caller to note the opening as not imported.
    if (!made.setWidth(opening.width) || !made.setHeight(opening.height))
        return {};
    const ObjectId id = fillingsAppendAnchored(
        made, wall, fillingsLocation(wall, opening.offset, opening.sillHeight), wall.database());
    // The body is given up only once the host opening stands in its place.
    if (!id.isNull())
        fillingsErase(opening.bodySolid);
    return id;
}

ObjectId CIfcImporter::insertHostWindow(ObjectId hostWall, double offset, double width,
                                        double height, double sillHeight)
{
    AecDbWall wall;
    if (!wall.open(hostWall))
        return {};
    AecDbWindow window;
    // Set before width and height, so that both sizes are already stored under this setting.
    window.setStoringRoughDimensions(true);
    if (!window.setWidth(width) || !window.setHeight(height))
        return {};
    return fillingsAppendAnchored(window, wall, fillingsLocation(wall, offset, sillHeight),
                                  wall.database());
}

ObjectId CIfcImporter::insertHostDoor(ObjectId hostWall, double offset, double width, double height,
                                      double elevation, const std::string& /*name*/,
                                      const Vector3d& direction)
{
    AecDbWall wall;
    if (!wall.open(hostWall))
        return {};
    AecDbDoor door;
    door.setStoringRoughDimensions(true);
    if (!door.setWidth(width) || !door.setHeight(height))
        return {};
    // A zero direction leaves the door's normal as it is, and an equal one is not set again. The
    // result is ignored: a door that keeps its old normal is still inserted.
    if (!direction.isZeroLength() && !direction.normal().isEqualTo(door.normal()))
        (void)door.setNormal(direction);
    return fillingsAppendAnchored(door, wall, fillingsLocation(wall, offset, elevation),
                                  wall.database());
}

ObjectId CIfcImporter::createHostCurtainWall(IfcCurtainWall& wall)
{
    // Length and height are taken before the body is erased; from then on the layout stands for
    // the wall.
    const double length = wall.getLength();
    const double baseHeight = wall.height;
    AecDbCurtainWallLayout layout;
    fillingsErase(wall.bodySolid);
    (void)layout.transformBy(wall.placement());
    // Without a positive length the layout keeps the length it was created with, instead of the
    // call failing.
    if (length > 0.0)
        (void)layout.setLength(length);
    (void)layout.setBaseHeight(baseHeight);
    // The id is returned as it comes; whether the layout could be appended is for the caller to
    // check.
    return layout.append(m_database.get());
}

} // namespace housedesk::ifc
