// The common base of the draw data of assemblies drawn as a row of sockets: scheme manifolds and
// multi-meters.
#pragma once

#include "plantools/SchemeGenerator/SgSymbol.h"

class CSgManifoldBase : public SG::tSymbolDrawData {
public:
    ~CSgManifoldBase() override = default;
};
