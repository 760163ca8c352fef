// The IFC import's command, not yet part of this version.
#include "housedesk/ifc/IfcImport.h"

#include "platform/host/editor/AcEd.h"

namespace housedesk::ifc {

void tvxIfcImport()
{
    // The import has no translation table of its own yet: the German source text is shown.
    host::editor::acutPrintf("\nDer Befehl ist in dieser Version nicht verfügbar: tvxIfcImport\n");
}

} // namespace housedesk::ifc
