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

// A drawing became current: undo follows it, its variables are read (defaults for what it lacks),
// and its user coordinate system is the editor's again (the world system for a drawing that
// keeps none); the drawing left keeps the system it had.
void drawingActivated(Editor& editor, host::db::Database* db);
// Before a drawing is written: the variables it keeps, its user coordinate system among them,
// are stored in its header.
void storeDrawingVariables(Editor& editor, host::db::Database& db);

} // namespace host::editor
