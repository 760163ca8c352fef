// The conversion of FM data into block attributes (FMATT2BLOCKATT).
#pragma once

#include "platform/host/db/ObjectId.h"

#include <functional>
#include <vector>

namespace plantools::facility {

struct FmBlockAttributesResult {
    // The objects given, each replaced by what it became (a block reference, or the last entity
    // of an exploded framework object).
    std::vector<host::db::ObjectId> slots;
    int treated = 0;           // objects with FM data converted or refreshed
    int frameworkObjects = 0;  // framework 3D objects among them
    int notExploded = 0;       // framework 3D objects with FM data that could not be exploded
    bool aborted = false;      // the drawing's block table could not be had
    bool exportWanted = false; // the proxy-free export was asked for and accepted
};

// Asked after the objects were converted when framework 3D objects were among them (treated t,
// framework objects d): whether the proxy-free export is to run.
using FmAskExport = std::function<bool(int treated, int frameworkObjects)>;

// Every object with FM data becomes a block reference that keeps the data (framework 3D objects
// become their plain entities); then the data of every block reference is written as its
// attributes.
FmBlockAttributesResult
convertFmDataToBlockAttributes(const std::vector<host::db::ObjectId>& objects,
                               const FmAskExport& askExport = {});

// The FM data ("FmAttribs") of the block reference as attributes: an attribute of a leaf's tag
// gets the leaf's content, a missing one is added, invisible, at the insertion point. The
// number of leaves written.
int writeFmDataAsAttributes(host::db::ObjectId blockReference);

// FMATT2BLOCKATT: the conversion over the whole drawing, with the offer of the proxy-free export
// when framework 3D objects were converted.
void fmAtt2BlockAttCommand();

} // namespace plantools::facility
