// What the building manager uses of the IFC import: the command handler, until the import is built
// a command that says it is not available.
#pragma once

namespace housedesk::ifc {

// tvxIfcImport: runs the IFC import; in this version it says on the command line that the import
// is not available and changes nothing.
void tvxIfcImport();

} // namespace housedesk::ifc
