// CVorwand: the pre-wall, forms 0 to 4 of an installation wall: its frame, dimensions, corner
// points, face planes, openings and neighbour links.
#pragma once

#include "bathsuite/walls/CInstwand.h"

#include "platform/archlink/ArchLink.h"

#include "platform/cadkitdb/CNet.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bathsuite::walls {

class CVorwand : public CInstwand {
public:
    // One opening in wall coordinates (x along the wall from the start, z above the floor).
    struct tOpening {
        double x = 0.0;
        double z = 0.0;
        double width = 0.0;
        double height = 0.0;
        // 0 through the wall; a recess reaches this far into it.
        double recessDepth = 0.0;
        // 0 an opening or a recess open to the front, 1 a recess open to the back.
        int kind = 0;
        // Edges on the wall's border that stay open: 1 left, 2 right, 4 bottom, 8 top.
        int openEdges = 0;
    };

    // The number of body vertices of a wall type (8, 10 or 12); 0 for a type no pre-wall has.
    static int outlineVertexCount(int type);

    CVorwand();
    ~CVorwand() override;

    void reset();

    // Parameters to corner points and body vertices (fromParameters), or the frame and the
    // dimensions from the body vertices; both end with the same derivation. 1 on success, 0 when
    // the wall has too few vertices or no depth.
    int computeGeometry(bool fromParameters);

    bool getSideAngle(const host::geom::Point3d& point, double& angle) override;
    bool getSideAxesAt(const host::geom::Point3d& point, host::geom::Vector3d& direction,
                       host::geom::Vector3d& normal, host::geom::Vector3d& up) override;
    double getDepth() override { return depth; }
    double getHeightAt(const host::geom::Point3d& point, double size) override;
    bool hasFlatTop() override;
    bool setHeight(double height) override;
    bool createLayout(host::db::ObjectId& layout) override;
    bool load(int withNeighbours) override;
    bool check() override;
    bool draw() override;
    // Decides from the drawing around the wall whether it stands in front of a wall or free as a
    // partition, what its back and ends meet, which body stands behind it and the mitres of its
    // ends; false after an angle the rail system cannot build.
    bool connectNeighbours() override;
    // The dialog's measures into the wall: the form from the tab, points to pick again, heights
    // above the raw floor, lengths, kinks, depth and slope.
    bool getFromDialog(CVorwandDlg* dialog) override;
    // The wall's measures into the dialog, its tab selected (a wall of type 4 keeps the tab).
    bool setToDialog(CVorwandDlg* dialog) override;
    // Draws a new wall from the dialog (null `existing`) or changes the wall of that body: asks
    // for what the dialog leaves open, finds the neighbours, checks and draws the wall, moves
    // the parts with a changed depth and rebuilds the frame as AUTO_KOMPLETT says. `out` is the
    // body afterwards, or `existing` when nothing was made.
    void applyDialog(host::db::ObjectId& out, CVorwandDlg* dialog, host::db::ObjectId existing);
    // The base groups and the openings: per opening the vertices of its four front corners, its
    // kind and its recess depth.
    bool storeXData() override;
    // Couples this wall with the pre-walls and corner walls its ends, front and back meet: fills
    // the neighbour pointers and lists of both walls; with mode above 0 holds every coupling
    // against the rail system's rules. Without partner the candidates are the drawing's other
    // pre-wall bodies, kept by this wall as long as it lives. False after a refused coupling.
    bool updateCouplings(CVorwand* partner, int mode);
    // Asks on the command line for every value still open (-1; a length of -2 reaches the next
    // wall): the back line or a wall line with the distance from its corner, the length, the
    // kinks, the depth, the heights and the side the wall is built on; then computes the
    // geometry. `partition` 1 for a partition wall, 0 for a pre-wall against a building wall.
    // False when a prompt was cancelled.
    bool placeInteractively(int partition);

    // The body's floor vertex 1 to 4 or top vertex 5 to 12 in world coordinates.
    host::geom::Point3d worldVertex(int n) const;

    bool checkKinks();
    bool checkLength();
    bool checkHeight();
    bool checkDepth();
    bool checkPrefabrication();
    // Removes with a message every opening that breaks a rule, clips, flags and sorts the rest;
    // false when one was removed.
    bool checkOpenings();
    // Takes over the building's windows and doors that stand on the back line, ahead of the
    // wall's own openings; 1 when there was one.
    int collectBuildingOpenings();
    // Appends the opening and checks the openings; with redraw, draws the wall. 1 on success.
    int addOpening(double x, double z, double width, double height, bool redraw, double recessDepth,
                   int kind);

    // Moves the wall's fixings and accessories of one half (by the old depth) with a change of
    // depth: the front half by the change, the back half against it.
    void moveAttachedParts(double change, bool frontHalf);

    // Mode 1 rebuilds this wall's frame, mode 2 also those of the walls coupled with it, and
    // reports the weight; any other mode does nothing.
    void rebuildAndCheckWeight(int mode);
    // The bodies of the walls coupled with this one now (couplings computed afresh), each once:
    // the neighbours at its ends, the walls at its front and back ends, then the walls along
    // its front and back.
    std::vector<host::db::ObjectId> coupledWallBodies();

    // Keeps one piece of the wall and redraws it: mode 0 the first `value` mm of its length,
    // 1 the last, 2 the part below the height `value`, 3 the part above the height of that many
    // mm under its top. `out` is the body when neighbours, check and drawing succeeded, else
    // null.
    void cutPart(host::db::ObjectId& out, double value, int mode);

    // The position of the point in the list, from 0; -1 when it is not there.
    static int indexOfNetPoint(const CNetPoint* point, const std::vector<CNetPoint*>& list);

    double getInnerDepth() const;
    bool canHaveZwAussteifung(int first, int second) const;
    int getEndFlag(int end) const;

    // The local floor point n (1 to 4) and top point n (5 to 12).
    const host::geom::Point3d& localPoint(int n) const;

    int topBounded[3] = {1, 1, 1};
    int endAdjoined[2] = {0, 0};
    int endCladded[2] = {0, 0};
    int shallow = 0;
    int intermediateStiffening = 0;
    host::db::ObjectId startContactId;
    host::db::ObjectId endContactId;
    host::db::ObjectId contactIdMoved;
    double roomHeight = 0.0;
    int startCondition = 0;
    int endCondition = 0;
    int backCondition = 3;
    host::geom::Vector3d xAxis{1.0, 0.0, 0.0};
    host::geom::Vector3d yAxis{0.0, 1.0, 0.0};
    host::geom::Vector3d zAxis{0.0, 0.0, 1.0};
    host::geom::Matrix3d toWorld;
    host::geom::Matrix3d toWall;
    // Numbered from 1 as the body's vertices: floor points 1 to 4, top points 5 to 12 in
    // elements 1 to 8.
    std::array<host::geom::Point3d, 5> floorPoints{};
    std::array<host::geom::Point3d, 9> topPoints{};
    host::geom::Point3d startPoint;
    host::geom::Point3d endPoint;
    host::geom::Point3d planOrigin;
    host::geom::Point3d planOffset;
    double length = 0.0;
    double depth = 0.0;
    double endExtension = 0.0;
    double startExtension = 0.0;
    double endAngle = 0.0;
    double startAngle = 0.0;
    double height1 = 0.0;
    double height2 = 0.0;
    double height3 = 0.0;
    double height4 = 0.0;
    double kinkOrigin = 0.0;
    double fullLength = 0.0;
    double kink1Position = 0.0;
    double kink2Position = 0.0;
    double topRise = 0.0;
    double flatTopDepth = 0.0;
    double direction = 0.0;
    double crossSlope = 0.0;
    double slope1 = 0.0;
    double slope2 = 0.0;
    double slope3 = 0.0;
    int startCompare[3] = {-2, -2, -2};
    int endCompare[3] = {-2, -2, -2};
    int startCouplingKind = 0;
    int endCouplingKind = 0;
    // Walls coupled with or standing against this one; owned by whoever loaded them.
    CVorwand* startNeighbour = nullptr;
    CVorwand* endNeighbour = nullptr;
    CVorwand* frontWallAtStart = nullptr;
    CVorwand* frontWallAtEnd = nullptr;
    CVorwand* backWallAtStart = nullptr;
    CVorwand* backWallAtEnd = nullptr;
    CVorwand* contactWall = nullptr;
    std::vector<CVorwand*> frontWalls;
    std::vector<CVorwand*> backWalls;
    // The walls that the coupling search loaded and linked to this one; the neighbour pointers
    // above point into them.
    std::vector<std::unique_ptr<CInstwand>> couplingCandidates;
    host::geom::Plane floorPlane;
    host::geom::Plane frontPlane;
    host::geom::Plane backPlane;
    host::geom::Plane startPlane;
    host::geom::Plane endPlane;
    std::array<host::geom::Plane, 3> topPlanes{};
    std::array<host::geom::Plane, 2> kinkPlanes{};
    // Working storage of the body mesh, rebuilt on every draw.
    std::vector<CNetLine> frontOutlineLines;
    std::vector<CNetLine> backOutlineLines;
    std::vector<CNetLine> frontOpeningLines;
    std::vector<CNetLine> backOpeningLines;
    std::vector<CNetLine> frontRays;
    std::vector<CNetLine> backRays;
    std::vector<CNetLine> frontSplitLines;
    std::vector<CNetLine> backSplitLines;
    std::vector<tOpening> openings;
    CNet frontNet;
    CNet backNet;
    CNet recessNet;
    int firstOpeningPoint = 0;

    // The body mesh from the corner points (computeGeometry first) and the openings, into `net`;
    // steps 3 to 8 return 1 on success and 0 on failure.
    int buildBody();
    void buildOutlines();
    void addOpeningRectangles();
    int divideFaces();
    int unlinkOpenEdges();
    int assignVertices();
    int addFrontBackFaces();
    int addRevealFaces();
    int addSideFaces();
    void buildSteepTopFaces();

private:
    struct FaceWork;
    bool isRoomHigh() const;
    int freeEndCount() const;
    // The height an opening may reach under the top; whether it may be open at the top.
    double openingTopLimit(const tOpening& opening, bool& openTopAllowed) const;
    int divideFace(FaceWork& face);
    CNetPoint* backOf(const CNetPoint* front) const;
    void emitFan(const std::vector<CNetPoint*>& ring);
    void emitQuads(const std::vector<CNetPoint*>& points, bool closingEdgeVisible);
    // The ring walked from `from` over `to`, always turning to the neighbour with the smallest
    // (or largest) connection angle; none when a point has no way on or the walk does not close.
    std::optional<std::vector<CNetPoint*>> walkRing(CNetPoint* from, CNetPoint* to,
                                                    bool largest) const;
    CNetPoint* neighbourStraightUp(const CNetPoint* point) const;
    // The neighbour of `current` (other than `previous`) with the smallest or largest connection
    // angle in the wall's plane: the sharpest left or right turn.
    CNetPoint* nextOnRing(const CNetPoint* previous, const CNetPoint* current, bool largest) const;

    int deriveFromVertices();
    void deriveTopOfType(double z0);

    struct NeighbourSearch;
    // Moves the candidates that are linked to this wall into couplingCandidates.
    void keepLinked(std::vector<std::unique_ptr<CInstwand>>& candidates);
    void searchBacking();
    bool followLine(NeighbourSearch& search, const host::geom::Point3d& S,
                    const host::geom::Point3d& E, int group, host::geom::LineSeg3d line);
};

// A layer's colour: its colour index (256, by layer, is the default of a colour that is not
// known) and its true colour (-1 none).
struct LayerColor {
    int colorIndex = 256;
    std::int32_t trueColor = -1;
};
// The colour of the layer of that name in the working drawing; the default colour when there is
// no such layer.
LayerColor getLayerColor(const CString& layerName);

// Keeps the host's global geometric tolerance for a scope: writes it back at the end, whatever
// was set meanwhile.
class ToleranceGuard {
public:
    ToleranceGuard() : m_saved(host::geom::Tol::global()) {}
    ~ToleranceGuard() { host::geom::Tol::global() = m_saved; }
    ToleranceGuard(const ToleranceGuard&) = delete;
    ToleranceGuard& operator=(const ToleranceGuard&) = delete;

private:
    host::geom::Tol m_saved;
};

// The point a part of the wall is placed by: its attribute "MATERIAL_POINT" when it has one, else
// its insertion point; the origin when the block reference does not open.
host::geom::Point3d getMaterialPoint(host::db::ObjectId blockRef);

// BP_DrawOpening: a window drawn into a pre-wall by its two ends, sill height, width and height.
void drawOpeningCommand();
// BP_CutWall: a pre-wall cut in two at a picked point, along its length or across its height.
void cutWallCommand();

// The wall body of a body, or of a fixing or accessory linked to one; null otherwise.
host::db::ObjectId getWallBodyOfPart(host::db::ObjectId id);
// The component key of the entity's layer ("BEFEST" for a fixing, "BTZUB" for an accessory);
// empty when the layer name does not follow the framework's scheme.
CString layerComponentOf(host::db::ObjectId id);
// Loads the wall with a body crossing the square of one drawing unit around the point.
bool loadWallAtPoint(CVorwand& wall, const host::geom::Point3d& point, int withNeighbours);
// Loads the wall whose edge is the line either way: face 0 the start face's floor edge, 1 the
// end face's, otherwise the front (side 0) or back (side 1) floor edge.
bool loadWallAtLine(CVorwand& wall, const host::geom::LineSeg3d& line, int side, int face,
                    int withNeighbours);

// A net point's mesh vertex; 0 when it has none.
int netPointVertex(const CNetPoint* point);
// Where the openings' groups of a body record of that version begin: just after its base groups.
std::size_t openingsXDataStart(const RESBUFCLASS& xdata, int version);
// The openings' groups of a body record from `position` on (just after the base groups) by the
// record's version: 2 and later with a count, 1 none, 0 as long as another opening follows.
void readOpeningsXData(const RESBUFCLASS& xdata, std::size_t position, int version,
                       std::vector<int>& vertices, std::vector<int>& kinds,
                       std::vector<double>& recessDepths);

// out = the point scaled by the drawing unit (up: times, down: divided), turned by the angle
// about the origin and shifted in plan; z is scaled but never shifted. A drawing unit that is not
// a positive number counts as 1.
host::geom::Point3d& transformPlanPoint(host::geom::Point3d& out, const host::geom::Point3d& shift,
                                        double angle, const host::geom::Point3d& point,
                                        bool scaleUp);
// Carries a point from the plan frame of one wall into the plan frame of another.
void mapPlanPoint(const CVorwand& from, const host::geom::Point3d& point, const CVorwand& to,
                  host::geom::Point3d& out);

// The frame construction is another subsystem built on the walls: it tells the walls how a
// wall's frame is rebuilt. The builder builds the frame of the body interactively and returns
// its weight in kg; none when no construction was built.
using WallFrameBuilder = std::function<std::optional<double>(host::db::ObjectId body)>;
void setWallFrameBuilder(WallFrameBuilder builder);
// Builds the body's frame through the builder set; none without a builder or a frame.
std::optional<double> buildWallFrame(host::db::ObjectId body);
// Whether the last frame built through buildWallFrame was given up because the wall's modules
// could not be settled (the modules were put back where they stood); the construction says so
// through noteFrameModulesUnsettled.
bool frameModulesUnsettled();
void noteFrameModulesUnsettled();
// The weight line of a rebuilt wall; a prefabricated wall heavier than the pre-assembly
// maximum also gets the warning.
void printWallWeight(const CString& displayName, double weight, int prefabricated);

// The plan lines of the building walls (group 1), light walls (2) or installation-wall bodies
// (3) of the storey (the current one when empty) in the level plane at z, less the excluded
// entities.
std::vector<archlink::EntityLine> wallLinesInPlane(int group, const CString& storey, double z,
                                                   const std::vector<host::db::ObjectId>& excluded);

// Whether the rail system allows wall W coupled with wall A: side 0 when W stands against A's
// front, 1 against its back, -1 otherwise; end 0 when A's start meets W, 1 its end, -1 otherwise.
// Records how the walls compare in depth, height and length; rules of mode 2 and above are those
// of the frame construction. A refusal is shown at the vertex it concerns.
bool checkCoupling(CVorwand& a, CVorwand& w, int side, int end, int mode);

} // namespace bathsuite::walls
