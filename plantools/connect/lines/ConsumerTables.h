// Consumer tables: a list of gas consumers kept in a node-tree file ("KLDaten").
#pragma once

#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace plantools::connect {

struct ConsumerRecord {
    CString name;
    int count = 0;     // how many such consumers
    double load = 0.0; // the load of one consumer (kW)
};

// The list owns its records; a null entry is an empty slot that is not written.
using ConsumerList = std::vector<std::unique_ptr<ConsumerRecord>>;

// Empties the list, then appends one record per consumer node of the file. True when the list
// holds at least one record afterwards; a missing or unreadable file leaves it empty.
bool readConsumerTableFile(const CString& path, ConsumerList& list);

// Writes the list as a "KLDaten" tree; true when the file was written.
bool writeConsumerTableFile(const CString& path, const ConsumerList& list);

} // namespace plantools::connect
