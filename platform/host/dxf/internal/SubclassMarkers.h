// Subclass markers for entity data kept from files written before R13, which have none.
#pragma once

#include "platform/host/db/RawGroup.h"

#include <string_view>
#include <vector>

namespace host::dxf::detail {

// The polyline a run of kept vertices belongs to decides their markers; files before R13 do not
// always set the vertex flags that would tell.
enum class KeptPolyline { None, Mesh, PolyFace, Poly3d, Poly2d };

// The groups of an entity's own part (everything after the common AcDbEntity part) with the
// markers a release from R13 on expects, each group in the part that holds it, in file order
// within each part. Groups no part of the type claims close the last part. Groups that already
// carry markers, and types this table does not know, come back unchanged.
std::vector<db::RawGroup> withSubclassMarkers(std::string_view type,
                                              const std::vector<db::RawGroup>& groups,
                                              KeptPolyline polyline = KeptPolyline::None);

// What a kept POLYLINE's flags (group 70) make it.
KeptPolyline keptPolylineKind(const std::vector<db::RawGroup>& groups);

} // namespace host::dxf::detail
