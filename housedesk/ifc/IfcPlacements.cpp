// The import's own reading of placements, transformation operators, mapped items, polylines and
// trimmed curves, with the log lines the import writes when a curve cannot be made.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcReaderTypes.h"

#include <cmath>

namespace housedesk::ifc {

using host::geom::CircArc3d;
using host::geom::CircArcCurve3d;
using host::geom::Curve3d;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Polyline3d;
using host::geom::Vector3d;

namespace {

std::string ifcPlacementIdOf(std::string_view text)
{
    return getRefOfText(text);
}

// Looks at the first character alone, enough to tell a number from a reference such as #12, from
// "$" and from an empty trim before stepToDouble is called. The cast is needed because isdigit is
// undefined for negative char values.
bool ifcPlacementIsNumber(std::string_view text)
{
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) != 0 ||
                             text.front() == '-' || text.front() == '+' || text.front() == '.');
}

} // namespace

bool CIfcImporter::readPoint(std::string_view ref, Point3d& point) const
{
    return m_reader.readPoint3d(ref, point);
}

// The ratios are read into a local point, so direction changes only on success. Callers rely on
// this: they preset a default axis and ignore the result. The length is left as the file gives it,
// not normalised.
bool CIfcImporter::readDirection(std::string_view ref, Vector3d& direction) const
{
    if (ref == "$")
        return false;
    Point3d ratios;
    if (!readPoint(ref, ratios))
        return false;
    direction = ratios.asVector();
    return true;
}

// Accepts the 2D and the 3D form. The location must be readable, while absent or unreadable axes
// fall back to world Z and X. The matrix is written only when the placement is accepted.
bool CIfcImporter::axisPlacementOf(std::string_view entity, Matrix3d& matrix) const
{
    const std::string text = m_reader.getEntityText(entity);
    const std::string_view type = getTypeOfText(text);
    std::string location;
    // Stays "$" for the 2D form, so that readDirection refuses it and z keeps the world Z axis.
    std::string axis = "$";
    std::string refDirection;
    Point3d origin;
    if ((type != "IFCAXIS2PLACEMENT2D" && type != "IFCAXIS2PLACEMENT3D") ||
        !m_reader.getArgument(location, text, 1) || !readPoint(location, origin))
        return false;
    // The 2D form has no Axis: its second argument is the RefDirection.
    if (!m_reader.getArgument(refDirection, text, 3)) {
        if (!m_reader.getArgument(refDirection, text, 2))
            refDirection = "$";
    } else if (!m_reader.getArgument(axis, text, 2)) {
        axis = "$";
    }
    // Defaults for the two optional directions; they have to be set before the reads below, which
    // leave them alone on failure.
    Vector3d z = Vector3d::kZAxis;
    Vector3d x = Vector3d::kXAxis;
    (void)readDirection(axis, z);
    (void)readDirection(refDirection, x);
    Vector3d unitX;
    Vector3d unitY;
    Vector3d unitZ;
    ifcOrthonormalAxes(z, x, unitX, unitY, unitZ);
    matrix.setCoordSystem(origin, unitX, unitY, unitZ);
    return true;
}

// Multiplies the relative placements from the element up to the root. One link of another type, or
// one that cannot be read, fails the whole chain and leaves the matrix as it was.
bool CIfcImporter::readLocalPlacementChain(std::string_view placement, Matrix3d& matrix) const
{
    std::string text = m_reader.getEntityText(placement);
    Matrix3d world;
    std::string parent;
    std::string relative;
    // Up the parents until the root placement; a chain deeper than any building is a loop in
    // the file.
    for (int depth = 0;; ++depth) {
        Matrix3d step;
        // The type and depth are tested before anything is read from the link, so a loop of
        // parents ends with false instead of running forever.
        if (getTypeOfText(text) != "IFCLOCALPLACEMENT" || depth > kIfcMaxPlacementDepth ||
            !m_reader.getArgument(parent, text, 1) || !m_reader.getArgument(relative, text, 2) ||
            !axisPlacementOf(relative, step))
            return false;
        // The parent's step goes on the left, because the child's coordinates are given in the
        // parent's frame. A child at (1,0,0) under a parent at (10,0,0) turned by 90 degrees about
        // Z lands at (10,1,0); the other order would turn the parent's offset too.
        world.preMultBy(step);
        if (parent == "$")
            break;
        text = m_reader.getEntityText(parent);
    }
    // Applied once to the finished product, not per link, since the intermediate frames are
    // relative to one another.
    matrix = m_reader.toDrawingFrame(world);
    return true;
}

// Builds a frame whose axes carry the scales; the origin itself is not scaled. Any other operator
// type, including the 2D ones, gives false.
bool CIfcImporter::readTransformationOperator(std::string_view ref, Matrix3d& matrix) const
{
    const std::string text = m_reader.getEntityText(ref);
    const std::string_view type = getTypeOfText(text);
    const bool nonUniform = type == "IFCCARTESIANTRANSFORMATIONOPERATOR3DNONUNIFORM";
    if (type != "IFCCARTESIANTRANSFORMATIONOPERATOR3D" && !nonUniform)
        return false;
    std::string args[7];
    // The order is Axis1, Axis2, LocalOrigin, Scale, Axis3. All five must be present as arguments,
    // though each except the origin may be "$".
    for (int n = 0; n < 5; ++n)
        if (!m_reader.getArgument(args[n], text, n + 1))
            return false;
    Point3d origin;
    if (!readPoint(args[2], origin))
        return false;
    Vector3d axis1 = Vector3d::kXAxis;
    Vector3d axis2 = Vector3d::kYAxis;
    Vector3d axis3 = Vector3d::kZAxis;
    (void)readDirection(args[0], axis1);
    // Remembered because the preset Y axis must not count as given: only an axis from the file may
    // mirror. With a computed y of (0,1,0), a second axis of (0,-1,0) has the dot product -1 and
    // turns y round.
    const bool secondAxis = readDirection(args[1], axis2);
    (void)readDirection(args[4], axis3);
    const auto scaleOf = [](const std::string& text, double unset) {
        return text == "$" || text.empty() ? unset : stepToDouble(text);
    };
    // An unset scale is 1, and unset second and third scales follow the first: 2, "$" and 0.5
    // stretch x and y by 2 and z by 0.5.
    const double scale = scaleOf(args[3], 1.0);
    double scale2 = scale;
    double scale3 = scale;
    if (nonUniform) {
        if (!m_reader.getArgument(args[5], text, 6) || !m_reader.getArgument(args[6], text, 7))
            return false;
        scale2 = scaleOf(args[5], scale);
        scale3 = scaleOf(args[6], scale);
    }
    Vector3d x;
    Vector3d y;
    Vector3d z;
    // The second axis is left out here; its exact direction is not used, just the side of y it
    // lies on.
    ifcOrthonormalAxes(axis3, axis1, x, y, z);
    // A second axis against Y mirrors the mapped geometry.
    if (secondAxis && axis2.dotProduct(y) < 0.0)
        y = -y;
    matrix.setCoordSystem(origin, x * scale, y * scale2, z * scale3);
    return true;
}

// Items that are not mapped, or whose map cannot be read, are passed over. With several usable
// items the last one sets both results; with none, both stay unchanged and the answer is false.
bool CIfcImporter::readMappedItems(const std::vector<std::string>& items, Matrix3d& matrix,
                                   std::string& representation) const
{
    bool any = false;
    std::string targetRef;
    std::string source;
    std::string originRef;
    for (const auto& item : items) {
        const std::string text = m_reader.getEntityText(item);
        if (getTypeOfText(text) != "IFCMAPPEDITEM" || !m_reader.getArgument(source, text, 1))
            continue;
        // Declared inside the loop so that an item with an unreadable operator does not inherit
        // the one before it. Such an item is still used; the same holds for the origin below.
        Matrix3d target;
        if (m_reader.getArgument(targetRef, text, 2))
            (void)readTransformationOperator(targetRef, target);
        const std::string sourceText = m_reader.getEntityText(source);
        std::string mapped;
        if (getTypeOfText(sourceText) != "IFCREPRESENTATIONMAP" ||
            !m_reader.getArgument(mapped, sourceText, 2))
            continue;
        Matrix3d origin;
        if (m_reader.getArgument(originRef, sourceText, 1))
            (void)axisPlacementOf(originRef, origin);
        matrix = origin * target;
        representation = mapped;
        any = true;
    }
    return any;
}

// The direction is normalised first, so the result's length is the magnitude alone: ratios (3,4,0)
// with magnitude 10 give (6,8,0). trimLineSegment depends on this length as the unit of its
// parameters.
bool CIfcImporter::vectorOf(std::string_view ref, Vector3d& vector) const
{
    const std::string text = m_reader.getEntityText(ref);
    std::string orientation;
    std::string magnitude;
    Vector3d ratios;
    if (getTypeOfText(text) != "IFCVECTOR" || !m_reader.getArgument(orientation, text, 1) ||
        !m_reader.getArgument(magnitude, text, 2) || magnitude == "$" ||
        !readDirection(orientation, ratios))
        return false;
    const Vector3d unit = ratios.normal();
    // A zero direction has no unit vector. The sum catches a NaN or infinite component in a single
    // test.
    if (unit.isZeroLength() || !std::isfinite(unit.x + unit.y + unit.z))
        return false;
    vector = unit * stepToDouble(magnitude);
    return true;
}

// All or nothing: one unreadable point fails the polyline, and the result is assigned only once
// every point has been read. Fewer than two points are refused.
bool CIfcImporter::polylineOf(std::string_view entity, std::unique_ptr<Polyline3d>& polyline)
{
    const std::string text = m_reader.getEntityText(entity);
    std::vector<std::string> refs;
    if (getTypeOfText(text) != "IFCPOLYLINE" || m_reader.getArgumentList(refs, text, 1) < 2)
        return false;
    std::vector<Point3d> points;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // References are compared, not coordinates, so two separate points at the same place pass.
        // Only neighbours are compared, so a closed polyline may name its first point again at the
        // end.
        if (i > 0 && refs[i] == refs[i - 1]) {
            log("MODELLFEHLER", "Polylinie " + ifcPlacementIdOf(text) +
                                    " enthält zwei identische Punkte hintereinander");
            return false;
        }
        Point3d point;
        if (!readPoint(refs[i], point))
            return false;
        points.push_back(point);
    }
    polyline = std::make_unique<Polyline3d>(std::move(points));
    return true;
}

// Chooses one form of trim for both ends, either point references or bare parameter numbers, and
// reports which in kind. The trims may already have been overwritten when it returns false, so
// callers must not use them then.
bool CIfcImporter::trimValuesOf(std::string_view curve, std::string& trim1, std::string& trim2,
                                TrimKind& kind)
{
    const std::string text = m_reader.getEntityText(curve);
    std::string master;
    std::string lists[2];
    if (getTypeOfText(text) != "IFCTRIMMEDCURVE" || !m_reader.getArgument(lists[0], text, 2) ||
        !m_reader.getArgument(lists[1], text, 3) || !m_reader.getArgument(master, text, 5))
        return false;
    // The items are views into lists, which must outlive them; take copies the chosen one into a
    // string. Each end may give a point, a parameter or both, but the two ends must give equally
    // many.
    const auto selects1 = splitStepItems(lists[0]);
    const auto selects2 = splitStepItems(lists[1]);
    if (selects1.size() != selects2.size() || selects1.empty() || selects1.size() > 2)
        return false;
    // Stays false for .CARTESIAN. and also for .UNSPECIFIED. with two items per end, where the
    // points are then preferred.
    bool parameter = false;
    if (master == ".PARAMETER.")
        parameter = true;
    else if (master == ".UNSPECIFIED.")
        // The writer did not say which trim to prefer: a lone parameter value is taken as such.
        parameter = selects1.size() == 1 && selects1.front().find("IFC") != std::string::npos &&
                    selects2.front().find("IFC") != std::string::npos;
    else if (master != ".CARTESIAN.")
        return false;
    // A lone item is taken whatever its form; of two, the one matching the preference. With
    // (#12,IFCPARAMETERVALUE(90.)) and .PARAMETER. the second is picked, and its bare number is
    // extracted below. An empty string means that neither matched.
    const auto take = [parameter](const std::vector<std::string_view>& selects) {
        if (selects.size() == 1)
            return std::string(selects.front());
        for (const auto select : selects)
            if ((select.find("IFC") != std::string_view::npos) == parameter)
                return std::string(select);
        return std::string();
    };
    trim1 = take(selects1);
    trim2 = take(selects2);
    if (parameter) {
        // The number inside IFCPARAMETERVALUE( ).
        std::string value;
        trim1 = readStepValue(trim1, value) ? value : std::string();
        trim2 = readStepValue(trim2, value) ? value : std::string();
    }
    if (trim1.empty() || trim2.empty())
        return false;
    kind = parameter ? TrimKind::kParameter : TrimKind::kCartesian;
    // Compared as text, so equal values written differently, such as 0. and 0.0, are not caught
    // here.
    if (trim1 == trim2) {
        log("MODELLFEHLER",
            "Trimparameter der Kurve " + ifcPlacementIdOf(text) + " Kurve sind identisch.");
        return false;
    }
    return true;
}

// Handles trimmed lines and circles; a basis curve of another type returns false without a log
// line. The result is written only when a curve has been made.
bool CIfcImporter::trimmedCurveOf(std::string_view curve, std::unique_ptr<Curve3d>& result)
{
    const std::string text = m_reader.getEntityText(curve);
    std::string trim1;
    std::string trim2;
    TrimKind kind = TrimKind::kCartesian;
    // The entity's text is passed on in place of its reference, here and to the two trim functions
    // below, and each runs it through getEntityText again. That call therefore has to accept text
    // as well as references.
    if (!trimValuesOf(text, trim1, trim2, kind)) {
        log("FEHLER", "Parameter fürs Trimmen einer Kurve nicht gefunden.");
        return false;
    }
    std::string basis;
    std::string sense;
    if (!m_reader.getArgument(basis, text, 1) || !m_reader.getArgument(sense, text, 4))
        return false;
    const std::string basisText = m_reader.getEntityText(basis);
    const std::string_view type = getTypeOfText(basisText);
    if (type == "IFCLINE") {
        // A line needs an explicit .T. or .F., whereas for a circle everything except .F. counts
        // as agreeing with the basis curve.
        if ((sense != ".T." && sense != ".F.") ||
            !trimLineSegment(basisText, trim1, trim2, kind, sense == ".T.", result)) {
            log("FEHLER", "Trimming der Kurve " + basis + " fehlgeschlagen.");
            return false;
        }
        return true;
    }
    if (type == "IFCCIRCLE")
        return trimCircleArc(basisText, trim1, trim2, kind, sense != ".F.", result);
    return false;
}

// Finds the two end points and leaves the direction check against sense to ifcTrimmedLine, whose
// empty result means failure.
bool CIfcImporter::trimLineSegment(std::string_view line, const std::string& trim1,
                                   const std::string& trim2, TrimKind kind, bool sense,
                                   std::unique_ptr<Curve3d>& segment) const
{
    const std::string text = m_reader.getEntityText(line);
    std::string pnt;
    std::string dir;
    Point3d origin;
    Vector3d vector;
    if (getTypeOfText(text) != "IFCLINE" || !m_reader.getArgument(pnt, text, 1) ||
        !m_reader.getArgument(dir, text, 2) || !readPoint(pnt, origin) || !vectorOf(dir, vector))
        return false;
    Point3d first;
    Point3d second;
    if (kind == TrimKind::kParameter) {
        if (!ifcPlacementIsNumber(trim1) || !ifcPlacementIsNumber(trim2))
            return false;
        // Parameters count in lengths of the line's vector, not in file units: with a vector of
        // (1000,0,0) from the origin, trims 0 and 2.5 give the ends (0,0,0) and (2500,0,0).
        first = origin + vector * stepToDouble(trim1);
        second = origin + vector * stepToDouble(trim2);
    } else if (!readPoint(trim1, first) || !readPoint(trim2, second)) {
        return false;
    }
    auto made = ifcTrimmedLine(vector, first, second, sense);
    if (!made)
        return false;
    segment = std::move(made);
    return true;
}

// Both forms of trim are reduced to two angles in radians, measured in the circle's own placement,
// before the arc is made.
bool CIfcImporter::trimCircleArc(std::string_view circle, const std::string& trim1,
                                 const std::string& trim2, TrimKind kind, bool sense,
                                 std::unique_ptr<Curve3d>& arc) const
{
    const std::string text = m_reader.getEntityText(circle);
    std::string position;
    std::string radius;
    Matrix3d placement;
    if (getTypeOfText(text) != "IFCCIRCLE" || !m_reader.getArgument(position, text, 1) ||
        !m_reader.getArgument(radius, text, 2) || !axisPlacementOf(position, placement))
        return false;
    Point3d centre;
    Vector3d x;
    Vector3d y;
    Vector3d z;
    placement.getCoordSystem(centre, x, y, z);
    double angle1 = 0.0;
    double angle2 = 0.0;
    if (kind == TrimKind::kParameter) {
        if (!ifcPlacementIsNumber(trim1) || !ifcPlacementIsNumber(trim2))
            return false;
        // Parameter trims are read as degrees: 90 becomes about 1.5708.
        angle1 = stepToDouble(trim1) * M_PI / 180.0;
        angle2 = stepToDouble(trim2) * M_PI / 180.0;
    } else {
        Point3d first;
        Point3d second;
        if (!readPoint(trim1, first) || !readPoint(trim2, second))
            return false;
        // Points become angles about the centre against the placement's x and y axes, so a rotated
        // placement gives the same start for both forms of trim.
        angle1 = ifcAngleInFrame(centre, x, y, first);
        angle2 = ifcAngleInFrame(centre, x, y, second);
    }
    CircArc3d made;
    // The last flag tells the arc builder whether the angles came from parameters or were measured
    // from points. On failure arc keeps what it held.
    if (!ifcTrimmedArc(centre, x, z, stepToDouble(radius), angle1, angle2, sense,
                       kind == TrimKind::kParameter, made))
        return false;
    arc = std::make_unique<CircArcCurve3d>(made);
    return true;
}

} // namespace housedesk::ifc
