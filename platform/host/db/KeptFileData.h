// Parts of a drawing file this model does not interpret, kept as they were read so that a save
// writes them back in their place.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/RawGroup.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::db {

// A whole section ("CLASSES", "ACDSDATA", "THUMBNAILIMAGE" ...) as its groups between the
// section name and ENDSEC.
struct KeptSection {
    std::string name;
    RawGroups groups;
};

// A symbol table without a model of its own ("VPORT", "DIMSTYLE" ...): its head and records are
// proxy objects of the database, so that their handles stay taken and references to them hold.
struct KeptTable {
    std::string name;
    ObjectId head;
    std::vector<ObjectId> records;
};

// Texts the file spelled otherwise than a save would (code-page bytes where a save writes
// escapes, escapes in lower case, control characters), so that a save writes every text it did
// not change back byte for byte. A spelling holds in files of the same kind only: UTF-8 ones
// (from AC1021 on) when `inUnicode`, others when not.
struct TextSpellings {
    // Looks texts up by a view, without making a string of it first.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    template <typename T> using ByText = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

    // A text the file spelled one way wherever it stood: that spelling.
    ByText<std::string> common;
    // A text the file spelled in several ways (bytes a code page does not define, which all read
    // as U+FFFD; an escape beside the character itself): per object that holds it (its handle; 0
    // for the header and the sections kept as read), the spellings in the order the object had
    // them. Elsewhere (an object made since, a name record the file did not have) the text goes
    // out as the file spelled it first.
    struct Several {
        std::string first;
        std::unordered_map<std::uint64_t, std::vector<std::string>> byObject;
    };
    ByText<Several> several;
    bool inUnicode = false;

    bool empty() const { return common.empty() && several.empty(); }
    // The spelling of the `occurrence`-th (from 0) time the object writes the text; the last
    // spelling the object had stands for any time beyond. Null when the text has none.
    const std::string* find(std::uint64_t object, std::string_view text, size_t occurrence) const
    {
        if (const auto it = common.find(text); it != common.end())
            return &it->second;
        const auto it = several.find(text);
        if (it == several.end())
            return nullptr;
        const auto spelled = it->second.byObject.find(object);
        if (spelled == it->second.byObject.end() || spelled->second.empty())
            return &it->second.first;
        return &spelled->second[std::min(occurrence, spelled->second.size() - 1)];
    }
};

struct KeptFileData {
    // The release the file was written in ("AC1015"); empty for a drawing made here.
    std::string version;
    // The code page the file named; empty when none.
    std::string codepage;
    // Comments (999) wherever they stood; written at the top of the file.
    std::vector<std::string> comments;
    std::vector<KeptSection> sections;
    std::vector<KeptTable> tables;
    TextSpellings spellings;
};

} // namespace host::db
