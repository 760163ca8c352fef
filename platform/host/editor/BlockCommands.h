// The host's block commands: INSERT places a block (from the drawing or a block file), WBLOCK
// writes objects out as a drawing file.
#pragma once

#include "platform/Result.h"

#include <string>
#include <vector>

namespace host::db {
class Database;
}

namespace host::editor {

class Editor;

void registerBlockCommands(Editor& editor);

// Folders where INSERT looks for block files by name (the drawing's own folder is searched first).
void setBlockSearchPath(std::vector<std::string> folders);

} // namespace host::editor
