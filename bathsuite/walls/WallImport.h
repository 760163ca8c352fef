// Installation walls brought in from a drawing file on the request of another module.
#pragma once

namespace basekit {
class CNode;
}

namespace bathsuite::walls {

// Loads the file the request names ("DwgFile") into model space: dimensions left out, every part
// linked to the new body of its own wall, each wall numbered anew and on its layers; the storey
// at the floor takes the room's heights when the request gives them ("LichteRaumhoehe",
// "FussbodenAufbauhoehe"). The drawing's layer mask stays as it is. False (with a message for a
// file that cannot be brought in) when nothing was imported.
bool importWallsFromFile(const basekit::CNode& request);

// BP_InsertIwFromFile: takes the oldest parked request of the named service and brings in the
// walls of the drawing file it names.
void insertIwFromFileCommand();

} // namespace bathsuite::walls
