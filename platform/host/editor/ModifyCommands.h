// The host's modify commands: SCALE, TRIM, JOIN, DRAWORDER, PURGE and MULTIPLE (the next
// command repeated until it is cancelled).
#pragma once

#include <string_view>

namespace host::editor {

class Editor;

// Registers the modify commands in the host's own group.
void registerModifyCommands(Editor& editor);

// A name against a pattern with `*` (any run) and `?` (one character), case ignored; a comma
// separates patterns, any of which may match.
bool matchesNamePattern(std::string_view name, std::string_view patterns);

} // namespace host::editor
