// The host's modify commands: SCALE, TRIM, JOIN, DRAWORDER, PURGE and MULTIPLE (the next
// command repeated until it is cancelled).
#pragma once

namespace host::editor {

class Editor;

// Registers the modify commands in the host's own group.
void registerModifyCommands(Editor& editor);

} // namespace host::editor
