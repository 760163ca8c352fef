// CSgDrawingGas: the gas scheme: the order of the symbols where gas enters the building, the gas
// chains from the main shut-off devices up the strands, the gas symbols and their extended data.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include <vector>

class CSgDrawingGas : public CSgDrawingTrade {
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
    // The multi gas meter serving the strand; the meter's assembly decides, and none serves a
    // strand until it is drawn here.
    SG::tSymbol* findMultiGasMeter(int strand);

    // Explodes a gas symbol into the armature: each connection attribute becomes a gas point and
    // the shut-off block the gas lane's block and `shutOff`. 0 when it cannot be exploded.
    static int explodeGasSymbol(const host::db::ObjectId& reference, SgDraw::tArmature& armature,
                                host::db::ObjectId& shutOff);

    std::vector<SG::tSymbol*> mainShutoffs;
    std::vector<SG::tSymbol*> multiGasMeters;
    SG::tSymbol* outsideSymbol = nullptr;

private:
    int drawShutoffDevice(SG::tSymbol& symbol);
    // Feeds each storey of a strand a multi gas meter serves from the meter's row, then draws
    // the rows.
    void connectMultiGasMeters();
    // The message for the side of an outside-building symbol; empty when its order is right.
    CString checkEntryOrder(const SG::tStrangSide& side) const;
    CString checkTankOrder(const SG::tStrangSide& side) const;
};
