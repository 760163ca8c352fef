// A binary record of any length in an extended-data chain, as consecutive 1004 groups.
#include "plantools/app/BinaryChunks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace plantools::app {

using host::db::resbuf;

namespace {

constexpr int kAppNameCode = 1001;
constexpr int kBinaryCode = 1004;

// The first binary group of the application's data: after its 1001 group and before the next
// application's, so that one application never reads another's record.
const resbuf* findPayload(const resbuf* chain, const char* appName)
{
    if (!appName)
        return nullptr;
    const resbuf* rb = chain;
    for (; rb; rb = rb->rbnext) {
        if (rb->restype == kAppNameCode && rb->resval.rstring &&
            strcasecmp(rb->resval.rstring, appName) == 0)
            break;
    }
    if (!rb)
        return nullptr;
    for (rb = rb->rbnext; rb; rb = rb->rbnext) {
        if (rb->restype == kBinaryCode)
            return rb;
        if (rb->restype == kAppNameCode)
            return nullptr;
    }
    return nullptr;
}

int recordedLength(const resbuf* rb)
{
    return std::max<int>(rb->resval.rbinary.clen, 0);
}

// Gives the group a buffer of at least `length` bytes, keeping one that is large enough.
bool fitBuffer(resbuf* rb, int length)
{
    host::db::ads_binary& bin = rb->resval.rbinary;
    if (bin.clen >= length && bin.buf)
        return true;
    std::free(bin.buf);
    bin.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
    bin.clen = static_cast<short>(bin.buf ? length : 0);
    return bin.buf != nullptr;
}

} // namespace

int xdataBinarySize(const resbuf* chain, const char* appName)
{
    int size = 0;
    for (const resbuf* rb = findPayload(chain, appName); rb && rb->restype == kBinaryCode;
         rb = rb->rbnext)
        size += std::min(recordedLength(rb), kBinaryChunkBytes);
    return size;
}

int xdataReadBinary(const resbuf* chain, int count, void* buffer, const char* appName, int strict)
{
    if (count < 0)
        return 0;
    if (count == 0)
        return 1;
    if (!buffer)
        return 0;
    auto* out = static_cast<char*>(buffer);
    const resbuf* rb = findPayload(chain, appName);
    int offset = 0;
    while (offset < count) {
        if (!rb || rb->restype != kBinaryCode || !rb->resval.rbinary.buf)
            return 0;
        const int remaining = count - offset;
        const int length = recordedLength(rb);
        if (remaining < kBinaryChunkBytes) {
            if (length < remaining || (strict && length > remaining))
                return 0;
            std::memcpy(out + offset, rb->resval.rbinary.buf, static_cast<std::size_t>(remaining));
            return 1;
        }
        if (length < kBinaryChunkBytes)
            return 0;
        std::memcpy(out + offset, rb->resval.rbinary.buf, kBinaryChunkBytes);
        offset += kBinaryChunkBytes;
        rb = rb->rbnext;
    }
    return 1;
}

int xdataWriteBinary(resbuf* chain, int size, const void* data)
{
    if (!chain || size < 0 || size > kMaxBinaryPayload || (size > 0 && !data))
        return host::db::RTERROR;

    // The link the next payload group hangs from: behind the group in front of the first
    // binary group, or behind the last group when there is none. A chain that begins with
    // its binary group is written from its head.
    resbuf* head = chain;
    resbuf** slot = &head;
    if (chain->restype != kBinaryCode) {
        resbuf* front = chain;
        while (front->rbnext && front->rbnext->restype != kBinaryCode)
            front = front->rbnext;
        slot = &front->rbnext;
    }

    const auto* bytes = static_cast<const char*>(data);
    for (int offset = 0; offset < size; offset += kBinaryChunkBytes) {
        const int chunk = std::min(kBinaryChunkBytes, size - offset);
        resbuf* rb = *slot;
        if (!rb || rb->restype != kBinaryCode) {
            // A group that is not binary is never taken over: the new group goes in front of
            // it, so it keeps its place after the payload.
            resbuf* added = host::db::acutNewRb(kBinaryCode);
            if (!added)
                return host::db::RTERROR;
            added->resval.rbinary.clen = 0;
            added->resval.rbinary.buf = nullptr;
            added->rbnext = rb;
            *slot = added;
            rb = added;
        }
        if (!fitBuffer(rb, chunk))
            return host::db::RTERROR;
        std::memcpy(rb->resval.rbinary.buf, bytes + offset, static_cast<std::size_t>(chunk));
        slot = &rb->rbnext;
    }
    return host::db::RTNORM;
}

} // namespace plantools::app
