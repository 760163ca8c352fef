// The clean-up of a drawing before it goes to a facility-management system: technical attributes
// removed, objects brought to one height, block definitions flattened, fittings removed.
#pragma once

namespace plantools::facility {

// The steps, as bits of the setting FMBEREINIGMODUS.
enum FmCleanupStep : int {
    kFmCleanAttributes = 1,
    kFmCleanHeight = 2,
    kFmCleanFlattenBlocks = 4,
    kFmCleanFittings = 8,
};

// Runs the chosen steps over the whole working drawing, in one undo group; `height` is the z
// that step 2 gives every object.
void cleanupDrawingForFm(int mode, double height);

// Whether step 1 erases an attribute of that tag in a block of that name (case counts).
bool fmIsTechnicalAttribute(const char* blockName, const char* tag);

// FMBEREINIG: the steps of FMBEREINIGMODUS with the height FMBEREINIGZHOEHE.
void fmBereinigCommand();

} // namespace plantools::facility
