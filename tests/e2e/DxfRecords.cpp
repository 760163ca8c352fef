// The entities of a DXF text, group by group.
#include "tests/e2e/DxfRecords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace e2e::dxf {

// Cuts a DXF text into entity records in two passes: the first reads the lines in twos as code and
// value, the second walks these pairs and starts a record at a group 0 inside the ENTITIES
// section. Values become UTF-8 in the first pass, so names from differently saved drawings compare
// equal. The map by handle is built from the same records, and a record can be written out as one
// text for comparison.
std::string EntityRecord::text() const
{
    std::string out = "0|" + kind + "\n";
    for (const Group& group : groups)
        out += std::to_string(group.code) + "|" + group.value + "\n";
    return out;
}

std::string decodeUnicodeEscapes(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        // The length check comes before the digit check, which would otherwise read past the end.
        // An escape cut short or with a non-hex digit is copied through unchanged, character by
        // character.
        if (value.compare(i, 3, "\\U+") == 0 && i + 7 <= value.size() &&
            std::all_of(value.begin() + static_cast<std::ptrdiff_t>(i + 3),
                        value.begin() + static_cast<std::ptrdiff_t>(i + 7),
                        [](unsigned char c) { return std::isxdigit(c) != 0; })) {
            const unsigned long code = std::stoul(value.substr(i + 3, 4), nullptr, 16);
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                // Two bytes: 00F6 gives 0xC0 | 3 = C3 and 0x80 | 36 hex = B6, the UTF-8 form of
                // "ö".
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 7;
            continue;
        }
        out += value[i++];
    }
    return out;
}

std::vector<EntityRecord> entityRecords(const std::string& dxfText)
{
    std::istringstream in(dxfText);
    std::vector<Group> pairs;
    // A last code line without a value line ends the loop and is dropped.
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        while (!code.empty() && (code.back() == '\r' || code.back() == ' '))
            code.pop_back();
        const std::size_t first = code.find_first_not_of(' ');
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        char* end = nullptr;
        const char* digits = code.c_str() + (first == std::string::npos ? code.size() : first);
        const long number = std::strtol(digits, &end, 10);
        // A code line that is blank or not wholly a number is skipped together with its value, so
        // the reading stays in step by twos.
        if (end == digits || *end != '\0')
            continue;
        pairs.push_back({static_cast<int>(number), decodeUnicodeEscapes(value)});
    }
    std::vector<EntityRecord> records;
    bool inEntities = false;
    bool open = false;
    bool own = false; // before the entity's first sub-entity
    EntityRecord current;
    const auto close = [&] {
        if (open)
            records.push_back(std::move(current));
        open = false;
        // The reset matters: handle, layer and block are filled only while empty, so leftovers
        // would block the next entity's own.
        current = {};
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Group& group = pairs[i];
        // The pair after SECTION holds the section's name, so it is read here and stepped over. A
        // record still open from a section without ENDSEC is closed first.
        if (group.code == 0 && group.value == "SECTION" && i + 1 < pairs.size()) {
            close();
            inEntities = pairs[i + 1].value == "ENTITIES";
            ++i;
            continue;
        }
        if (!inEntities)
            continue;
        if (group.code == 0) {
            // These belong to the open entity: their group 0 is kept among its groups, and from
            // here on their handles and layers no longer count as the entity's own.
            if (open &&
                (group.value == "ATTRIB" || group.value == "SEQEND" || group.value == "VERTEX")) {
                current.groups.push_back(group);
                own = false;
                continue;
            }
            close();
            if (group.value == "ENDSEC") {
                inEntities = false;
                continue;
            }
            open = true;
            own = true;
            current.kind = group.value;
            continue;
        }
        if (!open)
            continue;
        if (own && group.code == 5 && current.handle.empty())
            current.handle = group.value;
        if (own && group.code == 8 && current.layer.empty())
            current.layer = group.value;
        if (own && group.code == 2 && current.block.empty() && current.kind == "INSERT")
            current.block = group.value;
        // Searched rather than compared, as the value may be padded with spaces.
        if (own && group.code == 67 && group.value.find('1') != std::string::npos)
            current.paperSpace = true;
        current.groups.push_back(group);
    }
    // Keeps the last entity of a text that stops without ENDSEC.
    close();
    return records;
}

// Records without a handle are left out; if a handle occurs twice, the later record replaces the
// earlier.
std::map<std::string, EntityRecord> entityRecordsByHandle(const std::string& dxfText)
{
    std::map<std::string, EntityRecord> byHandle;
    for (EntityRecord& record : entityRecords(dxfText))
        if (!record.handle.empty())
            byHandle[record.handle] = std::move(record);
    return byHandle;
}

} // namespace e2e::dxf
