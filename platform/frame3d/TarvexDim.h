// The framework's aligned dimensions: the record a caller fills, the dimension entity made from it
// (a "DIMENSION" with its own geometry block, so that every reader shows it) and its reading back.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <optional>
#include <string>

namespace host::db {
class Entity;
}

// One aligned dimension as a caller describes it: the two measured points, the side the
// dimension line goes to, and its text.
struct CTvxAlignedDim {
    host::geom::Point3d first;
    host::geom::Point3d second;
    host::geom::Vector3d offsetDirection;
    bool flag1 = false;
    CString text;
    bool flag2 = false;
    // Where the dimension stands in a chain of dimensions sharing one line, which decides where
    // a text too wide for its extension lines goes: a single dimension and the last of a chain
    // put it beyond the second point, the first beyond the first point; one inside the chain
    // puts it off the line, on the far side of the line (even `index`) or the near side (odd),
    // so that two such neighbours stand apart.
    enum class ChainPlace { Single, First, Inside, Last };
    ChainPlace place = ChainPlace::Single;
    int index = 0;
};

namespace TarvexDim {

// Sizes in drawing units: the text height and the distance between two rows of dimensions.
struct Sizes {
    double textHeight = 125.0;
    double rowSpacing = 400.0;
};

// Creates the dimension in model space of the database of `entity` (the working database for a
// null id): its line runs `row` row spacings from the measured points along the offset direction,
// its text faces the view of `viewDirection` (looking down for none). With a viewport it is made
// on the viewport's sheet where the viewport shows the points, 2.5 mm high, rows 8 mm apart. Null
// when the points coincide or the offset direction has no length or runs along the points.
host::db::ObjectId FromAlignedDim(const CTvxAlignedDim& dim, host::db::ObjectId entity,
                                  host::db::ObjectId viewport, int row,
                                  const host::geom::Vector3d& viewDirection, const Sizes& sizes);

// What a dimension entity holds: measured points, the point of its line at the second measured
// point, its text and its geometry block.
struct AlignedDimData {
    host::geom::Point3d first;
    host::geom::Point3d second;
    host::geom::Point3d linePoint;
    std::string text;
    std::string block;
};
// The data of a "DIMENSION" entity (made here or read from a file); nothing for other entities.
std::optional<AlignedDimData> readAlignedDim(const host::db::Entity& entity);

} // namespace TarvexDim
