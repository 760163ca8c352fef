// Fuzz target: a gas consumer table ("Gasverbraucher.dat"). Whatever the reader takes is what the
// table would take typed: a name, a whole count from 1 to a million and a load above 0 up to a
// million kW, so that the totals stay finite; a file refused as a whole gives no consumer.
#include "fuzz/FuzzFile.h"
#include "plantools/connect/lines/ConsumerTables.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plantools::connect;
    const auto path = fuzz::writeInput("Gasverbraucher.dat", data, size);
    ConsumerList list;
    ConsumerFileReport report;
    const bool any = readConsumerTableFile(CString(path.string()), list, &report);
    if (any != !list.empty() || (!report.unreadable.empty() && !list.empty()) ||
        list.size() > kMaxConsumers)
        std::abort();
    double sum = 0.0;
    for (const auto& consumer : list) {
        if (!consumer || consumer->name.IsEmpty() || consumer->count < 1 ||
            consumer->count > kMaxConsumerCount || !(consumer->load > 0.0) ||
            consumer->load > kMaxConsumerLoad)
            std::abort();
        sum += consumer->count * consumer->load;
    }
    if (!std::isfinite(sum))
        std::abort();
    return 0;
}
