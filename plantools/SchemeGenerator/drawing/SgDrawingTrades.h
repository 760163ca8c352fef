// The drawings of the four trades. Each runs the common preparation and hands its symbols to the
// plain symbol drawing; the trades' own symbols, checks and records come with their trade code.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

class CSgDrawingTrade : public CSgDrawing {
public:
    using CSgDrawing::CSgDrawing;
    bool prepare() override { return prepareDrawing(); }
    void reset() override { resetDrawing(); }
    bool validate(CString& /*message*/, SG::tSymbolPos& /*position*/) override { return true; }
    int drawSymbol(SG::tSymbol& symbol, int flag) override { return drawPlainSymbol(symbol, flag); }
    int drawScheme() override
    {
        drawAllChains();
        return 1;
    }
    bool writeComponentValue(int /*medium*/, double /*length*/,
                             const host::db::ObjectId& /*pipe*/) override
    {
        return false;
    }
    void writeSectionXData(int /*medium*/, const SG::tSection& /*section*/) override {}
    bool linkComponent(const host::db::ObjectId& /*entity*/,
                       const host::db::ObjectId& /*target*/) override
    {
        return false;
    }
    bool acceptChain(SG::tSymbolChain*& chain) override { return chain != nullptr; }
};

// The drinking-water trade has a header of its own; it builds on the common trade above.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSanitary.h"
// So do the heating, gas and sewerage trades.
#include "plantools/SchemeGenerator/drawing/CSgDrawingGas.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingHeating.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingSewerage.h"
