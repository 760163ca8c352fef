// The host's built-in commands: drawing, editing, undo, view and coordinate-system commands.
#pragma once

namespace host::editor {

class Editor;

// Registers LINE, PLINE, CIRCLE, ERASE, OOPS, U, UNDO, BREAK, CHAMFER, FILLET, MIRROR, EXPLODE,
// CHPROP, UCS, -LAYER, ZOOM, REGEN, QUEDEL and QUIT in the host's own group "ACAD". They work on
// the database of the current document.
void registerHostCommands(Editor& editor);

// The group the built-in commands live in.
inline constexpr const char* kHostCommandGroup = "ACAD";

} // namespace host::editor
