// Fuzz target: the extended data of a drawn roof drain, as a drawing hands it over: its
// "TARVEX_12056" section with the binary drain record and its "TARVEX_DRE" design list. A record
// read is written again into the same bytes; a design list of any shape fills a record that reads
// back as written.
#include "fuzz/FuzzGroups.h"
#include "plantools/drainage/DgDrawer.h"
#include "plantools/drainage/RoofDrainXData.h"

#include <cstdio>
#include <cstdlib>

namespace {

void drainRecordExpect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DG::DrainRecord record;
    CString message;
    // The input as the record itself.
    if (DG::decodeDrainRecord(data, size, record, message)) {
        const auto again = DG::encodeDrainRecord(record);
        DG::DrainRecord second;
        drainRecordExpect(DG::decodeDrainRecord(again.data(), again.size(), second, message),
                          "a record written from a read one is refused");
        drainRecordExpect(second == record, "a record changes on its second save");
    }
    // The input as the drain's groups.
    const host::db::ResultBuffer groups =
        fuzz::groupsOf(data, size, {1001, 1000, 1004, 1040, 1071, 1070, 1002, 1005});
    (void)DG::readDrainRecord(groups, record, message);
    RESBUFCLASS list;
    list.FromResultBuffer(groups);
    DG::DrainRecord filled;
    DG::fillDrainRecord(list, filled);
    RESBUFCLASS written;
    drainRecordExpect(DG::writeDrainRecordList(written, filled), "a record list is not written");
    std::vector<cadkitdb::ResbufItem> stored(written.Items().begin() + 1, written.Items().end());
    RESBUFCLASS kept;
    kept.SetItems(stored);
    DG::DrainRecord back;
    drainRecordExpect(DG::readDrainRecord(kept.ToResultBuffer(), back, message),
                      "a written record is refused");
    const auto bytes = DG::encodeDrainRecord(filled);
    DG::DrainRecord cut;
    drainRecordExpect(DG::decodeDrainRecord(bytes.data(), bytes.size(), cut, message) &&
                          back == cut,
                      "a written record reads back otherwise");

    // The input as the drawn net's extents and the handles of what it wrote.
    RESBUFCLASS extentsList;
    extentsList.FromResultBuffer(fuzz::groupsOf(data, size, {10, 5009, 1000, 40, 1005}));
    extentsList.Rewind();
    DG::tDrawing drawn;
    if (drawn.fromResbuf(extentsList)) {
        RESBUFCLASS first;
        drawn.toResbuf(first);
        DG::tDrawing again;
        first.Rewind();
        drainRecordExpect(again.fromResbuf(first) == 1, "written extents are refused");
        RESBUFCLASS second;
        again.toResbuf(second);
        drainRecordExpect(first.Items() == second.Items(), "extents change on their second save");
    }
    return 0;
}
