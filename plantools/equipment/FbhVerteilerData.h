// The data block of one underfloor-heating manifold, as the manifold dialog, the drawn manifold
// block, the heating calculation and the scheme tools exchange it byte for byte.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cstdint>

// The floor-heating manifold data block: 224 bytes, little-endian.
struct tFbhVerteilerData {
    double heatOutput;   // W
    double massFlow;     // kg/h
    double reserved16;   // carried
    double pressureLoss; // Pa
    double reserved32;   // carried
    std::int32_t valid;
    char text44[33]; // carried
    char number[20];
    char name[80];
    char padding177[7];
    double reserved184;
    double reserved192;
    double waterVolume; // l
    std::int32_t circuits;
    std::int32_t reserved212;
    std::int32_t connections; // twice the circuits
    char padding220[4];

    // The name field holds UTF-8 here, cut at a character boundary to at most 79 bytes so the
    // field always ends with a zero byte.
    CString GetName() const;
    void SetName(const CString& name);
};
static_assert(sizeof(tFbhVerteilerData) == 224, "the manifold block is exchanged byte for byte");

// Text of a fixed byte field without its terminating zero; written cut to width - 1 bytes at a
// character boundary.
CString fixedFieldText(const char* field, int width);
void setFixedFieldText(char* field, int width, const CString& text);

// The connection engine has an isManifoldBlock of its own, for the supply manifolds "VV_" and
// the like; these are the floor-heating manifolds.
namespace Fbh {

// Whether the reference's block is a floor-heating manifold: its name holds "FBHV", in any case.
bool isManifoldBlock(host::db::ObjectId blockRef);
// The manifold's data block: from the heating calculation when it is there, else the 224 bytes
// the reference keeps in its "TARVEX" record. False for no manifold or no data.
bool readManifoldData(host::db::ObjectId blockRef, tFbhVerteilerData& block);

} // namespace Fbh
