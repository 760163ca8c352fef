// The module-wide state of bathsuite.
#include "bathsuite/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <deque>

namespace bathsuite::app {
namespace {

// Keeps the state that the whole module shares: the application pointer and the product line are
// handed out by reference and assigned through it, while wall requests wait in a queue that is
// filled at the back and emptied from the front.
CApp* g_application = nullptr;
int g_montaroMode = 0;

std::deque<CString>& wallRequests()
{
    static std::deque<CString> requests;
    return requests;
}

} // namespace

CApp*& application()
{
    return g_application;
}

int& montaroModeRef()
{
    return g_montaroMode;
}

int defaultMontaroMode(const CString& regCompany)
{
    return regCompany == CString("Talvo") ? 1 : 0;
}

void parkWallRequest(const CString& treeText)
{
    wallRequests().push_back(treeText);
}

std::optional<CString> takeWallRequest()
{
    if (wallRequests().empty())
        return std::nullopt;
    // Copied out first, since pop_front destroys the element.
    CString text = wallRequests().front();
    wallRequests().pop_front();
    return text;
}

int parkedWallRequestCount()
{
    return static_cast<int>(wallRequests().size());
}

void clearWallRequests()
{
    wallRequests().clear();
}

} // namespace bathsuite::app
