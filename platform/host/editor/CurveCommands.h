// The host's curve commands: OFFSET (a parallel copy of a line or polyline), MEASURE (blocks or
// points at equal distances along a curve) and the polyline mode of FILLET.
#pragma once

#include "platform/host/db/LwPolyline.h"

#include <vector>

namespace host::db {
class Database;
}

namespace host::editor {

class Editor;

// Registers OFFSET and MEASURE in the host's own group.
void registerCurveCommands(Editor& editor);

// FILLET's polyline mode: every corner between two straight segments of the picked polyline
// rounded with FILLETRAD; corners whose segments are too short for the radius stay.
void filletPolylineCommand(Editor& editor, host::db::Database& db);

// The vertices of a polyline with every corner between two straight segments rounded with the
// radius; `rounded` counts the corners that were.
std::vector<host::db::LwVertex> filletVertices(const std::vector<host::db::LwVertex>& vertices,
                                               double radius, int& rounded);
// The vertices of the parallel copy at the distance, to the left of the direction of travel for
// a positive distance; empty when nothing of the polyline is left at that distance.
std::vector<host::db::LwVertex> offsetVertices(const std::vector<host::db::LwVertex>& vertices,
                                               double distance);

} // namespace host::editor
