/*
 * Reads the text of an IFC file into a table of numbered instances and works out from it where a
 * product's body stands, in millimetres. The constructor splits the text into statements, parses
 * each argument list, then derives the length unit and the building's height, in that order,
 * because the height is itself scaled by the unit. After that the table is only read. product()
 * follows references from placement to representation to solid, carrying one matrix down and
 * collecting points on the way. A reference that leads nowhere gives a null instance, which the
 * argument helpers accept, so lookups can be chained without a check at each step.
 */
#include "tests/e2e/IfcFileGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace e2e::ifcfile {

namespace fs = std::filesystem;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The statements of the DATA section, comments taken out, each without its closing ";".
std::vector<std::string> statements(const std::string& text)
{
    // The whole text is split, so header and section statements come out too; the constructor
    // drops them because they do not begin with "#". Text after the last ";" is not returned.
    std::vector<std::string> out;
    std::string current;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            // Stops on the comment's final "/", which the loop's own ++i then passes. A comment
            // without an end swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        if (c == '\'') {
            // A doubled quote inside a string is a quote.
            if (inString && i + 1 < text.size() && text[i + 1] == '\'') {
                // Both quotes are kept, because ArgParser undoubles them later and would otherwise
                // take a single one for the end of the string.
                current += "''";
                ++i;
                continue;
            }
            inString = !inString;
        }
        // A ";" inside a string is ordinary text, so 'a;b' does not split its statement.
        if (!inString && c == ';') {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    return out;
}

// A recursive-descent parser with one cursor, m_at, shared by list() and value(), which call each
// other for nested lists. The first malformed item makes every level return false and may leave
// the output half filled, so the caller has to discard it.
class ArgParser {
public:
    explicit ArgParser(const std::string& text) : m_text(text) {}

    // Accepts "()" as an empty list, but "(1,)" fails, since a value must follow each comma.
    // Whatever comes after the closing bracket is not looked at.
    bool list(std::vector<Arg>& items)
    {
        skip();
        if (!take('('))
            return false;
        skip();
        if (take(')'))
            return true;
        for (;;) {
            Arg arg;
            if (!value(arg))
                return false;
            items.push_back(std::move(arg));
            skip();
            if (take(')'))
                return true;
            if (!take(','))
                return false;
        }
    }

private:
    // The first character decides the kind of value; what no other case claims must be readable as
    // a number.
    bool value(Arg& arg)
    {
        skip();
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '(') {
            arg.kind = Arg::kList;
            return list(arg.items);
        }
        if (c == '\'') {
            arg.kind = Arg::kText;
            ++m_at;
            while (m_at < m_text.size()) {
                if (m_text[m_at] == '\'') {
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '\'') {
                        arg.text += '\'';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return true;
                }
                arg.text += m_text[m_at++];
            }
            return false;
        }
        if (c == '#') {
            arg.kind = Arg::kRef;
            arg.text = "#";
            ++m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                arg.text += m_text[m_at++];
            // A "#" without digits is no reference.
            return arg.text.size() > 1;
        }
        // The letter after the dot tells an enumeration such as .T. from a number such as .5. The
        // dots stay in the text, so later comparisons are against ".F." or ".MILLI.".
        if (c == '.' && m_at + 1 < m_text.size() &&
            std::isalpha(static_cast<unsigned char>(m_text[m_at + 1]))) {
            arg.kind = Arg::kText;
            const std::size_t end = m_text.find('.', m_at + 1);
            if (end == std::string::npos)
                return false;
            arg.text = m_text.substr(m_at, end + 1 - m_at);
            m_at = end + 1;
            return true;
        }
        // Unset and derived arguments become plain text, so they hold their position in the list
        // while refAt() and numberAt() treat them as absent.
        if (c == '$' || c == '*') {
            arg.kind = Arg::kText;
            arg.text = std::string(1, c);
            ++m_at;
            return true;
        }
        // A typed value keeps its upper-cased type name in text and its content in items:
        // IFCLENGTHMEASURE(25.4) holds one number, 25.4, which numberAt() unwraps.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            arg.kind = Arg::kTyped;
            while (m_at < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
                arg.text +=
                    static_cast<char>(std::toupper(static_cast<unsigned char>(m_text[m_at++])));
            return list(arg.items);
        }
        arg.kind = Arg::kNumber;
        const char* begin = m_text.c_str() + m_at;
        char* end = nullptr;
        arg.number = std::strtod(begin, &end);
        // strtod leaves end at begin when it reads no number; this also rejects a stray ")" or
        // ",".
        if (end == begin)
            return false;
        m_at += static_cast<std::size_t>(end - begin);
        return true;
    }

    void skip()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Only a reference: the string must outlive the parser, which is why the constructor of File
    // keeps the arguments in a named variable.
    const std::string& m_text;
    std::size_t m_at = 0;
};

// Takes a null instance and an index past the end alike, and answers null. The pointer leads into
// the instance and lives no longer than it.
const Arg* argAt(const Instance* instance, std::size_t index)
{
    return instance && index < instance->args.size() ? &instance->args[index] : nullptr;
}

// Empty for anything but a reference. No instance is stored under an empty id, since every id
// begins with "#", so find() on the result gives null.
std::string refAt(const Instance* instance, std::size_t index)
{
    const Arg* arg = argAt(instance, index);
    return arg && arg->kind == Arg::kRef ? arg->text : std::string();
}

double numberAt(const Instance* instance, std::size_t index, double fallback)
{
    const Arg* arg = argAt(instance, index);
    if (arg && arg->kind == Arg::kTyped && !arg->items.empty())
        arg = &arg->items.front();
    return arg && arg->kind == Arg::kNumber ? arg->number : fallback;
}

// Items that are not references are passed over; the order and any repeats are kept.
std::vector<std::string> refsAt(const Instance* instance, std::size_t index)
{
    std::vector<std::string> refs;
    if (const Arg* arg = argAt(instance, index); arg && arg->kind == Arg::kList)
        for (const Arg& item : arg->items)
            if (item.kind == Arg::kRef)
                refs.push_back(item.text);
    return refs;
}

} // namespace

File::File(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& statement : statements(text)) {
        std::size_t at = statement.find_first_not_of(" \t\r\n");
        if (at == std::string::npos || statement[at] != '#')
            continue;
        const std::size_t equals = statement.find('=', at);
        // When there is no "=", the search starts at npos and finds nothing, so both failures are
        // caught by the one test below.
        const std::size_t open = statement.find('(', equals);
        if (equals == std::string::npos || open == std::string::npos)
            continue;
        std::string id = statement.substr(at, equals - at);
        // "#12 = ..." must be stored as "#12", the form in which the parser writes references.
        id.erase(
            std::remove_if(id.begin(), id.end(), [](unsigned char c) { return std::isspace(c); }),
            id.end());
        Instance instance;
        for (std::size_t i = equals + 1; i < open; ++i)
            if (!std::isspace(static_cast<unsigned char>(statement[i])))
                instance.type +=
                    static_cast<char>(std::toupper(static_cast<unsigned char>(statement[i])));
        const std::string arguments = statement.substr(open);
        // A statement whose arguments do not parse is left out altogether, never stored in part;
        // references to it then find nothing.
        if (!ArgParser(arguments).list(instance.args))
            continue;
        // If an id occurs twice, the later statement replaces the earlier one.
        m_instances[id] = std::move(instance);
    }
    // The length unit the project assigns.
    for (const std::string& project : ofType("IFCPROJECT"))
        for (const std::string& unit : refsAt(find(refAt(find(project), 8)), 0)) {
            // Units are resolved only once all statements are stored, because a reference may
            // point to an instance further down the file.
            const Instance* u = find(unit);
            if (!u)
                continue;
            const Arg* kind = argAt(u, 1);
            if (!kind || kind->text != ".LENGTHUNIT.")
                continue;
            if (u->type == "IFCSIUNIT") {
                const Arg* prefix = argAt(u, 2);
                const std::string p = prefix ? prefix->text : "$";
                // m_mm is the number of millimetres in one file unit. Without a prefix the unit is
                // the metre: a coordinate of 2.5 becomes 2500, and with .CENTI. it becomes 25.
                m_mm = p == ".MILLI."   ? 1.0
                       : p == ".CENTI." ? 10.0
                       : p == ".DECI."  ? 100.0
                       : p == ".KILO."  ? 1e6
                                        : 1000.0;
            } else if (u->type == "IFCCONVERSIONBASEDUNIT") {
                // A converted unit is a factor times a base unit. A foot given as 0.3048 of a
                // metre yields 0.3048 * 1000 = 304.8; an inch given as 25.4 of a millimetre yields
                // 25.4 * 1.
                const Instance* measure = find(refAt(u, 3));
                const Instance* base = find(refAt(measure, 1));
                double baseMm = 1000.0;
                if (base && base->type == "IFCSIUNIT") {
                    const Arg* prefix = argAt(base, 2);
                    baseMm = prefix && prefix->text == ".MILLI." ? 1.0 : 1000.0;
                }
                m_mm = numberAt(measure, 0, 1.0) * baseMm;
            }
        }
    // The drawing's zero is the building's floor level: the height its placement stands at.
    for (const std::string& building : ofType("IFCBUILDING")) {
        // Needs m_mm to be final, since placement() scales its points by it. Only the building
        // with the lowest number counts; product() subtracts this height.
        m_zero = placement(refAt(find(building), 5)).translationPart().z;
        break;
    }
    m_ok = !m_instances.empty();
}

// The pointer leads into m_instances and must not outlive the File.
const Instance* File::find(const std::string& id) const
{
    const auto found = m_instances.find(id);
    return found == m_instances.end() ? nullptr : &found->second;
}

// Sorted by number, not by text, so "#9" comes before "#10" and the result follows the numbering
// in the file.
std::vector<std::string> File::ofType(const std::string& type) const
{
    std::vector<std::pair<long, std::string>> ids;
    for (const auto& [id, instance] : m_instances)
        if (instance.type == type)
            ids.emplace_back(std::atol(id.c_str() + 1), id);
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> out;
    for (const auto& [n, id] : ids)
        out.push_back(id);
    return out;
}

// Coordinates are converted to millimetres here, so callers must not apply m_mm again. A point
// with two coordinates leaves z as it was constructed.
Point3d File::point(const std::string& id) const
{
    const Instance* p = find(id);
    const Arg* list = argAt(p, 0);
    Point3d out;
    if (!list || list->kind != Arg::kList)
        return out;
    double* c[3] = {&out.x, &out.y, &out.z};
    for (std::size_t i = 0; i < list->items.size() && i < 3; ++i)
        *c[i] = list->items[i].number * m_mm;
    return out;
}

// Directions carry no length, so m_mm is not applied. The result has unit length unless the
// fallback is returned, which happens for a missing or zero direction.
Vector3d File::direction(const std::string& id, Vector3d fallback) const
{
    const Instance* d = find(id);
    const Arg* list = argAt(d, 0);
    if (!list || list->kind != Arg::kList)
        return fallback;
    Vector3d out;
    double* c[3] = {&out.x, &out.y, &out.z};
    for (std::size_t i = 0; i < list->items.size() && i < 3; ++i)
        *c[i] = list->items[i].number;
    return out.isZeroLength() ? fallback : out.normal();
}

Matrix3d File::axis2(const std::string& id) const
{
    const Instance* a = find(id);
    if (!a)
        return Matrix3d();
    const Point3d origin = point(refAt(a, 0));
    Vector3d z(0, 0, 1);
    Vector3d x(1, 0, 0);
    if (a->type == "IFCAXIS2PLACEMENT3D") {
        // A 3D placement gives its z axis before its x direction; the 2D one has no z axis, so its
        // x direction sits one place earlier.
        z = direction(refAt(a, 1), z);
        x = direction(refAt(a, 2), x);
    } else {
        x = direction(refAt(a, 1), x);
    }
    // The given x need not be square to z, so its share along z is taken out: with z (0,0,1), x
    // (1,0,1) becomes (1,0,0). If x is parallel to z nothing remains, and some perpendicular is
    // used instead.
    x = x - z * x.dotProduct(z);
    if (x.isZeroLength())
        x = z.perpVector();
    x = x.normal();
    return Matrix3d::alignCoordSys(origin, x, z.crossProduct(x), z);
}

Matrix3d File::placement(const std::string& localPlacement) const
{
    const Instance* p = find(localPlacement);
    if (!p || p->type != "IFCLOCALPLACEMENT")
        return Matrix3d();
    const std::string parent = refAt(p, 0);
    // The parent stands on the left because local points pass through their own axes first. With
    // no rotation, a parent at (1000,0,0) and an own origin at (0,200,0) give (1000,200,0). The
    // recursion ends at a placement without a parent.
    return (parent.empty() ? Matrix3d() : placement(parent)) * axis2(refAt(p, 1));
}

// Appends to points and counts what is already there, so callers hand in an empty vector. On false
// it may hold a partial curve.
bool File::curvePoints(const std::string& id, std::vector<Point3d>& points) const
{
    const Instance* c = find(id);
    if (!c)
        return false;
    if (c->type == "IFCPOLYLINE") {
        for (const std::string& p : refsAt(c, 0))
            points.push_back(point(p));
        return points.size() >= 2;
    }
    if (c->type == "IFCCOMPOSITECURVE") {
        for (const std::string& segment : refsAt(c, 0)) {
            const Instance* s = find(segment);
            std::vector<Point3d> part;
            if (!s || !curvePoints(refAt(s, 2), part))
                return false;
            // A segment marked .F. runs against its curve and is turned round so that the points
            // follow on. Where two segments meet, the shared point is kept from both.
            if (const Arg* sense = argAt(s, 1); sense && sense->text == ".F.")
                std::reverse(part.begin(), part.end());
            points.insert(points.end(), part.begin(), part.end());
        }
        return points.size() >= 2;
    }
    if (c->type == "IFCTRIMMEDCURVE") {
        // An arc of a circle between two points of it, sampled every few degrees.
        const Instance* circle = find(refAt(c, 0));
        if (!circle || circle->type != "IFCCIRCLE")
            return false;
        const Matrix3d m = axis2(refAt(circle, 0));
        const double r = numberAt(circle, 1, 0.0) * m_mm;
        // A trim may list a point, a parameter or both; only the point is used. It is taken back
        // into the circle's own frame, where atan2 gives its angle from the circle's x axis.
        const auto angleOf = [&](std::size_t trim) -> std::optional<double> {
            const Arg* list = argAt(c, trim);
            if (!list || list->kind != Arg::kList)
                return std::nullopt;
            for (const Arg& item : list->items)
                if (item.kind == Arg::kRef) {
                    const std::optional<Matrix3d> back = m.inverse();
                    if (!back)
                        return std::nullopt;
                    const Point3d p = point(item.text).transformedBy(*back);
                    return std::atan2(p.y, p.x);
                }
            return std::nullopt;
        };
        const std::optional<double> a0 = angleOf(1);
        const std::optional<double> a1 = angleOf(2);
        if (!a0 || !a1 || !(r > 0.0))
            return false;
        const bool sense = argAt(c, 3) == nullptr || argAt(c, 3)->text != ".F.";
        double sweep = *a1 - *a0;
        const double turn = 2.0 * 3.14159265358979323846;
        // The sweep is forced into the arc's sense. From 90 to 0 degrees the difference is -90:
        // with the sense it becomes 270, against it -90 stays. Equal ends give a full turn.
        if (sense)
            sweep = sweep <= 0.0 ? sweep + turn : sweep;
        else
            sweep = sweep >= 0.0 ? sweep - turn : sweep;
        // 25 points including both ends, whatever the sweep: a quarter circle advances by 3.75
        // degrees a step.
        constexpr int kSteps = 24;
        for (int i = 0; i <= kSteps; ++i) {
            const double a = *a0 + sweep * i / kSteps;
            points.push_back(Point3d(r * std::cos(a), r * std::sin(a), 0.0).transformedBy(m));
        }
        return true;
    }
    if (c->type == "IFCINDEXEDPOLYCURVE") {
        const Instance* list = find(refAt(c, 0));
        const Arg* coordinates = argAt(list, 0);
        if (!coordinates || coordinates->kind != Arg::kList)
            return false;
        // Here the points are nested number lists, not references, so they are scaled on the spot;
        // a pair gets z = 0.
        for (const Arg& p : coordinates->items) {
            if (p.kind != Arg::kList || p.items.size() < 2)
                return false;
            points.emplace_back(p.items[0].number * m_mm, p.items[1].number * m_mm,
                                p.items.size() > 2 ? p.items[2].number * m_mm : 0.0);
        }
        return points.size() >= 2;
    }
    return false;
}

bool File::profile(const std::string& id, std::vector<Point3d>& corners) const
{
    const Instance* p = find(id);
    if (!p)
        return false;
    if (p->type == "IFCRECTANGLEPROFILEDEF") {
        const std::string position = refAt(p, 2);
        const Matrix3d m = position.empty() ? Matrix3d() : axis2(position);
        // The rectangle is centred on its position, hence the halves: 200 by 100 gives corners at
        // x ±100 and y ±50.
        const double x = numberAt(p, 3, 0.0) * m_mm / 2.0;
        const double y = numberAt(p, 4, 0.0) * m_mm / 2.0;
        for (const Point3d& c :
             {Point3d(-x, -y, 0), Point3d(x, -y, 0), Point3d(x, y, 0), Point3d(-x, y, 0)})
            corners.push_back(c.transformedBy(m));
        return x > 0.0 && y > 0.0;
    }
    if (p->type == "IFCARBITRARYCLOSEDPROFILEDEF" || p->type == "IFCARBITRARYPROFILEDEFWITHVOIDS") {
        // Only the outer curve is read; the voids of a profile add no corners.
        if (!curvePoints(refAt(p, 2), corners))
            return false;
        // A closed curve repeats its first point at the end. It is dropped, so a square of five
        // points leaves four corners.
        if (corners.size() > 2 && corners.front().distanceTo(corners.back()) < 1e-9)
            corners.pop_back();
        return corners.size() >= 3;
    }
    return false;
}

// Appends to product and returns whether the item yielded points. The matrix m takes the item's
// coordinates to the product's final ones, and nested items extend it on the right.
bool File::itemPoints(const std::string& id, const Matrix3d& m, Product& product) const
{
    const Instance* item = find(id);
    if (!item)
        return false;
    if (item->type == "IFCEXTRUDEDAREASOLID") {
        std::vector<Point3d> corners;
        if (!profile(refAt(item, 0), corners))
            return false;
        const std::string position = refAt(item, 1);
        const Matrix3d placed = position.empty() ? m : m * axis2(position);
        // The extrusion is a vector in the solid's own frame, so it is added to a corner before
        // the placement is applied, never after.
        const Vector3d along =
            direction(refAt(item, 2), Vector3d(0, 0, 1)) * (numberAt(item, 3, 0.0) * m_mm);
        // Settled before the loop, which itself fills the footprint. Only the first extruded solid
        // of a product supplies it; later ones add to bodyPoints alone.
        const bool first = product.footprint.empty();
        for (const Point3d& c : corners) {
            const Point3d bottom = c.transformedBy(placed);
            product.bodyPoints.push_back(bottom);
            product.bodyPoints.push_back((c + along).transformedBy(placed));
            if (first)
                product.footprint.push_back(bottom);
        }
        return true;
    }
    if (item->type == "IFCFACETEDBREP") {
        // Every corner of every face of its shell.
        const Instance* shell = find(refAt(item, 0));
        // A broken link at any level yields an empty list, so the result is false only when no
        // corner was reached. A corner shared by several faces is added once for each.
        bool any = false;
        for (const std::string& face : refsAt(shell, 0))
            for (const std::string& bound : refsAt(find(face), 0))
                for (const std::string& corner : refsAt(find(refAt(find(bound), 0)), 0)) {
                    product.bodyPoints.push_back(point(corner).transformedBy(m));
                    any = true;
                }
        return any;
    }
    // Follows the first operand alone, so the points are those of the solid before the other
    // operand acts on it.
    if (item->type == "IFCBOOLEANCLIPPINGRESULT" || item->type == "IFCBOOLEANRESULT")
        return itemPoints(refAt(item, 1), m, product);
    if (item->type == "IFCMAPPEDITEM") {
        const Instance* map = find(refAt(item, 0));
        const Instance* target = find(refAt(item, 1));
        const Instance* representation = find(refAt(map, 1));
        if (!map || !representation)
            return false;
        Matrix3d t;
        if (target) {
            const Vector3d x = direction(refAt(target, 0), Vector3d(1, 0, 0));
            const Vector3d y = direction(refAt(target, 1), Vector3d(0, 1, 0));
            const Point3d origin = point(refAt(target, 2));
            const double scale = numberAt(target, 3, 1.0);
            // Without a third axis, z is the cross product of x and y. The scale, 1 if not given,
            // goes into the axes and leaves the origin as it is.
            const Vector3d z = direction(refAt(target, 4), x.crossProduct(y));
            t = Matrix3d::alignCoordSys(origin, x * scale, y * scale, z * scale);
        }
        const Matrix3d placed = m * t * axis2(refAt(map, 0));
        bool any = false;
        // itemPoints() stands before "|| any" so that it runs for each sub-item; the other way
        // round, the first success would skip the rest.
        for (const std::string& sub : refsAt(representation, 3))
            any = itemPoints(sub, placed, product) || any;
        return any;
    }
    return false;
}

std::optional<Product> File::product(const std::string& id) const
{
    const Instance* p = find(id);
    if (!p)
        return std::nullopt;
    Product product;
    product.id = id;
    product.type = p->type;
    if (const Arg* name = argAt(p, 2))
        product.name = name->text;
    // The shift stands leftmost and so acts last, on the finished height: with the building at
    // 3000, a product at 3500 comes out at 500.
    const Matrix3d m = Matrix3d::translation(Vector3d(0.0, 0.0, -m_zero)) * placement(refAt(p, 5));
    const Instance* shape = find(refAt(p, 6));
    bool body = false;
    for (const std::string& r : refsAt(shape, 2)) {
        const Instance* representation = find(r);
        const Arg* identifier = argAt(representation, 1);
        if (!identifier)
            continue;
        if (identifier->text == "Body") {
            for (const std::string& item : refsAt(representation, 3))
                body = itemPoints(item, m, product) || body;
        } else if (identifier->text == "Axis") {
            const std::vector<std::string> items = refsAt(representation, 3);
            std::vector<Point3d> points;
            if (!items.empty() && curvePoints(items.front(), points)) {
                // Both ends are transformed before subtracting, which cancels the translation and
                // leaves the direction as it lies in the drawing. A closed axis has no length and
                // sets no direction.
                const Vector3d along =
                    points.back().transformedBy(m) - points.front().transformedBy(m);
                if (!along.isZeroLength())
                    product.axisDirection = along.normal();
            }
        }
    }
    // An axis alone is not enough: without at least one point from a "Body" representation there
    // is no product.
    if (!body)
        return std::nullopt;
    return product;
}

} // namespace e2e::ifcfile
