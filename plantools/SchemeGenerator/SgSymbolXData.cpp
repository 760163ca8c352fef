// The text record a symbol carries onto its drawn entity as extended data.
//
// A symbol's text record is a node tree in text form. Each child node of its root is one
// application whose name is the node's name; the node's leaves, in order, are that
// application's groups: the leaf name is the group code, the leaf value its value (points as
// "x:y:z", binary chunks as hexadecimal digits). A group of a code extended data cannot carry,
// or a value that does not convert, is left out.
#include "plantools/SchemeGenerator/SgSymbolXData.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/Database.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>

using host::db::ObjectId;

namespace {

constexpr std::size_t kMaxXDataBytes = 16383;

bool parseInt(const std::string& text, long long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseHex(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    if (text.size() % 2 != 0 || text.size() > 254)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (ec != std::errc() || ptr != text.data() + i + 2)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

// One group into the list; false when the code or the value does not fit extended data.
bool addGroup(RESBUFCLASS& list, int code, const basekit::CLeaf& leaf)
{
    const std::string& text = leaf.value();
    switch (code) {
    case 1000:
    case 1003:
    case 1005:
        if (text.size() > 255)
            return false;
        list.Add(code, text);
        return true;
    case 1002:
        if (text != "{" && text != "}")
            return false;
        list.Add(code, text);
        return true;
    case 1004: {
        std::vector<std::uint8_t> bytes;
        if (!parseHex(text, bytes))
            return false;
        list.Add(code, bytes);
        return true;
    }
    case 1010:
    case 1011:
    case 1012:
    case 1013: {
        double xyz[3] = {0, 0, 0};
        const int fields = leaf.GetFieldCount(':');
        if (fields < 2 || fields > 3)
            return false;
        for (int i = 0; i < fields; ++i)
            if (!parseDouble(leaf.GetField(i + 1, ':').str(), xyz[i]))
                return false;
        list.Add(code, host::geom::Point3d(xyz[0], xyz[1], xyz[2]));
        return true;
    }
    case 1040:
    case 1041:
    case 1042: {
        double value = 0;
        if (!parseDouble(text, value))
            return false;
        list.Add(code, value);
        return true;
    }
    case 1070:
    case 1071: {
        long long value = 0;
        if (!parseInt(text, value))
            return false;
        const long long low = code == 1070 ? INT16_MIN : INT32_MIN;
        const long long high = code == 1070 ? INT16_MAX : INT32_MAX;
        if (value < low || value > high)
            return false;
        list.Add(code, static_cast<int>(value));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool symbolXDataFromText(const CString& text, RESBUFCLASS& list, std::vector<CString>& applications)
{
    list.Empty();
    applications.clear();
    std::size_t bytes = 0;
    if (text.IsEmpty())
        return false;
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    if (!tree)
        return false;
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        const basekit::CNode& app = *tree->GetChild(i);
        const CString name = app.GetName();
        // An application name is a table name: no empty name, no more than the table takes.
        if (name.IsEmpty() || name.GetLength() > 255)
            continue;
        list.Add(1001, name.str());
        applications.push_back(name);
        bytes += 2 + name.GetLength();
        for (int k = 0; k < app.GetLeafCount(); ++k) {
            const basekit::CLeaf& leaf = *app.GetLeaf(k);
            long long code = 0;
            if (parseInt(leaf.GetName().str(), code) &&
                addGroup(list, static_cast<int>(code), leaf))
                bytes += 2 + std::max<std::size_t>(8, leaf.value().size());
        }
    }
    // An entity carries at most 16 KB of extended data; other programs refuse more.
    if (bytes > kMaxXDataBytes) {
        list.Empty();
        applications.clear();
    }
    return !applications.empty();
}

bool writeXDataText(const ObjectId& entity, const CString& text)
{
    if (entity.isNull())
        return false;
    RESBUFCLASS list;
    std::vector<CString> applications;
    if (!symbolXDataFromText(text, list, applications))
        return false;
    host::db::Database* db = entity.database();
    if (!db)
        return false;
    for (const CString& app : applications)
        if (!db->isAppRegistered(app.str()) && !db->registerApp(app.str()).ok())
            return false;
    return XData::SetXData(entity, list);
}
