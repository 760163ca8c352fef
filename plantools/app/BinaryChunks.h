// A binary record of any length in an extended-data chain, as consecutive 1004 groups.
#pragma once

#include "platform/host/db/Ads.h"

namespace plantools::app {

// Bytes held by each binary group but the last.
inline constexpr int kBinaryChunkBytes = 127;
// The longest payload stored.
inline constexpr int kMaxBinaryPayload = 32767;

// The payload length: the recorded lengths of the binary groups that follow the
// application's 1001 group (name matched without regard to case), each counted at most 127.
// 0 when the chain is empty, the name is missing or no binary group follows it.
int xdataBinarySize(const host::db::resbuf* chain, const char* appName);

// Copies the payload's first count bytes into the buffer; 1 when done, 0 when the payload's
// groups do not hold them (bytes before the failing group are then filled). Strict refuses a
// last group whose recorded length exceeds what is left to read.
int xdataReadBinary(const host::db::resbuf* chain, int count, void* buffer, const char* appName,
                    int strict);

// Stores size bytes as the chain's payload, reusing its binary groups and appending new ones
// where needed; RTNORM (5100) when done, RTERROR (-5001) for an empty chain, a size outside
// 0..32767 or missing data. Groups of a longer earlier payload stay after the new one.
int xdataWriteBinary(host::db::resbuf* chain, int size, const void* data);

} // namespace plantools::app
