// A pre-wall changed as a whole through the wall dialog: the exchange of its measures with the
// dialog and the apply step that the dialog's buttons run.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace bathsuite::walls {
namespace {

// A slope across the depth from this angle on makes the wall a steep form of its own.
constexpr double kSteepSlopeDegrees = 50.0;

} // namespace

// Copies the dialog's measures into this wall; without a dialog it returns false and changes
// nothing. The tab settles wallType first because the last step depends on it. On the corner tabs
// the type stays as it was.
bool CVorwand::getFromDialog(CVorwandDlg* dialog)
{
    if (dialog == nullptr)
        return false;
    switch (dialog->currentTab()) {
    case CVorwandDlg::kTabVorwand:
        // The slope is still in degrees here: 49 gives type 0, 50 gives type 3.
        wallType = dialog->crossSlope.GetValue() < kSteepSlopeDegrees ? 0 : 3;
        break;
    case CVorwandDlg::kTabDach1:
        wallType = 1;
        break;
    case CVorwandDlg::kTabDach2:
        wallType = 2;
        break;
    default:
        break;
    }
    // DBL_MAX overwrites a start point loaded from an existing body, so its old coordinates do not
    // reach placeInteractively. The end point is treated alike.
    if (dialog->pickStartAgain != 0)
        startPoint = host::geom::Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
    if (dialog->pickEndAgain != 0)
        endPoint = host::geom::Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
    height1 = dialog->getHeight(1);
    height2 = dialog->getHeight(2);
    height3 = dialog->getHeight(3);
    height4 = dialog->getHeight(4);
    length = fullLength = dialog->length1.GetValue();
    kinkOrigin = 0.0;
    kink1Position = dialog->length2.GetValue();
    kink2Position = dialog->length3.GetValue();
    depth = dialog->depth.GetValue();
    crossSlope = dialog->crossSlope.GetValue() * M_PI / 180.0;
    // Other wall types keep the value they had, matching setToDialog, which shows it for type 0
    // alone.
    if (wallType == 0)
        prefabricated = dialog->preAssembly;
    return true;
}

bool CVorwand::setToDialog(CVorwandDlg* dialog)
{
    if (dialog == nullptr)
        return false;
    // Types 0 and 3 share a tab; getFromDialog tells them apart again by the slope. setCurrentTab
    // just marks the tab, so the tab change is left to the caller.
    if (wallType == 0 || wallType == 3)
        dialog->setCurrentTab(CVorwandDlg::kTabVorwand);
    else if (wallType == 1)
        dialog->setCurrentTab(CVorwandDlg::kTabDach1);
    else if (wallType == 2)
        dialog->setCurrentTab(CVorwandDlg::kTabDach2);
    dialog->pickStartAgain = 0;
    dialog->pickEndAgain = 0;
    dialog->readFloorBuildUp();
    dialog->setHeight(1, height1);
    dialog->setHeight(2, height2);
    dialog->setHeight(3, height3);
    dialog->setHeight(4, height4);
    dialog->length1.setValue(length);
    dialog->length2.setValue(kink1Position);
    dialog->length3.setValue(kink2Position);
    dialog->depth.setValue(depth);
    // The wall keeps radians, the dialog degrees.
    dialog->crossSlope.setValue(crossSlope * 180.0 / M_PI);
    dialog->partitionWall = wallKind == InstWall::TRENNWAND ? 1 : 0;
    dialog->currentWallId = bodyId;
    if (wallType == 0)
        dialog->preAssembly = prefabricated;
    return true;
}

void CVorwand::applyDialog(host::db::ObjectId& out, CVorwandDlg* dialog,
                           host::db::ObjectId existing)
{
    // An early return after this leaves the caller with the id it passed in, null for a new wall;
    // a failed load resets it to null.
    out = existing;
    if (dialog == nullptr)
        return;
    double oldDepth = 0.0;
    bool wallsInFront = false;
    if (!existing.isNull()) {
        if (!loadFromBody(existing, 0)) {
            out = host::db::ObjectId();
            return;
        }
        // Must be taken before getFromDialog overwrites depth. The walls in front are noted now
        // too, while the couplings describe the wall as loaded.
        oldDepth = depth;
        updateCouplings(nullptr, 0);
        wallsInFront = frontWallAtStart != nullptr || frontWallAtEnd != nullptr;
        for (const CVorwand* wall : frontWalls)
            wallsInFront = wallsInFront || wall != nullptr;
    }
    getFromDialog(dialog);
    // The chain stops at the first step that fails, so nothing is drawn unless placing, connecting
    // and checking succeeded.
    if (!placeInteractively(dialog->partitionWall > 0 ? 1 : 0) || !connectNeighbours() ||
        !check() || !draw())
        return;

    if (std::abs(depth - oldDepth) > kEps) {
        // A new wall has no parts yet, so only a changed wall moves any.
        moveAttachedParts(depth - oldDepth, true);
        if (wallsInFront)
            AfxMessageBox(
                app::translate(
                    "Sie haben die Tiefe der Vorwand geändert.\nBitte korrigieren Sie jetzt "
                    "noch die Lage der davor liegenden Vorwände,\nda diese jetzt nicht mehr "
                    "stimmt.\nDies kann auch zu unerwarteten Konstruktions-Fehlern und "
                    "-Meldungen führen.\n")
                    .GetString(),
                MB_ICONEXCLAMATION);
    }
    rebuildAndCheckWeight(app::vars()->getInt("AUTO_KOMPLETT", app::kSaveAnyLevel, INT_MAX));
    // Shows the wall's final values, including the id of its body and the tab of its type.
    setToDialog(dialog);
    out = bodyId;
}

} // namespace bathsuite::walls
