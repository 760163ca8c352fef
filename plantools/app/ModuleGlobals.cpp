// The module-wide state of plantools.
#include "plantools/app/ModuleGlobals.h"

namespace plantools::app {
namespace {

// Hands out the module's shared slots by reference, so callers both read and replace them; each
// starts empty until another part fills it.
CApp* g_application = nullptr;
DesktopItemsFunc g_toolDesktopItems = nullptr;

} // namespace

CApp*& application()
{
    return g_application;
}

DesktopItemsFunc& toolDesktopItems()
{
    return g_toolDesktopItems;
}

frame3dui::PageFactory& configPageFactory()
{
    static frame3dui::PageFactory factory = nullptr;
    return factory;
}

PartsListPrinting& partsListPrinting()
{
    static PartsListPrinting printing;
    return printing;
}

int& requestedSchemeNetType()
{
    // Starts at -1 because 0 is already a net type.
    static int netType = -1;
    return netType;
}

DrawingToolHooks& drawingToolHooks()
{
    static DrawingToolHooks hooks;
    return hooks;
}

} // namespace plantools::app
