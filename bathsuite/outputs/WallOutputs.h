// The mounting-plan layouts of the walls and the output commands: viewport properties, the
// layout of a wall made from the template, its viewports prepared for the wall, its dimensions
// and labels.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Viewport;
}

namespace bathsuite::walls {
class CInstwand;
}

namespace bathsuite::outputs {

// A viewport's properties ("FRONT|1|0|"): the view direction in the wall's frame (normalised;
// unknown names look from the front), the positions and the dimensions switch. False for an
// empty value: both switches off, the direction untouched.
bool parseViewportProps(const CString& value, host::geom::Vector3d& direction, bool& positions,
                        bool& dimensions);
// The same from the viewport's value "VIEWPORT_IW_PROPS".
bool readViewportProps(host::db::ObjectId viewport, host::geom::Vector3d& direction,
                       bool& positions, bool& dimensions);
// A body's extents with room around: a tenth more at the maximum, then a tenth of the distance
// to the grown maximum beyond the minimum.
host::geom::Extents3d grownExtents(const host::geom::Extents3d& extents);
// Centres the view on the extents and sets its height so that they fit; the extents are
// measured in a frame `toWorld` takes onto the world's (the world's own by default).
void fitViewportToExtents(host::db::Viewport& viewport, const host::geom::Extents3d& extents,
                          const host::geom::Matrix3d& toWorld = host::geom::Matrix3d());
// The drawing scale a plan's views are printed at, as model units per sheet unit: the smallest
// of the usual scales (1:1, 1:2, 1:5, 1:10, 1:15, 1:20, 1:25, 1:50, ... ) that shows at least
// `needed` model units on one sheet unit.
double standardViewScale(double needed);
// Makes the layout from a sheet of the template (the user chooses one when the name is empty);
// false when the template is missing or unreadable, the choice was cancelled or nothing was made.
bool createLayoutFromTemplate(const CString& layoutName, const CString& templateLayoutName,
                              const CString& templateFile);
// The paper-space layout of that name, made from the template when missing and `create` is set
// (a failure is reported naming the layout and the reason); the null id when there is none.
host::db::ObjectId getIwLayout(const CString& layoutName, bool create);
// True when the layout became current.
bool setCurrentLayoutId(host::db::ObjectId layout);
// Prepares the layout's viewports for one wall; true on success.
bool setupWallViewports(host::db::ObjectId layout, const host::geom::Vector3d& viewDir,
                        host::db::ObjectId bodyId, int wallNumber);
// Erases the layout's dimensions and draws labels and dimensions into the viewports that ask for
// them; 1 when done, 0 without a wall, a layout or for the model layout.
int dimensionLayout(host::db::ObjectId layout, walls::CInstwand* wall);

// The handlers of the output commands.
void defineIwVpPropsCommand();
void positionComponentCommand();
void iwLayoutCommand();
void sawLabelsCommand();
void dimWallCommand();
void updatePosnrCommand();

} // namespace bathsuite::outputs
