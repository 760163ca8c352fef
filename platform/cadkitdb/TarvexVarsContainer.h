// TarvexVarsContainer: the base of records that the settings store keeps as one value.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"

// A record stored whole under one key. The store appends the record's items with `toResbuf`
// when it writes and hands them back to `fromResbuf` when it reads; before the read it sets
// `m_storedVersion` to the `m_version` the record had when it was written (0 for data written
// without a version), so a record can still read an older layout. Records read from extended
// data rather than from the store set `m_storedVersion` above 0 themselves.
class TarvexVarsContainer {
public:
    virtual int fromResbuf(RESBUFCLASS& list) = 0;
    virtual int toResbuf(RESBUFCLASS& list) = 0;
    virtual ~TarvexVarsContainer() = default;

    int m_version = 0;
    int m_storedVersion = 0;
};
