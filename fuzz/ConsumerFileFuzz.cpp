// Fuzz target: a gas consumer file ("Gasverbraucher.dat" of the gas meter sizing, and the
// consumer tables kept as "KLDaten" trees). A file read holds at least one consumer, a refused
// one leaves the list empty; the loads of what was read are summed as the gas meter dialog sums
// them, and the list written out reads back as as many consumers.
#include "fuzz/FuzzExpect.h"
#include "fuzz/FuzzFile.h"
#include "plantools/connect/lines/ConsumerTables.h"
#include "plantools/equipment/CGasZaehlerCalcDlg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plantools::connect;
    const auto file = fuzz::writeInput("Gasverbraucher.dat", data, size);
    ConsumerList list;
    const bool read = readConsumerTableFile(CString(file.string()), list);
    fuzz::expect(read == !list.empty(), "the result and the list disagree");
    if (!read)
        return 0;
    for (const auto& consumer : list)
        fuzz::expect(consumer != nullptr, "a consumer read as an empty slot");
    double total = 0.0;
    double minMeterLoad = 0.0;
    CGasZaehlerCalcDlg::computeLoads(list, total, minMeterLoad);
    for (const auto& consumer : list)
        (void)CGasZaehlerCalcDlg::isComplete(*consumer);

    const auto copy = fuzz::scratchFolder() / "Gasverbraucher-copy.dat";
    fuzz::expect(writeConsumerTableFile(CString(copy.string()), list),
                 "a list read cannot be written");
    ConsumerList again;
    fuzz::expect(readConsumerTableFile(CString(copy.string()), again) &&
                     again.size() == list.size(),
                 "the list written does not read back whole");
    return 0;
}
