// The connection commands: each sets the engine's flags of its variant around the run.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CStoreyItemsLock.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnEngineServices.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"

#include <climits>

namespace plantools::connect {
namespace {

// Sets an engine flag for the run and clears it on every way out, so no later command of
// another variant finds it set.
class FlagScope {
public:
    FlagScope(int& flag, int value) : m_flag(flag) { m_flag = value; }
    ~FlagScope() { m_flag = 0; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    int& m_flag;
};

void runRigid(CConnEngine& engine)
{
    engine.connectRigid();
    // Without the layer management the components' media cannot be told from their layers:
    // the run has only said so, and the user connects by hand instead.
    if (!FrameworkHelpers::IsLayerMgrActive())
        connectionRoutines().manual(engine);
}

TARVEXVARS* settingsOf(const CConnEngine& engine)
{
    if (ConnEngineServices* services = engine.services())
        if (TARVEXVARS* store = services->settings())
            return store;
    return GetTarvexVarsPtr();
}

void runManual(CConnEngine& engine)
{
    connectionRoutines().manual(engine);
}

void manualRoutine(CConnEngine& engine)
{
    engine.connectManual();
}

void singlePipeRoutine(CConnEngine& engine)
{
    engine.connectSinglePipe();
}

void flexibleRoutine(CConnEngine& engine)
{
    engine.connectFlexible();
}

// The flexible connection draws in plans, schemes, 3D drawings and 45-degree isometrics; in any
// other drawing (an isometric at 30 degrees, a drawing of no known type) it would draw nothing,
// so the user is told why before anything is picked.
bool flexibleConnectionPossible(CConnEngine& engine)
{
    const int drawingType = settingsOf(engine)->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX);
    switch (drawingType) {
    case 0:
    case 1:
    case 2:
    case 4:
        return true;
    default:
        break;
    }
    if (ConnEngineServices* services = engine.services())
        services->showMessageBox(
            services->translate("Flexible Verbindungen können in diesem Zeichnungstyp nicht "
                                "gezeichnet werden.\nBitte stellen Sie zunächst den "
                                "Zeichnungstyp um."),
            48);
    return false;
}

} // namespace

ConnectionRoutines defaultConnectionRoutines()
{
    return {&runRigid, &manualRoutine, &singlePipeRoutine, &flexibleRoutine};
}

ConnectionRoutines& connectionRoutines()
{
    static ConnectionRoutines routines = defaultConnectionRoutines();
    return routines;
}

void anbindenStarrCommand()
{
    CConnEngine* engine = CConnEngine::getInstance();
    // The whole run is one step for UNDO, however many components it connects.
    plantools::app::UndoGroupGuard undo;
    connectionRoutines().rigid(*engine);
}

void anbindenManuellCommand()
{
    plantools::app::UndoGroupGuard undo;
    runManual(*CConnEngine::getInstance());
}

void anbindenSchlauchCommand()
{
    plantools::app::UndoGroupGuard undo;
    CConnEngine& engine = *CConnEngine::getInstance();
    FlagScope hose(engine.m_hose, 1);
    runManual(engine);
}

void anbindenDruckrohrCommand()
{
    plantools::app::UndoGroupGuard undo;
    CConnEngine& engine = *CConnEngine::getInstance();
    // The routes take their direction from the pipe only in a 3D drawing.
    const int drawingType = settingsOf(engine)->getInt("FR3D_ZEICHNUNGSTYP", 2, INT_MAX);
    FlagScope pressurePipe(engine.m_pressurePipe, drawingType == 2 ? 1 : 0);
    runManual(engine);
}

void anbindenEinrohrCommand()
{
    plantools::app::UndoGroupGuard undo;
    CConnEngine& engine = *CConnEngine::getInstance();
    connectionRoutines().singlePipe(engine);
}

void anbindenFlexibelCommand()
{
    CConnEngine& engine = *CConnEngine::getInstance();
    if (!flexibleConnectionPossible(engine))
        return;
    plantools::app::UndoGroupGuard undo;
    plantools::app::CStoreyItemsLock lock;
    FlagScope flexibleLine(engine.m_flexibleLine, 0);
    connectionRoutines().flexible(engine);
}

void leitungFlexibelCommand()
{
    CConnEngine& engine = *CConnEngine::getInstance();
    if (!flexibleConnectionPossible(engine))
        return;
    plantools::app::UndoGroupGuard undo;
    plantools::app::CStoreyItemsLock lock;
    FlagScope flexibleLine(engine.m_flexibleLine, 1);
    connectionRoutines().flexible(engine);
}

} // namespace plantools::connect
