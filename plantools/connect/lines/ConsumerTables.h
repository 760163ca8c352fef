// Consumer tables: a list of gas consumers kept in a node-tree file ("KLDaten").
#pragma once

#include "platform/mfc/CString.h"

#include <memory>
#include <string>
#include <vector>

namespace plantools::connect {

struct ConsumerRecord {
    CString name;
    int count = 0;     // how many such consumers
    double load = 0.0; // the load of one consumer (kW)
};

// The list owns its records; a null entry is an empty slot that is not written.
using ConsumerList = std::vector<std::unique_ptr<ConsumerRecord>>;

// What a count or load may be, typed or read: a whole count of 1 to a million, a load above 0
// up to a million kW. Sums over any list a file can hold then stay finite.
inline constexpr int kMaxConsumerCount = 1000000;
inline constexpr double kMaxConsumerLoad = 1.0e6;

enum class ConsumerValue { Ok, NotANumber, NotPositive, TooLarge, NotWhole };

// The whole text as a count or a load; `value` is set only when it is Ok.
ConsumerValue checkConsumerCount(const CString& text, int& value);
ConsumerValue checkConsumerLoad(const CString& text, double& value);

// What a reader found: whether the file was there, why it could not be read as a whole, and the
// rows it left out, each "line N: reason".
struct ConsumerFileReport {
    bool missing = false;
    std::string unreadable;
    std::vector<std::string> refusedRows;
    bool complete() const { return unreadable.empty() && refusedRows.empty(); }
};

// The largest file and the most consumers a reader takes.
inline constexpr std::size_t kMaxConsumerFileBytes = 4u << 20;
inline constexpr std::size_t kMaxConsumers = 10000;

// Empties the list, then appends one record per consumer node of the file whose name, count and
// load are what the table takes; the other nodes are left out and named in the report. True when
// the list holds at least one record afterwards; a missing or unreadable file leaves it empty.
bool readConsumerTableFile(const CString& path, ConsumerList& list,
                           ConsumerFileReport* report = nullptr);

// Writes the list as a "KLDaten" tree; true when the file was written.
bool writeConsumerTableFile(const CString& path, const ConsumerList& list);

} // namespace plantools::connect
