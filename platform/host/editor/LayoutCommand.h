// The host's -LAYOUT command: the layout a user works in, model space or a paper layout.
#pragma once

namespace host::editor {

class Editor;

// Registers -LAYOUT (options "Set" and "?") in the host's own group.
void registerLayoutCommand(Editor& editor);

} // namespace host::editor
