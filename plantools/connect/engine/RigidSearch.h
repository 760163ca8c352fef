// The rules of the rigid connection that need no drawing: search direction, search limits,
// the choice mask, which media are reported unconnected and the texts of the point prompt.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/geom/Vector3d.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The direction along which no pipe is taken for an ordinary component: the Y axis in a scheme
// drawing (type 1), the vertical in a plan or a 3D drawing (types 0 and 2), none otherwise.
// Components with many generic points or a cooling group keep every direction open.
std::optional<host::geom::Vector3d> excludedSearchDirection(int drawingType,
                                                            const ConnTypes::AttrArray& points);

// The run's search distance: 2000 drawing units, or the highest storey when that is more.
double rigidSearchDistance(double drawingUnit, const std::vector<double>& storeyHeights);

// How far one point searches: the run's distance, 5000 drawing units for a generic point of a
// ventilation component, unlimited for rain water. The widened limit holds for this point only.
double pointSearchDistance(double runDistance, double drawingUnit, bool tradeLPoint,
                           ConnTypes::EPipeType chosenMedium);

// The length of a chamfer piece of the medium's dimension, by which an old route's chamfer is
// recognised.
double chamferPieceLength(int mediumDimension, double drawingUnit);

// The shortest pipe a point is led to: long enough for the chamfer of the medium's dimension
// with a tenth to spare, else the configured tolerance.
double shortestPipeLength(int mediumDimension, double drawingUnit, double toleranceSetting);

// The mask by which the point to connect is chosen; single mode lets water and heating points
// be answered by generic points too.
int chooseMaskFor(ConnTypes::EPipeType medium, bool singleMode);

// Whether a point of that medium name that found no pipe is reported in a run of the trade:
// only the media the trade plans, every medium in trades without a list.
bool isReportedInTrade(const std::string& tradeKey, const std::string& mediumName);

// The side a heat-exchanger point belongs to, by its attribute text; empty for other texts.
std::string sideTextOfAttribute(const std::string& attributeText);

// The keyword prompt that offers one point: "Anbinden" followed by the medium's layer key and
// the side text when there are any. `translate` passes each fixed text through the module's
// translation.
std::string connectPointPrompt(const std::string& layerKey, const std::string& attributeText,
                               const std::function<std::string(const std::string&)>& translate);
