// CDgDrawer: writes the live drainage document into the drawing: the roof drains as blocks with
// their design data, the pipe lines as 3D lines at their heights, vertical pipes where heights
// change, the outlet symbols and, with roof information, the roof outlines with their roof data.
// The net drawn before, whose extents and entities the drawing keeps in "DrainageDrawing", is
// erased first: only the entities that drawing wrote.
#pragma once

#include "plantools/drainage/DgModel.h"

#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/Handle.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Vector3d.h"

#include <cstddef>
#include <vector>

namespace DG {

// The box of everything the last drawing output wrote and the handles of the entities it wrote,
// kept whole in the drawing: the next output erases exactly these.
struct tDrawing : TarvexVarsContainer {
    int fromResbuf(RESBUFCLASS& list) override;
    int toResbuf(RESBUFCLASS& list) override;

    host::geom::Extents3d extents;
    std::vector<host::db::Handle> written;
};

// The most entities a record of a drawn net names; a record naming more is taken as damaged.
inline constexpr std::size_t kMaxDrawnEntities = 10000000;

// The drawing variable that holds the extents of the drawn net.
inline constexpr const char* kDrainageDrawingVar = "DrainageDrawing";

// The block of a generator's roof drain: the drawing's block of its name, else loaded from the
// drain catalogue's "3d" folder with the symbol's file name; null when neither is there.
host::db::ObjectId loadDrainBlock(tSymbol& symbol);

// Whether the point is the start of the pipe's first or the end of its last drawn line.
bool isDrawnEnd(const tPipeline& pipe, const host::geom::Point3d& point);
// Adds a drawn line to the pipe's chain: before the first at the start (end 1), after the last at
// the end (end 3). A line whose far end does not meet the chain but whose near end does is turned
// round first, in the drawing too. Lines of no length and other ends add nothing.
void addDrawnSegment(tPipeline& pipe, int end, host::db::ObjectId line);
// The first line's start when it is an end of the second line, else its end when it is one.
bool sharedEndPoint(const tLineSeg& first, const tLineSeg& second, host::geom::Point3d& point);
// The pipe's drawn line that the line's start, else its end, lies on, and that line's end on the
// downstream side; false when the pipe's flow is not known yet or nothing touches.
bool findTouchingSegment(const tLineSeg& line, const tPipeline& pipe, int& index,
                         host::geom::Point3d& flowPoint);
// Sets the drawn ids of the connection and of the partner's matching connection.
void setConnDrawnIds(tEntityConn& conn, host::db::ObjectId id, bool setFirst, bool setSecond);

} // namespace DG

class CDgDrawer {
public:
    explicit CDgDrawer(CDgFiler* document) : document(document) {}

    // True when the output ran.
    bool draw();

    CDgFiler* document;
    DG::tDrawing drawing;
    int drainageType = 0;
    int netType = 0;
    double unit = 1.0;
    // The drawing's height of the building's ±0, which the roof and pipe heights are measured
    // from: 0 where the storeys are stacked; side by side, where the current storey's floor lies
    // at 0, that storey's elevation below it.
    double level = 0.0;
    double offset = 100.0;
    host::geom::Scale3d symbolScale;
    host::geom::Scale3d endSymbolScale;
    host::db::ObjectId pipeLayer;
    CString symbolFolder;
    // Corner points already taken by an oblique join: a second join moves further away.
    std::vector<host::geom::Point3d> usedPoints;

    // Oblique joins of the drawn pipes: right-angle corners are chamfered and pipes that end on
    // the side of another one join it at a slant, pointing downstream.
    void joinOwnSegments(DG::tPipeline& pipe);
    void connectPipelineEnds(DG::tPipeline& pipe);
    void drawTPeace(DG::tTPeace& tPiece);
    // The chamfer line cut across the corner of two lines, legs `leg` long; null when none.
    host::db::ObjectId connectCorner(tLineSeg& first, tLineSeg& second, double leg);
    // The slanted line by which `segment` joins `line`, `leg` along it towards the flow point;
    // null when none.
    host::db::ObjectId connectToLine(tLineSeg& segment, tLineSeg& line,
                                     const host::geom::Point3d& flowPoint, double leg);

    // The pipe-end outlet, its block inserted and turned along the direction.
    host::db::ObjectId insertEndSymbol(DG::tSymbol& symbol, const host::geom::Point3d& at,
                                       const host::geom::Vector3d& direction,
                                       const host::geom::Vector3d& normal);
    // The relief transition and service opening on a vertical of the pipe, where the ground
    // pipe lies below the relief height.
    void drawReliefSymbols(DG::tPipeline& pipe, host::db::ObjectId vertical);
    // Automatic bends at the corners of the drawn pipes.
    void runFittings();

private:
    void prepare();
    void eraseOldDrawing();
    void drawSystem(int system);
    void drawNet(DG::tNet& net);
    void drawRoof(DG::tRoof& roof);
    void writeDrainRecords(DG::tNet& net);
    void saveDrawing();
    void zoomToNet();
    // The model space's entities before this run wrote anything: what is there afterwards and
    // not in it was written by this run.
    std::vector<host::db::ObjectId> modelSpaceEntities() const;
    void recordWritten(const std::vector<host::db::ObjectId>& before);

    void drawSymbol(DG::tSymbol& symbol);
    void drawRoofDrain(DG::tSymbol& symbol);
    // The z of the height the pipe runs at (drawing units); false for a pipe on no roof.
    bool pipeHeight(DG::tPipeline& pipe, double& height);
    void drawPipeline(DG::tPipeline& pipe);
    void drawVerticals(DG::tPipeline& pipe);
    // The drain's first rain-water connection point in the drawing; false before it is drawn or
    // when its block has none.
    bool drainConnectionPoint(DG::tSymbol& drain, host::geom::Point3d& point);
    // Turns the drawn drain about its insertion point so that its x axis runs along the
    // direction in plan.
    void turnDrain(DG::tSymbol& drain, const host::geom::Vector3d& direction);
    // A two-point pipe lying on the drain's outlet is the drain's own stub: its partner is linked
    // to the drain and the stub leaves the net.
    void relinkDrainStub(DG::tSymbol& drain, DG::tPipeline& stub, const host::geom::Point3d& p,
                         const host::geom::Point3d& c);
    host::db::ObjectId drawLine(const host::geom::Point3d& from, const host::geom::Point3d& to);
    host::db::ObjectId insertReliefSymbol(DG::tPipeline& pipe, int symbolType,
                                          const CString& blockName, const host::geom::Point3d& at);
    // Whether the point is free for a join; a free point is taken.
    bool takePoint(const host::geom::Point3d& point);
    bool isTaken(const host::geom::Point3d& point) const;
    void addSymbolExtents(DG::tSymbol& symbol);
    void addLineExtents(const host::geom::Point3d& a, const host::geom::Point3d& b);
    host::db::ObjectId loadSymbolBlock(const CString& name);
    host::db::ObjectId netPipeLayer(int net);
    host::db::ObjectId symbolLayer();
};
