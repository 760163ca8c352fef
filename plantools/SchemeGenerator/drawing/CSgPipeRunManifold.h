// CSgPipeRunManifold: the draw data of a pipe-run manifold of a drinking-water scheme, a
// manifold bar where a chain passes under the basement ceiling, one bar per medium, from which
// the consumers of its sub-chains are fed.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "platform/cadkitdb/tLineSeg.h"

class CSgDrawing;
class CSgDrawingSanitary;

class CSgPipeRunManifold : public SgDraw::tArmature {
public:
    ~CSgPipeRunManifold() override = default;

    // Keeps the drawing that draws the manifold; 1.
    int setDrawing(CSgDrawingSanitary* sanitary, SG::tSymbol& symbol);
    // Moves the end `edge` of the chain's pipe onto the manifold (drawing the manifold's bar of
    // the medium first) and draws the consumers the bar feeds; a circulation pipe joins the
    // warm-water bar's pipe instead. False when the manifold has nothing for the medium.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbolEntity& part, tLineSeg& line, int edge);

    CSgDrawing* drawing = nullptr;
};
