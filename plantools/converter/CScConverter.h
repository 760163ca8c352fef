// CScConverter: the scheme converter's engine for one command run: its set-up from the drawing,
// the symbol mapping of the net type, and the calculated net read from the calculation module.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/converter/ScNet.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CScConfig;
class CQxRnModuleExports;
class TARVEXVARS;
namespace basekit {
class CNode;
}
namespace host::db {
class BlockReference;
class Database;
} // namespace host::db
namespace Heizkoerper {
struct tDrawData;
}

namespace SC {
// What the scheme shows for a 3D block: its 2D symbol block, and whether it is exploded (kept
// with the entry; nothing reads it yet).
struct tSymbolProps {
    CString name2d;
    int explode = 0;
};

// Takes the entries of a mapping tree ("Mapping" / "Symbol" with "BlockName3d", "BlockName2d"
// and "Explode") into the table; an entry without a 3D name is skipped, a later one replaces an
// earlier one of the same name. The number of entries taken.
int readSymbolMapping(const basekit::CNode& root, std::map<CString, tSymbolProps>& table);
} // namespace SC

class CScConverter {
public:
    explicit CScConverter(CScConfig* config);
    ~CScConverter();
    CScConverter(const CScConverter&) = delete;
    CScConverter& operator=(const CScConverter&) = delete;

    // The media of the net type in drawing order (pipe-type bits).
    void setDefaultMedia();

    // The whole run behind "Erstellen"; true when the scheme drawing was created and saved.
    // The net is read and reported on the command line, its graph built and laid out, and the
    // scheme drawn into a copy of the drawing's file beside it, which is saved.
    bool convert();
    // The calculation module, the drawing's unit, the symbol folder and the mapping; false
    // without a calculation module, without the layer mask's trade part or without the
    // mapping file (no message: the caller's dialog stays as it was).
    bool setUp();
    // Lets go of what the last run built.
    void resetRun();
    // The calculation module's net; false with report().failure saying why.
    bool readNet();

    // ---- the graph of each plant
    // The storey table, the entities of every section, each plant's graph from its first
    // component, the nodes' connection points and storeys.
    void buildGraphs();
    // Cuts a section into runs of pipe (horizontal pipes and the bends between them) and
    // single blocks.
    void buildSectionEntities(SC::tvxNetTeilstrecke& section);
    // The graph below `component` (the plant's root when `parent` is null), walked with a stack
    // of its own; a branch component met a second time (a ring) is linked but not walked again.
    // Each node it makes is described (`describeNode`) when made.
    void buildGraph(SC::tvxNetAnlage& plant, SC::tvxNetBauteil* component, SC::tGraphNode* parent,
                    SC::tvxNetAnschluss* start);
    // The node's connection points (the drawing's points at its component's net connections,
    // `points` a buffer for them) and its storey (of its layer, for a branch component refined
    // by its height).
    void describeNode(SC::tGraphNode& node, ConnTypes::AttrArray& points);
    bool storeyOfLayer(const CString& layer, int& storey);
    bool storeyOfHeight(double z, int& storey) const;
    bool isBranchComponent(const SC::tvxNetBauteil& component) const;
    bool isEndComponent(const SC::tvxNetBauteil& component) const;
    bool isBend(const SC::tvxNetBauteil& component) const;

    // ---- the colouring of the recognised pipe runs in the 3D drawing
    // Reads the net and gives every pipe section of each flow path a colour of its own and each
    // pipe entity within a section a line weight of a rising and falling series, in one undo
    // step; false (nothing changed) when the set-up or the net fails.
    bool colourPipeRuns();
    void colourSection(const SC::tvxNetTeilstrecke& section, int colour);
    // The colour indices the sections take in turn: 1 to 49 without 7, for the sanitary net
    // type also without 1 and 3.
    static std::vector<int> sectionColours(int netType);

    // ---- the layout
    // Each plant's runs from its root, then every node placed: rows by storey, next to one
    // another at the node gap, lanes at the run's left edge, runs side by side.
    void layout();
    // Enters the node and what hangs below it into the plant's runs; each node once.
    void assignToRuns(SC::tvxNetAnlage& plant, SC::tGraphNode* node, int runIndex);
    // The branch lines of every storey row, one per medium of the net type.
    void buildChains();
    // The extents of the node's 2D symbol, measured once per name; false when not found.
    bool measureSymbol(SC::tGraphNode& node);
    // Marks the plant's first node for its lane when it stands in the main: a component with a
    // way in and a way out of one medium (a pump, a valve) and no radiator; the lane is that of
    // its points' medium, else (generic points) the first medium of the net type.
    void markLaneNode(SC::tvxNetAnlage& plant);
    // The storey a plant starts in: its first node's, else the drawing's lowest.
    int baseStoreyOf(const SC::tvxNetAnlage& plant) const;
    // The nodes the last layout could not place as no storey of the drawing is theirs: by the
    // storey key their layer names, or (second true) by their layer when it names no storey.
    using tUnplaced = std::map<std::pair<CString, bool>, std::size_t>;
    const tUnplaced& unplacedStoreys() const { return m_unplaced; }
    const SC::tPipeRun& storeyTable() const { return m_storeyTable; }
    SC::tNet& net() { return m_net; }

    // ---- the scheme drawing: a copy of the drawing's file, emptied, drawn and saved
    // Copies the drawing's file to "<name> Schema" beside it (an existing one kept as
    // "<name> Schema.bak" first, and said so) and reads the copy with its model space emptied;
    // false, with a message where the user can act, when it cannot be had.
    bool createSideDrawing();
    // The same for the drawing saved in that file.
    bool createSideDrawing(const CString& drawingFile);
    // Symbols, runs and branch lines, fittings, the storey section and the views; marks the
    // copy as a scheme drawing.
    void drawScheme();
    // Each placed node's 2D symbol, whose connection points replace the node's 3D ones.
    void drawSymbols();
    // The scheme drawing's pipe layer of the medium on the storey; made when missing and
    // `create` is set, else null.
    host::db::ObjectId pipeLayer(int medium, const CString& storeyKey, bool create);
    // The scheme drawing's symbol layer of the medium (or "$OHNE$") on the storey, of the
    // component or else the medium's symbol component; null when missing.
    host::db::ObjectId symbolLayer(int medium, bool withMedium, const CString& storeyKey,
                                   const char* component = nullptr);
    // The scheme drawing's block definition of that name, loaded from the symbol folder when
    // missing; null when neither has it.
    host::db::ObjectId blockDefinition(const CString& name);
    // Copies the entities of the working drawing into the scheme drawing and erases them there;
    // with `replace` the list then names the copies.
    void moveIntoSideDrawing(std::vector<host::db::ObjectId>& ids, bool replace);
    host::db::ObjectId moveEntityIntoSideDrawing(host::db::ObjectId id);
    void drawStoreySection();
    void setViews();
    // Writes the scheme drawing to its file; false when that fails.
    bool saveSideDrawing();

    // ---- risers, branch lines and fittings of the scheme drawing
    void drawRunsAndChains();
    void drawChains();
    void drawChain(SC::tGraphNodeChain& chain);
    void drawChainLine(SC::tGraphNodeChain& chain);
    // A connector box at the node's point of exactly that medium when the point asks for one;
    // false when the node has no such point.
    bool ensureConnectorBox(SC::tGraphNode& node, int medium);
    host::db::ObjectId insertConnectorBox(const host::geom::Point3d& point, double rotation,
                                          double fittingScale);
    // The vertical stub from the node's point of the current medium down (or up) to `point`,
    // whose x becomes the stub's; false when nothing could be connected.
    bool drawStub(SC::tGraphNode& node, host::geom::Point3d& point);
    void insertFittings();
    void addPipeLayers(std::vector<host::db::ObjectId>& layers, int medium);

    host::db::Database* sideDrawing() const { return m_sideDrawing.get(); }
    TARVEXVARS* sideSettings() const { return m_sideSettings.get(); }
    const CString& sideDrawingPath() const { return m_sidePath; }
    const host::geom::Extents3d& symbolExtents() const { return m_symbolBounds; }
    const host::geom::Extents3d& sheetExtents() const { return m_sheetExtents; }

    // The mapping file of the net type, beside the symbol folder; false when it cannot be read.
    bool loadSymbolMapping();
    // The 2D block the mapping file names for a 3D block; empty when it names none.
    CString mappedName(const CString& name3d) const;
    // The 2D name of a 3D block: the mapping's, else the file rule's ("..._3...D" becomes
    // "..._V" when that symbol file lies in the symbol folder). True when one was found that
    // differs from the 3D name; `name2d` keeps what was found.
    bool mapTo2dName(const CString& name3d, CString& name2d) const;

    // Where the shipped data lie; by default the module's standard data folder.
    void setStandardDataFolder(const CString& folder) { m_standardDataFolder = folder; }

    double drawingUnit() const { return m_drawingUnit; }
    double unitFactor() const { return m_unitFactor; }
    double nodeGap() const { return m_nodeGap; }
    const host::geom::Tol& tolerance() const { return m_tolerance; }
    const CString& symbolFolder() const { return m_symbolFolder; }
    const std::map<CString, SC::tSymbolProps>& symbolMapping() const { return m_symbolMapping; }
    const std::vector<int>& media() const { return m_media; }
    const SC::tNet& net() const { return m_net; }
    const SC::tNetReport& report() const { return m_report; }

private:
    CString standardDataFolder() const;
    void printReport() const;
    void releaseSideDrawing();
    // A line of the scheme drawing on the current layer; null when none comes of it.
    host::db::ObjectId addSideLine(const host::geom::Point3d& from, const host::geom::Point3d& to);
    // A reference of the scheme drawing's block with its attributes; null without a definition.
    host::db::ObjectId insertSideBlock(host::db::ObjectId block, const host::geom::Point3d& at,
                                       const host::geom::Scale3d& scale, double rotation,
                                       host::db::ObjectId layer);
    void drawStartSymbols(SC::tvxNetAnlage& plant);
    // The node's 2D symbol at its position, turned by `rotation` (the radiators' front view
    // aside); its connection points replace the node's 3D ones. Null when none is drawn.
    host::db::ObjectId drawNodeSymbol(SC::tGraphNode& node, double rotation,
                                      Heizkoerper::tDrawData& radiator);
    // Draws the node of the first run's lane into the lane, that of the k-th medium: between
    // the start symbol `start` and the first way leaving the lane, at its own height where it
    // fits, its way on towards the consumers upwards; the lane's line `line` is cut at its two
    // points.
    void placeInLane(SC::tvxNetAnlage& plant, SC::tGraphNode& node, std::size_t k,
                     host::db::ObjectId line, host::db::ObjectId start);
    // The height of the ties between the runs for the k-th medium, above the bottom of the
    // plant's storey `ground`.
    double tieHeight(const SC::tPipeRunLevel& ground, std::size_t k) const;
    void noteUnplaced(const SC::tGraphNode& node);
    // The node's extents relative to its insertion point, and its height, from its reference
    // `ref` (null when it does not open): the layout opens each reference once for both.
    void nodeExtents(SC::tGraphNode& node, const host::db::BlockReference* ref);
    double nodeHeight(const SC::tGraphNode& node, const host::db::BlockReference* ref) const;

    double m_drawingUnit = 1.0;
    double m_unitFactor = 0.001;
    double m_nodeGap = 0.0;
    host::geom::Tol m_tolerance;
    CString m_symbolFolder;
    std::map<CString, SC::tSymbolProps> m_symbolMapping;
    CScConfig* m_config;
    CQxRnModuleExports* m_calcModule = nullptr;
    SC::tNet m_net;
    std::vector<int> m_media;
    SC::tNetReport m_report;
    CString m_standardDataFolder;
    SC::tPipeRun m_storeyTable;
    std::map<CString, host::geom::Extents3d> m_symbolExtents;
    std::map<CString, int> m_storeyCache;
    tUnplaced m_unplaced;
    // The graph building the components' answers on their kinds belong to.
    std::uint32_t m_kindsPass = 0;
    // The drawing the 2D symbols are measured in, made on first use.
    std::unique_ptr<host::db::Database> m_measureDrawing;
    // The scheme drawing with its settings store, its file, and what drawing it keeps.
    std::unique_ptr<host::db::Database> m_sideDrawing;
    std::unique_ptr<TARVEXVARS> m_sideSettings;
    CString m_sidePath;
    int m_currentMedium = 0;
    host::db::ObjectId m_currentLayer;
    host::geom::Extents3d m_symbolBounds;
    host::geom::Extents3d m_sheetExtents;
};
