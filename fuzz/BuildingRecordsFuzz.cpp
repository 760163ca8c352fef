// Fuzz target: the building records a drawing keeps (project, building, section, storey, flat,
// room, room component and sub-component), read from their xrecords' groups as opening a record
// does. The input is a group list behind the kind's key; it is read as every kind. A record
// refused is left as it was; one taken holds only finite numbers and writes back into groups
// that read the same again.
#include "fuzz/FuzzGroups.h"
#include "platform/buildrec/tvxGTecRecords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using host::db::ResultBuffer;
using host::db::TypedValue;
using host::db::ValueType;

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool finite(const TypedValue& v)
{
    if (v.type() == ValueType::Double)
        return std::isfinite(v.asDouble());
    if (v.type() == ValueType::Point)
        return std::isfinite(v.asPoint().x) && std::isfinite(v.asPoint().y) &&
               std::isfinite(v.asPoint().z);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the kind whose key heads the groups; every kind reads them.
    const ResultBuffer fields =
        fuzz::groupsOf(data + 1, size - 1, {2, 3, 10, 11, 40, 70, 71, 72, 90, 320});
    const auto keyKind = static_cast<tvxGTecKind>(data[0] % 8);
    const ResultBuffer key = tvxGTecMakeRecord(keyKind)->toData(nullptr);
    ResultBuffer groups{key.front()};
    groups.insert(groups.end(), fields.begin(), fields.end());
    for (int k = 0; k < 8; ++k) {
        std::unique_ptr<tvxGTecBaseRecord> record = tvxGTecMakeRecord(static_cast<tvxGTecKind>(k));
        const ResultBuffer before = record->toData(nullptr);
        if (!record->fromData(groups, nullptr)) {
            expect(record->toData(nullptr) == before, "a refused record changed");
            continue;
        }
        const ResultBuffer once = record->toData(nullptr);
        for (const TypedValue& v : once)
            expect(finite(v), "a record took a number that is no number");
        std::unique_ptr<tvxGTecBaseRecord> again = tvxGTecMakeRecord(static_cast<tvxGTecKind>(k));
        expect(again->fromData(once, nullptr), "a written record does not read back");
        expect(again->toData(nullptr) == once, "a record changes on its second save");
    }
    return 0;
}
