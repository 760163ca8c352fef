// Symbols placed from the symbol toolbars: one at a time, along a help line, in pairs, and blocks
// placed into pipes for other modules.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <string>

namespace basekit {
class CNode;
}

// The first field (":" separated) of the tree's own leaf, or the default.
CString getSymbolPropText(const basekit::CNode* tree, const char* leaf,
                          const CString& defaultValue = CString());

// Where a symbol's block comes from: its block name and the file that holds it.
struct SymbolSource {
    std::string blockName;
    std::string filePath;
};
// An absolute "BlockName" is the file itself; one with a folder part lies below "SymbolsDir"
// (the joined path normalised); the block name is the file name without extension, and a
// file without extension is a ".dwg".
SymbolSource resolveSymbolSource(const std::string& symbolsDir, const std::string& blockName);

// Blocks whose form must not be mirrored (valves with a flow direction): a name beginning "V"
// that holds one of "VEV_", "VV_", "VDV_", "VDD_", "VDDH_" or "VDVH_".
bool isMirrorException(const std::string& blockName);

// Sets OSMODE to the chosen symbol's "Osnap" value when that is not 0.
void applySymbolOsnap();

// Places the symbol at every crossing of a help line with the picked pipes; 1 when the picking
// and the fence selection went through.
int insertSymbolsAlongHelpLine(const std::string& filePath, bool noZPart, double scale,
                               const std::string& layerComponent);

// The transformation that takes the first frame onto the second.
host::geom::Matrix3d
alignFrames(const host::geom::Point3d& fromOrigin, const host::geom::Vector3d& fromX,
            const host::geom::Vector3d& fromY, const host::geom::Vector3d& fromZ,
            const host::geom::Point3d& toOrigin, const host::geom::Vector3d& toX,
            const host::geom::Vector3d& toY, const host::geom::Vector3d& toZ);

// Turns the block so that its points "P1" to "P2" run along the line; 1 when aligned.
int alignBlockToLine(host::db::ObjectId blockId, host::db::ObjectId lineId);

// The service "QXInsertBlockToPipe": a block of the sanitary symbol folder placed by the user,
// turned along the pipe it was dropped on and cut into it. Null without "BlockName" or when
// nothing was placed.
basekit::CNode* insertBlockToPipeHandler(basekit::CNode* request);

// Link record of a pair: the other block's handle in the component record "TARVEX".
bool writePairLink(host::db::ObjectId blockId, const CString& otherHandle);

namespace plantools::connect {

void insertSymbolCommand();
void insPairCommand();
// Lends the spine the block-into-pipe service and the desktop the parts list's printing.
void installSymbolTools();

} // namespace plantools::connect
