// The IFC import's command, as the building manager registers it.
#pragma once

namespace housedesk::ifc {

// tvxIfcImport: asks for an IFC file, builds a new drawing from it beside the file and opens it.
void tvxIfcImport();

} // namespace housedesk::ifc
