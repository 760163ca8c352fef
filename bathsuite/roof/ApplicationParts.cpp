// The parts of the features that the application object of bathsuite runs.
#include "bathsuite/roof/ApplicationParts.h"

#include "bathsuite/roof/CommandTable.h"
#include "bathsuite/roof/DesktopPage.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/CopiedWalls.h"
#include "bathsuite/walls/WallService.h"

namespace bathsuite::roof {
namespace {

void unregisterServices()
{
    walls::unregisterWallServices();
    // The product data read from the catalogues go with the product class.
    walls::clearProductExtensions();
    walls::clearModulVarianten();
}

bool removeDesktop(const CString& appName)
{
    walls::releaseVorwandDialog();
    return removeBathsuiteDesktop(appName);
}

} // namespace

shared::ApplicationParts applicationParts()
{
    shared::ApplicationParts parts;
    parts.commands = commandTable();
    parts.registerServices = &walls::registerWallServices;
    parts.unregisterServices = &unregisterServices;
    parts.buildDesktop = &buildBathsuiteDesktop;
    parts.removeDesktop = &removeDesktop;
    parts.commandWillStart = &walls::onHostCommandWillStart;
    parts.commandEnded = &walls::onHostCommandEnded;
    return parts;
}

} // namespace bathsuite::roof
