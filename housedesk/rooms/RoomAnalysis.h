// CRoomAnalysis: the context of one room-capture run (settings read at its start, the contours,
// roofs and wall elements collected, the rooms, storeys and building sections derived, the label
// candidates and the run's report state), with the records it holds.
#pragma once

#include "housedesk/building/Contour.h"
#include "housedesk/building/RoomData.h"

#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace basekit {
class CNode;
}

namespace housedesk::rooms {

class CProjektBaum;

// A list with the grow length of the host's arrays; moving one hands over its elements and
// leaves the source empty with grow length 8.
template <typename T> struct tRaList {
    std::vector<T> items;
    int growLength = 8;

    tRaList() = default;
    tRaList(const tRaList&) = default;
    tRaList& operator=(const tRaList&) = default;
    tRaList(tRaList&& other) noexcept : items(std::move(other.items)), growLength(other.growLength)
    {
        other.items.clear();
        other.growLength = 8;
    }
    tRaList& operator=(tRaList&& other) noexcept
    {
        items = std::move(other.items);
        growLength = other.growLength;
        other.items.clear();
        other.growLength = 8;
        return *this;
    }
    std::size_t size() const { return items.size(); }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
};

// A floor, ceiling, wall or opening surface of a room.
struct tFlaecheInfo {
    int kind = 0;
    int orientation = 0; // 1..8 compass of a wall, 9 floor or ceiling, 10 opening
    tvxFlaecheMitPunkten outline;
    int exposure = -1; // -1 not examined, 0 covered by the neighbouring storey, 1 not
    int neighbourRoom = -1;
    int roofContour = -1;
    double neighbourHeatingTemp = 0.0;
    double neighbourCoolingTemp = 0.0;
    double area = 0.0;
    double netArea = 0.0;
    double sectorRemainder = 0.0;
    int adjacency = 0;
    host::geom::Vector3d normal;
    CString name;

    // This surface lies wholly above `other`: their extents' diagonals overlap in plan and its
    // lowest point is above the other's highest.
    bool isAbove(const tFlaecheInfo& other, double tol) const;
    // A window or door kind (1 or 5).
    bool isOpeningKind() const { return kind == 1 || kind == 5; }
};

struct tSubbauteilInfo : tFlaecheInfo {
    double width = 0.0;
    double height = 0.0;
    double sillHeight = 0.0;
    double glazing = 1.0;
    int noOpeningBelow = 0;
    host::db::ObjectId openingId;
};

struct tBauteilInfo : tFlaecheInfo {
    double length = 0.0;
    double height = 0.0;
    double topElevation = 0.0;
    host::db::ObjectId wallId;
    tRaList<tSubbauteilInfo> openings;

    tSubbauteilInfo& appendSubbauteil(int growLength);
    // True when the outline is a rectangle (4 points, sides 0 and 2 parallel, 1 and 3 too):
    // the vertical pair of sides gives the height, the other the length.
    bool takeRectangleSize(double tol);
    // Cuts the wall's outline to the sloped ceilings from roof contours among `ceilings`, or
    // raises its top to a roof above it; `segment` is the contour segment the wall stands on.
    void clipWallUnderRoof(const tRaList<tFlaecheInfo>& ceilings,
                           const host::geom::LineSeg3d& segment, double tol);
};

struct tRaumInfo {
    int contourIndex = -1;
    double netFloorArea = 0.0;
    double grossFloorArea = 0.0;
    double netVolume = 0.0;
    double grossVolume = 0.0;
    int orientation = -1; // 1 clockwise, 0 counter-clockwise, -1 not known
    building::CRoomData roomData;
    tRaList<tFlaecheInfo> floors;
    tRaList<tFlaecheInfo> ceilings;
    tRaList<tBauteilInfo> walls;

    // 0 floor, 1 ceiling; a grow length above 0 is set first.
    tFlaecheInfo& appendFlaeche(int which, int growLength);
    // The grow length is always set.
    tBauteilInfo& appendBauteil(int growLength);
};

struct tUmrissInfo {
    tvxFlaecheMitPunkten outline;
    int nested = -1; // 1 inside a larger storey outline, 0 not
};

struct tGeschossInfo {
    CString name;
    int ground = -1;
    CString storeyKey;
    host::geom::Point3d refPoint{-1, -1, -1};
    double storeyHeight = 0.0;
    double clearHeight = 0.0;
    double slabThickness = 0.0;
    double thirdLength = 0.0;
    double sillHeight = 0.0;
    int level = 0;
    tRaList<tUmrissInfo> outlines;
    CString secondName;
    tRaList<int> roomIndices;

    tUmrissInfo& appendOutline(int growLength);
    bool hasRefPoint() const;
};

struct tKantenPaar {
    int kind = -1; // 0 wall, 1 curtain wall, 2 column
    host::db::ObjectId id;
    CString storeyKey; // the storey its layers name; empty for none
    host::geom::LineSeg3d axis;
    host::geom::LineSeg3d topLine;
    double width = 0.0;
    double height = 0.0;
    int firstContour = -1;
    int partnerContour = -1;
    int exterior = 0;

    // Where other walls join this wall element in its middle, on `segment` strictly between its
    // ends, ordered from the segment's start; their number.
    int connectionPoints(const host::geom::LineSeg3d& segment,
                         std::vector<host::geom::Point3d>& points) const;
};

struct tWandOeffnung {
    int kind = -1;
    host::db::ObjectId id;
    host::db::ObjectId styleId;
    double width = 0.0;
    double height = 0.0;
    host::geom::Point3d location;
    host::geom::Vector3d direction;
    host::geom::LineSeg3d line;
    unsigned char flipX = 0;
    unsigned char flipY = 0;
};

class CRoomAnalysis {
public:
    CRoomAnalysis();
    ~CRoomAnalysis();
    CRoomAnalysis(const CRoomAnalysis&) = delete;
    CRoomAnalysis& operator=(const CRoomAnalysis&) = delete;

    // Adds a report to the drawing's report dictionary under the run's category; an error (0)
    // or warning (1) sets its flag whether or not the drawing has a report dictionary.
    void report(const CString& text, int type, host::db::ObjectId id,
                const host::geom::Point3d& point = kNoReportPoint);

    // Whether some segment matched to a wall element has an opening of that element along it.
    bool segmentsHaveOpenings(const building::CContour& contour) const;
    // The text naming a wall element in the building records: style, exterior or interior and
    // the rounded thickness for walls; the style for curtain walls and columns.
    CString describeWallElement(const tKantenPaar& element) const;
    // Unites `b` into `a` (a second try after cleaning both); a small first hole left by the
    // union is dropped. False when the two do not unite.
    bool uniteAreas(tvxFlaecheMitPunkten& a, tvxFlaecheMitPunkten& b) const;
    bool getElementOffset(host::db::ObjectId id, host::geom::Point3d& offset) const;

    // Prepares a room's contour for its components: segments merged along and split at the
    // junctions of their walls, the direction decided, the gross outline built through the
    // wall axes and exterior faces, gross lengths and the net and gross floor areas set.
    void computeRoomGeometry(tRaumInfo& room);
    // Marks an untyped contour as room (1) or shaft (2) on the contour and its area.
    void classifyRoomOrShaft(building::CContour& contour, bool keepUntyped);
    void readRoomNumberLayerKey();
    // The label candidates that lie in the room's outline at its elevation; their number.
    int labelCandidatesInRoom(const tRaumInfo& room, std::vector<host::db::ObjectId>& ids) const;
    // The run of the command: the drawing checks, the room finding, the labels. 1 when the
    // capture ran to its end.
    int Run();
    // 1 when the drawing can be captured: architecture objects, the layer manager and a storey
    // part in the layer key; reads the unit, the tolerance and the drawing mode.
    int checkDrawing();
    // Storeys, sections, rooms and their walls from the drawing's contours and walls; false when
    // an error was reported on the way (or the user stopped the run).
    bool FindRooms();
    int collectWallElements();
    // The architecture spaces of model space and of the external references' blocks, with
    // their owning reference and offset; their number.
    int collectSpaces();
    int collectSpacesOf(host::db::ObjectId record, host::db::ObjectId owner,
                        const host::geom::Point3d& offset);
    // Every space becomes room contours (holes for its inner rings) with a label and the room
    // data its property sets give through the mapping the user confirms.
    void convertSpaces();
    // The room contour round a picked point (world coordinates) from the walls that enclose it:
    // a room contour area made along their inner faces on the layer of the wall the search
    // started at, loaded into `contour`; false when no closed ring of walls was found.
    bool findRoomContourAt(const host::geom::Point3d& point, building::CContour& contour);
    int collectWallElementsOf(host::db::ObjectId record, const host::geom::Point3d& offset);
    int findBuildingSection(const building::CContour& outline);
    int findStoreyOfContour(const building::CContour& contour) const;
    int findWallElement(host::db::ObjectId id) const;
    // Sets the key of the contour's segments to the wall elements they lie along.
    void assignWallsToSegments(building::CContour& contour);
    void markExteriorWalls(const building::CContour& outline);
    // Copies of the rooms with their own height into the storeys above that they reach.
    void addTallRoomCopies(const std::vector<int>& tallRooms);
    // Warns of every room contour that overlaps another room contour of its storey.
    void reportOverlappingRooms();
    // Where other walls join wall element `key` in its middle, on `segment` strictly between
    // its ends, ordered from the segment's start (tKantenPaar::connectionPoints, with the walls
    // of the plan grid and the joining walls kept per element for the run).
    int junctionPoints(int key, const host::geom::LineSeg3d& segment,
                       std::vector<host::geom::Point3d>& points);
    // The storeys with their rooms, areas and wall counts on the command line.
    void printSummary() const;

    // Enters a storey outline into the storeys of a building section: the storey's position in
    // the section or the index of a new storey record; -1 when the outline is not entered.
    int addStoreyOutline(const building::CContour& outline, std::vector<int>& section, int nested);
    // In stacked mode, lowers contours drawn a little above their storey and moves those at the
    // height of another storey to its layer, in the drawing and in memory. True when no error
    // has been reported so far.
    bool correctContours();

    // Labels and names of all rooms.
    void findLabels();
    int collectLabelCandidates();
    // True when a label block was taken over (the name then stays) or a name was found.
    bool findLabelText(tRaumInfo& room, CString& name);
    bool isRoomNumberLayer(const CString& layer) const;

    // ---- room components and building records
    // Floors and ceilings of every room, split by the rooms below and above.
    void CalcRoomMarkers();
    // The initial ceilings of a room (sloped ones from roof contours) and its volumes.
    void calcCeilings(tRaumInfo& room, const building::CContour& contour,
                      const tGeschossInfo& storey);
    // Wall components with their openings along every room's contour.
    void CalcWallMarkers();
    // The wall face over the common part of the wall's baseline and the segment, and the
    // wall's normal; false when the wall cannot be opened or does not overlap the segment.
    bool facePolygonOfWall(host::db::ObjectId wall, const host::geom::LineSeg3d& segment,
                           const host::geom::Point3d& offset, double height,
                           std::vector<host::geom::Point3d>& polygon,
                           host::geom::Vector3d& normal) const;
    // The room of the storey across the segment's wall element from room `roomIndex`; -1 none.
    int findRoomAcrossSegment(const tGeschossInfo& storey, int roomIndex, int segmentIndex) const;
    // Compass code 1..8 of a plan direction against the north angle (0 for none) and the
    // remainder of its angle beyond the sector's reference angle.
    static int orientationCode(const host::geom::Vector3d& direction, double northAngle,
                               double& remainder);
    // The checks, the components and then the building records and the project tree.
    void CreateMarkers();
    void createRoomRecords(const tRaumInfo& room, const tGeschossInfo& storey,
                           host::db::ObjectId flat, basekit::CNode* flatNode);
    void calcSillHeight(tGeschossInfo& storey);
    CProjektBaum& projectTree() { return *m_projectTree; }

    // The user stops a long run with Escape; set once asked and seen.
    bool cancelled = false;

    // The corners of the last gross outline computeRoomGeometry built.
    const std::vector<host::geom::Point3d>& grossOutline() const { return m_grossOutline; }

    static constexpr host::geom::Point3d kNoReportPoint{
        1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308};

    double drawingUnit = 1.0;
    host::geom::Tol tolerance;
    int drawingMode = 0;
    std::vector<building::CContour> contours;
    std::vector<building::tKonturInfo> roofs;
    tRaList<tKantenPaar> walls;
    tRaList<tRaumInfo> rooms;
    tRaList<tGeschossInfo> storeys;
    std::vector<std::vector<int>> sections;
    std::vector<host::db::ObjectId> type2WallIds;
    // The storeys whose layers hold wall elements, each once.
    std::vector<CString> wallStoreys;
    std::vector<host::db::ObjectId> spaceIds;
    std::unordered_map<host::db::ObjectId, host::db::ObjectId> ownerMap;
    std::unordered_map<host::db::ObjectId, host::geom::Point3d> offsetMap;
    std::map<std::string, int> roofStoreyMap;
    CString roomNumberLayerKey;
    CString roomNumberLayerName;
    std::vector<host::db::ObjectId> labelCandidateIds;
    std::vector<host::geom::Point3d> labelCandidatePoints;
    CString reportCategory;
    int errorFlag = 0;
    int warningFlag = 0;

private:
    // The wall elements by plan cell, built once the walls are sorted, so that a segment looks
    // only at the walls near it; valid while the wall list keeps the length it was built for.
    void buildWallGrid();
    void wallsNear(const host::geom::LineSeg3d& segment, double reach,
                   std::vector<int>& indices) const;

    std::vector<host::geom::Point3d> m_grossOutline;
    std::unique_ptr<CProjektBaum> m_projectTree;
    std::unordered_map<std::int64_t, std::vector<int>> m_wallGrid;
    double m_wallGridCell = 0.0;
    std::size_t m_wallGridCount = static_cast<std::size_t>(-1);
    double m_wallGridReach = 0.0;
    // Centre lines of the walls that join an element in its middle, by element index.
    std::vector<host::geom::LineSeg3d> junctionLinesOf(int key) const;
    std::unordered_map<int, std::vector<host::geom::LineSeg3d>> m_junctionLines;
};

} // namespace housedesk::rooms
