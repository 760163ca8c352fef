// Symbol maintenance: writing a symbol's block file and slide, and putting the attributes of block
// references back where their definitions place them.
#pragma once

#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <string>

namespace plantools::connect {

// The geometry of one non-constant attribute definition.
struct AttributeSnapshot {
    host::geom::Point3d position;
    host::geom::Point3d alignmentPoint;
    host::geom::Vector3d normal;
    double rotation = 0.0;
    double height = 0.0;
};

// Whether the host already holds the block file `path` (the host writes drawings as ".dxf", so a
// ".dwg" or extensionless name is looked for as ".dxf" too).
bool symbolBlockFileExists(const std::string& path);

void createSymbolBlockCommand();
void createSymbolSlideCommand();
void rapCommand();

} // namespace plantools::connect
