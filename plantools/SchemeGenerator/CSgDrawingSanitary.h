// CSgDrawingSanitary: the drinking-water scheme with cold water, warm water and circulation:
// its supplier lists, the chains of the whole scheme, the risers with their vents and the
// connections between the warm and the circulation riser.
#pragma once

#include "plantools/SchemeGenerator/SgDrawingTrades.h"

#include <map>
#include <tuple>
#include <vector>

class CQxRnTrinkw;

class CSgDrawingSanitary : public CSgDrawingTrade {
public:
    using CSgDrawingTrade::CSgDrawingTrade;

    bool prepare() override;
    void reset() override;
    // Fills the supplier lists; the checks of the symbols with their messages come on top.
    bool validate(CString& message, SG::tSymbolPos& position) override;
    int drawScheme() override;
    bool acceptChain(SG::tSymbolChain*& chain) override;
    // Multi water counters are drawn by their draw data; every other symbol as the trade's.
    int drawSymbol(SG::tSymbol& symbol, int flag) override;
    // A drawn consumer takes the media it has connection points for.
    bool connectsToMedium(const SG::tSymbol& symbol, int medium) override;
    const std::vector<SG::tSymbol*>& getSupplierList(int medium) override;

    void buildChains();
    // Assemblies drawn by their own classes: none serves a strand until they are drawn here.
    SG::tSymbol* findMainManifold(int strand);
    SG::tSymbol* findMultiWaterCounter(int strand);
    // The highest storey whose cell of the strand holds a symbol on either side; 0 when none.
    int topOccupiedStorey(int strand) const;

    // The potable-water calculation module; null when none is loaded.
    static CQxRnTrinkw* getCalcModule();

    std::vector<SG::tSymbol*> heaters;
    std::vector<SG::tSymbol*> houseConnections;
    std::vector<SG::tSymbol*> mainManifolds;
    std::vector<SG::tSymbol*> multiWaterCounters;
    std::vector<SG::tSymbol*> gardenValves;
    std::vector<SG::tSymbol*> basementManifolds;
    // Per strand side (storey, strand, side): 1 where a warm chain ends on the strand without a
    // heater, 0 where a circulation loop was split.
    std::map<std::tuple<int, int, int>, int> loopSides;

private:
    void buildStrandSideChains();
    // The chains from the multi water counters to the flats they serve, then their layout.
    void connectMultiWaterCounters();
    // The warm and circulation chains of a flow heater, station or decentral heater.
    void buildHeaterChains(SG::tStrangSide& side, SG::tSymbol& heater);
    bool carries(const SG::tStrangSide& side, int medium) const;
    void drawRisers();
    void drawVents();
    void drawCirculationConnections();
};
