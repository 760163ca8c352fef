// The framework's commands for what its desktop pages choose: trade and medium, storeys, system
// and plan type. The pages run them too, so every change is one undoable command.
#pragma once

namespace frame3dui {

// The command group of the framework's own commands.
inline constexpr const char* kFrameworkCommandGroup = "TVX_FRAME3DUI";

// Lists the trades with their media, makes a trade or a medium active.
inline constexpr const char* kMediaCommand = "TvxMedien";
// Lists, adds, renames, removes and re-levels storeys and makes one current.
inline constexpr const char* kStoreysCommand = "TvxGeschosse";
// List the systems or plan types and make one active.
inline constexpr const char* kSystemsCommand = "TvxAnlagen";
inline constexpr const char* kPlanTypesCommand = "TvxPlanarten";

void mediaCommand();
void storeysCommand();
void systemsCommand();
void planTypesCommand();

// Adds the commands above to the host's command stack in the framework's group.
void registerFrameworkCommands();

} // namespace frame3dui
