/*
 * Fills, reads and recognises the fixed-size data block of a floor-heating manifold. Text enters
 * its byte fields through one pair of helpers that cut and zero-fill, and a manifold object writes
 * its values into the block through them. Reading starts from a block reference: the block's name
 * must mark it as a manifold, then the heating calculation is asked, and only without it is the
 * copy in the drawing used.
 */
#include "plantools/equipment/FbhVerteilerData.h"

#include "plantools/app/BinaryChunks.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "platform/win/TextConv.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

CString fixedFieldText(const char* field, int width)
{
    // A field without a zero byte is read to its full width and not beyond.
    const char* end = std::find(field, field + width, '\0');
    return CString(std::string(field, end));
}

void setFixedFieldText(char* field, int width, const CString& text)
{
    // Zeroing the whole field first ends the text and leaves no bytes of a longer earlier one.
    std::memset(field, 0, static_cast<std::size_t>(width));
    const std::string& s = text.str();
    std::size_t n = 0;
    // Cut at a character boundary, so the field never ends inside a UTF-8 sequence.
    while (n < s.size()) {
        const std::size_t len = win::utf8SequenceLength(s, n);
        // One byte stays free for the zero. In a field of 20, a two-byte character starting at
        // byte 18 would need 20 bytes, more than 19, so the text ends after 18.
        if (n + len > static_cast<std::size_t>(width - 1))
            break;
        n += len;
    }
    std::memcpy(field, s.data(), n);
}

CString tFbhVerteilerData::GetName() const
{
    return fixedFieldText(name, sizeof(name));
}

void tFbhVerteilerData::SetName(const CString& text)
{
    setFixedFieldText(name, sizeof(name), text);
}

// Writes only the fields it knows; the carried and reserved ones keep what the caller's block
// held, so a new block has to be zeroed beforehand. Six circuits give 12 connections.
void CFBHVerteiler::toManifoldData(tFbhVerteilerData& block) const
{
    block.SetName(name);
    CString text;
    text.Format("%d", number);
    setFixedFieldText(block.number, sizeof block.number, text);
    block.valid = 1;
    block.massFlow = massFlow;
    block.pressureLoss = pressureLoss;
    block.heatOutput = heatOutput;
    block.waterVolume = waterVolume;
    block.circuits = circuits;
    block.connections = 2 * circuits;
}

namespace Fbh {

bool isManifoldBlock(host::db::ObjectId blockRef)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(blockRef);
    if (!ref)
        return false;
    host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
    if (!block)
        return false;
    std::string name = block->name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name.find("FBHV") != std::string::npos;
}

bool readManifoldData(host::db::ObjectId blockRef, tFbhVerteilerData& block)
{
    if (!isManifoldBlock(blockRef))
        return false;
    // The heating calculation, asked first as the facade asks it, keeps the newest data.
    auto* module = static_cast<CQxRnModuleExports*>(
        NamedValueStore::instance().getPointer("QXRNHEIZUNG2_PTR"));
    // Asked before the data is fetched; its result is ignored, as the outcome of getManifoldData
    // decides.
    if (module)
        (void)module->queryObject(1);
    // Once the heating calculation is there, its answer is final: a false from it does not lead on
    // to the drawing's record. The cast gives null for a missing or different module, and then the
    // record is read.
    if (auto* heating = dynamic_cast<CQxRnHeizung2*>(module))
        return heating->getManifoldData(blockRef.handle().toString().c_str(),
                                        reinterpret_cast<unsigned char*>(&block));
    host::db::ObjectPtr<host::db::DbObject> object(blockRef);
    if (!object)
        return false;
    host::db::resbuf* chain = host::db::resultBufferToResbuf(object->xData("TARVEX"));
    // Read into a local block, so the caller's stays unchanged when the record is missing or
    // shorter than 224 bytes.
    tFbhVerteilerData read{};
    const bool ok =
        plantools::app::xdataBinarySize(chain, "TARVEX") >= static_cast<int>(sizeof read) &&
        plantools::app::xdataReadBinary(chain, sizeof read, &read, "TARVEX", 0) == 1;
    // The chain is released on success and on failure alike, before the result is looked at.
    host::db::acutRelRb(chain);
    if (ok)
        block = read;
    return ok;
}

} // namespace Fbh
