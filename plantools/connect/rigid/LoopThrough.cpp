/*
 * Answers 0 for every call and leaves the connection argument untouched.
 */
#include "plantools/connect/engine/CConnEngine.h"

int CConnEngine::planRigidRoute(const ConnTypes::tAttrData&, RigidConn::tConnection&, int)
{
    return 0;
}
