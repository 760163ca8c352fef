// Subclass markers for entity data kept from files written before R13, which have none.
#pragma once

#include "platform/host/db/RawGroup.h"

#include <optional>
#include <string_view>

namespace host::dxf::detail {

// The polyline a run of kept vertices belongs to decides their markers; files before R13 do not
// always set the vertex flags that would tell.
enum class KeptPolyline { None, Mesh, PolyFace, Poly3d, Poly2d };

// The groups of an entity's own part (everything after the common AcDbEntity part) with the
// markers a release from R13 on expects, each group in the part that holds it, in file order
// within each part. Groups no part of the type claims close the last part. Nothing for groups
// that already carry markers and for types this table does not know: they stay as they are.
std::optional<db::RawGroups> withSubclassMarkers(std::string_view type, const db::RawGroups& groups,
                                                 KeptPolyline polyline = KeptPolyline::None);

// What a kept POLYLINE's flags (group 70) make it.
KeptPolyline keptPolylineKind(const db::RawGroups& groups);

// The entity types the reader models. Their own groups use none of the common property codes
// (layer, linetype, colour ...), so the reader takes the first such group after the type's own
// marker as the property when the common part had none. A writer that keeps such a group under
// the own marker must write the property in the common part, or the next reading takes it.
bool takesCommonCodesAfterItsMarker(std::string_view type);

} // namespace host::dxf::detail
