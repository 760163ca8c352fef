// CSgDrawing: the drawing engine that turns one scheme document into a riser diagram of storeys
// by strands. The trade classes supply what differs per trade; this class holds the layout state
// and the operations every trade shares.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/SgSymbolProps.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CSgFiler;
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
    virtual void writeSectionXData(const SG::tSection& section) = 0;
    virtual bool linkComponent(const host::db::ObjectId& entity,
                               const host::db::ObjectId& target) = 0;
    virtual bool connectsToMedium(const SG::tSymbol& symbol, int medium);
    virtual bool acceptChain(SG::tSymbolChain*& chain) = 0;

    CSgFiler* getDocument() const { return document; }
    // The block properties of the trade's symbol files for the generator.
    void loadBlockProps(const CString& tradeKey, const CString& generatorName)
    {
        loadSymbolProps(blockProps, tradeKey, generatorName);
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

    // ---- Symbol blocks, labels, symbol extended data and the closing steps of a draw.
    // The label block file of that name in the labels folder, its language variant with
    // `localise`; the shipped label when the user keeps no copy of his own.
    CString getLabelBlockPath(const CString& name, bool localise) const;
    // The layer of the scheme's texts (component "TEXTE").
    host::db::ObjectId getTextLayer();
    // Explodes an inserted symbol block into model space; its connection lines and points go
    // into the heater connection's slots and a nested block with connection points into
    // `nested` (while that is null). 1 when exploded, 0 when the block could not be.
    int explodeSymbolBlock(const host::db::ObjectId& reference, SgDraw::tHeaterConn& connection,
                           host::db::ObjectId& nested);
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
    // The storey levels along the foot of the laid-out scheme.
    void drawStoreySection();
    // Steps that other parts of the generator supply; nothing happens while none is set.
    using tSheetHook = std::function<void(CSgDrawing&, const SG::tDrawOptions&)>;
    using tStepHook = std::function<void(CSgDrawing&)>;
    static tSheetHook& sheetHook();
    // The flag that asks a trade's drawSymbol to draw a symbol for measuring.
    static constexpr int kMeasureFlag = 1;
    int measureRadiator(SG::tSymbol& symbol);
    // 0 when the distribution has no manifold blocks to measure.
    int measureConnType(SG::tSymbol& symbol);
    // The manifold blocks of a distribution symbol into its armature, one per lane; the manifold
    // drawing supplies them.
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

// The extents of a block reference; false for anything else or when it has none.
bool getBlockReferenceExtents(const host::db::ObjectId& reference, host::geom::Extents3d& extents);
// Moves both corners of the box by the vector.
void translateExtents(host::geom::Extents3d& extents, const host::geom::Vector3d& by);
// 1 when the layer component exists or was made as a copy of "SYMBOLE".
int ensureSymbolComponent(const CString& key, host::db::Database* db = nullptr);
