// The named service through which other modules hand bathsuite installation walls to draw.
#pragma once

namespace basekit {
class CNode;
}

namespace bathsuite::walls {

inline constexpr const char* kDrawWallService = "BP_DrawInstallationWall";
inline constexpr const char* kInsertFromFileCommand = "BP_InsertIwFromFile";

// Parks the request tree as text behind the ones not yet taken and queues the import command,
// which takes it when the host runs it. Returns no reply tree.
basekit::CNode* drawInstallationWallService(basekit::CNode* request);

// The named service and the catalogue's product class of the module.
void registerWallServices();
// No handler may stay callable once the module's code is gone; parked requests go too.
void unregisterWallServices();

} // namespace bathsuite::walls
