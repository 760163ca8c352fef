// The names of the blocks and block files the scheme trades build from symbol data: manifold
// outlets, floor-heating manifolds, gas meters and shut-offs, riser bends and water heaters.
#pragma once

#include "platform/mfc/CString.h"

namespace SG {
struct tGasMeterData;
}

// "VV_L07": the manifold outlet block of a side (the letter faces away from the strand: 'L'
// on the right side, 'R' on the left) for the outlet count, clamped to 1..16.
CString manifoldOutletBlockName(int side, int outlets);
// The floor manifold's outlet block: 'R' for cold water, 'L' for warm water; empty for any
// other medium or without outlets.
CString floorManifoldBlockName(int medium, int outlets);
// "FBHVVL08": the floor-heating manifold block of the outlet count.
CString floorHeatingManifoldBlockName(int outlets);
// Whether a manifold of the connection type feeds the medium through the plastic block.
bool usesPlasticManifold(int connType, int medium);
// The gas meter block file built from the meter data ("ZWEIROHR_DG_GS.dwg").
CString gasMeterFileName(const SG::tGasMeterData& data, bool vertical);
// "G_AEH_TAE": the gas shut-off block of the form and shut-off kind.
CString gasShutoffBlockName(int form, int shutOff);
// The 90-degree bend of a trade's risers; empty for an unknown trade.
CString riserBendBlockName(int trade);
// The water heater component block for a heater block name, with or without circulation;
// empty for a heater the scheme cannot draw.
CString waterHeaterComponentName(const CString& heaterBlock, bool circulation, bool swiss);
// A flat station's block file for the side: a left-handed "_L.dwg" file on the right side
// becomes its "_R.dwg" twin. `mirror` tells whether the block must still be mirrored.
CString flatStationFileForSide(const CString& path, int side, bool& mirror);
