// Parts of a drawing file this model does not interpret, kept as they were read so that a save
// writes them back in their place.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/RawGroup.h"

#include <string>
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

struct KeptFileData {
    // The release the file was written in ("AC1015"); empty for a drawing made here.
    std::string version;
    // The code page the file named; empty when none.
    std::string codepage;
    // Comments (999) wherever they stood; written at the top of the file.
    std::vector<std::string> comments;
    std::vector<KeptSection> sections;
    std::vector<KeptTable> tables;
    // Texts the file spelled otherwise than a save would (code-page bytes where a save writes
    // escapes, escapes in lower case): the text as read to its spelling, so that a save writes
    // such a text back byte for byte. A spelling holds in files of the same kind only: UTF-8 ones
    // (from AC1021 on) when `spellingsInUnicode`, others when not.
    std::unordered_map<std::string, std::string> spellings;
    bool spellingsInUnicode = false;
};

} // namespace host::db
