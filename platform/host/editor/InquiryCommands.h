// The host's inquiry commands, as the query palette's buttons paste them: DIST (two points:
// distance, angles, deltas), AREA (points or an object: area and perimeter, adding and
// subtracting areas), ID (a point's coordinates), LIST (the selected objects' properties),
// STATUS (the drawing's counts, extents and modes) and TIME (the drawing's times and a timer).
// Lengths and angles are shown in the drawing's units (LUNITS, LUPREC, AUNITS, AUPREC).
#pragma once

namespace host::editor {

class Editor;

void registerInquiryCommands(Editor& editor);

} // namespace host::editor
