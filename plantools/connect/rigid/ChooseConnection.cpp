/*
 * Both choices answer with a constant, -1 or 0, whatever the arguments.
 */
#include "plantools/connect/engine/CConnEngine.h"

int CConnEngine::chooseConnection(const ConnTypes::AttrArray&, int)
{
    return -1;
}

int CConnEngine::chooseFreeConnection(host::db::ObjectId, ConnTypes::tAttrData&)
{
    return 0;
}
