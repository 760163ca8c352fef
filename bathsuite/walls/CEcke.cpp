// The corner wall as far as the installation-wall base carries it.
#include "bathsuite/walls/CEcke.h"

#include "bathsuite/walls/ModuleGlobals.h"

#include "platform/host/editor/AcEd.h"

namespace bathsuite::walls {

CEcke::CEcke()
{
    wallKind = InstWall::ECKWAND;
}

CEcke::~CEcke() = default;

void CEcke::applyDialog(host::db::ObjectId& out, CVorwandDlg*, host::db::ObjectId existing)
{
    out = existing;
    host::editor::acutPrintf(
        "\n%s\n", translate("Eckwände sind in dieser Version nicht verfügbar.").GetString());
}

} // namespace bathsuite::walls
