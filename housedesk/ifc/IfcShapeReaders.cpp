// Curves, profiles, faces, shells, extrusions and shape representations of an IFC file; the
// curves become host curve objects, the rest argument strings for the caller to follow.
#include "housedesk/ifc/IfcReaderTypes.h"
#include "housedesk/ifc/IfcStepReader.h"

#include <cmath>
#include <deque>

namespace housedesk::ifc {

using host::geom::CircArc3d;
using host::geom::CircArcCurve3d;
using host::geom::CompositeCurve3d;
using host::geom::Curve3d;
using host::geom::Line3d;
using host::geom::LineCurve3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

namespace {

// The whole type name is compared, so IFCFACE does not match IFCFACEBOUND. Callers pass entity
// text, not a "#" reference.
bool ifcShapeTypeIs(std::string_view text, std::string_view type)
{
    return getTypeOfText(text) == type;
}

// Arguments 1 to `count` all present, read into `out`.
bool ifcShapeArguments(const IfcStepReader& reader, std::string_view text, int count,
                       std::string* out)
{
    // STEP arguments count from 1 and `out` from 0, so argument 1 lands in out[0]. `out` needs
    // room for `count` strings; on failure the ones read before the gap are already written.
    for (int n = 0; n < count; ++n)
        if (!reader.getArgument(out[n], text, n + 1))
            return false;
    return true;
}

// The items of a list argument as written: a parameter value keeps its IFCPARAMETERVALUE( ).
bool ifcShapeRawList(const IfcStepReader& reader, std::string_view text, int n,
                     std::vector<std::string>& items)
{
    // Cleared before anything can fail, so an argument that does not read leaves an empty list. An
    // empty list in the file still returns true; callers that need an item test for that
    // themselves.
    items.clear();
    std::string inside;
    if (!reader.getArgument(inside, text, n))
        return false;
    for (const auto item : splitStepItems(inside))
        if (!item.empty())
            items.emplace_back(item);
    return true;
}

// The two trims of a trimmed curve sorted by form. An empty string means the trim was not given in
// that form, and reading it later fails.
struct IfcShapeTrims {
    std::string parameter1;
    std::string parameter2;
    std::string point1;
    std::string point2;
};

// Which trim item is a point and which a parameter: a select holding "#" is the point.
IfcShapeTrims ifcShapeSplitTrims(const std::vector<std::string>& trim1,
                                 const std::vector<std::string>& trim2)
{
    // Both lists must hold an item, since front() is taken unchecked; readTrimmedCurveArgs refuses
    // empty ones. The first item of trim1 alone sets the order, and trim2 is taken to follow it.
    // With trim1 = (#12, IFCPARAMETERVALUE(0.)), point1 becomes #12 and parameter1 the wrapped 0.
    IfcShapeTrims trims;
    if (trim1.front().find('#') != std::string::npos) {
        trims.point1 = trim1.front();
        trims.point2 = trim2.front();
    } else {
        trims.parameter1 = trim1.front();
        trims.parameter2 = trim2.front();
    }
    // A second item in trim1 means that both forms were written, so the form not yet filled comes
    // from the back of each list.
    if (trim1.size() > 1) {
        if (trims.point1.empty()) {
            trims.point1 = trim1.back();
            trims.parameter2 = trim2.front();
            trims.point2 = trim2.back();
        } else {
            trims.parameter1 = trim1.back();
            trims.parameter2 = trim2.back();
        }
    }
    return trims;
}

} // namespace

// Picks the reader by the entity's type and sets `curve` only on success, so a failed call leaves
// the caller's pointer as it was. `reverse` acts on point lists; circles, lines and trimmed curves
// keep their own direction.
bool IfcStepReader::readCurve(std::string_view entity, std::unique_ptr<Curve3d>& curve,
                              bool reverse) const
{
    // The resolved text, not the reference, goes on to the special readers, and they call
    // getEntityText on it again. That call therefore has to accept text that is already resolved.
    const std::string text = getEntityText(entity);
    const std::string_view type = getTypeOfText(text);
    if (type == "IFCPOLYLINE" || type == "IFCPOLYLOOP")
        return readPolyline(text, curve, reverse);
    if (type == "IFCTRIMMEDCURVE")
        return readTrimmedCurve(text, curve);
    if (type == "IFCCIRCLE") {
        CircArc3d circle;
        if (!readCircle(text, circle))
            return false;
        curve = std::make_unique<CircArcCurve3d>(circle);
        return true;
    }
    if (type == "IFCLINE") {
        Line3d line;
        if (!readLine(text, line))
            return false;
        curve = std::make_unique<LineCurve3d>(line);
        return true;
    }
    if (type != "IFCCOMPOSITECURVE")
        return false;
    std::vector<std::string> segments;
    std::string selfIntersect;
    (void)getArgument(selfIntersect, text, 2);
    if (getArgumentList(segments, text, 1) == 0)
        return false;
    auto composite = std::make_unique<CompositeCurve3d>();
    std::string parent;
    for (const auto& segment : segments) {
        // Argument 3 of a segment is its parent curve. A segment without one fails the whole
        // composite, whereas a parent that cannot be used is merely passed over below.
        if (!getArgument(parent, segment, 3))
            return false;
        const std::string parentText = getEntityText(parent);
        std::unique_ptr<Curve3d> piece;
        // Other kinds of segment (a poly loop among them) and segments that do not read are
        // left out of the chain.
        if (ifcShapeTypeIs(parentText, "IFCPOLYLINE"))
            (void)readPolyline(parentText, piece, reverse);
        else if (ifcShapeTypeIs(parentText, "IFCTRIMMEDCURVE"))
            (void)readTrimmedCurve(parentText, piece);
        // `piece` is still null when the parent was of another kind or its reader failed.
        if (piece)
            composite->append(std::move(piece));
    }
    // Leaving segments out must not end in an empty chain: at least one piece has to have been
    // read.
    if (composite->curves().empty())
        return false;
    curve = std::move(composite);
    return true;
}

// Reads an open polyline or a closed loop into one host polyline. A single point that does not
// read fails the whole curve, because dropping a corner would change the outline.
bool IfcStepReader::readPolyline(std::string_view entity, std::unique_ptr<Curve3d>& polyline,
                                 bool reverse) const
{
    const std::string text = getEntityText(entity);
    const bool loop = ifcShapeTypeIs(text, "IFCPOLYLOOP");
    std::vector<std::string> refs;
    if ((!loop && !ifcShapeTypeIs(text, "IFCPOLYLINE")) || getArgumentList(refs, text, 1) == 0)
        return false;
    std::deque<Point3d> points;
    // Points into `refs`, which stays unchanged during the loop. References are compared as text,
    // not by coordinates: two entities at the same place are both kept, and so is a closing #1
    // after #1, #2, #3.
    const std::string* before = nullptr;
    for (const auto& ref : refs) {
        // A point named twice in a row adds nothing.
        if (before != nullptr && *before == ref)
            continue;
        before = &ref;
        Point3d point;
        if (!readPoint3d(ref, point))
            return false;
        // Adding at the front turns the order round while reading, so #1, #2, #3 comes out as 3,
        // 2, 1; the deque is there for this.
        if (reverse)
            points.push_front(point);
        else
            points.push_back(point);
    }
    // A loop lists each corner once, so its closing point is added here. It has to follow the
    // reversal: 3, 2, 1 is closed with 3, the first point of the finished order, not with 1.
    if (loop)
        points.push_back(points.front());
    // A polyline that names one point, or the same one several times in a row, has a single point
    // left and is refused.
    if (points.size() < 2)
        return false;
    polyline = std::make_unique<Polyline3d>(std::vector<Point3d>(points.begin(), points.end()));
    return true;
}

// Hands back the two references unresolved. readTrimmedCurve uses them directly because it needs
// the vector itself to turn parameters into points.
bool IfcStepReader::readLinePntDir(std::string_view entity, std::string& pnt,
                                   std::string& dir) const
{
    const std::string text = getEntityText(entity);
    return ifcShapeTypeIs(text, "IFCLINE") && getArgument(pnt, text, 1) &&
           getArgument(dir, text, 2);
}

bool IfcStepReader::readLine(std::string_view entity, Line3d& line) const
{
    std::string pnt;
    std::string dir;
    Point3d point;
    Vector3d vector;
    // A vector of zero length gives no direction, so it is refused like an argument that does not
    // read.
    if (!readLinePntDir(entity, pnt, dir) || !readPoint3d(pnt, point) ||
        !readVectorValue(dir, vector) || vector.isZeroLength())
        return false;
    line = Line3d(point, vector);
    return true;
}

bool IfcStepReader::readCircleArgs(std::string_view entity, std::string& position,
                                   double& radius) const
{
    const std::string text = getEntityText(entity);
    std::string radiusText;
    if (!ifcShapeTypeIs(text, "IFCCIRCLE") || !getArgument(position, text, 1) ||
        !getArgument(radiusText, text, 2))
        return false;
    // The radius is passed on as written, in file units and without a range check.
    radius = stepToDouble(radiusText);
    return true;
}

bool IfcStepReader::readCircle(std::string_view entity, CircArc3d& circle) const
{
    std::string position;
    double radius = 0.0;
    Matrix3d matrix;
    // A circle lies in its placement's XY plane, whether the placement is 2D or 3D; its angles
    // count from the placement's X axis.
    if (!readCircleArgs(entity, position, radius) ||
        (!readAxis2Placement2d(position, matrix) && !readAxis2Placement3d(position, matrix)))
        return false;
    Point3d centre;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    matrix.getCoordSystem(centre, x, y, z);
    // Both angles are 0, and the last argument lets coinciding angles stand for the whole circle.
    // readTrimmedCurve passes the same flag, but there it depends on the trims.
    return ifcTrimmedArc(centre, x, z, radius, 0.0, 0.0, true, true, circle);
}

bool IfcStepReader::readTrimmedCurveArgs(std::string_view entity, std::string& basisCurve,
                                         std::vector<std::string>& trim1,
                                         std::vector<std::string>& trim2, bool& sense,
                                         std::string& masterRepresentation) const
{
    const std::string text = getEntityText(entity);
    std::string senseText;
    // The trims are fetched as raw items because readParameterValue recognises a parameter by its
    // wrapper. At least one item in each is required here, which ifcShapeSplitTrims relies on.
    if (!ifcShapeTypeIs(text, "IFCTRIMMEDCURVE") || !getArgument(basisCurve, text, 1) ||
        !ifcShapeRawList(*this, text, 2, trim1) || trim1.empty() ||
        !ifcShapeRawList(*this, text, 3, trim2) || trim2.empty() ||
        !getArgument(senseText, text, 4) || !getArgument(masterRepresentation, text, 5))
        return false;
    // Any text other than .T. counts as false, an unset "$" included.
    sense = senseText == ".T.";
    return true;
}

bool IfcStepReader::readParameterValue(std::string_view text, double& value) const
{
    std::string number;
    // The wrapper must be present, so a point reference, a bare number or the empty string of a
    // trim not given is refused instead of being read as 0.
    if (text.find("IFCPARAMETERVALUE(") == std::string_view::npos || !readStepValue(text, number) ||
        number.empty())
        return false;
    value = stepToDouble(number);
    return true;
}

// Turns the trims into two end points on a line or two angles on a circle, then builds the segment
// or arc. Any other basis curve fails.
bool IfcStepReader::readTrimmedCurve(std::string_view entity, std::unique_ptr<Curve3d>& curve) const
{
    std::string basis;
    std::vector<std::string> trim1;
    std::vector<std::string> trim2;
    bool sense = true;
    std::string master;
    if (!readTrimmedCurveArgs(entity, basis, trim1, trim2, sense, master))
        return false;
    const IfcShapeTrims trims = ifcShapeSplitTrims(trim1, trim2);
    // The master representation decides which form of the trims is used, even when both are given.
    // With any other value neither flag is set, and the line and the circle branch both return
    // false.
    const bool byParameter = master == ".PARAMETER.";
    const bool byPoint = master == ".CARTESIAN.";
    const std::string basisText = getEntityText(basis);
    double t1 = 0.0;
    double t2 = 0.0;
    Point3d p1;
    Point3d p2;
    if (ifcShapeTypeIs(basisText, "IFCLINE")) {
        std::string pnt;
        std::string dir;
        Point3d origin;
        Vector3d vector;
        // The line's point and vector are read for trims by points too, so a line that does not
        // read fails in either case.
        if (!readLinePntDir(basisText, pnt, dir) || !readPoint3d(pnt, origin) ||
            !readVectorValue(dir, vector))
            return false;
        if (byParameter) {
            // A parameter counts along the line's vector from its point, the vector's
            // magnitude included.
            if (!readParameterValue(trims.parameter1, t1) ||
                !readParameterValue(trims.parameter2, t2))
                return false;
            // With origin (10, 0, 0), vector (2, 0, 0) and parameter 3 the end lies at (16, 0, 0).
            // A normalised vector would give 13 instead.
            p1 = origin + vector * t1;
            p2 = origin + vector * t2;
        } else if (!byPoint || !readPoint3d(trims.point1, p1) || !readPoint3d(trims.point2, p2)) {
            return false;
        }
        auto segment = ifcTrimmedLine(vector, p1, p2, sense);
        if (!segment)
            return false;
        curve = std::move(segment);
        return true;
    }
    if (!ifcShapeTypeIs(basisText, "IFCCIRCLE"))
        return false;
    CircArc3d circle;
    if (!readCircle(basisText, circle))
        return false;
    const Point3d centre = circle.center();
    const Vector3d x = circle.refVec();
    const Vector3d z = circle.normal();
    // Normal cross X completes a right-handed frame, so angles grow from X towards Y,
    // counterclockwise seen against the normal.
    const Vector3d y = z.crossProduct(x);
    if (byParameter) {
        if (!readParameterValue(trims.parameter1, t1) || !readParameterValue(trims.parameter2, t2))
            return false;
        // Parameters on a circle are taken as degrees and the arc is built in radians: 90 becomes
        // 1.5708.
        t1 *= M_PI / 180.0;
        t2 *= M_PI / 180.0;
    } else if (byPoint && readPoint3d(trims.point1, p1) && readPoint3d(trims.point2, p2)) {
        // A trim point supplies just an angle. The radius of the arc comes from the circle, so a
        // point slightly off it does not change the arc's size.
        t1 = ifcAngleInFrame(centre, x, y, p1);
        t2 = ifcAngleInFrame(centre, x, y, p2);
    } else {
        return false;
    }
    // Trims naming the same place are no arc; 0 and 360 degrees are the whole circle.
    CircArc3d arc;
    // Parameters 0 and 360 become 0 and 6.2832, different numbers for the same place, so the flag
    // is true and the circle is whole. Parameters 90 and 90 leave it false, as do trims by points.
    if (!ifcTrimmedArc(centre, x, z, circle.radius(), t1, t2, sense, byParameter && t1 != t2, arc))
        return false;
    curve = std::make_unique<CircArcCurve3d>(arc);
    return true;
}

bool IfcStepReader::readFaceBound(std::string_view entity, std::string& loop,
                                  bool& orientation) const
{
    const std::string text = getEntityText(entity);
    std::string flag;
    // Outer and inner bounds are both accepted, and the result does not tell which kind was read.
    if ((!ifcShapeTypeIs(text, "IFCFACEBOUND") && !ifcShapeTypeIs(text, "IFCFACEOUTERBOUND")) ||
        !getArgument(loop, text, 1) || !getArgument(flag, text, 2))
        return false;
    orientation = flag == ".T.";
    return true;
}

bool IfcStepReader::readFaceBoundCurve(std::string_view entity,
                                       std::unique_ptr<Curve3d>& curve) const
{
    std::string loop;
    bool orientation = true;
    // A bound whose flag is not .T. runs against its loop, hence the negation: the loop's points
    // are then read in reverse order.
    return readFaceBound(entity, loop, orientation) && readCurve(loop, curve, !orientation);
}

bool IfcStepReader::readFace(std::string_view entity, std::vector<std::string>& bounds) const
{
    const std::string text = getEntityText(entity);
    // Yields references to the bounds, to be read with readFaceBound or readFaceBoundCurve. A face
    // without bounds counts as unreadable.
    return ifcShapeTypeIs(text, "IFCFACE") && getArgumentList(bounds, text, 1) > 0;
}

bool IfcStepReader::readClosedShell(std::string_view entity, std::vector<std::string>& faces) const
{
    const std::string text = getEntityText(entity);
    return ifcShapeTypeIs(text, "IFCCLOSEDSHELL") && getArgumentList(faces, text, 1) > 0;
}

bool IfcStepReader::readFacetedBrep(std::string_view entity, std::vector<std::string>& faces) const
{
    const std::string text = getEntityText(entity);
    std::string outer;
    // Goes through the solid's outer shell straight to the faces, so the caller never sees the
    // shell. It must be a closed shell with at least one face.
    return ifcShapeTypeIs(text, "IFCFACETEDBREP") && getArgument(outer, text, 1) &&
           readClosedShell(outer, faces);
}

bool IfcStepReader::readExtrudedAreaSolid(std::string_view entity, std::string& sweptArea,
                                          std::string& position, std::string& direction,
                                          double& depth) const
{
    const std::string text = getEntityText(entity);
    std::string depthText;
    if (!ifcShapeTypeIs(text, "IFCEXTRUDEDAREASOLID") || !getArgument(sweptArea, text, 1) ||
        !getArgument(position, text, 2) || !getArgument(direction, text, 3) ||
        !getArgument(depthText, text, 4))
        return false;
    // The depth stays in file units along `direction`; nothing is scaled or placed here.
    depth = stepToDouble(depthText);
    return true;
}

bool IfcStepReader::readRectangleProfileArgs(std::string_view entity, std::string& profileType,
                                             std::string& profileName, std::string& position,
                                             double& xDim, double& yDim) const
{
    const std::string text = getEntityText(entity);
    std::string args[5];
    // The five arguments are type, name, position, X size and Y size. Their texts are copied to
    // the results once they are all present, so a failed call leaves the results untouched.
    if (!ifcShapeTypeIs(text, "IFCRECTANGLEPROFILEDEF") || !ifcShapeArguments(*this, text, 5, args))
        return false;
    profileType = args[0];
    profileName = args[1];
    position = args[2];
    xDim = stepToDouble(args[3]);
    yDim = stepToDouble(args[4]);
    return true;
}

bool IfcStepReader::readRectangleProfile(std::string_view entity, Matrix3d& matrix, double& xDim,
                                         double& yDim) const
{
    std::string type;
    std::string name;
    std::string position;
    // The sizes are set here, before the position is read, so they can have changed even when the
    // function then returns false.
    if (!readRectangleProfileArgs(entity, type, name, position, xDim, yDim))
        return false;
    // IFC4 leaves the position of a profile at its origin unset.
    if (position == "$") {
        matrix.setToIdentity();
        return true;
    }
    return readAxis2Placement2d(position, matrix);
}

bool IfcStepReader::readArbitraryProfileArgs(std::string_view entity, std::string& profileType,
                                             std::string& profileName,
                                             std::string& outerCurve) const
{
    const std::string text = getEntityText(entity);
    std::string args[3];
    // A profile with voids has a type name of its own and does not match here;
    // readProfileWithVoidsArgs handles it.
    if (!ifcShapeTypeIs(text, "IFCARBITRARYCLOSEDPROFILEDEF") ||
        !ifcShapeArguments(*this, text, 3, args))
        return false;
    profileType = args[0];
    profileName = args[1];
    outerCurve = args[2];
    return true;
}

bool IfcStepReader::readArbitraryProfile(std::string_view entity,
                                         std::unique_ptr<Curve3d>& outer) const
{
    std::string type;
    std::string name;
    std::string outerRef;
    return readArbitraryProfileArgs(entity, type, name, outerRef) && readCurve(outerRef, outer);
}

bool IfcStepReader::readProfileWithVoidsArgs(std::string_view entity, std::string& profileType,
                                             std::string& profileName, std::string& outerCurve,
                                             std::vector<std::string>& innerCurves) const
{
    const std::string text = getEntityText(entity);
    std::string args[4];
    // Argument 4 has to be present, but the result of splitting it into references is not checked,
    // so a profile whose void list yields nothing still reads with its outer curve.
    if (!ifcShapeTypeIs(text, "IFCARBITRARYPROFILEDEFWITHVOIDS") ||
        !ifcShapeArguments(*this, text, 4, args))
        return false;
    profileType = args[0];
    profileName = args[1];
    outerCurve = args[2];
    (void)getArgumentList(innerCurves, text, 4);
    return true;
}

bool IfcStepReader::readProfileWithVoids(std::string_view entity, std::unique_ptr<Curve3d>& outer,
                                         std::vector<std::unique_ptr<Curve3d>>& inner) const
{
    std::string type;
    std::string name;
    std::string outerRef;
    std::vector<std::string> innerRefs;
    if (!readProfileWithVoidsArgs(entity, type, name, outerRef, innerRefs) ||
        !readCurve(outerRef, outer))
        return false;
    // An inner curve that does not read is left out, while a missing outer curve has already
    // failed the call. Curves are appended, so `inner` keeps what it held before.
    for (const auto& ref : innerRefs) {
        std::unique_ptr<Curve3d> curve;
        if (readCurve(ref, curve))
            inner.push_back(std::move(curve));
    }
    return true;
}

bool IfcStepReader::readShapeRepresentation(std::string_view entity, std::string& context,
                                            std::string& identifier, std::string& type,
                                            std::vector<std::string>& items) const
{
    const std::string text = getEntityText(entity);
    std::string list;
    // The list argument is tested for presence only. An empty list still returns true, so callers
    // must check `items` before taking the first one.
    if (!ifcShapeTypeIs(text, "IFCSHAPEREPRESENTATION") || !getArgument(context, text, 1) ||
        !getArgument(identifier, text, 2) || !getArgument(type, text, 3) ||
        !getArgument(list, text, 4))
        return false;
    (void)getArgumentList(items, text, 4);
    return true;
}

bool IfcStepReader::readProductDefinitionShape(std::string_view entity, std::string& name,
                                               std::string& description,
                                               std::vector<std::string>& representations) const
{
    const std::string text = getEntityText(entity);
    std::string list;
    // IFC2X3 lets a product name its representation by the general entity as well (AutoCAD
    // Architecture writes it so): the same three arguments.
    if ((!ifcShapeTypeIs(text, "IFCPRODUCTDEFINITIONSHAPE") &&
         !ifcShapeTypeIs(text, "IFCPRODUCTREPRESENTATION")) ||
        !getArgument(name, text, 1) || !getArgument(description, text, 2) ||
        !getArgument(list, text, 3))
        return false;
    (void)getArgumentList(representations, text, 3);
    return true;
}

// Compares argument 2 of each representation exactly, case included. When several match, the last
// one wins. `found` is left alone when none does, so a caller can try one identifier after another
// with the same string.
bool IfcStepReader::findRepresentation(const std::vector<std::string>& representations,
                                       std::string_view identifier, std::string& found) const
{
    bool any = false;
    std::string own;
    for (const auto& representation : representations)
        if (getArgument(own, representation, 2) && own == identifier) {
            found = representation;
            any = true;
        }
    return any;
}

bool IfcStepReader::readAxisCurve(std::string_view representation,
                                  std::unique_ptr<Curve3d>& curve) const
{
    std::string name;
    std::string description;
    std::vector<std::string> representations;
    std::string axis;
    std::string type;
    std::string items;
    // Follows the product's shape to its "Axis" representation and accepts it only as Curve2D. "$"
    // means that the product has no shape at all, which is tested before anything is resolved.
    if (representation == "$" ||
        !readProductDefinitionShape(representation, name, description, representations) ||
        !findRepresentation(representations, "Axis", axis) || !getArgument(type, axis, 3) ||
        type != "Curve2D" || !getArgument(items, axis, 4))
        return false;
    // The items list taken as one reference: an axis of several items names no entity.
    return readCurve(items, curve);
}

} // namespace housedesk::ifc
