/*
 * Defines connectRigid with an empty body, so calling it changes nothing.
 */
#include "plantools/connect/engine/CConnEngine.h"

void CConnEngine::connectRigid() {}
