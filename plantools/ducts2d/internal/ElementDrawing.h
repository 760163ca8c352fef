// What every duct element routine shares: the drawing context set up from the run record, end
// lines with their element record, the hatch, flanges, labels and the group.
#pragma once

#include "plantools/ducts2d/Kanal2dRun.h"
#include "platform/cadkitarx/AcDbDrawContext.h"
#include "platform/host/db/Ads.h"

#include <vector>

namespace Kanal2d::internal {

// The angle of the direction from a to b in the drawing plane.
double planeHeading(const host::geom::Point3d& a, const host::geom::Point3d& b);
// A point moved by the distance in the direction (radians); z kept.
host::geom::Point3d polarPoint(const host::geom::Point3d& p, double angle, double distance);
// The label angle of an end line running in `lineAngle`: normalised to [0, 2 pi) and turned by
// half a turn when it lies in (90, 270] degrees, so that labels read from below or the right.
double labelAngle(double lineAngle);
// Whether labelAngle turns that angle.
bool isTurnedLabel(double lineAngle);
// A new selection set of the ids in their order; false, with nothing made, for none.
bool idArrayToSelectionSet(const std::vector<host::db::ObjectId>& ids,
                           host::db::ads_name selection);

// The entities a crossing selection with both corners at the point (world) takes; with a storey
// key, only those on that storey's layers or on layers naming no storey.
std::vector<host::db::ObjectId> ductEntitiesAt(const host::geom::Point3d& world,
                                               const CString& storey = {});
// The pick of an entity with the prompt (translated); the point snapped to the nearest point on
// it. False when nothing was picked.
bool pickDuctEntity(const char* prompt, host::db::ObjectId& id, host::geom::Point3d& point);
// The label colour that belongs to the text height; COLOR_FREI for any other height.
int ductTextColour(double height);

class ElementDrawing {
public:
    // The common set-up: properties, heading from `first` to `second`, fill settings.
    ElementDrawing(tRun& run, const host::geom::Point3d& first, const host::geom::Point3d& second);

    AcDbDrawContext& dc() { return m_dc; }
    tRun& run() { return m_run; }
    double unit() const { return m_run.unitFactor; }

    // An outline entity joins the hatch boundary.
    host::db::ObjectId outline(host::db::ObjectId id);
    // An end line drawn by `draw` with the element record in the context: 1001, 1070 code, then
    // 1040 height and 1041 width (rectangular) or 1042 diameter (round), millimetres. It joins
    // the hatch boundary.
    template <typename Draw>
    host::db::ObjectId endLine(int code, double height, double width, Draw draw)
    {
        addRecord(code, height, width);
        const host::db::ObjectId id = draw();
        m_dc.Empty();
        return outline(id);
    }
    // The hatch of the boundary collected so far, recorded for the group, when the run fills.
    void hatch();
    // A flange across the end line whose centre is `centre`, the duct running in `heading`,
    // of the width plus the flange width on each side. Nothing when the run has no flanges or
    // is round.
    void flange(const host::geom::Point3d& centre, double heading, double width);
    // The sizes of an opening at the centre of its end line, the line running in `lineAngle`:
    // the width 0.25 s above, the height 1.25 s below (s the label size).
    void labelOpening(const host::geom::Point3d& centre, double lineAngle, double width,
                      double height);
    // A text at the point in the label style, at the angle.
    void label(const host::geom::Point3d& at, double angle, const CString& text);
    // The label size: text height x scale x unit factor.
    double labelSize() const;
    // The group of everything drawn; null when nothing was.
    host::db::ObjectId group(host::db::ObjectId& id);

    // The element record in the context for every entity made until it is emptied: 1042 the
    // width as diameter when `round`, else 1040 height and 1041 width.
    void addRecord(int code, double height, double width)
    {
        addRecord(code, m_run.isRound != 0, height, width);
    }
    void addRecord(int code, bool round, double height, double width);
    // An end line from a to b with its record (round or rectangular whatever the run is); it
    // joins the hatch boundary.
    host::db::ObjectId recordLine(int code, bool round, double height, double width,
                                  const host::geom::Point3d& a, const host::geom::Point3d& b);
    // A flange across an end of any duct shape: the width plus the flange width on each side.
    void flangeAcross(const host::geom::Point3d& centre, double heading, double width);
    // A filled triangle, recorded for the group: by layer, or in the current colour when the
    // run draws without layer management.
    host::db::ObjectId solid(const host::geom::Point3d& a, const host::geom::Point3d& b,
                             const host::geom::Point3d& c);
    // A block of the standard data folder, by its path there without extension ("Duct\\Mond"),
    // recorded for the group; null when the file is missing.
    host::db::ObjectId insertBlock(const char* path, const host::geom::Point3d& at, double rotation,
                                   double xScale, double yScale);

private:
    tRun& m_run;
    AcDbDrawContext m_dc;
};

} // namespace Kanal2d::internal
