// What an IFC file says of its walls, spaces and openings, read apart from the importer: a small
// STEP reader and the placements, profiles and extrusions that architects' files use for them, in
// millimetres. The end-to-end tests hold an imported drawing against it.
#pragma once

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e::ifcfile {

// One argument of an instance: a reference, a number, a text (strings, enumerations, "$", "*"),
// a list, or a typed value (its type and its arguments).
struct Arg {
    enum Kind { kRef, kNumber, kText, kList, kTyped } kind = kText;
    std::string text;
    double number = 0.0;
    std::vector<Arg> items;
};

struct Instance {
    std::string type; // upper case
    std::vector<Arg> args;
};

// A product with its body placed in the drawing, in millimetres: the world with the building's
// floor level (its placement's height) as 0.
struct Product {
    std::string id;
    std::string type;
    std::string name;
    // The corners of every profile of its body's extrusions, at the bottom and at the top.
    std::vector<host::geom::Point3d> bodyPoints;
    // The bottom outline of its body's first extrusion.
    std::vector<host::geom::Point3d> footprint;
    // The direction of its "Axis" representation in the world, when it has one.
    std::optional<host::geom::Vector3d> axisDirection;
};

class File {
public:
    explicit File(const std::filesystem::path& path);

    bool ok() const { return m_ok; }
    // Millimetres per length unit of the file.
    double millimetres() const { return m_mm; }
    const Instance* find(const std::string& id) const;
    // The instances of one type (upper case), in the order of their numbers.
    std::vector<std::string> ofType(const std::string& type) const;

    // The placement of a product's ObjectPlacement in the world (millimetres).
    host::geom::Matrix3d placement(const std::string& localPlacement) const;
    // The product with its body; none when its body is of a kind this reader does not know.
    std::optional<Product> product(const std::string& id) const;

private:
    host::geom::Matrix3d axis2(const std::string& id) const;
    host::geom::Point3d point(const std::string& id) const;
    host::geom::Vector3d direction(const std::string& id, host::geom::Vector3d fallback) const;
    bool profile(const std::string& id, std::vector<host::geom::Point3d>& corners) const;
    bool curvePoints(const std::string& id, std::vector<host::geom::Point3d>& points) const;
    bool itemPoints(const std::string& id, const host::geom::Matrix3d& m, Product& product) const;

    std::map<std::string, Instance> m_instances;
    double m_mm = 1.0;
    // The height of the building's placement in the world (millimetres).
    double m_zero = 0.0;
    bool m_ok = false;
};

} // namespace e2e::ifcfile
