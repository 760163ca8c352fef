// The value type that a DXF group code carries, by code range.
#include "platform/host/dxf/GroupType.h"

#include <iterator>

namespace host::dxf {
namespace {

// Consecutive ranges of codes: each row holds the last code of its range.
struct CodeRange {
    int last;
    GroupType type;
};

constexpr CodeRange kRanges[] = {
    {4, GroupType::String},    {5, GroupType::Handle},    {9, GroupType::String},
    {59, GroupType::Double},   {79, GroupType::Int16},    {89, GroupType::Invalid},
    {99, GroupType::Int32},    {100, GroupType::String},  {101, GroupType::Invalid},
    {102, GroupType::String},  {104, GroupType::Invalid}, {105, GroupType::Handle},
    {109, GroupType::Invalid}, {149, GroupType::Double},  {159, GroupType::Invalid},
    {169, GroupType::Int64},   {179, GroupType::Int16},   {209, GroupType::Invalid},
    {239, GroupType::Double},  {269, GroupType::Invalid}, {289, GroupType::Int16},
    {299, GroupType::Bool},    {309, GroupType::String},  {319, GroupType::Binary},
    {369, GroupType::Handle},  {389, GroupType::Int16},   {399, GroupType::Handle},
    {409, GroupType::Int16},   {419, GroupType::String},  {429, GroupType::Int32},
    {439, GroupType::String},  {459, GroupType::Int32},   {469, GroupType::Double},
    {479, GroupType::String},  {481, GroupType::Handle},  {998, GroupType::Invalid},
    {999, GroupType::Comment}, {1003, GroupType::String}, {1004, GroupType::Binary},
    {1005, GroupType::Handle}, {1009, GroupType::String}, {1059, GroupType::Double},
    {1070, GroupType::Int16},  {1071, GroupType::Int32},
};

// Every code up to the last defined one, looked up directly: the reader asks once per group.
constexpr int kLastCode = std::end(kRanges)[-1].last;

struct CodeTable {
    GroupType types[kLastCode + 1];
};

constexpr CodeTable makeTable()
{
    CodeTable table{};
    int code = 0;
    for (const CodeRange& range : kRanges)
        for (; code <= range.last; ++code)
            table.types[code] = range.type;
    return table;
}

constexpr CodeTable kTable = makeTable();

} // namespace

GroupType groupType(int code)
{
    if (code < 0 || code > kLastCode)
        return GroupType::Invalid;
    return kTable.types[code];
}

} // namespace host::dxf
