// Starting an outside program by its path and an argument list, without a command interpreter.
#pragma once

#include <string>
#include <vector>

namespace win {

// Starts the program file with the arguments as they are (no shell parses them) and does not
// wait for it. False, with nothing started, when the file is missing, is no executable file or
// the start fails.
bool startProgram(const std::string& path, const std::vector<std::string>& arguments);

} // namespace win
