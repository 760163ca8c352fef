// Small operations on symbols: trade layers, axis style, storey layers, components, exploding,
// cold and hot connections, and the angles of symbols on lines.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

namespace host::db {
class Database;
}

// The angle (radians) less whole turns, inside (-2 pi, 2 pi); results within 1e-10 of 0 are 0.
double normalizeAngle(double angle);
// The angle less whole turns, inside [0, 2 pi).
void normalizeAngle2Pi(double& angle);
// Whether the angles differ by a multiple of pi within the tolerance.
bool anglesParallel(double a, double b, double tolerance);

// The angle (0 to 90 degrees, in radians) of the one line within a drawing unit of the point,
// whatever its sense; 1 when exactly one line lies there, else 0.
int getLineAngleAtPoint(const host::geom::Point3d& point, double& angle);
int getLineAngleUnderBlock(host::db::ObjectId blockReferenceId, double& angle);

// The trade key ("S", "H", "K", "G") of a medium key ("TWK", "VL"); empty when unknown.
std::string getTradeOfMedium(const std::string& mediumKey);

// Entities on layer "0" go to the layer.
void moveEntitiesFromLayerZero(const std::vector<host::db::ObjectId>& ids,
                               host::db::ObjectId layerId);
// Entities on layer "0" go to the layer; those on a medium's short layer ("VL") go to that
// medium's framework layer of its trade. The medium layers left go to `oldLayers`.
void moveEntitiesToTradeLayers(const std::vector<host::db::ObjectId>& ids,
                               host::db::ObjectId layerId,
                               std::vector<host::db::ObjectId>& oldLayers);
// The same for the content of a block definition of the working drawing.
void moveBlockContentToTradeLayers(const std::string& blockName,
                                   std::vector<host::db::ObjectId>& oldLayers);

// Axis lines of the block (red, linetype "MITTE"/"MITTE2") take the axis style of the settings.
void applyAxisStyle(const std::string& blockName);
// Entities of the definition on framework layers of another storey or plan type move to the
// active ones.
void retargetBlockLayers(host::db::ObjectId blockDefinitionId);
// 1 when the layer component exists or was made from "SYMBOLE".
int ensureSymbolComponent(const std::string& key, host::db::Database* database);

// Explodes the reference into the drawing without its attribute definitions; the reference
// stays for the caller. 1 when exploded.
int explodeBlockWithoutAttDefs(host::db::ObjectId blockReferenceId,
                               std::vector<host::db::ObjectId>& ids);
// Cold and hot water points through connector boxes change places (a mirrored block).
void swapColdHotConnections(host::db::ObjectId blockReferenceId);
