// Where the position labels of a wall's profiles go in a view: each label 500 in front of its
// profile's middle, 50 aside away from the wall's centre, pushed outwards from the centre in
// steps of 10 until it clears the labels placed before it.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <vector>

namespace bathsuite::walls {
class CInstwand;
}

namespace bathsuite::outputs {

// The label type and kind of the position labels.
inline constexpr const char* kProfileLabelGroup = "BP_Profile_Label";
inline constexpr int kProfileLabelKind = 11;

// The centre the labels are placed around: the first vertex, then the midpoint with each
// further vertex in turn.
host::geom::Point3d labelCentreOf(const std::vector<host::geom::Point3d>& vertices);

// A label may be pushed this many steps at most: where pushing cannot clear it (a profile in
// the wall's centre, or straight behind it in the view) it stays where the last step put it.
inline constexpr int kMaxLabelSteps = 1000;

struct LabelPlacement {
    std::vector<host::geom::Point3d> points; // one per attachment point, in order
    int stuck = 0;                           // labels left where the step bound stopped them
};

// The label points of the attachment points (the profiles' middles) in a view along `viewDir`.
LabelPlacement placeProfileLabels(const host::geom::Point3d& centre,
                                  const host::geom::Vector3d& viewDir,
                                  const std::vector<host::geom::Point3d>& attachments);

// A box on the sheet, in sheet millimetres.
struct SheetBox {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// Where the bubbles of radius `radius` go on the sheet beside the profiles they name (`profiles`,
// the boxes the profiles take on the sheet), inside `area` and clear of `obstacles` (what else
// the view shows there, such as its dimensions): each bubble on the nearest free place round its
// own profile, apart from every other bubble and off every profile. One centre per profile, in
// order; `stuck` counts those for which no free place was found within the area (they stay
// beside their profile all the same).
struct SheetPlacement {
    std::vector<host::geom::Point3d> centres;
    int stuck = 0;
};
SheetPlacement spreadBubbles(const std::vector<SheetBox>& profiles,
                             const std::vector<SheetBox>& obstacles, const SheetBox& area,
                             double radius);

// One position label per profile of the wall (block references "Profil" on the wall's fixing
// layer in model space), placed as above around the centre of the wall's body, in the view along
// `viewDir`, belonging to `viewport`: the frame of `POSNR_RAHMEN`, the position text of the
// profile's number, colour `POS_FARBE_NR`, the wall's text layer, scaled by two thirds of
// `POS_TXT_HOEHE`. The number of labels made.
int labelProfilePositions(host::db::ObjectId viewport, walls::CInstwand& wall,
                          const host::geom::Vector3d& viewDir);
// The same in the viewport's view (the plan view, looking down, for none).
void labelProfilePositions(host::db::ObjectId viewport, walls::CInstwand& wall);

} // namespace bathsuite::outputs
