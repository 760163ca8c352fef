// MSLIDE: a picture of the current view written as a slide file (SVG).
#pragma once

namespace host::editor {

class Editor;

// Registers MSLIDE with the host's commands.
void registerSlideCommand(Editor& editor);

} // namespace host::editor
