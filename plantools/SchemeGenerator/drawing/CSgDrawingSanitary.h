// CSgDrawingSanitary: the drinking-water scheme with cold water, warm water and circulation:
// its supplier lists, the chains of the whole scheme, the risers with their vents and the
// connections between the warm and the circulation riser.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class CQxRnTrinkw;

class CSgDrawingSanitary : public CSgDrawingTrade {
public:
    using CSgDrawingTrade::CSgDrawingTrade;

    bool prepare() override;
    void reset() override;
    // Refuses a document the trade cannot draw (message and position of the offending symbol)
    // and fills the supplier lists.
    bool validate(CString& message, SG::tSymbolPos& position) override;
    int drawScheme() override;
    bool acceptChain(SG::tSymbolChain*& chain) override;
    // Heaters, stations, house connections and manifolds by their own drawers (a pipe-run
    // manifold only with its chains, a garden valve not more than one storey above the first
    // house connection); every other symbol as any trade's.
    int drawSymbol(SG::tSymbol& symbol, int flag) override;
    // Whether the symbol takes part in chains of the medium: armatures and pipe-run symbols by
    // their type, consumers by the calculation's values for their drawn entity when it knows
    // them, else cold water always and other media by their block's media mask.
    bool connectsToMedium(const SG::tSymbol& symbol, int medium) override;
    // A flat station drawn with a circulation block, or any symbol whose block's media mask
    // holds circulation.
    bool hasCirculationConnection(const SG::tSymbol& symbol);
    const std::vector<SG::tSymbol*>& getSupplierList(int medium) override;

    // A circulation chain is split where its loop turns back: at a station or a pipe-run
    // symbol, else at a control valve or floor distribution; without any it must hold a heater.
    bool acceptCirculationChain(SG::tSymbolChain& chain);
    // Marks the chain's last symbol as the loop's end and leaves out the consumers between the
    // valve and it; false when the chain holds a meter or nothing lies after the valve.
    bool splitLoopAtValve(SG::tSymbolChain& chain, SG::tSymbol& valve);
    // Marks both ends of the chain as the loop's ends (a tee's branches too) and leaves out
    // everything between them but the symbol itself and pipe-run starts.
    bool splitLoopAt(SG::tSymbolChain& chain, SG::tSymbol& symbol);
    // The loop of a circulation chain through a station turns back at the station (splitLoopAt).
    void splitLoopAtStation(SG::tSymbolChain& chain, SG::tSymbol& station) override
    {
        splitLoopAt(chain, station);
    }

    void buildChains();
    // The first main manifold (its sockets built on the way) or multi water counter whose
    // sockets serve the strand; none when no such assembly does.
    SG::tSymbol* findMainManifold(int strand);
    SG::tSymbol* findMultiWaterCounter(int strand);
    // In a Swiss document, the single-connection distribution between the strand and the main
    // manifold at that position on its side, which the basement no longer supports; else none.
    SG::tSymbol* findBasementConnType(const SG::tSymbolPos& manifold);
    // The highest storey whose cell of the strand holds a symbol on either side; 0 when none.
    int topOccupiedStorey(int strand) const;

    // The potable-water calculation module; null when none is loaded.
    static CQxRnTrinkw* getCalcModule();

    // Drinking-water records on pipes and symbols.
    bool writeComponentValue(int medium, double length, const host::db::ObjectId& pipe) override;
    void writeSectionXData(int medium, const SG::tSection& section) override;
    bool linkComponent(const host::db::ObjectId& entity, const host::db::ObjectId& target) override;
    // The heater's component block, with circulation when a strand it serves has one, exploded
    // into its connection data; false when the heater has no component or none could be drawn.
    bool drawWaterHeaterBlock(SG::tSymbol& symbol, int flag);
    bool drawDecentralHeaterBlock(SG::tSymbol& symbol, int flag);
    // A fresh-water station whose block is to be exploded: inserted and exploded into its
    // connection data. False when its block is kept whole (it is then drawn as any symbol) or
    // could not be inserted.
    bool drawFreshWaterStationBlock(SG::tSymbol& symbol);
    // The house connection's armature row, away from the main manifold or multi water counter
    // it feeds.
    bool drawHouseConnection(SG::tSymbol& symbol, int flag);
    // A chain part at a main manifold goes to the manifold's socket.
    bool drawTradeConnection(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                             SG::tSymbolEntity& part, tLineSeg& line, int edge) override;
    // A house connection's device chain draws the garden branch; the others as the base does.
    int drawDevicePart(EDeviceKind kind, SG::tSymbolChain& chain, SG::tSymbol& start,
                       SG::tSymbolEntity& second) override;
    // Whether a strand the heater serves carries circulation.
    bool servesCirculation(const SG::tSymbol& heater);

    std::vector<SG::tSymbol*> heaters;
    std::vector<SG::tSymbol*> houseConnections;
    std::vector<SG::tSymbol*> mainManifolds;
    std::vector<SG::tSymbol*> multiWaterCounters;
    std::vector<SG::tSymbol*> gardenValves;
    std::vector<SG::tSymbol*> basementManifolds;
    bool hasBasementManifolds() const override { return !basementManifolds.empty(); }
    // Per strand side (storey, strand, side): 1 where a warm chain ends on the strand without a
    // heater, 0 where a circulation loop was split.
    std::map<std::tuple<int, int, int>, int> loopSides;

    // The circulation count of a side with a looped floor distribution or floor manifold on
    // warm water: 1, one more where the loop turns back at the top of the strand, 0 below it
    // in the basement.
    void countCirculation(SG::tStrangSide& side, const SG::tSymbol& symbol, bool floorManifold);
    void countMeterCirculation(SG::tStrangSide& side, const SG::tSymbol& meter);

    // The basement meters' warm chains of a Swiss scheme hang under the heater's warm chain:
    // each armature without a warm branch takes that of the armature after it.
    void hangSetApartChains(SG::tSymbolChain& heaterChain,
                            std::vector<std::unique_ptr<SG::tSymbolChain>>& chains);

private:
    void markLoopSide(const SG::tSymbol& symbol, int value);
    // A looped outlet at the chain's last (or first) active symbol gets its own cold chain to
    // the consumer beside it.
    void splitOffLoopedOutlet(SG::tSymbolChain& chain, bool last);
    static CString basementSingleConnectionText();
    // The rules of a floor distribution or floor manifold: not above a basement pipe-run
    // manifold, one per side in Swiss documents, at most 16 consumers on a single connection.
    bool checkFloorDistribution(const SG::tSymbol& symbol, const std::set<int>& basementStrands,
                                const SG::tSymbol* firstMainManifold, bool swiss, CString& message);
    // Without any heater: the first symbol taking warm water on a strand with warm water and no
    // heater of its own in that storey; none when there is no such symbol.
    const SG::tSymbol* findWarmConsumerWithoutHeater();
    static SG::tStrangSide& partnerOf(SG::tStrangSide& side);
    std::vector<std::unique_ptr<SG::tSymbolChain>> setApart;
    // Symbols the chains need that the scheme does not hold (the garden valves' pipe-run end).
    std::vector<std::unique_ptr<SG::tSymbol>> createdSymbols;
    // Inserts the component scaled down to the free height (when it is given and too small),
    // texts mirrored with a right-side heater, and explodes it.
    bool insertHeaterComponent(SG::tSymbol& symbol, const CString& name, host::geom::Scale3d scale,
                               double freeHeight, double margin, int flag);
    void buildStrandSideChains();
    // Activates the basement pipe-run manifolds in the mains of the media they feed.
    void passBasementManifolds();
    // The chains of every medium that the strand's sides still hold, the control valves'
    // circulation risers first, then the strand's circulation entry.
    void buildStrandReturnChains(int strand);
    // The floor distribution's chain of one medium, from the riser or from a flow heater or
    // station between riser and distribution.
    void buildDistributionChain(SG::tStrangSide& side, SG::tSymbol& distribution, int medium);
    void addControlValveChain(SG::tStrangSide& side, SG::tSymbol& valve,
                              std::vector<const SG::tSymbolChain*>& pipeRunLoops);
    // The basement manifold's socket chains, its feed from the house connection and from the
    // heater.
    void buildMainManifoldChains(SG::tSymbol& manifold, SG::tSymbol& house);
    // The garden valves of a Swiss scheme hung on their supplier.
    void buildGardenValveChains();
    // The chains from the multi water counters to the flats they serve, then their layout.
    void connectMultiWaterCounters();
    // The warm and circulation chains of a flow heater, station or decentral heater.
    void buildHeaterChains(SG::tStrangSide& side, SG::tSymbol& heater);
    bool carries(const SG::tStrangSide& side, int medium) const;
    void drawRisers();
    void drawVents();
    // The levels where a strand's warm riser meets its circulation riser: both risers are
    // extended to them before they are drawn; the lines between them follow the risers.
    void planCirculationConnections();
    void drawCirculationConnections();
    struct tCirculationLink {
        int strand;
        double level;
        int storey;
    };
    std::vector<tCirculationLink> circulationLinks;
};
