// The host's ARC (through three points) and BLOCK (a definition from selected objects) commands.
#pragma once

namespace host::editor {

class Editor;

// Registers ARC and BLOCK in the host's own group.
void registerArcAndBlockCommands(Editor& editor);

} // namespace host::editor
