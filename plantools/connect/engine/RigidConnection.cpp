// The rigid connection command's run on the engine.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/connect/engine/RigidRun.h"

// Runs a RigidRun on this engine, handing it a callback through which the run has its routes drawn
// by drawRigidConnection() and gets that method's result back unchanged.
void CConnEngine::connectRigid()
{
    plantools::connect::RigidRun run(*this, [this](const ConnTypes::tAttrData& point,
                                                   RigidConn::tConnection& target, int trim,
                                                   int perpendicular) {
        return drawRigidConnection(point, target, trim, perpendicular);
    });
    run.run();
}
