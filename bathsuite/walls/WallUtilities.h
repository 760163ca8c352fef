// Small operations the wall commands, the construction and the wall outputs share: moving a
// component with its group, mounting slots of component blocks, a marker that points at a
// problem, the wrapping of list texts and the elevations of a storey.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <optional>

namespace bathsuite::walls {

// The block of frame feet, which stay on the floor when their group moves up or down.
inline constexpr const char* kFrameFootBlock = "Gestellfuss";

// Moves the entity by the offset; with the group, every other member of each group that holds it
// moves once too (frame feet without the offset's Z). Nothing moves when the entity or the group
// dictionary does not open.
void transformComponentGroup(host::db::ObjectId entity, const host::geom::Vector3d& offset,
                             bool withGroup);

// Shows or hides the layers of a layer component for the time of a scope: the state wanted is
// applied when the layers are in the other one, and the earlier state comes back at the end.
class LayerComponentVisibility {
public:
    LayerComponentVisibility(const CString& componentKey, bool visible);
    ~LayerComponentVisibility();
    LayerComponentVisibility(const LayerComponentVisibility&) = delete;
    LayerComponentVisibility& operator=(const LayerComponentVisibility&) = delete;

    // Whether the component's layers count as visible now.
    static bool isVisible(const CString& mask);

private:
    static void apply(const CString& mask, bool visible);

    CString m_mask;
    bool m_changed = false;
    bool m_wasVisible = true;
};

// The position of the first mounting-slot attribute ("SWP" and a non-zero number) marked "used";
// the block reference's own position without one. False when the reference does not open.
bool getUsedSlotPosition(host::db::ObjectId blockRef, host::geom::Point3d& point);
// Marks slot `slot` "used" and clears the other slots; true when that slot was found.
bool markUsedSlot(host::db::ObjectId blockRef, int slot);
// The number of a mounting-slot tag ("SWP2" -> 2); 0 for any other tag.
int slotNumberOfTag(const CString& tag);

// Draws a temporary arrow marker at the world point `times` times in the colour, its size a
// `scale` share of the view; returns RTNORM.
int flashPointMarker(const host::geom::Point3d& point, int times, int colour, double scale);

// Wraps a list text: '|' marks the line breaks (the blanks after it dropped), else the text is
// broken at blanks into lines of at most `width` characters ("\n" with lineFeedOnly, else
// "\r\n").
void wrapText(CString& text, int width, bool lineFeedOnly);

// Runs the host's command "quedel", with which drawing changes and markers end.
void runQuedel();

// The user coordinate system walls are placed in: the user's, laid onto the current storey's
// working plane (where storeys stand stacked, its floor; where they lie side by side, 0).
void setStoreyWorldPlane();
// The layer mask of a storey's layers of a trade and a component (an empty one for any): the
// layers whose walls an installation wall of that storey meets, whether the storeys stand
// stacked or lie in one plan at 0, since the walls of the storeys above and below stand in the
// same plan. The current storey's for an empty `storey`; any storey's in a drawing without
// storeys.
CString storeyLayerMask(const CString& storey, const char* trade, const char* component);
// The layer mask of an architecture component's layers on which a wall may be picked for an
// installation wall: the current storey's.
CString pickableWallMask(const char* component);

// The raw-floor and finished-floor levels of the storey (its dictionary key); in a plan drawing
// relative to the raw floor. False when the storey has no points.
bool getStoreyElevations(const CString& storey, double& rawFloor, double& finishedFloor);

// A point from the command line in world coordinates, rubber-banded from the base (world
// coordinates) when one is given; the point is typed in the user coordinate system, which while
// walls are placed has the world's axes on the current storey's plane. None for any other
// answer.
std::optional<host::geom::Point3d> askPoint(const host::geom::Point3d* base, const char* prompt);
// A distance from the command line: RTNORM with the value, RTNONE when left empty, else the
// host's code of a cancel.
int askDistance(const host::geom::Point3d* base, const char* prompt, double& value);

} // namespace bathsuite::walls
