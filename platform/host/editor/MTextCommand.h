// The host's MTEXT command: a multi-line text from its box, its options and its typed lines.
#pragma once

namespace host::editor {

class Editor;

// Registers MTEXT in the host's own group.
void registerMTextCommand(Editor& editor);

} // namespace host::editor
