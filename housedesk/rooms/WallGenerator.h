// CWallGenerator: architecture walls made from the building's contours: the contours prepared,
// parallel edges that face each other at a wall's thickness paired into wall records, one host
// wall per record on its storey's wall layer, corners joined and aligned walls merged, and the
// old walls of the chosen storeys replaced once the new ones stand.
#pragma once

#include "housedesk/building/Contour.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/mfc/CString.h"

#include <map>
#include <unordered_set>
#include <vector>

namespace housedesk::rooms {

// What a run reports while it works: the run asks whether to stop at its checks.
class CWallGeneratorProgress {
public:
    virtual ~CWallGeneratorProgress() = default;
    virtual void setStepRange(int steps) = 0;
    virtual void setDetailRange(int details) = 0;
    virtual void stepDone() = 0;
    virtual void detailStep() = 0;
};

class CWallGenerator {
public:
    CWallGenerator();

    // The whole run: contours prepared, walls found, created and joined; the old walls of the
    // chosen storeys are erased only when the run went through, all in one undo step. A run
    // that is cancelled or fails takes back the walls it made and leaves the drawing as it
    // was. True when the walls were replaced.
    bool run(CWallGeneratorProgress* progress);

    bool prepareContours();
    void FindWalls();
    void CreateWalls();
    void ConnectWalls();
    // Removes from `ids` the entities on a storey layer whose storey was not chosen; only with
    // a progress dialog (a run without one takes every storey).
    void filterBySelectedStoreys(std::vector<host::db::ObjectId>& ids) const;
    // The architecture walls of the chosen storeys that a wall found from the contours takes the
    // place of (walls on layers without a storey, and walls no found one replaces, are left
    // alone); their openings are noted to be made again in the new walls.
    void collectExistingWalls(std::vector<host::db::ObjectId>& ids);
    // The noted openings made again in the new walls that stand where they were.
    void CreateOpenings();
    // The wall record that takes the opening (its location may be moved onto the wall's
    // axis); -1 for none.
    int findWallForOpening(tWandOeffnung& opening) const;
    void replaceWallKey(int oldKey, int newKey);
    // Whether an opening of the drawing is anchored to the wall; the drawing's openings are
    // looked at once per joining pass, not once per wall.
    bool wallHasOpenings(host::db::ObjectId wall);

    void selectStorey(const CString& storeyKey) { m_selected[storeyKey] = 1; }
    void cancel() { m_cancel = 1; }
    bool cancelled() const { return m_cancel != 0; }
    int maxWallWidth() const { return m_maxWallWidth; }
    void setMaxWallWidth(int mm) { m_maxWallWidth = mm; }
    double drawingUnit() const { return m_unit; }
    void setDrawingUnit(double unit) { m_unit = unit; }
    const host::geom::Tol& tolerance() const { return m_tol; }
    void setTolerance(const host::geom::Tol& tol) { m_tol = tol; }
    void setProgress(CWallGeneratorProgress* progress) { m_progress = progress; }

    std::vector<building::CContour>& contours() { return m_contours; }
    std::vector<tKantenPaar>& walls() { return m_walls; }
    std::vector<tWandOeffnung>& keptOpenings() { return m_kept; }
    const std::vector<host::db::ObjectId>& createdWalls() const { return m_created; }

private:
    void stepDone();
    void detailStep();
    void setDetailRange(int n);
    void straightenJogs();
    void copyRoomsThroughStoreys();
    void cutAtRoofs();
    // The pairing of one contour's edges; false when the run was cancelled.
    bool pairEdges(int c);
    void absorbShortOpenEdges(building::CContour& contour);
    // What the run could not make as the contours say: the overlapping contours and the outline
    // stretches left without a wall. A run that goes through puts them in the report navigator in
    // place of the reports of the run before, and shows it when there are any.
    void report(const CString& text, host::db::ObjectId id, const host::geom::Point3d& at);
    void reportOverlappingContours();
    void reportOpenOutlineEdges();
    void publishReports();

    std::vector<building::CContour> m_contours;
    std::vector<building::tKonturInfo> m_roofs;
    std::vector<tKantenPaar> m_walls;
    std::vector<tWandOeffnung> m_kept;
    std::vector<host::db::ObjectId> m_keptFrom; // the old opening of each kept one
    host::geom::Tol m_tol;
    double m_unit = 1.0;
    int m_maxWallWidth = 800;
    CWallGeneratorProgress* m_progress = nullptr;
    std::map<CString, int> m_selected;
    int m_cancel = 0;
    // Per wall key, the contours whose segments carry it, while the walls are joined.
    std::vector<std::vector<int>> m_keyContours;
    std::unordered_set<host::db::ObjectId> m_wallsWithOpenings;
    bool m_openingsKnown = false;
    // Walls made by this run, taken back when it does not go through.
    std::vector<host::db::ObjectId> m_created;
    struct tWallReport {
        CString text;
        host::db::ObjectId id;
        host::geom::Point3d at;
    };
    std::vector<tWallReport> m_reports;
};

// The part of the segment's partner line above `part` of its edge (the part itself while the
// partner equals the edge).
host::geom::LineSeg3d liftOntoPartner(const building::tKonturSegment& segment,
                                      const host::geom::LineSeg3d& part);
// The segment of length `w` through the midpoint of `line`, at right angles to it in the plan.
host::geom::LineSeg3d perpendicularThroughMid(const host::geom::LineSeg3d& line, double w);
// The top line of the wall between edge `g` (part `c`) and its partner `q` (part `b`).
host::geom::LineSeg3d computeWallTopLine(const building::tKonturSegment& g,
                                         const host::geom::LineSeg3d& c,
                                         const building::tKonturSegment& q,
                                         const host::geom::LineSeg3d& b, const host::geom::Tol& tol,
                                         int typeC, int typeQ);
// The width of a pair of caps: their mean length rounded to whole drawing units.
double roundedWallWidth(double startCap, double endCap, double unit);

// A wall's roof profile: positions along the wall from its start, heights above its base.
struct tRoofProfile {
    std::vector<double> positions;
    std::vector<double> heights;
};
int collectRoofProfile(host::db::ObjectId wall, tRoofProfile& profile, bool reversed);
void simplifyRoofProfile(tRoofProfile& profile, const host::geom::Tol& tol);
void setRoofProfile(host::db::ObjectId wall, const tRoofProfile& profile);
bool hasRoofLine(host::db::ObjectId wall);
bool shareEndPoint(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b,
                   const host::geom::Tol& tol);
// 1 when a's start is nearer to b than a's end, else 3.
int nearerEnd(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b);
bool mergeAlignedWalls(CWallGenerator& generator, tKantenPaar& a, tKantenPaar& b);
// The wall's base line becomes `axis` (standing upright); false when the wall does not open or
// refuses the line.
bool setWallAxis(host::db::ObjectId wall, const host::geom::LineSeg3d& axis);
// The shortest distance between two segments.
double segmentDistance(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b);
void updateWallAxis(tKantenPaar& wall, const host::geom::LineSeg3d& axis);

// Erases the walls, their style overrides first; the number erased.
int eraseWalls(const std::vector<host::db::ObjectId>& ids, CWallGeneratorProgress* progress);

// The command CreateWalls: the dialog run modally on the module's resources.
void cmdCreateWalls();

} // namespace housedesk::rooms
