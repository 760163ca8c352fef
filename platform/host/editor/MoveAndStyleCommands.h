// The host's MOVE, STYLE and -STYLE commands, and the attribute and text editors, which here only
// say on the command line what they were asked to edit.
#pragma once

namespace host::editor {

class Editor;

// Registers MOVE, STYLE, -STYLE, ATTEDIT, DDATTE and TEXTEDIT in the host's own group.
void registerMoveAndStyleCommands(Editor& editor);

} // namespace host::editor
