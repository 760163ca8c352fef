// The host's area commands: RECTANG (a closed rectangle from two corners) and BHATCH (the
// selected closed outlines filled with a hatch on the current layer).
#pragma once

namespace host::editor {

class Editor;

// Registers RECTANG and BHATCH in the host's own group.
void registerAreaCommands(Editor& editor);

} // namespace host::editor
