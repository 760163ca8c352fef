// CSgDrawingHeating: the heating scheme with flow and return: its heat generator, main manifold,
// hot-water and buffer tanks, radiators and floor-heating manifolds, and its extended data.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include <vector>

class CQxRnHeizung2;

// The object linked to a radiator block by the handle of its component record; null when it
// has none.
host::db::ObjectId getLinkedRadiatorId(const host::db::ObjectId& radiator);

class CSgDrawingHeating : public CSgDrawingTrade {
public:
    using CSgDrawingTrade::CSgDrawingTrade;

    bool prepare() override;
    void reset() override;
    bool validate(CString& message, SG::tSymbolPos& position) override;
    int drawSymbol(SG::tSymbol& symbol, int flag) override;
    int drawScheme() override;
    bool writeComponentValue(int medium, double length, const host::db::ObjectId& pipe) override;
    void writeSectionXData(int medium, const SG::tSection& section) override;
    bool linkComponent(const host::db::ObjectId& entity, const host::db::ObjectId& target) override;
    bool acceptChain(SG::tSymbolChain*& chain) override;
    const std::vector<SG::tSymbol*>& getSupplierList(int medium) override;

    void buildChains();
    // The main manifold whose sockets hold the strand; the manifold assembly decides, and none
    // serves a strand until it is drawn here.
    SG::tSymbol* findMainManifold(int strand);
    bool drawTradeConnection(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                             SG::tSymbolEntity& part, tLineSeg& line, int edge) override;
    // The flow and return chains of the manifold's sockets: one per run of strands, and the
    // hot water tank's and the generator's.
    void buildManifoldChains(SG::tSymbol& manifold, SG::tSymbol& generator);
    // 1 when a strand asks for its own manifold outlet, 2 when neighbouring strands differ in
    // their design temperatures, else 0.
    int checkStrandOptions() const;
    // Takes the pump out of an exploded boiler: its two vertical connection lines become one.
    void removePumpBlock(std::vector<host::db::ObjectId>& ids);
    // Erases every reference of the block and then its definition; true when all went.
    static bool purgeBlock(const CString& name);

    // The heating calculation module; null when none is loaded.
    static CQxRnHeizung2* getCalcModule();

    std::vector<SG::tSymbol*> heatGenerators;
    std::vector<SG::tSymbol*> heatingManifolds;
    SG::tSymbol* hotWaterTank = nullptr;
    SG::tSymbol* bufferTank = nullptr;

    // Sets the buffer tank into the pipes between the generator's socket and the socket beside
    // it: sized to reach from the return header to the generator's flow pipe, then cut into
    // both.
    void fitBufferTank();

private:
    int drawHeatGenerator(SG::tSymbol& symbol, int flag);
    int drawRadiator(SG::tSymbol& symbol);
    int drawFloorHeatingManifold(SG::tSymbol& symbol);
    // A block of the symbol at its insertion point on its layer; the reference becomes the
    // symbol's entity. Null when the block is missing.
    host::db::ObjectId insertOwnBlock(SG::tSymbol& symbol, const host::geom::Scale3d& scale,
                                      double rotation, bool explodeFlag);
};
