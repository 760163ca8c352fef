// CSgDrawingSewerage: the waste-water scheme: the sewer connections, the stacks with their vent
// extensions and roof vent, and the waste-water extended data.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include <vector>

class CSgDrawingSewerage : public CSgDrawingTrade {
public:
    using CSgDrawingTrade::CSgDrawingTrade;

    bool prepare() override { return prepareDrawing(); }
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
    // The y of the sewer connection by the settings' connection position.
    double sewerLevel() const;

    std::vector<SG::tSymbol*> sewerConnections;

private:
    int drawSewerConnection(SG::tSymbol& symbol);
    void drawVent(const tLineSeg& stack);
};
