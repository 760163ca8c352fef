// Ties the editor to the current drawing: undo per command, object snaps, the pick-first set,
// and the system variables a drawing keeps.
#pragma once

namespace host::db {
class Database;
}

namespace host::editor {

class Editor;

// Installs the editor's drawing hooks and the checks of drawing variables (CLAYER must name a
// layer of the drawing). Call once at start-up.
void linkEditorToDrawings(Editor& editor);

// A drawing became current: undo follows it, its variables are read (defaults for what it lacks).
void drawingActivated(Editor& editor, host::db::Database* db);
// Before a drawing is written: the variables it keeps are stored in its header.
void storeDrawingVariables(Editor& editor, host::db::Database& db);

} // namespace host::editor
