// The entities of a DXF text as the file holds them: each one's groups in order (a block
// reference's attributes and a polyline's vertices with it), for harnesses that compare two
// drawings entity by entity without knowing every kind of entity.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e::dxf {

struct Group {
    int code = 0;
    std::string value;
};

struct EntityRecord {
    std::string kind;   // its DXF name, "LINE", "INSERT"
    std::string handle; // group 5
    std::string layer;  // group 8
    std::string block;  // a block reference's block name, else empty
    bool paperSpace = false;
    std::vector<Group> groups; // every group after the kind, the sub-entities' with their kinds
    // The groups as one text, one "code|value" a line: the record's state, to tell a change.
    std::string text() const;
};

// A text as UTF-8 with its \U+XXXX escapes read: a drawing saved in an older DXF version writes
// "ö" so, one saved where the drawing holds walls writes it as it is. Both are the same text.
std::string decodeUnicodeEscapes(const std::string& value);

// The records of the ENTITIES section of a DXF text, in order.
std::vector<EntityRecord> entityRecords(const std::string& dxfText);

// The same by handle, of a file.
std::map<std::string, EntityRecord> entityRecordsByHandle(const std::string& dxfText);

} // namespace e2e::dxf
