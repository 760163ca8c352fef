/*
 * The three rigid connection steps here return 0 without reading their arguments, so connection
 * and attribute data stay as passed in.
 */
#include "plantools/connect/engine/CConnEngine.h"

int CConnEngine::drawRigidConnection(const ConnTypes::tAttrData&, RigidConn::tConnection&, int, int)
{
    return 0;
}

int CConnEngine::connectRigidFromObject(host::db::ObjectId, RigidConn::tConnection&, int)
{
    return 0;
}

int CConnEngine::findStartConnection(host::db::ObjectId, const RigidConn::tConnection&,
                                     ConnTypes::tAttrData&)
{
    return 0;
}
