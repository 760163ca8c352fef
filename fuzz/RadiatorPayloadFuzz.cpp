// Fuzz target: the extended data of a drawn radiator, as a drawing hands it over: the binary
// radiator payload of the "TARVEX" record and the connection-set text of its catalogue record.
// A payload refused leaves the radiator block as it was; one taken writes
// back into groups that read the same block, and its texts keep their form on a second save.
#include "fuzz/FuzzGroups.h"
#include "plantools/equipment/ConnectionSetText.h"
#include "plantools/equipment/RadiatorData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using host::db::ResultBuffer;
using host::db::TypedValue;

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// A text field's text keeps its form once it went through the field.
void expectStableText(const char16_t* field, int width)
{
    std::u16string first(static_cast<std::size_t>(width), u'\0');
    std::u16string second(static_cast<std::size_t>(width), u'\0');
    const CString read = radiatorText(field, width);
    setRadiatorText(first.data(), width, read);
    const CString once = radiatorText(first.data(), width);
    setRadiatorText(second.data(), width, once);
    expect(first == second, "a radiator text changes on its second save");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ResultBuffer groups =
        fuzz::groupsOf(data, size, {1001, 1004, 1004, 1000, 1040, 1070, 1002});
    tRadiatorData block;
    std::memset(&block, 0x5A, sizeof block);
    tRadiatorData before;
    std::memcpy(&before, &block, sizeof block);
    if (!readRadiatorPayload(groups, block)) {
        expect(std::memcmp(&before, &block, sizeof block) == 0,
               "a refused payload changed the radiator block");
    } else {
        ResultBuffer written{TypedValue(1001, "TARVEX")};
        for (TypedValue& group : radiatorPayloadGroups(block))
            written.push_back(std::move(group));
        tRadiatorData back;
        std::memset(&back, 0, sizeof back);
        expect(readRadiatorPayload(written, back), "a written payload does not read back");
        expect(std::memcmp(&back, &block, sizeof block) == 0,
               "a written payload reads back as another block");
        expectStableText(block.roomNumber, 16);
        expectStableText(block.roomName, 64);
        expectStableText(block.manufacturer, 64);
        expectStableText(block.type, 64);
        expectStableText(block.model, 64);
        expectStableText(block.connectionCode, 5);
        expectStableText(block.extraText, 16);
    }
    static const std::vector<CString> makers =
        splitConnectionSetMakers(CString("Heimeier|Danfoss||Oventrop|"));
    CString text("unverändert");
    const int form = readConnectionSetText(groups, text, makers);
    expect(form == kConnectionSetNone || form == kConnectionSetText || form == kConnectionSetIndex,
           "an unknown connection-set form");
    if (form == kConnectionSetNone)
        expect(text == "unverändert", "no connection-set text, yet the text changed");
    return 0;
}
