// The operations every 2D pipe drawing step shares: pipe groups, the outline mark, block
// definitions, fills and the gap cut.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class RESBUFCLASS;

namespace host::db {
class Entity;
class Region;
} // namespace host::db

namespace plantools::pipes2d {

// The name of a new pipe group: "vxd_pipe_" and the unsigned product (wrapping) of the tick
// count modulo 65535 and rand(). A name the drawing holds already is drawn again.
CString makePipeGroupName();
// The same from given numbers, without the uniqueness check.
CString pipeGroupName(unsigned tick, unsigned random);

// The mark of a pipe outline entity: 1001 "TARVEX", 1070 0; made once, never freed by callers.
const RESBUFCLASS* pipeEntityXdata();

// Gives every block reference inside the named definition the colour BYBLOCK; false when the
// definition cannot be opened.
bool setBlockRefsColorByBlock(const CString& blockName);
// Appends new entities to the named definition in order (BYLAYER becomes BYBLOCK) with the
// visibility; false when the definition cannot be opened (the entities stay with the caller).
bool appendEntitiesToBlockDef(const CString& blockName,
                              std::vector<std::unique_ptr<host::db::Entity>>& entities,
                              bool visible);
// Regions from the curves (lines, arcs, circles); 1 when made, 0 when the curves cannot be
// opened or do not close.
int createRegionsFromCurves(const std::vector<host::db::ObjectId>& curves,
                            std::vector<std::unique_ptr<host::db::Region>>& regions);
// The named definition's insertion units (4 millimetres); false when it cannot be opened.
bool setBlockDefInsertUnits(const CString& blockName, int units);

// Puts the entities above the fill in the draw order of the fill's block, so that the fill lies
// behind them; those of another block stay as they are. False when the order could not be had.
bool moveAboveFill(const std::vector<host::db::ObjectId>& ids, host::db::ObjectId hatch);

// Shows or hides the layer of pipe fills. Hidden means frozen, or switched off when it is the
// current layer, which cannot be frozen; shown means thawed and switched on, whichever way it
// was hidden. False when the layer cannot be opened.
bool showFillLayer(host::db::ObjectId layer, bool shown);

// Fills every region of an inserted block's definition with one hatch where the insert shows
// it, on the layer; the hatches' ids are appended. False when insert or definition cannot be
// opened.
bool fillBlockRegions(host::db::ObjectId insert, const CString& layer, const CString& pattern,
                      double scale, double angle, std::vector<host::db::ObjectId>& hatches);
// Fills the straights of a pipe group whose edges were drawn as separate lines (the lines
// with extended data, in pairs facing each other); false when the group cannot be read or the
// number of edges is odd.
bool fillPipeEdgePairs(host::db::ObjectId group, const CString& layer, const CString& pattern,
                       double scale, double angle);
// Removes the stretch p1-p2 from a line: it ends at the first gap point and a copy (with its
// extended data) carries on from the second one when that lies inside. 1 when the line was read
// and p1 lies strictly inside it, else 0 and the line is unchanged.
int cutGapInLine(host::db::ObjectId line, const host::geom::Point3d& p1,
                 const host::geom::Point3d& p2);

} // namespace plantools::pipes2d
