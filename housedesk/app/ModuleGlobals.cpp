// The module-wide state of housedesk.
#include "housedesk/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

namespace housedesk::app {
namespace {

CApp* g_housedeskApp = nullptr;

} // namespace

CApp*& application()
{
    return g_housedeskApp;
}

} // namespace housedesk::app
