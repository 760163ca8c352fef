// CSgDrawing: the drawing engine that turns one scheme document into a riser diagram of storeys
// by strands. The trade classes supply what differs per trade; this class holds the layout state
// and the operations every trade shares.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/SgSymbolProps.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector2d.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSgFiler;
class CSgGasMeter;
class CSgMultiGasMeter;
struct tPipeRun;
namespace SgDraw {
struct tArmature;
struct tHeaterConn;
} // namespace SgDraw

// Where a storey's levels lie once the scheme is laid out (its three runtime values).
enum EStoreyLevel { kBaseLevel = 0, kFloorLevel = 1, kTopLevel = 2 };

// The largest width a text block may take; wider texts are squeezed.
constexpr double kMaxTextBlockWidth = 7000.0;

// A section as drawn: the medium and pipe it went onto.
struct tDrawnSection {
    int medium = 0;
    host::db::ObjectId pipe;
    SG::tSection section;
};

class CSgDrawing {
public:
    explicit CSgDrawing(CSgFiler* document);
    // Trade drawings are owned and destroyed through this class.
    virtual ~CSgDrawing();
    CSgDrawing(const CSgDrawing&) = delete;
    CSgDrawing& operator=(const CSgDrawing&) = delete;

    // The operations each trade supplies.
    virtual bool prepare() = 0;
    virtual void reset() = 0;
    virtual bool validate(CString& message, SG::tSymbolPos& position) = 0;
    virtual int drawSymbol(SG::tSymbol& symbol, int flag) = 0;
    virtual int drawScheme() = 0;
    virtual bool writeComponentValue(int medium, double length, const host::db::ObjectId& pipe) = 0;
    // The records of a drawn section of the medium on its pipes.
    virtual void writeSectionXData(int medium, const SG::tSection& section) = 0;
    virtual bool linkComponent(const host::db::ObjectId& entity,
                               const host::db::ObjectId& target) = 0;
    virtual bool connectsToMedium(const SG::tSymbol& symbol, int medium);
    virtual bool acceptChain(SG::tSymbolChain*& chain) = 0;
    // Connects a chain part at a manifold of the trade, moving the pipe's end at `edge` onto
    // it; false in trades without one.
    virtual bool drawTradeConnection(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                                     SG::tSymbolEntity& part, tLineSeg& line, int edge);

    CSgFiler* getDocument() const { return document; }
    // The block properties of the trade's symbol files for the generator.
    void loadBlockProps(const CString& tradeKey, const CString& generatorName)
    {
        loadSymbolProps(blockProps, tradeKey, generatorName);
    }
    // The properties of one block name as its symbol file gives them.
    void setBlockProps(const CString& blockName, const SG::tSymbolProps& props)
    {
        blockProps.SetAt(blockName, props);
    }

    // Every symbol of the document; refilled when empty or asked to.
    std::vector<SG::tSymbol*>& getSymbols(bool rebuild);
    void setTitleText(const CString& key, const CString& text);
    CString getTitleText(const CString& key) const;
    bool isConsumer(const SG::tSymbol& symbol, int medium) const;
    void addCreatedId(const host::db::ObjectId& id);
    void setEntityValue(const host::db::ObjectId& id, int value) { entityValue[id] = value; }
    // Starts a run of pipe entities with `id` unless it belongs to one already.
    void registerEntityGroup(const host::db::ObjectId& id);
    // The index of the entity's run; -1 when it has none.
    int findEntityGroup(const host::db::ObjectId& id) const;
    // Keeps a drawn pipe's section when it carries data for the medium.
    void recordSection(int medium, const SG::tSection& section, const host::db::ObjectId& pipe,
                       bool doubleBends);
    // Keeps only the material and dimensions of a section with a dimension for the medium.
    void recordSectionDims(int medium, const SG::tSection& section, const host::db::ObjectId& pipe);
    const std::vector<tDrawnSection>& getDrawnSections() const { return drawnSections; }
    // Stretches the riser of the cell's strand in the medium's lane to y and adds the branch
    // level; nothing for a null cell.
    void addRiserLevel(const SG::tStrang* strandCell, int medium, double y);
    // The left and right side of the strand in every storey, in storey order.
    void collectStrandSides(int strand, std::vector<SG::tStrangSide*>& list);
    static void addUniqueText(std::vector<CString>& list, const CString& text);
    static bool isTwoPointSymbol(const SG::tSymbol& symbol, int connectionCount);

    // The common preparation of every trade: units, scales, folders and the drawn strands. False
    // when the document has no storeys or no strand data.
    bool prepareDrawing();
    // The per-draw state every trade empties.
    void resetDrawing();
    void collectDrawnStrands();
    // Storeys and strands get their positions: strand axes and storey levels.
    void layoutScheme();

    // Symbol measuring and blocks.
    int measureSymbol(SG::tSymbol& symbol);
    host::db::ObjectId getSymbolBlock(const CString& name, bool adaptLayers);
    // The block names that neither the drawing nor the trade's symbol folder held during the
    // last draw; the draw lists them when it ends.
    std::set<std::string> missingBlocks;
    // The symbol's own properties, else those of its block from the symbol files.
    SG::tSymbolProps getSymbolProps(const SG::tSymbol& symbol) const;
    host::geom::Scale3d getSymbolScale(int flag, int mirror) const;
    void clearExtentsCache() { blockExtents.clear(); }

    // Placing and drawing symbols.
    int drawPlainSymbol(SG::tSymbol& symbol, int flag);
    bool insertSymbolBlock(SG::tSymbol& symbol, double rotation, const CString& blockName,
                           bool mirrorBySide);
    // The layer of a scheme component for a medium (the symbol component of the medium when
    // none is given); the drawing's current layer when the framework has none.
    CString getSymbolLayer(int medium, bool useMediumName, int storey,
                           const CString& component = CString());
    void placeSymbols();

    // The draw pipeline: false when nothing was drawn (failed preparation or check, the user
    // kept manual additions or gave no position).
    bool Draw(const SG::tDrawOptions& options);
    // Erases the scheme the extents record names; false only when the user keeps it.
    bool deletePreviousScheme();
    bool loadSchemeExtents(int trade, SG::tSchemeExtents& record) const;
    bool hasOtherTradeScheme(int trade) const;
    void storeSchemeExtents();
    // Shows the scheme's extents record with a margin of 100u.
    void zoomToScheme();
    // Erases what was drawn for the symbol and forgets its entity; the erase status.
    int eraseDrawnSymbol(SG::tSymbol& symbol);
    // The symbol whose drawn entity or draw data holds the entity; null when none.
    SG::tSymbol* findSymbolByEntity(const host::db::ObjectId& entity);
    // The document's storeys become the framework's storey records.
    void writeStoreyRecords();
    // What makes the key of a new storey record when the storey's name cannot be it (the tick
    // count); replaceable so that the keys can be known beforehand.
    static std::function<unsigned()>& storeyKeyClock();
    // False, with the message and the symbol's position, when a side has several symbols of the
    // connection mode "Letzter" (0 or 2) and no branch; collects the pipe-run starts.
    bool checkLastOption(CString& message, SG::tSymbolPos& position);

    // The pipe layer of a medium; null when the framework has none.
    host::db::ObjectId getPipeLayer(int medium, int storey, bool colourFlag);
    // Each strand's lanes get the trade's media and their pipe layers.
    void assignStrandMedia();
    // The side's symbols as a chain of the medium (outer to inner with `fromEnd`); a symbol
    // stays active only when it can take part and is in no chain of the medium yet. Null when
    // nothing is active, unless `allowEmpty`.
    std::unique_ptr<SG::tSymbolChain> buildSideChain(SG::tStrangSide& side, int medium,
                                                     bool withStrandLink, bool fromEnd,
                                                     bool allowEmpty, bool riserOnly,
                                                     const SG::tSymbolChain* filter,
                                                     std::initializer_list<int> excludedTypes = {});
    // One storey's strand from its outer left symbol through the strand to its outer right one.
    std::unique_ptr<SG::tSymbolChain>
    buildStrandChain(int storey, int strand, int medium, const SG::tSymbolChain* filter,
                     std::initializer_list<int> excludedTypes = {});

    // The chain lists by medium lane, and the fourth list of strand, branch and side chains.
    using tChainList = std::vector<std::unique_ptr<SG::tSymbolChain>>;
    tChainList& getChainList(int medium) { return chainLists[SG::getMediumLane(medium)]; }
    tChainList& getExtraChains() { return extraChains; }
    // The list takes the chain (named when a name is given) and owns it.
    void AddChain(tChainList& list, std::unique_ptr<SG::tSymbolChain>& chain, const CString& name);
    // Into the fourth list; with `check` only a chain the trade accepts.
    bool addExtraChain(std::unique_ptr<SG::tSymbolChain>& chain, const CString& name, bool check);
    // Completes a built chain (finished, pipe routing, branches at tees) and lists it by its
    // medium's lane.
    void finishChain(std::unique_ptr<SG::tSymbolChain>& chain, const CString& name);
    // A finished circulation chain without a water heater that holds a station: a trade whose
    // loops turn back at a station splits the chain's loop there; the others leave it.
    virtual void splitLoopAtStation(SG::tSymbolChain& chain, SG::tSymbol& station);
    // Moves the entries from beside the tee to `end` into a branch chain that starts at the
    // tee; null when nothing active but the tee would be in it. `teeIndex` follows the tee.
    std::unique_ptr<SG::tSymbolChain> CreateBranchChain(SG::tSymbolChain& chain, int& teeIndex,
                                                        int end);
    // The branches of every active tee of the chain go into the tee's record.
    void addBranchChains(SG::tSymbolChain& chain);
    // Removes inactive entries: all of them, or those at the ends (a strand link at the end
    // stays with what lies before it).
    static void trimChain(SG::tSymbolChain& chain, bool all);
    // The last entry a branch from entry `i` reaches walking by `step` with the connection mode.
    int findBranchEnd(const SG::tSymbolChain& chain, int i, int step, int mode) const;

    // The range of drawn strands that the supplier of a strand serves.
    std::pair<int, int> getStrandRange(int strand, int medium);
    // The suppliers of a medium; the trades fill their own lists.
    virtual const std::vector<SG::tSymbol*>& getSupplierList(int medium);

    // Layout results.
    const std::vector<int>& getDrawnStrands() const { return drawnStrands; }
    std::array<double, 2> getStrandWidths(int strand) const;
    const host::geom::Extents3d& getLayoutExtents() const { return layoutExtents; }

    static bool measureTextBlock(const CString& text, double unit, std::vector<CString>& lines,
                                 double& width, double& heightFactor);
    bool measureTextBlock(const CString& text, std::vector<CString>& lines, double& width,
                          double& heightFactor) const
    {
        return measureTextBlock(text, unit, lines, width, heightFactor);
    }
    void fitLabelToSegment(const SG::tStrangLane& lane, host::geom::Point3d& point, double width,
                           double& scale) const;
    static bool extentsFitSideBySide(const host::geom::Extents3d& a,
                                     const host::geom::Extents3d& b);

    // ---- Scheme media, drawn pipe sections and their records ----
    // The trade's pipe media in drawing order.
    void fillMediaList();
    // Right after creation: the media and the trade's block properties.
    void initAfterCreate();
    // Whether the consumer connection of the symbol takes its armatures on the medium.
    bool hasConsumerArmatures(const SG::tSymbol& symbol, int medium) const;
    // The sheet's page lines: erased (flag not 0) or brought back (flag 0).
    void eraseHelperLines(int flag);
    std::vector<host::db::ObjectId> lineRecords;
    // Merges the sections of each pipe run, colours them and writes their records.
    void finishSections();
    // A drawn pipe with its section: its component value and its section (storey 0 takes the
    // basement section in; -1 when the storey does not matter).
    void registerPipeSection(int medium, const SG::tSection& section,
                             const host::db::ObjectId& pipe, int storey);
    // The section of a pipe between two chain entries (with `between`, the sections of the
    // entries between them) plus both symbols' second sections.
    void registerChainSection(const SG::tSymbolChain& chain, int from, int to,
                              const host::db::ObjectId& pipe, int between);
    void writePipeComponentValue(int medium, const host::db::ObjectId& pipe);
    void writeTinyComponentValue(int medium, const host::db::ObjectId& entity);
    static bool hasAppXData(const host::db::ObjectId& entity, const CString& application);
    // Every line of the symbol's drawn group takes the symbol's section under its layer's
    // medium.
    void recordSymbolLines(SG::tSymbol& symbol);
    // With a stored edition name: the symbol's lines and its heater connection lines carry the
    // short component value.
    void markSymbolLines(SG::tSymbol& symbol, const SgDraw::tHeaterConn* connection);
    // Runs cut at these pipes when their sections are merged.
    std::vector<host::db::ObjectId> chainIds;

    // ---- Pipe levels, transition fittings, riser jogs and strand labels ----
    // The horizontal offset of a medium's riser from the strand's first riser.
    double getRiserLaneOffset(int strandData, int medium) const;
    // The y of a strand's horizontal branch in a storey; 0 when its pipe positions give none.
    double getBranchLevel(int storey, int strand, const SG::tStrang& record, int medium) const;
    double getSymbolBranchLevel(const SG::tSymbolDrawState& state, const SG::tStrang& record,
                                int medium) const
    {
        return getBranchLevel(state.pos.storey, state.pos.strand, record, medium);
    }
    // The fitting where the second line changes material or size against the first; null when
    // none is needed or none can be placed.
    host::db::ObjectId insertTransitionFitting(const host::db::ObjectId& first,
                                               const host::db::ObjectId& second);
    void drawRiserJogs();
    void drawStrangLabels();

    // ---- Further drawing queries ----
    // The connections of a chain entry's symbol for the medium, added to the list; their count.
    int getElementConnections(SG::tSymbolEntity& entity, int medium, int flags,
                              std::vector<std::unique_ptr<SG::tAttrConn>>& list);
    // The pipe positions (routing, ceiling) that apply to a chain entry.
    const std::int32_t* getBranchPosition(const SG::tSymbolChain& chain,
                                          const SG::tSymbolEntity& entity);
    SgDraw::tHeaterConn* getHeaterConnData(SG::tSymbol& symbol);
    // The branch level for explicit pipe positions (routing p, ceiling q).
    double getBranchLevelAt(int storey, int strand, int p, int q, int medium) const;

    // ---- Distribution lines and consumer connections ----
    // The stretch between two consecutive active entries of a distribution line; `line` comes
    // with its start and level set. False when a connection cannot be made.
    bool drawLineSegment(SG::tSymbolChain& chain, int a, int b, const std::int32_t* position,
                         tLineSeg& line, double laneOffset);
    // The vertical line from the consumer's connection nearest to `point` to the pipe at
    // point.y; x is the connection's x on the pipe. With `noLine` it is prepared, not drawn.
    bool connectConsumer(SG::tSymbol& symbol, const host::geom::Point3d& point, double& x,
                         int noLine);
    // The tee's stub on the line at its start (edge 0) or end (1), then its branch chains.
    bool drawTeeBranches(SG::tSymbol& tee, int medium, tLineSeg& line, int edge);

    // ---- Chains of every kind, the chain queries and the chain drawing ----

    // The chain that feeds one consumer through the strands its supplier serves.
    std::unique_ptr<SG::tSymbolChain> buildConsumerChain(SG::tSymbol& symbol, int medium,
                                                         std::initializer_list<int> excluded = {});
    // The symbol's local group as a chain: across the strand or out from it on one side.
    std::unique_ptr<SG::tSymbolChain> buildSymbolChain(SG::tStrangSide& side, int medium,
                                                       SG::tSymbol& symbol,
                                                       std::initializer_list<int> excluded = {});
    // Whether the symbol's chain runs through the strand to the opposite side.
    bool chainSpansStrand(const SG::tSymbol& symbol, int medium);
    // The armatures of a side on the riser; the consumer beside them becomes the sub-chain.
    std::unique_ptr<SG::tSymbolChain> buildRiserChain(SG::tStrangSide& side, int medium,
                                                      SG::tSymbol& symbol,
                                                      SG::tSymbol* drawnSymbol);
    // The riser chain of a side with a sub-chain for every symbol of the given one's type.
    std::unique_ptr<SG::tSymbolChain> buildTypeChains(SG::tStrangSide& side, int medium,
                                                      SG::tSymbol& symbol);
    // The second risers between pipe-run starts and ends of one strand side.
    void buildSideStrands();
    // False when the type's armature stands alone in the chain.
    bool checkChainType(SG::tSymbolChain& chain, int type);
    // The section a drawn stretch of the chain carries, from its parts.
    void mergeSections(const SG::tSymbolChain& chain, int from, int to, SG::tSection& section,
                       const SG::tSymbol* symbol) const;
    void mergeLinkSections(const SG::tSymbolChain& chain, int from, int to,
                           SG::tSection& section) const;
    // Work lists ordered by medium (stable), with the armature sub-chains after their chains.
    static void collectChainsByMedium(std::vector<SG::tSymbolChain*>& sorted,
                                      const tChainList& chains);
    static void insertByMedium(std::vector<SG::tSymbolChain*>& sorted, SG::tSymbolChain* chain);
    // The armature's lane record takes the chain as its sub-chain and owns it.
    static void setSubChain(SgDraw::tArmature::tMedium& record,
                            std::unique_ptr<SG::tSymbolChain>& chain);

    // The chain across the symbol's storey strand reduced to the symbols that belong to it.
    std::unique_ptr<SG::tSymbolChain> buildLocalChain(SG::tStrangSide& side, SG::tSymbol& symbol,
                                                      int grouped);
    // The check every trade's chain acceptance starts with; a refused chain with content is
    // deleted (the pointer becomes null).
    bool acceptChainCommon(SG::tSymbolChain*& chain);
    static void deleteChain(SG::tSymbolChain*& chain);
    SG::tSymbol* findSupplierOfStrand(int strand, int medium);
    bool activateStrandEntry(int strand, int medium);
    bool activateStrandEntryOfChain(const SG::tSymbolChain& chain);
    static SG::tSymbolChain* findChainByStart(const SG::tSymbol* symbol, const tChainList& list,
                                              int medium);
    static SG::tSymbolChain* findChainWithSymbol(const tChainList& list, int& index,
                                                 const SG::tSymbol* symbol, int mediumBits);
    int getLoopFlag(const SG::tSymbol& symbol, int medium, int defaultFlag) const;
    const SG::tSection* entitySection(const SG::tSymbolEntity& entity) const;
    // The connection points a chain connects at: an armature's lane record for armatures,
    // floor and pipe-run manifolds, else the symbol's own.
    std::vector<std::unique_ptr<SG::tAttrConn>>& getConnectionList(SG::tSymbol& symbol, int medium);
    // The riser's x of a strand lane: its run once placed, else its place beside the axis.
    double getRiserX(int strand, int medium) const;
    // The point of an entry at height y: its connection's x or its own, a riser's x for a link.
    void getElementPoint(host::geom::Point3d& point, const SG::tSymbolEntity& entity, double y,
                         int medium);
    // A block's connection points of the medium added to a list; their count.
    int getConnections(const host::db::ObjectId& block, int medium, int mode,
                       std::vector<std::unique_ptr<SG::tAttrConn>>& list);
    // The pipes that leave a strand side in a lane: the first for open chains, the second for
    // finished ones.
    host::db::ObjectId& getLaneId(const SG::tStrangSide& side, int medium, int which);
    // Moves the symbol's insertion point and what is drawn of it.
    void moveSymbol(SG::tSymbol& symbol, const host::geom::Vector3d& by);
    // The storeys at the lower and the upper end of a riser segment: the storey an entity at
    // the end was drawn for, else the storey whose levels span the end.
    void findSegmentStoreys(const CArrayEx<SG::tStorey>& storeys, const tLineSeg& segment,
                            std::pair<int, int>& result);
    // The pipe-run starts whose ends the side strands look for; the trades fill it.
    std::vector<SG::tSymbol*> pipeRunStarts;

    // Chain dispatch: every list in order, a failing chain ends its list.
    void drawAllChains();
    void drawChainList(tChainList& list);
    void DrawSymbolChain(SG::tSymbolChain& chain);
    bool drawRiserChain(SG::tSymbolChain& chain);
    int drawVerticalChain(SG::tSymbolChain& chain);
    host::db::ObjectId connectChainEntities(SG::tSymbolChain& chain, int a, int b, double level)
    {
        return connectChainEntitiesWith(chain, a, b, level, 0.0, 0.0);
    }
    host::db::ObjectId connectChainEntitiesWith(SG::tSymbolChain& chain, int a, int b, double level,
                                                double jogX, double jogY);
    // The lines of the last connection of two chain entities.
    std::vector<host::db::ObjectId> lastConnectionLines;
    host::db::ObjectId drawArmatureOnLine(SG::tSymbol& symbol, int medium, tLineSeg& line, int end);
    void DrawArmatureSubChain(SG::tSymbol& symbol, int medium);
    bool connectArmatureToRiser(SG::tSymbol& waterMeter, const host::geom::Point3d& point,
                                double& startX);
    bool insertChainEndSymbol(SG::tSymbol& symbol, const SG::tSymbolChain& chain, double level);
    // An armature block of the symbol on its storey; null when it cannot be inserted.
    host::db::ObjectId insertArmatureBlock(SG::tSymbol& symbol, const CString& blockName,
                                           const host::geom::Point3d& at, double rotation,
                                           double factor, int medium);
    // The water meter's own block on the medium's symbol layer, turned for a riser (`turned`
    // 1) or lying on a horizontal pipe (0), moved clear of its neighbours; null when missing.
    host::db::ObjectId insertWaterMeterBlock(SG::tSymbol& meter, int medium, int turned);
    // A water meter ending a distribution line right after a valve of the chain's first valve
    // type moves 200u clear of that valve's block.
    void placeMeterBesideValve(const SG::tSymbolChain& chain, int ib, SG::tSymbol& meter,
                               int medium);
    // A gas meter's stubs: the inlet up to its pipe level (fixing `currentLevel`), the outlet
    // 100u to the side; the outlet becomes the record's current connection.
    void drawGasMeterStubs(SG::tSymbol& meter, SgDraw::tArmature::tMedium& record,
                           double& currentLevel);
    // A heat meter at the end of a riser pipe: the flow's end moves past it (its block goes),
    // the return gets its line there, with the valve set in when the valve comes first. The
    // x of the riser pipe's end.
    double placeHeatMeter(SG::tSymbolChain& chain, SG::tSymbol& meter,
                          const host::geom::Point3d& start, const host::geom::Point3d& end);
    // The circulation beside a hot-water pipe that leaves a riser at `level` towards `end`:
    // 100u above it, back down 100u before its end.
    void drawCirculationReturn(int strand, int storey, int count, double level,
                               const host::geom::Point3d& end, const SG::tSection& section);
    // The level of the horizontal pipes of a medium in a storey.
    double getPipeLevel(int storey, int medium) const;
    // Records the merged section of the stretch from `from` to `to` for the pipe.
    void registerStretch(const SG::tSymbolChain& chain, int from, int to,
                         const host::db::ObjectId& pipe, const SG::tSymbol* symbol);
    // The pipe layers of a medium: its layer for storey 0, and for every storey when layers
    // are kept per storey.
    std::vector<host::db::ObjectId> getPipeLayersOfMedium(int medium);
    // Fittings on the drawn pipes, one medium's layers after the other.
    void insertSchemeFittings();
    // The distribution drawers the dispatch hands horizontal, device and side-strand chains to.
    void prepareChainConnections(SG::tSymbolChain& chain, int loopFlag);
    void placeConnectorBox(SG::tSymbol& symbol, SG::tAttrConn& point, int medium, int loopFlag);
    // The end of a heater's distribution line at one of its armatures: the armature hangs
    // below the line, its connection nearest to the riser is led 100u towards it and down to
    // the line, and that point becomes the armature's current connection.
    bool drawHeaterArmatureEnd(SG::tSymbolChain& chain, SG::tSymbol& armature, tLineSeg& line);
    // The sewer stub where a sewerage segment meets its strand; the riser reaches the stub.
    void drawSewerStub(SG::tSymbolChain& chain, int a, int b, SG::tSymbol* sewer,
                       const SG::tStrangSide& side, tLineSeg& line, double level);
    // The circulation line above a floor manifold's branch, on the warm or circulation lane as
    // the side's circulation count asks.
    void drawManifoldCirculation(SG::tStrang& cell, const SG::tSymbol& manifold, int storey,
                                 double level, double endX, const SG::tSection& section);
    void drawDistributionLine(SG::tSymbolChain& chain);
    // A two-entity chain that starts at an assembly goes to the trade that draws the assembly;
    // the trade's result, 0 for any other chain or a trade without that assembly.
    int drawDeviceChain(SG::tSymbolChain& chain);
    // The assemblies that draw their own device chains.
    enum class EDeviceKind { kMainManifold, kMultiWaterCounter, kHouseConnection, kMultiGasMeter };
    // The trade's drawing of a device chain part (the chain, its start and its second entity):
    // the assembly's draw data connects it; 1 when it did.
    virtual int drawDevicePart(EDeviceKind kind, SG::tSymbolChain& chain, SG::tSymbol& start,
                               SG::tSymbolEntity& second);
    // The gas meter and multi gas meter draw data of a symbol, made on first request; null
    // when the symbol holds draw data of another kind.
    CSgGasMeter* getGasMeterDrawData(SG::tSymbol& symbol);
    CSgMultiGasMeter* getMultiGasMeterDrawData(SG::tSymbol& symbol);
    void drawBranchStrand(SG::tSymbolChain& chain);
    // Strand valves where the side pipes of the list's chains leave their risers; the list
    // shares one remembered pipe per lane.
    void drawStrandValves(tChainList& list);
    void drawStrandValve(SG::tSymbolChain& chain, std::array<host::db::ObjectId, 3>& remembered);
    // Sets a block into a pipe line, cutting out the part between its points; the piece beyond
    // is given out. False when the block does not sit on the pipe.
    bool insertBlockIntoPipe(const host::db::ObjectId& block, const host::db::ObjectId& pipe,
                             host::db::ObjectId& newPiece);
    // A new piece of a split pipe keeps the old one's section dimensions and run.
    void registerPipeSplit(const host::db::ObjectId& oldPipe, const host::db::ObjectId& newPiece);
    const tDrawnSection* findDrawnSection(const host::db::ObjectId& pipe) const;
    // The riser pipes of every drawn strand and lane take the sections of the storeys they span.
    void assignRiserSections();
    // Links two entities both ways by the standard-component record, the payload riding along;
    // with `drawLine` a line joins their first connection points. False when a link fails.
    bool connectEntities(const host::db::ObjectId& a, const host::db::ObjectId& b,
                         const std::vector<std::uint8_t>* data, bool drawLine);
    // The strand valve block per (strand, lane), for one draw.
    std::map<std::pair<int, int>, host::db::ObjectId> valveBlocks;
    // The pipe layer ids of the trade's media of the error report.
    std::vector<host::db::ObjectId> getReportLayers();
    // Every open pipe end on the trade's pipe layers gets an error block; their count.
    int reportOpenPipeEnds();
    // Lists the blocks the draw could not find on the command line.
    void reportMissingBlocks() const;
    // The horizontal pipes drawn for the distribution and the offset of a lane's riser.
    double getLaneOffset(int medium) const;
    int currentMedium = 0;
    int effectiveMedium = 0;
    int defaultLoopFlag = 0;
    host::db::ObjectId currentPipeLayer;
    // Pipe ids per strand side and lane (first, second), for one draw.
    std::map<std::pair<const SG::tStrangSide*, int>, std::array<host::db::ObjectId, 2>> sidePipes;
    // The pipe drawn to each connection point, for one draw.
    std::map<const SG::tAttrConn*, host::db::ObjectId> connectionPipes;
    // Pipes the fittings leave alone (those drawn from a main manifold).
    std::vector<host::db::ObjectId> noFittings;
    // Error blocks of the last open-end report, to turn close neighbours apart.
    std::vector<host::geom::Extents3d> reportBoxes;

    // ---- Symbol blocks, labels, symbol extended data and the closing steps of a draw.
    // The label block file of that name in the labels folder, its language variant with
    // `localise`; the shipped label when the user keeps no copy of his own.
    CString getLabelBlockPath(const CString& name, bool localise) const;
    // The drinking-water calculation's name of a potable-water consumer above it.
    void addPotableWaterText(const SG::tSymbol& symbol);
    // The layer of the scheme's texts (component "TEXTE").
    host::db::ObjectId getTextLayer();
    // Explodes an inserted symbol block into model space; its connection lines and points go
    // into the heater connection's slots and a nested block with connection points into
    // `nested` (while that is null). 1 when exploded, 0 when the block could not be.
    int explodeSymbolBlock(const host::db::ObjectId& reference, SgDraw::tHeaterConn& connection,
                           host::db::ObjectId& nested);
    // The inserted block becomes the symbol's entity, then is exploded into the symbol's
    // heater connection data (its parts from layer "0" onto the symbol's layer) and erased,
    // and a nested block with connection points becomes the entity; when it cannot be
    // exploded it stays the entity. The connection data; null when the
    // symbol holds other draw data. `exploded` tells whether the block came apart.
    SgDraw::tHeaterConn* explodeIntoConnection(SG::tSymbol& symbol,
                                               const host::db::ObjectId& reference,
                                               bool* exploded = nullptr);
    // The union of the block references nested in the named block; false when it cannot be
    // exploded.
    static bool getNestedBlockExtents(const CString& name, host::geom::Extents3d& extents);
    // The symbol drawn alone at (100, 100) for editing its properties; false when it has no
    // entity afterwards.
    bool drawSingleSymbol(SG::tSymbol& symbol, const SG::tSymbolPos& position);
    // The symbol's parts from what was drawn for it; whether it has parts afterwards.
    bool readSubElements(SG::tSymbol& symbol);
    // Explodes a gas meter block into the armature: its inlet and outlet become the gas lane's
    // two connection points, its meter body the lane's block and `meterBody`. 0 when it cannot
    // be exploded.
    static int explodeGasMeterBlock(const host::db::ObjectId& reference,
                                    SgDraw::tArmature& armature, host::db::ObjectId& meterBody);
    // Every drawn pipe of a section gets the section's colour from the trade's palette.
    void colourSections();
    // Whether a symbol may take warm water or circulation.
    bool takesWarmMedia(const SG::tSymbol& symbol, int medium);
    // The trade's check of the symbol combinations; with mode 0 a refused scheme may still be
    // drawn when the user says so.
    bool checkCombinations(int mode);
    // The symbol's text record (and each sub-element's) as extended data of its entity.
    void writeSymbolXData(SG::tSymbol& symbol);
    // The sub-elements of a composite symbol take the entities of its drawn group by block
    // name; false when one stayed unmatched or the symbol is no drawn composite.
    bool linkSubElements(SG::tSymbol& symbol);
    // Every drawn symbol gets its label block, on the text layer, in the print language.
    void drawLabels();
    host::db::ObjectId insertCraftsmanLabel(SG::tSymbol& symbol, double baseHeight, bool above);
    host::db::ObjectId insertConsumerLabel(SG::tSymbol& symbol, double baseHeight);
    host::db::ObjectId insertGasMeterLabel(SG::tSymbol& symbol, bool above);
    host::db::ObjectId insertBufferTankLabel(SG::tSymbol& symbol);
    // A flat or fresh-water station's label with the station's name.
    host::db::ObjectId insertFlatStationLabel(SG::tSymbol& symbol);
    // The water heater's label on its tank, its text one line per attribute, and the label of
    // its safety valve group.
    host::db::ObjectId insertWaterHeaterLabel(SG::tSymbol& symbol);
    // The storey levels along the foot of the laid-out scheme.
    void drawStoreySection();
    // ---- The sheet: title block, frame over whole pages, logo, remarks and legend ----
    void drawSheet(const SG::tDrawOptions& options);
    // The remarks box left of the title block, one text per line; false when the title block
    // cannot be measured or the box would be narrower than one unit.
    bool drawRemarks(const std::vector<CString>& lines, double width, double widthFactor);
    // The anonymous block of the pipe legend; null when it cannot be made.
    host::db::ObjectId createLegendBlock();
    // Whether the basement distribution runs through pipe-run manifolds (a drinking-water
    // scheme may); the legend's materials of the distribution lines follow it.
    virtual bool hasBasementManifolds() const;
    // The lower left and upper right corner of the first two points in the title block.
    bool findLogoCorners(host::geom::Point3d& lower, host::geom::Point3d& upper);
    // The definition of an image file in the drawing; null when the file cannot be read.
    static host::db::ObjectId getRasterImageDef(const CString& path);
    // The page size in millimetres from "FORMAT_BREITE" and "FORMAT_HOEHE"; (0, 0) when either
    // is missing or not positive.
    static host::geom::Vector2d getSheetPageSize();
    // The frame width made a whole number of pages; the page count. Both with page and frame
    // in drawing units; without a page size the width stays and there is one page.
    static double fitSheetWidth(const host::geom::Vector2d& page,
                                const host::geom::Vector2d& frame);
    static int countSheetPages(const host::geom::Vector2d& page, const host::geom::Vector2d& frame);
    // The frame's margin around the scheme, in drawing units.
    static constexpr double kSheetMargin = 400;
    // The most pages a frame spans: a scheme wider than this many pages, or a page far too
    // narrow for it, gets no sheet (with a message) rather than a page line for every page.
    static constexpr int kMaxSheetPages = 100;
    // Steps that other parts of the generator supply; nothing happens while none is set.
    using tSheetHook = std::function<void(CSgDrawing&, const SG::tDrawOptions&)>;
    using tStepHook = std::function<void(CSgDrawing&)>;
    static tSheetHook& sheetHook();
    // The flag that asks a trade's drawSymbol to draw a symbol for measuring.
    static constexpr int kMeasureFlag = 1;
    int measureRadiator(SG::tSymbol& symbol);
    // 0 when the distribution has no manifold blocks to measure.
    int measureConnType(SG::tSymbol& symbol);
    // The manifold blocks of a distribution symbol into its armature, one per lane.
    virtual int drawConnTypeBlocks(SG::tSymbol& symbol);
    // Erases the symbol's temporary entity of measuring; 1.
    static int eraseMeasuredEntity(SG::tSymbol& symbol);
    static tStepHook& usageUnitsHook();
    // The usage units go to the drinking-water calculation (sanitary documents only).
    void linkUsageUnits();
    host::db::ObjectId sheetBlock;
    host::db::ObjectId auxId;

    // Units and scales of the last preparation.
    double unit = 1.0;
    double metreFactor = 0.001;
    double symbolDistance = 0;
    double standardOffset = 0;
    host::geom::Scale3d unitScale;
    host::geom::Scale3d symbolScale;
    host::geom::Scale3d halfSymbolScale;
    host::geom::Scale3d labelScale;
    host::geom::Tol tolerance;
    SG::tSchemeExtents schemeExtents;
    SG::tSymbolPos failedPosition;
    host::geom::Extents3d layoutExtents;
    CString extentsKey;
    int perStoreyLayers = 0;
    int storeyCount = 0;
    std::vector<int> media;
    std::vector<host::db::ObjectId> createdIds;
    CString symbolFolder;
    CString labelFolder;
    CString fittingsFolder;

    // ---- Manifold, bend and gas blocks ----
    // False when no strand is drawn; otherwise the connection engine starts from its defaults.
    bool beginChainDrawing();
    // The outlets a manifold feeds in the chain: a consumer behind a looped one shares its
    // outlet.
    int countManifoldOutlets(const SG::tSymbolChain& chain, const SG::tSymbol& manifold,
                             int medium) const;
    // The manifold's outlet block for the medium below the symbol (lowered by `drop`); null
    // when it cannot be drawn.
    host::db::ObjectId insertManifoldBlock(SG::tSymbol& manifold, int medium, double rotation,
                                           double drop);
    // One outlet block per medium lane of the symbol's strand below a distribution symbol, the
    // plastic one where its connection type takes it; how many were inserted.
    int insertManifoldLaneBlocks(SG::tSymbol& symbol);
    // The floor manifold's outlet block beside its connection; null without outlets or for a
    // medium other than cold and warm water.
    host::db::ObjectId insertFloorManifoldBlock(SG::tSymbol& floorManifold, int medium);
    // Bends where storey strands ask for them on the risers; their count.
    int insertRiserBends();
    // The pipes of the chain a floor distribution feeds (`index`: its place in the chain, -1 to
    // look among the active entities): single connections, row, ring or tee trunk.
    void drawManifoldChain(SG::tSymbolChain& chain, int index);
    // The floor manifold's outlet block, its feed line, water meter and valve, and the pipes
    // to the consumers on both sides.
    void drawFloorManifoldChain(SG::tSymbolChain& chain);
    // The consumers a pipe-run manifold feeds, each at its branch level.
    void drawPipeRunManifoldChain(SG::tSymbolChain& chain, SG::tSymbol& manifold);
    // The flat station's block from the file its data names (mirrored or its right-hand twin
    // on the right side); with `flag` 0 an exploding station is exploded. False when nothing
    // was drawn.
    bool drawFlatStationBlock(SG::tSymbol& station, int flag);
    // Where a temperature-optimised warm chain turned and the tee point its circulation joins
    // it at. It lives from the warm chain to its circulation within one draw only: a later draw
    // must not join pipes of an erased scheme.
    struct tTempOptimised {
        double cornerX = 0;
        double cornerY = 0;
        host::db::ObjectId warmPipe;
        host::geom::Point3d teePoint;
    };
    tTempOptimised tempOptimised;
    // The gas shut-off block "G_" + "AEH" (form 0) or "AH" (form 1) + "_TAE" (shut-off 1) or
    // "_GS" (2) at the point, mirrored for form 0 on side flag 0; null when it has no block.
    host::db::ObjectId insertGasShutoffBlock(const host::geom::Point3d& at, double rotation,
                                             int form, int shutOff, int sideFlag);

    // ---- What the heating, gas and sewerage drawings share ----
    // Whether the lane's riser was stretched by the layout.
    static bool hasRealRiser(const SG::tStrangLane& lane);
    // The lane's riser drawn on its layer as a run of its own, its pieces the settings' strand
    // material; the scheme extents take it in. The first piece; null when nothing was drawn.
    host::db::ObjectId drawTradeRiser(SG::tStrangLane& lane);
    // False with the message when the list holds a symbol on the symbol's strand.
    bool checkDuplicateOnStrand(const std::vector<SG::tSymbol*>& list, const SG::tSymbol& symbol,
                                CString& message) const;
    // The first riser segment of each lane stands on the strand's first axis, by the lane's
    // offset.
    void placeRisersOnAxes(std::initializer_list<int> lanes);
    // Every side of every drawn strand gets its side chain of each medium (none given: the
    // strand's first lane), joined to the strand.
    void addStrandSideChains(std::initializer_list<int> laneMedia);
    // Exploded entities left on layer "0" go to the layer.
    static void moveFromLayerZero(const std::vector<host::db::ObjectId>& ids,
                                  const host::db::ObjectId& layer);

protected:
    std::vector<int> drawnStrands;
    std::map<host::db::ObjectId, int> entityValue;
    std::map<host::db::ObjectId, int> entityGroupOf;
    std::vector<std::vector<host::db::ObjectId>> entityGroups;
    std::vector<tDrawnSection> drawnSections;
    std::array<tChainList, 3> chainLists;
    tChainList extraChains;
    // Block extents at the origin by block name, for one drawing run.
    std::map<CString, host::geom::Extents3d> blockExtents;
    CSgFiler* document;
    tSymbolPropsMap blockProps;
    std::map<CString, CString> titleTexts;
    std::vector<SG::tSymbol*> symbols;
    // (left, right) width per strand-data record, set by the layout.
    std::vector<std::array<double, 2>> strandWidths;
};

// The four trade drawings; the factory makes the one of the document's trade.
class CSgDrawingSanitary;
class CSgDrawingHeating;
class CSgDrawingGas;
class CSgDrawingSewerage;

// Water meter blocks drawn upright as they are; the others are turned a quarter.
bool isWaterMeterMeasuredUpright(const CString& name);

// The handle texts of the ids in order, in one list that every call empties and refills.
const std::vector<CString>& handleTextsOfIds(const std::vector<host::db::ObjectId>& ids);

// The extents of a block reference; false for anything else or when it has none.
bool getBlockReferenceExtents(const host::db::ObjectId& reference, host::geom::Extents3d& extents);
// Moves both corners of the box by the vector.
void translateExtents(host::geom::Extents3d& extents, const host::geom::Vector3d& by);
// 1 when the layer component exists or was made as a copy of "SYMBOLE".
int ensureSymbolComponent(const CString& key, host::db::Database* db = nullptr);

// The name of the layer; empty when it cannot be opened.
CString layerNameOf(const host::db::ObjectId& layer);
// The module's standard data folder of the kind, with its trailing separator; empty when unknown.
CString schemeDataFolder(int kind);
// The gas meter block built from the meter data, from the gas meter folder; null when it
// cannot be loaded.
host::db::ObjectId loadGasMeterBlock(const SG::tGasMeterData& data, bool vertical);

// Turns the current drawing into a scheme drawing: settings, line-type scale and layer parts.
void setupSchemeDrawing();
// Strictly inside the box in x and y; z does not count.
bool isInsideExtents2d(const host::geom::Extents3d& extents, const host::geom::Point3d& point);
// The standard-component record that links the entity to the target, with optional data bytes.
bool writeStandardXData(const host::db::ObjectId& entity, const host::db::ObjectId& target,
                        const std::uint8_t* data, int length);
// A grid position as the key of maps keyed by position: storey, strand, side and slot as
// decimal places.
inline int gridPositionHash(const SG::tSymbolPos& pos)
{
    return pos.storey * 1000 + pos.strand * 100 + pos.side * 10 + pos.slot;
}
// The value a map keyed by grid position holds for the position; null when none.
template <class Map>
auto findByGridPosition(Map& map, const SG::tSymbolPos& pos) -> decltype(&map.begin()->second)
{
    auto found = map.find(gridPositionHash(pos));
    return found == map.end() ? nullptr : &found->second;
}
// Strand keys are equal when storey and strand are.
inline bool comparePositionKey(const SG::tStrangPos& a, const SG::tStrangPos& b)
{
    return a.storey == b.storey && a.strand == b.strand;
}
// The index the map gives the entity; false (index unchanged) when it has none.
bool lookupEntityIndex(const std::map<host::db::ObjectId, int>& map, const host::db::ObjectId& id,
                       int& index);
// The run's lines as records running upwards; the start y of the last, 0 without lines.
double readRunSegmentsUpward(const tPipeRun& run, std::vector<tLineSeg>& lines);
