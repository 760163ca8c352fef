// Tables that describe how the fields of one entity or object type map to DXF groups; one table
// drives both reading and writing of the type.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/GroupWriter.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf::detail {

// The release that introduced a field; this writer writes AC1015 and leaves out newer fields.
enum class Release { R12 = 1009, R13 = 1012, R2000 = 1015, R2004 = 1018 };
inline constexpr Release kWriteRelease = Release::R2000;

enum class FieldKind {
    Real,   // a double
    Bulge,  // a double the reader straightens itself when it is no finite number
    Angle,  // radians inside, degrees in the file
    Int,    // any integer code
    Text,   // UTF-8 inside, escaped in the file
    Point,  // x, y, z under code, code+10, code+20
    Point2, // x, y under code, code+10
    Normal, // like Point, written only when it is not the Z axis
};

// A field's value in transit between the object and the file.
struct FieldValue {
    double real = 0.0;
    std::int64_t integer = 0;
    geom::Point3d point;
    std::string text;
};

template <typename T> struct Field {
    int subclass; // index into the type's subclass markers
    int code;
    FieldKind kind;
    Release since;
    bool always;         // written even when equal to the default
    FieldValue fallback; // the value a reader assumes when the group is absent
    FieldValue (*get)(const T&);
    void (*set)(T&, const FieldValue&);
};

// A group code a field reads (a point's y and z are codes of their own), by code and then in
// the order of the fields.
struct FieldCode {
    int code;
    int field;
};

template <typename T> struct TypeTable {
    const char* dxfName;
    std::span<const char* const> subclasses;
    std::span<const Field<T>> fields;
    std::span<const FieldCode> codes;
    // The subclass markers again, their lengths known: the reader compares them per entity.
    std::span<const std::string_view> subclassNames;
};

// The codes of the fields, sorted for FieldReader.
template <typename T> std::vector<FieldCode> fieldCodes(std::span<const Field<T>> fields)
{
    std::vector<FieldCode> codes;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field<T>& f = fields[i];
        const int field = static_cast<int>(i);
        codes.push_back({f.code, field});
        if (f.kind == FieldKind::Point || f.kind == FieldKind::Normal ||
            f.kind == FieldKind::Point2)
            codes.push_back({f.code + 10, field});
        if (f.kind == FieldKind::Point || f.kind == FieldKind::Normal)
            codes.push_back({f.code + 20, field});
    }
    std::stable_sort(codes.begin(), codes.end(),
                     [](const FieldCode& a, const FieldCode& b) { return a.code < b.code; });
    return codes;
}

// Degrees written for an angle in radians, chosen so that reading them back gives the same
// radians bit for bit: the plain conversion can be one unit in the last place off.
double degreesForRadians(double radians);
double radiansFromDegrees(double degrees);

// Points of planar entities are stored in the file in the object coordinate system of their
// normal (arbitrary-axis rule). For a normal off the world axes the written point is rounded
// to twelve significant digits, so that reading it and saving again writes the same text.
geom::Point3d ocsForWorld(const geom::Point3d& world, const geom::Vector3d& normal);
geom::Point3d worldForOcs(const geom::Point3d& ocs, const geom::Vector3d& normal);

bool sameValue(FieldKind kind, const FieldValue& a, const FieldValue& b);
void writeFieldValue(GroupWriter& w, int code, FieldKind kind, const FieldValue& value);

// Writes the fields of `object`, each subclass marker before its first field. Markers below
// `markersWritten` were written by the caller (with groups of its own after them).
template <typename T>
void writeFields(GroupWriter& w, const TypeTable<T>& table, const T& object, int markersWritten = 0)
{
    int current = markersWritten - 1;
    for (const Field<T>& f : table.fields) {
        if (static_cast<int>(f.since) > static_cast<int>(kWriteRelease))
            continue;
        while (current < f.subclass) {
            ++current;
            w.writeRaw(100, table.subclasses[static_cast<size_t>(current)]);
        }
        const FieldValue v = f.get(object);
        if (!f.always && sameValue(f.kind, v, f.fallback))
            continue;
        writeFieldValue(w, f.code, f.kind, v);
    }
    while (current + 1 < static_cast<int>(table.subclasses.size()))
        w.writeRaw(100, table.subclasses[static_cast<size_t>(++current)]);
}

// What the fields of one object held that was no finite number: an angle is read as its
// fallback (`repaired`); a point, size or other real has no stand-in that keeps the object where
// and as large as it was drawn (`refused`), and the object is left out.
struct NonFinite {
    size_t repaired = 0;
    size_t refused = 0;
    NonFinite& operator+=(const NonFinite& o)
    {
        repaired += o.repaired;
        refused += o.refused;
        return *this;
    }
};

// Collects field values from groups and sets them on the object at the end. A group belongs to a
// field when the codes match and the subclass marker in force names the field's subclass (or no
// marker has been seen: files without markers are read by code alone).
template <typename T> class FieldReader {
public:
    static constexpr size_t kMaxFields = 32;

    explicit FieldReader(const TypeTable<T>& table) : m_table(table) {}
    ~FieldReader()
    {
        for (size_t i = 0; i < kMaxFields; ++i)
            if (m_seen & (std::uint64_t(1) << i))
                slot(i)->~FieldValue();
    }
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // False when no field of the table takes the group: the first field, in the table's order,
    // that reads the code under the marker in force.
    template <typename Decode>
    bool take(const Group& g, std::string_view subclass, const Decode& decode)
    {
        const std::uint64_t markers = markersNamed(subclass);
        const std::span<const FieldCode> codes = m_table.codes;
        auto at = std::lower_bound(codes.begin(), codes.end(), g.code,
                                   [](const FieldCode& c, int code) { return c.code < code; });
        for (; at != codes.end() && at->code == g.code; ++at) {
            const auto i = static_cast<size_t>(at->field);
            const Field<T>& f = m_table.fields[i];
            if (!subclass.empty() && (f.subclass >= 64 || !(markers >> f.subclass & 1)))
                continue;
            const int offset = g.code - f.code; // 0, or 10 or 20 for a point's y or z
            if (i >= kMaxFields)
                return false;
            FieldValue& v = value(i);
            switch (f.kind) {
            case FieldKind::Real:
            case FieldKind::Bulge:
                v.real = g.real;
                break;
            case FieldKind::Angle:
                v.real = radiansFromDegrees(g.real);
                break;
            case FieldKind::Int:
                v.integer = g.integer;
                break;
            case FieldKind::Text:
                v.text = decode(g.value);
                break;
            case FieldKind::Point:
            case FieldKind::Point2:
            case FieldKind::Normal:
                (offset == 0 ? v.point.x : offset == 10 ? v.point.y : v.point.z) = g.real;
                break;
            }
            return true;
        }
        return false;
    }

    // The normal goes first: points in the object's coordinate system are converted with it.
    // Nothing is set on an object with a refused value: it is left out, and its setters never
    // see a value no drawing can hold.
    NonFinite apply(T& object)
    {
        NonFinite found;
        for (size_t i = 0; i < m_table.fields.size() && i < kMaxFields; ++i) {
            if (!(m_seen & (std::uint64_t(1) << i)))
                continue;
            FieldValue& v = *slot(i);
            const geom::Point3d& p = v.point;
            switch (m_table.fields[i].kind) {
            case FieldKind::Angle:
                if (!std::isfinite(v.real)) {
                    v.real = m_table.fields[i].fallback.real;
                    ++found.repaired;
                }
                break;
            case FieldKind::Real:
                found.refused += !std::isfinite(v.real);
                break;
            case FieldKind::Point:
            case FieldKind::Normal:
                found.refused += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                break;
            case FieldKind::Point2:
                found.refused += !(std::isfinite(p.x) && std::isfinite(p.y));
                break;
            case FieldKind::Bulge:
            case FieldKind::Int:
            case FieldKind::Text:
                break;
            }
        }
        if (found.refused > 0)
            return found;
        for (bool normals : {true, false})
            for (size_t i = 0; i < m_table.fields.size() && i < kMaxFields; ++i)
                if ((m_seen & (std::uint64_t(1) << i)) &&
                    (m_table.fields[i].kind == FieldKind::Normal) == normals)
                    m_table.fields[i].set(object, *slot(i));
        return found;
    }

    // The table's subclass markers that read `subclass` (one bit each). The groups of one part
    // share the view of their marker, so the names are compared once per marker, not per group
    // and field.
    std::uint64_t markersNamed(std::string_view subclass)
    {
        if (subclass.data() == m_markerText.data() && subclass.size() == m_markerText.size())
            return m_markers;
        m_markerText = subclass;
        m_markers = 0;
        for (size_t k = 0; k < m_table.subclassNames.size() && k < 64; ++k)
            if (subclass == m_table.subclassNames[k])
                m_markers |= std::uint64_t(1) << k;
        return m_markers;
    }

private:
    FieldValue* slot(size_t i) { return std::launder(reinterpret_cast<FieldValue*>(m_values[i])); }

    // A value comes into being when a group first names its field: an entity has a few of its
    // table's fields in the file, and making all of them for each entity cost more than
    // reading it.
    FieldValue& value(size_t i)
    {
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (!(m_seen & bit)) {
            ::new (static_cast<void*>(m_values[i])) FieldValue(m_table.fields[i].fallback);
            m_seen |= bit;
        }
        return *slot(i);
    }

    const TypeTable<T>& m_table;
    std::uint64_t m_seen = 0;
    std::string_view m_markerText;
    std::uint64_t m_markers = 0;
    alignas(FieldValue) unsigned char m_values[kMaxFields][sizeof(FieldValue)];
};

} // namespace host::dxf::detail
