// Field tables of the entity types: group code, field, default and first release of each.
#include "platform/host/dxf/internal/EntityTables.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace host::dxf::detail {
namespace {

// Yields the parameter type of a one-argument member setter, stripped of reference and const, so
// that integer() and point() can build the exact type the setter takes. A setter declared with
// const geom::Point3d& gives geom::Point3d. The primary template has no definition on purpose: a
// setter of another shape, such as one with two parameters, stops the build there instead of being
// converted wrongly.
template <typename M> struct SetterArg;
template <typename C, typename R, typename A> struct SetterArg<R (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};

// Builds a field around a getter and a setter given as template arguments. Because they are part
// of the type, the two lambdas capture nothing and still know which members to call. The first
// argument is the index of the subclass part the group belongs to, counted in the table's marker
// list. Pass another kind to keep the same double under a different meaning, as angle() and the
// vertex bulge do.
template <typename T, auto Get, auto Set>
Field<T> real(int sub, int code, double fallback = 0.0, bool always = false,
              FieldKind kind = FieldKind::Real, Release since = Release::R12)
{
    FieldValue fb;
    fb.real = fallback;
    return {sub,
            code,
            kind,
            since,
            always,
            fb,
            [](const T& o) {
                FieldValue v;
                v.real = (o.*Get)();
                return v;
            },
            [](T& o, const FieldValue& v) { (o.*Set)(v.real); }};
}

// Differs from real() only in its kind and its fixed default of 0. The getter's number goes into
// the value unchanged, so a change of unit belongs where FieldKind::Angle is handled and not in a
// table.
template <typename T, auto Get, auto Set> Field<T> angle(int sub, int code, bool always = false)
{
    return real<T, Get, Set>(sub, code, 0.0, always, FieldKind::Angle);
}

// The value travels as a 64-bit integer whatever the member's own type is. The setter casts it
// back to its parameter type through SetterArg, which lets enumerations share this builder with
// plain integers; an enumeration would not accept the integer without that cast.
template <typename T, auto Get, auto Set>
Field<T> integer(int sub, int code, std::int64_t fallback = 0, bool always = false,
                 Release since = Release::R12)
{
    FieldValue fb;
    fb.integer = fallback;
    return {sub,
            code,
            FieldKind::Int,
            since,
            always,
            fb,
            [](const T& o) {
                FieldValue v;
                v.integer = static_cast<std::int64_t>((o.*Get)());
                return v;
            },
            [](T& o, const FieldValue& v) {
                (o.*Set)(static_cast<typename SetterArg<decltype(Set)>::type>(v.integer));
            }};
}

// Copies x, y and z one by one, so the getter may return any type with those three members, and
// the setter receives its own parameter type built from three doubles. Coordinates pass through
// unconverted; an entity whose file coordinates depend on its normal needs ocsPoint() instead.
template <typename T, auto Get, auto Set>
Field<T> point(int sub, int code, bool always = true, FieldKind kind = FieldKind::Point,
               geom::Point3d fallback = {})
{
    FieldValue fb;
    fb.point = fallback;
    return {sub,
            code,
            kind,
            Release::R12,
            always,
            fb,
            [](const T& o) {
                FieldValue v;
                // Binding to a const reference works for both kinds of getter: one returning a
                // reference is not copied, and one returning by value has its temporary kept alive
                // until the end of the lambda.
                const auto& p = (o.*Get)();
                v.point = {p.x, p.y, p.z};
                return v;
            },
            [](T& o, const FieldValue& v) {
                using A = typename SetterArg<decltype(Set)>::type;
                (o.*Set)(A{v.point.x, v.point.y, v.point.z});
            }};
}

// A point the file holds in the entity's object coordinate system and the drawing in world
// coordinates; the table's reader sets the normal before it.
template <typename T, auto Get, auto Set> Field<T> ocsPoint(int sub, int code, bool always = true)
{
    // Both directions use the object's current normal, so they undo each other only while that
    // normal stays the same. With a normal of (0, 0, -1), the arbitrary axis rule of DXF turns a
    // file's (5, 2, 0) into world (-5, 2, 0). In the tables below the normal is listed after these
    // points, so setting fields simply in list order would convert with the old normal.
    return {sub,
            code,
            FieldKind::Point,
            Release::R12,
            always,
            FieldValue{},
            [](const T& o) {
                FieldValue v;
                v.point = ocsForWorld((o.*Get)(), o.normal());
                return v;
            },
            [](T& o, const FieldValue& v) { (o.*Set)(worldForOcs(v.point, o.normal())); }};
}

template <typename T, auto Get, auto Set> Field<T> normal(int sub, int code = 210)
{
    // The default is the world Z axis and the group is optional, so an entity lying in the
    // ordinary XY plane needs no 210 group, and one read without it keeps to that plane.
    return point<T, Get, Set>(sub, code, false, FieldKind::Normal, {0.0, 0.0, 1.0});
}

// Strings are required unless the caller says otherwise, so an empty tag or prompt still gets its
// group. Use this only where the object stores the string itself; a name that stands for a record
// goes through nameRef().
template <typename T, auto Get, auto Set>
Field<T> text(int sub, int code, bool always = true, const char* fallback = "")
{
    FieldValue fb;
    fb.text = fallback;
    return {sub,
            code,
            FieldKind::Text,
            Release::R12,
            always,
            fb,
            [](const T& o) {
                FieldValue v;
                v.text = (o.*Get)();
                return v;
            },
            [](T& o, const FieldValue& v) { (o.*Set)(v.text); }};
}

// A field the reader resolves itself (names of records): written from the getter, never set.
template <typename T, auto Get>
Field<T> nameRef(int sub, int code, bool always, const char* fallback = "")
{
    // The getter supplies the record's name for writing, but a name alone is not enough to set the
    // reference, as it first has to be looked up. The setter is therefore an empty function rather
    // than a null one, and calling it leaves the object unchanged.
    FieldValue fb;
    fb.text = fallback;
    return {sub,
            code,
            FieldKind::Text,
            Release::R12,
            always,
            fb,
            [](const T& o) {
                FieldValue v;
                v.text = (o.*Get)();
                return v;
            },
            [](T&, const FieldValue&) {}};
}

// Owns the lists that make up one entity type's table and offers them together as a TypeTable. The
// functions below return a reference to the view, so each Table has to be a static that stays in
// place for the rest of the program. A Table held in an ordinary local variable would leave the
// caller with a dangling reference.
template <typename T> struct Table {
    // The order of these members matters, because C++ initialises them as declared and not as the
    // constructor lists them. The codes are computed from the fields, the names from the
    // subclasses, and the view from all four, so moving one of them ahead of its source would read
    // a member that is not yet built.
    std::vector<const char*> subclasses;
    std::vector<Field<T>> fields;
    std::vector<FieldCode> codes;
    std::vector<std::string_view> names;
    TypeTable<T> view;

    // The codes must be made from the member and not from the parameter fs, which has already been
    // moved from at that point. The names are views of the marker strings, which the tables below
    // pass as literals and which therefore last as long as the program.
    Table(const char* dxfName, std::vector<const char*> subs, std::vector<Field<T>> fs)
        : subclasses(std::move(subs)), fields(std::move(fs)), codes(fieldCodes<T>(fields)),
          names(subclasses.begin(), subclasses.end()), view{dxfName, subclasses, fields, codes,
                                                            names}
    {
    }
};

// The fields that text, attribute definitions and attributes share, in the first AcDbText part.
template <typename T> std::vector<Field<T>> textFields()
{
    // The accessors belong to db::Text while T may be a class derived from it, so one list serves
    // all three types. Vertical alignment is left out because its place differs: group 73 in a
    // TEXT, group 74 in an attribute or its definition, and in the second part each time. Each
    // table adds its own.
    return {
        real<T, &db::Text::thickness, &db::Text::setThickness>(0, 39),
        ocsPoint<T, &db::Text::position, &db::Text::setPosition>(0, 10),
        real<T, &db::Text::height, &db::Text::setHeight>(0, 40, 2.5, true),
        text<T, &db::Text::textString, &db::Text::setTextString>(0, 1),
        angle<T, &db::Text::rotation, &db::Text::setRotation>(0, 50),
        real<T, &db::Text::widthFactor, &db::Text::setWidthFactor>(0, 41, 1.0),
        angle<T, &db::Text::oblique, &db::Text::setOblique>(0, 51),
        nameRef<T, &db::Text::textStyleName>(0, 7, false, "Standard"),
        integer<T, &db::Text::generationFlags, &db::Text::setGenerationFlags>(0, 71),
        integer<T, &db::Text::horizontalMode, &db::Text::setHorizontalMode>(0, 72),
        ocsPoint<T, &db::Text::alignmentPoint, &db::Text::setAlignmentPoint>(0, 11, false),
        normal<T, &db::Text::normal, &db::Text::setNormal>(0),
    };
}

// Appends the second list after the first, which keeps the shared fields of part 0 ahead of the
// type's own fields of part 1. Both lists are taken by value, so the caller's temporaries can be
// used directly.
template <typename T> std::vector<Field<T>> concat(std::vector<Field<T>> a, std::vector<Field<T>> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Serves the vertices of 3D polylines, polyface meshes and polygon meshes, whose tables differ
// only in their second marker. Both fields sit in part 1, leaving the AcDbVertex part with no
// field of its own. The flags are written even when zero.
template <typename T> std::vector<Field<T>> vertexFields()
{
    return {
        point<T, &db::Vertex::position, &db::Vertex::setPosition>(1, 10),
        integer<T, &db::Vertex::flags, &db::Vertex::setFlags>(1, 70, 0, true),
    };
}

} // namespace

// A line's end points are world coordinates in DXF, hence point() and not ocsPoint() in spite of
// the normal. The normal only gives the direction of the thickness here, so changing it does not
// move the ends.
const TypeTable<db::Line>& lineTable()
{
    using T = db::Line;
    static const Table<T> table("LINE", {"AcDbLine"},
                                {
                                    real<T, &T::thickness, &T::setThickness>(0, 39),
                                    point<T, &T::start, &T::setStartPoint>(0, 10),
                                    point<T, &T::end, &T::setEndPoint>(0, 11),
                                    normal<T, &T::normal, &T::setNormal>(0),
                                });
    return table.view;
}

// Unlike a line, a circle stores its centre in object coordinates, so the centre is converted with
// the normal. The normal must be known before the centre is set, or a circle drawn on a tilted
// plane lands in the wrong place.
const TypeTable<db::Circle>& circleTable()
{
    using T = db::Circle;
    static const Table<T> table("CIRCLE", {"AcDbCircle"},
                                {
                                    real<T, &T::thickness, &T::setThickness>(0, 39),
                                    ocsPoint<T, &T::center, &T::setCenter>(0, 10),
                                    real<T, &T::radius, &T::setRadius>(0, 40, 1.0, true),
                                    normal<T, &T::normal, &T::setNormal>(0),
                                });
    return table.view;
}

// Thickness, centre, radius and normal belong to the AcDbCircle part and the two angles to
// AcDbArc, which is what the indices 0 and 1 select. The angles are marked as required: an arc
// from 0 to 90 degrees still gets its group 50, although 0 is also the default.
const TypeTable<db::Arc>& arcTable()
{
    using T = db::Arc;
    static const Table<T> table("ARC", {"AcDbCircle", "AcDbArc"},
                                {
                                    real<T, &T::thickness, &T::setThickness>(0, 39),
                                    ocsPoint<T, &T::center, &T::setCenter>(0, 10),
                                    real<T, &T::radius, &T::setRadius>(0, 40, 1.0, true),
                                    normal<T, &T::normal, &T::setNormal>(0),
                                    angle<T, &T::startAngle, &T::setStartAngle>(1, 50, true),
                                    angle<T, &T::endAngle, &T::setEndAngle>(1, 51, true),
                                });
    return table.view;
}

// Works on an EllipseRecord and not on a database entity. The centre and major axis are passed on
// as they stand, with no conversion through the normal, since DXF keeps an ellipse's points in
// world coordinates. The fields start at R13.
const TypeTable<EllipseRecord>& ellipseTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<EllipseRecord>& built = []() -> const TypeTable<EllipseRecord>& {
        using T = EllipseRecord;
        // The flag does two jobs here: a required field becomes a Point, an optional one a Normal.
        // That fits the three calls below, where only group 210 is optional. An optional group
        // holding an ordinary point could not be made with this helper.
        auto pointOf = [](int code, bool always, geom::Point3d fallback) {
            FieldValue fb;
            fb.point = fallback;
            return Field<T>{0,
                            code,
                            always ? FieldKind::Point : FieldKind::Normal,
                            Release::R13,
                            always,
                            fb,
                            nullptr,
                            nullptr};
        };
        // Plain members: the accessors are written out rather than generated.
        std::vector<Field<T>> fields = {
            pointOf(10, true, {}),
            pointOf(11, true, {1.0, 0.0, 0.0}),
            pointOf(210, false, {0.0, 0.0, 1.0}),
            {0, 40, FieldKind::Real, Release::R13, true, FieldValue{1.0, 0, {}, {}}, nullptr,
             nullptr},
            {0, 41, FieldKind::Real, Release::R13, true, FieldValue{}, nullptr, nullptr},
            {0, 42, FieldKind::Real, Release::R13, true, FieldValue{}, nullptr, nullptr},
        };
        // The accessors are attached by position, so the indices must match the list above:
        // inserting or moving an entry there means renumbering here. The braces fill a FieldValue
        // in the order real, integer, point, text, and each getter fills just the slot its field's
        // kind uses.
        fields[0].get = [](const T& r) { return FieldValue{0, 0, r.center, {}}; };
        fields[0].set = [](T& r, const FieldValue& v) { r.center = v.point; };
        fields[1].get = [](const T& r) { return FieldValue{0, 0, r.majorAxis, {}}; };
        fields[1].set = [](T& r, const FieldValue& v) { r.majorAxis = v.point; };
        fields[2].get = [](const T& r) { return FieldValue{0, 0, r.normal, {}}; };
        fields[2].set = [](T& r, const FieldValue& v) { r.normal = v.point; };
        fields[3].get = [](const T& r) { return FieldValue{r.ratio, 0, {}, {}}; };
        fields[3].set = [](T& r, const FieldValue& v) { r.ratio = v.real; };
        fields[4].get = [](const T& r) { return FieldValue{r.startParam, 0, {}, {}}; };
        fields[4].set = [](T& r, const FieldValue& v) { r.startParam = v.real; };
        fields[5].get = [](const T& r) { return FieldValue{r.endParam, 0, {}, {}}; };
        fields[5].set = [](T& r, const FieldValue& v) { r.endParam = v.real; };
        // The accessors have to be in place before this line, because the list is moved into the
        // table here. The table is a static inside the lambda, so the reference it returns stays
        // valid after the lambda ends, and later calls reuse it without building the list again.
        static const Table<T> table("ELLIPSE", {"AcDbEllipse"}, std::move(fields));
        return table.view;
    }();
    return built;
}

// The position is a world point and is required, while thickness, normal and rotation are left out
// at their defaults. The normal therefore has no influence on where the point lies.
const TypeTable<db::PointEnt>& pointTable()
{
    using T = db::PointEnt;
    static const Table<T> table("POINT", {"AcDbPoint"},
                                {
                                    point<T, &T::position, &T::setPosition>(0, 10),
                                    real<T, &T::thickness, &T::setThickness>(0, 39),
                                    normal<T, &T::normal, &T::setNormal>(0),
                                    angle<T, &T::ecsRotation, &T::setEcsRotation>(0, 50),
                                });
    return table.view;
}

// The marker AcDbText is listed twice because a TEXT entity has two parts of the same name. Fields
// find their part by index and not by name: the shared fields are in the first, and vertical
// alignment (73) is alone in the second. Removing the seeming duplicate would leave index 1
// without a part.
const TypeTable<db::Text>& textTable()
{
    using T = db::Text;
    static const Table<T> table(
        "TEXT", {"AcDbText", "AcDbText"},
        concat(textFields<T>(), {integer<T, &T::verticalMode, &T::setVerticalMode>(1, 73)}));
    return table.view;
}

// Group 73 means the field length here, whereas in a TEXT it is the vertical alignment, which
// moves to 74. The prompt and tag are required and are written even when empty, as are the flags.
const TypeTable<db::AttributeDefinition>& attdefTable()
{
    using T = db::AttributeDefinition;
    static const Table<T> table(
        "ATTDEF", {"AcDbText", "AcDbAttributeDefinition"},
        concat(textFields<T>(), {
                                    text<T, &T::prompt, &T::setPrompt>(1, 3),
                                    text<T, &T::tag, &T::setTag>(1, 2),
                                    integer<T, &T::flags, &T::setFlags>(1, 70, 0, true),
                                    integer<T, &T::fieldLength, &T::setFieldLength>(1, 73),
                                    integer<T, &T::verticalMode, &T::setVerticalMode>(1, 74),
                                }));
    return table.view;
}

// Follows the attribute definition, with the same meanings for 70, 73 and 74, but has no prompt.
// When a code changes in one of the two tables, check the other as well.
const TypeTable<db::Attribute>& attribTable()
{
    using T = db::Attribute;
    static const Table<T> table(
        "ATTRIB", {"AcDbText", "AcDbAttribute"},
        concat(textFields<T>(), {
                                    text<T, &T::tag, &T::setTag>(1, 2),
                                    integer<T, &T::flags, &T::setFlags>(1, 70, 0, true),
                                    integer<T, &T::fieldLength, &T::setFieldLength>(1, 73),
                                    integer<T, &T::verticalMode, &T::setVerticalMode>(1, 74),
                                }));
    return table.view;
}

// The location and direction are world coordinates and are not converted. The direction defaults
// to the X axis, so unrotated text needs no group 11. The line spacing factor is tied to R2000,
// the one field here that an older release does not have.
const TypeTable<db::MText>& mtextTable()
{
    using T = db::MText;
    // The contents (groups 3 and 1) are written by the caller in chunks.
    static const Table<T> table(
        "MTEXT", {"AcDbMText"},
        {
            point<T, &T::location, &T::setLocation>(0, 10),
            real<T, &T::textHeight, &T::setTextHeight>(0, 40, 2.5, true),
            real<T, &T::width, &T::setWidth>(0, 41, 0.0, true),
            integer<T, &T::attachment, &T::setAttachment>(0, 71, 1, true),
            integer<T, &T::flowDirection, &T::setFlowDirection>(0, 72, 1, true),
            normal<T, &T::normal, &T::setNormal>(0),
            point<T, &T::direction, &T::setDirection>(0, 11, false, FieldKind::Point,
                                                      {1.0, 0.0, 0.0}),
            real<T, &T::lineSpacingFactor, &T::setLineSpacingFactor>(
                0, 44, 1.0, false, FieldKind::Real, Release::R2000),
        });
    return table.view;
}

namespace {

// Builds the list shared by single and multiple inserts. The reference takes its three scale
// factors through one setter, which does not fit the one-value builders, so those entries are made
// without accessors and completed by index.
std::vector<Field<db::BlockReference>> insertFields()
{
    using T = db::BlockReference;
    // The default is 1 and not 0, so a group missing from the file stands for an unscaled axis,
    // and an insert at its natural size is written without groups 41 to 43.
    auto scale = [](int code) {
        FieldValue fb;
        fb.real = 1.0;
        Field<T> f{0, code, FieldKind::Real, Release::R12, false, fb, nullptr, nullptr};
        return f;
    };
    std::vector<Field<T>> fields = {
        nameRef<T, &T::blockName>(0, 2, true),
        ocsPoint<T, &T::position, &T::setPosition>(0, 10),
        scale(41),
        scale(42),
        scale(43),
        angle<T, &T::rotation, &T::setRotation>(0, 50),
        normal<T, &T::normal, &T::setNormal>(0),
    };
    // Positions 2, 3 and 4 are the entries made by scale(41), scale(42) and scale(43). They depend
    // on the block name and position standing first in the list, so a new field is best added
    // after the scale factors.
    fields[2].get = [](const T& o) { return FieldValue{o.scaleFactors().sx, 0, {}, {}}; };
    fields[3].get = [](const T& o) { return FieldValue{o.scaleFactors().sy, 0, {}, {}}; };
    fields[4].get = [](const T& o) { return FieldValue{o.scaleFactors().sz, 0, {}, {}}; };
    // A zero factor is refused by the reference and leaves the factor as it was.
    fields[2].set = [](T& o, const FieldValue& v) {
        // Each setter reads all three factors, replaces its own and stores them again, so the
        // groups may arrive in any order or be partly absent. Starting from (1, 1, 1), a 41 of 2
        // gives (2, 1, 1) and a 42 of 3 then gives (2, 3, 1).
        auto s = o.scaleFactors();
        s.sx = v.real;
        (void)o.setScaleFactors(s);
    };
    fields[3].set = [](T& o, const FieldValue& v) {
        auto s = o.scaleFactors();
        s.sy = v.real;
        (void)o.setScaleFactors(s);
    };
    fields[4].set = [](T& o, const FieldValue& v) {
        auto s = o.scaleFactors();
        s.sz = v.real;
        (void)o.setScaleFactors(s);
    };
    return fields;
}

} // namespace

const TypeTable<db::BlockReference>& insertTable()
{
    static const Table<db::BlockReference> table("INSERT", {"AcDbBlockReference"}, insertFields());
    return table.view;
}

// Has the same entity name, object type and fields as insertTable(); only the marker differs. The
// name INSERT alone therefore cannot select between the two tables. The row and column groups are
// not among the shared fields and have to be handled outside the table.
const TypeTable<db::BlockReference>& minsertTable()
{
    static const Table<db::BlockReference> table("INSERT", {"AcDbMInsertBlock"}, insertFields());
    return table.view;
}

// No field here needs conversion through the normal: the elevation is a single number measured
// along it, not a point. A constant width, elevation or thickness of 0 equals the default, so its
// group may be left out.
const TypeTable<db::LwPolyline>& lwpolylineTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::LwPolyline>& built = []() -> const TypeTable<db::LwPolyline>& {
        using T = db::LwPolyline;
        // Count, flags and vertices are written by the caller after these.
        std::vector<Field<T>> fields = {
            real<T, &T::storedConstantWidth, &T::setConstantWidth>(0, 43),
            real<T, &T::elevation, &T::setElevation>(0, 38),
            real<T, &T::thickness, &T::setThickness>(0, 39),
            normal<T, &T::normal, &T::setNormal>(0),
        };
        // setConstantWidth returns a status; wrap it.
        fields[0].set = [](T& o, const FieldValue& v) { (void)o.setConstantWidth(v.real); };
        static const Table<T> table("LWPOLYLINE", {"AcDbPolyline"}, std::move(fields));
        return table.view;
    }();
    return built;
}

const TypeTable<db::Polyline2d>& polyline2dTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::Polyline2d>& built = []() -> const TypeTable<db::Polyline2d>& {
        using T = db::Polyline2d;
        // Groups 40 and 41 are left without accessors because one setter takes both default
        // widths. They are completed below at indices 2 and 3, which must follow if this list is
        // reordered.
        std::vector<Field<T>> fields = {
            real<T, &T::thickness, &T::setThickness>(0, 39),
            integer<T, &T::flags, &T::setFlags>(0, 70),
            {0, 40, FieldKind::Real, Release::R12, false, FieldValue{}, nullptr, nullptr},
            {0, 41, FieldKind::Real, Release::R12, false, FieldValue{}, nullptr, nullptr},
            integer<T, &T::curveType, &T::setCurveType>(0, 75),
            normal<T, &T::normal, &T::setNormal>(0),
        };
        // Each width setter passes the other width on as it currently is. From (0, 0), a 40 of 0.5
        // gives (0.5, 0) and a 41 of 0.25 then gives (0.5, 0.25); passing a constant for the other
        // one would erase the group read before it.
        fields[2].get = [](const T& o) { return FieldValue{o.defaultStartWidth(), 0, {}, {}}; };
        fields[2].set = [](T& o, const FieldValue& v) {
            o.setDefaultWidths(v.real, o.defaultEndWidth());
        };
        fields[3].get = [](const T& o) { return FieldValue{o.defaultEndWidth(), 0, {}, {}}; };
        fields[3].set = [](T& o, const FieldValue& v) {
            o.setDefaultWidths(o.defaultStartWidth(), v.real);
        };
        static const Table<T> table("POLYLINE", {"AcDb2dPolyline"}, std::move(fields));
        return table.view;
    }();
    return built;
}

// Only the curve type goes through the table. The polyline's flags (70), which the 2D table does
// contain, are not here, so a change to how they are read or written has to be made elsewhere.
const TypeTable<db::Polyline3d>& polyline3dTable()
{
    using T = db::Polyline3d;
    static const Table<T> table("POLYLINE", {"AcDb3dPolyline"},
                                {
                                    integer<T, &T::curveType, &T::setCurveType>(0, 75),
                                });
    return table.view;
}

const TypeTable<db::PolyFaceMesh>& polyfaceTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::PolyFaceMesh>& built = []() -> const TypeTable<db::PolyFaceMesh>& {
        using T = db::PolyFaceMesh;
        std::vector<Field<T>> fields = {
            {0, 71, FieldKind::Int, Release::R12, true, FieldValue{}, nullptr, nullptr},
            {0, 72, FieldKind::Int, Release::R12, true, FieldValue{}, nullptr, nullptr},
        };
        // The counts follow from the vertices and faces; read only to check nothing.
        fields[0].get = [](const T& o) { return FieldValue{0, o.numVertices(), {}, {}}; };
        // The empty setters drop the counts found in the file, so a wrong one cannot disagree with
        // the mesh. If a file states 8 vertices but the mesh ends up with 6, the getter supplies 6
        // on the next save.
        fields[0].set = [](T&, const FieldValue&) {};
        fields[1].get = [](const T& o) { return FieldValue{0, o.numFaces(), {}, {}}; };
        fields[1].set = [](T&, const FieldValue&) {};
        static const Table<T> table("POLYLINE", {"AcDbPolyFaceMesh"}, std::move(fields));
        return table.view;
    }();
    return built;
}

namespace {

// Counts beyond what a mesh may have are refused by the mesh; their number stays within an int
// on the way there.
int meshCount(const FieldValue& v)
{
    // Both limits lie just outside the valid range, so a bad count stays recognisably bad. A plain
    // cast to int could make it look valid: 4294967301 is 2^32 + 5 and would become 5, while the
    // clamp turns it into kMaxSize + 1. Likewise -70000 becomes -1.
    return static_cast<int>(std::clamp<std::int64_t>(v.integer, -1, db::PolygonMesh::kMaxSize + 1));
}

} // namespace

const TypeTable<db::PolygonMesh>& polygonMeshTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::PolygonMesh>& built = []() -> const TypeTable<db::PolygonMesh>& {
        using T = db::PolygonMesh;
        std::vector<Field<T>> fields = {
            {0, 71, FieldKind::Int, Release::R12, true, FieldValue{}, nullptr, nullptr},
            {0, 72, FieldKind::Int, Release::R12, true, FieldValue{}, nullptr, nullptr},
            {0, 73, FieldKind::Int, Release::R12, false, FieldValue{}, nullptr, nullptr},
            {0, 74, FieldKind::Int, Release::R12, false, FieldValue{}, nullptr, nullptr},
            {0, 75, FieldKind::Int, Release::R12, false, FieldValue{}, nullptr, nullptr},
        };
        // Five groups share two setters: setSize() takes 71 and 72, setSurface() takes 73, 74 and
        // 75. Each field hands over its own value and the current values of its companions. If the
        // surface settings start at (0, 0, 0), groups 6, 7 and 5 lead through (6, 0, 0) and (6, 7,
        // 0) to (6, 7, 5).
        fields[0].get = [](const T& o) { return FieldValue{0, o.mSize(), {}, {}}; };
        fields[0].set = [](T& o, const FieldValue& v) { (void)o.setSize(meshCount(v), o.nSize()); };
        fields[1].get = [](const T& o) { return FieldValue{0, o.nSize(), {}, {}}; };
        fields[1].set = [](T& o, const FieldValue& v) { (void)o.setSize(o.mSize(), meshCount(v)); };
        fields[2].get = [](const T& o) { return FieldValue{0, o.mDensity(), {}, {}}; };
        fields[2].set = [](T& o, const FieldValue& v) {
            o.setSurface(meshCount(v), o.nDensity(), o.surfaceType());
        };
        fields[3].get = [](const T& o) { return FieldValue{0, o.nDensity(), {}, {}}; };
        fields[3].set = [](T& o, const FieldValue& v) {
            o.setSurface(o.mDensity(), meshCount(v), o.surfaceType());
        };
        fields[4].get = [](const T& o) { return FieldValue{0, o.surfaceType(), {}, {}}; };
        fields[4].set = [](T& o, const FieldValue& v) {
            o.setSurface(o.mDensity(), o.nDensity(), meshCount(v));
        };
        static const Table<T> table("POLYLINE", {"AcDbPolygonMesh"}, std::move(fields));
        return table.view;
    }();
    return built;
}

// All fields belong to part 1, AcDb2dVertex. The position goes through point() without conversion,
// since a vertex table has no access to the normal of its polyline. The bulge is an ordinary
// double with a kind of its own, and its default of 0 stands for a straight segment.
const TypeTable<db::Vertex>& vertex2dTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::Vertex>& built = []() -> const TypeTable<db::Vertex>& {
        using T = db::Vertex;
        std::vector<Field<T>> fields = {
            point<T, &T::position, &T::setPosition>(1, 10),
            {1, 40, FieldKind::Real, Release::R12, false, FieldValue{}, nullptr, nullptr},
            {1, 41, FieldKind::Real, Release::R12, false, FieldValue{}, nullptr, nullptr},
            real<T, &T::bulge, &T::setBulge>(1, 42, 0.0, false, FieldKind::Bulge),
            integer<T, &T::flags, &T::setFlags>(1, 70, 0, true),
            angle<T, &T::tangent, &T::setTangent>(1, 50),
        };
        // The start and end widths share one setter, so each field passes the other's present
        // value along, as in the 2D polyline table. Indices 1 and 2 are the entries for groups 40
        // and 41.
        fields[1].get = [](const T& o) { return FieldValue{o.startWidth(), 0, {}, {}}; };
        fields[1].set = [](T& o, const FieldValue& v) { o.setWidths(v.real, o.endWidth()); };
        fields[2].get = [](const T& o) { return FieldValue{o.endWidth(), 0, {}, {}}; };
        fields[2].set = [](T& o, const FieldValue& v) { o.setWidths(o.startWidth(), v.real); };
        static const Table<T> table("VERTEX", {"AcDbVertex", "AcDb2dVertex"}, std::move(fields));
        return table.view;
    }();
    return built;
}

const TypeTable<db::Vertex>& vertex3dTable()
{
    static const Table<db::Vertex> table("VERTEX", {"AcDbVertex", "AcDb3dPolylineVertex"},
                                         vertexFields<db::Vertex>());
    return table.view;
}

// For the vertices that hold a polyface mesh's coordinates. Its face records are also VERTEX
// entities stored as db::Vertex, but they use faceRecordTable(), so the caller has to know which
// of the two it has.
const TypeTable<db::Vertex>& meshVertexTable()
{
    static const Table<db::Vertex> table("VERTEX", {"AcDbVertex", "AcDbPolyFaceMeshVertex"},
                                         vertexFields<db::Vertex>());
    return table.view;
}

const TypeTable<db::Vertex>& polygonMeshVertexTable()
{
    static const Table<db::Vertex> table("VERTEX", {"AcDbVertex", "AcDbPolygonMeshVertex"},
                                         vertexFields<db::Vertex>());
    return table.view;
}

const TypeTable<db::Vertex>& faceRecordTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::Vertex>& built = []() -> const TypeTable<db::Vertex>& {
        using T = db::Vertex;
        // The indices are optional with a default of 0, which stands for an unused corner. A
        // triangle with indices 1, 2, 3 and 0 is written with groups 71 to 73 and needs no 74.
        auto index = [](int code) {
            Field<T> f{0,     code,         FieldKind::Int, Release::R12,
                       false, FieldValue{}, nullptr,        nullptr};
            return f;
        };
        // A face record is a vertex in name only: it has no AcDbVertex part.
        std::vector<Field<T>> fields = {
            point<T, &T::position, &T::setPosition>(0, 10),
            integer<T, &T::flags, &T::setFlags>(0, 70, 0, true),
            index(71),
            index(72),
            index(73),
            index(74),
        };
        // The four vertex indices of a face record, 71 to 74, one field each.
        const auto faceIndex = [&fields]<std::size_t N>() {
            // N is a template argument so that the accessors know their corner without capturing
            // anything, which a run-time loop variable would not allow. Entries 0 and 1 are the
            // position and flags, so corner N is at 2 + N: corner 0 is group 71, and corner 3 is
            // entry 5, group 74.
            fields[2 + N].get = [](const T& o) {
                return FieldValue{0, o.faceIndices()[N], {}, {}};
            };
            fields[2 + N].set = [](T& o, const FieldValue& v) {
                // Works on a copy of all four indices, changes one and stores the set again, so
                // the corners read earlier are kept. The sign survives the cast to 16 bits, which
                // matters because DXF marks an invisible edge with a negative index.
                auto i = o.faceIndices();
                i[N] = static_cast<std::int16_t>(v.integer);
                o.setFaceIndices(i);
            };
        };
        // The corner number cannot be deduced from an argument, so the lambda's call operator has
        // to be named in full to pass it.
        faceIndex.template operator()<0>();
        faceIndex.template operator()<1>();
        faceIndex.template operator()<2>();
        faceIndex.template operator()<3>();
        static const Table<T> table("VERTEX", {"AcDbFaceRecord"}, std::move(fields));
        return table.view;
    }();
    return built;
}

namespace {

// Builds the fields of the four-cornered types. The corners come first, so they are at indices 0
// to 3 in both branches, and each branch then adds what only its own types have.
template <typename T> std::vector<Field<T>> quadFields()
{
    std::vector<Field<T>> fields;
    for (int i = 0; i < 4; ++i) {
        // Corner i gets group 10 + i, so the four corners are groups 10, 11, 12 and 13. All are
        // required, the last one included.
        Field<T> f{0, 10 + i, FieldKind::Point, Release::R12, true, FieldValue{}, nullptr, nullptr};
        fields.push_back(f);
    }
    // The choice has to be made with if constexpr: the branch not taken is never instantiated, so
    // a face needs no pointAt() or thickness, and a solid or trace needs no vertexAt() or edge
    // flags.
    if constexpr (std::is_base_of_v<db::PlanarQuad, T>) {
        fields[0].get = [](const T& o) { return FieldValue{0, 0, o.pointAt(0), {}}; };
        fields[1].get = [](const T& o) { return FieldValue{0, 0, o.pointAt(1), {}}; };
        fields[2].get = [](const T& o) { return FieldValue{0, 0, o.pointAt(2), {}}; };
        fields[3].get = [](const T& o) { return FieldValue{0, 0, o.pointAt(3), {}}; };
        fields[0].set = [](T& o, const FieldValue& v) { o.setPointAt(0, v.point); };
        fields[1].set = [](T& o, const FieldValue& v) { o.setPointAt(1, v.point); };
        fields[2].set = [](T& o, const FieldValue& v) { o.setPointAt(2, v.point); };
        fields[3].set = [](T& o, const FieldValue& v) { o.setPointAt(3, v.point); };
        fields.push_back(real<T, &T::thickness, &T::setThickness>(0, 39));
        fields.push_back(normal<T, &T::normal, &T::setNormal>(0));
    } else {
        fields[0].get = [](const T& o) { return FieldValue{0, 0, o.vertexAt(0), {}}; };
        fields[1].get = [](const T& o) { return FieldValue{0, 0, o.vertexAt(1), {}}; };
        fields[2].get = [](const T& o) { return FieldValue{0, 0, o.vertexAt(2), {}}; };
        fields[3].get = [](const T& o) { return FieldValue{0, 0, o.vertexAt(3), {}}; };
        fields[0].set = [](T& o, const FieldValue& v) { o.setVertexAt(0, v.point); };
        fields[1].set = [](T& o, const FieldValue& v) { o.setVertexAt(1, v.point); };
        fields[2].set = [](T& o, const FieldValue& v) { o.setVertexAt(2, v.point); };
        fields[3].set = [](T& o, const FieldValue& v) { o.setVertexAt(3, v.point); };
        // A face has its edge flags in place of thickness and normal. The group is optional, so a
        // face with all edges visible, whose flags are 0, can go without it.
        fields.push_back(integer<T, &T::invisibleEdges, &T::setInvisibleEdges>(0, 70));
    }
    return fields;
}

} // namespace

const TypeTable<db::Solid>& solidTable()
{
    static const Table<db::Solid> table("SOLID", {"AcDbTrace"}, quadFields<db::Solid>());
    return table.view;
}

// Shares its fields and even the marker AcDbTrace with solidTable(). Only the entity name tells
// the two apart in a file, so the marker must not be used to recognise the type.
const TypeTable<db::Trace>& traceTable()
{
    static const Table<db::Trace> table("TRACE", {"AcDbTrace"}, quadFields<db::Trace>());
    return table.view;
}

const TypeTable<db::Face>& faceTable()
{
    static const Table<db::Face> table("3DFACE", {"AcDbFace"}, quadFields<db::Face>());
    return table.view;
}

const TypeTable<db::Hatch>& hatchTable()
{
    // Built once: the reader asks for the table for every entity of the type.
    static const TypeTable<db::Hatch>& built = []() -> const TypeTable<db::Hatch>& {
        using T = db::Hatch;
        // Elevation point, normal, pattern name and solid flag come first; the caller writes the
        // loops after these and the pattern fields (hatchPatternTable) after the loops.
        std::vector<Field<T>> fields = {
            {0, 10, FieldKind::Point, Release::R13, true, FieldValue{}, nullptr, nullptr},
            normal<T, &T::normal, &T::setNormal>(0),
        };
        // Group 10 of a hatch is a point of which only the height counts. An elevation of 3.5 is
        // written as (0, 0, 3.5), and reading takes z back and ignores x and y. The height is
        // measured along the normal, so the point is not converted to world coordinates.
        fields[0].get = [](const T& o) { return FieldValue{0, 0, {0.0, 0.0, o.elevation()}, {}}; };
        fields[0].set = [](T& o, const FieldValue& v) { o.setElevation(v.point.z); };
        static const Table<T> table("HATCH", {"AcDbHatch"}, std::move(fields));
        return table.view;
    }();
    return built;
}

} // namespace host::dxf::detail
