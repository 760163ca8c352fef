// Extended entity data through result-buffer lists.
#include "platform/cadkitdb/XData.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/internal/VarValue.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace XData {

// Moves extended data between database objects, RESBUFCLASS lists and the leaves of a node. The
// object functions open the object by id and leave the conversion of groups to the list. For a
// node, each item becomes one leaf with the code as its name and the value as text. The value's
// type is not written, so loading derives it from the code, and an item comes back as it was only
// if its value suited its code.
bool SetXData(host::db::ObjectId id, const RESBUFCLASS& data)
{
    host::db::ObjectPtr<host::db::DbObject> object(id, host::db::OpenMode::ForWrite);
    return object.ok() && object->setXData(data.ToResultBuffer()).ok();
}

bool GetXData(host::db::ObjectId id, const CString& application, RESBUFCLASS& data)
{
    // Emptied before the object is opened, so a failed open leaves an empty list and not the
    // caller's old items.
    data.Empty();
    host::db::ObjectPtr<host::db::DbObject> object(id, host::db::OpenMode::ForRead);
    if (!object.ok())
        return false;
    data.FromResultBuffer(object->xData(application.str()));
    data.Rewind();
    // False covers both an object that could not be opened and one with no data for this
    // application.
    return !data.IsEmpty();
}

namespace {

std::string xdataNodeValueText(const cadkitdb::ResbufValue& value)
{
    if (const auto* i = std::get_if<int>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value))
        return cadkitdb::formatDouble(*d);
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* p = std::get_if<host::geom::Point3d>(&value))
        return ToString(*p).str();
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&value)) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (std::uint8_t byte : *b) {
            // The high half of the byte comes first, two digits for each byte: 0xA5 gives A then
            // 5, and 0x07 gives 07. The parser depends on this fixed width.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        return out;
    }
    // An item without a value is written as empty text.
    return {};
}

bool xdataNodeParseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be used up: for "12abc" the conversion stops after two characters of
    // five and the answer is false. The output may already have been written by then, so callers
    // use it only on true.
    return end == text.c_str() + text.size();
}

bool xdataNodeParseItem(int code, const std::string& text, cadkitdb::ResbufItem& item)
{
    item.code = code;
    switch (cadkitdb::resbufKindOfCode(code)) {
    case cadkitdb::ResbufKind::Short:
    case cadkitdb::ResbufKind::Long: {
        double v = 0;
        // A whole number no int holds (or no number at all) is not an integer item: casting it
        // would be undefined.
        if (!xdataNodeParseDouble(text, v) || !(v >= -2147483648.0 && v <= 2147483647.0))
            return false;
        item.value = static_cast<int>(v);
        return true;
    }
    case cadkitdb::ResbufKind::Real: {
        double v = 0;
        if (!xdataNodeParseDouble(text, v))
            return false;
        item.value = v;
        return true;
    }
    case cadkitdb::ResbufKind::Point: {
        double x = 0, y = 0, z = 0;
        char tail = 0;
        // The fourth conversion exists only to catch trailing characters. "1,2,3" gives 3 and
        // passes, "1,2" gives 2, and "1,2,3x" gives 4, so both of those are refused.
        const int n = std::sscanf(text.c_str(), "%lf,%lf,%lf%c", &x, &y, &z, &tail);
        if (n != 3)
            return false;
        item.value = host::geom::Point3d(x, y, z);
        return true;
    }
    case cadkitdb::ResbufKind::Binary: {
        // Bytes are read as pairs of digits, so an odd length cannot be complete. Empty text
        // passes and gives an empty byte list.
        if (text.size() % 2 != 0)
            return false;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            char* end = nullptr;
            const std::string pair = text.substr(i, 2);
            const long v = std::strtol(pair.c_str(), &end, 16);
            if (end != pair.c_str() + 2)
                return false;
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
        item.value = std::move(bytes);
        return true;
    }
    case cadkitdb::ResbufKind::String:
        item.value = text;
        return true;
    case cadkitdb::ResbufKind::None:
        break;
    }
    return false;
}

} // namespace

void SaveToNode(const RESBUFCLASS& data, basekit::CNode& node)
{
    // Old leaves go first, always from the front until none is left; otherwise they would be read
    // back along with the new ones.
    while (node.GetLeafCount() > 0)
        node.RemoveLeaf(node.GetLeaf(0));
    for (const cadkitdb::ResbufItem& item : data.Items())
        node.AddLeaf(CString(std::to_string(item.code)), CString(xdataNodeValueText(item.value)));
}

bool LoadFromNode(const basekit::CNode& node, RESBUFCLASS& data)
{
    data.Empty();
    // Items are gathered aside and handed over only when every leaf was understood, so one bad
    // leaf leaves the list empty instead of half filled. A node without leaves succeeds with an
    // empty list.
    std::vector<cadkitdb::ResbufItem> items;
    for (int i = 0; i < node.GetLeafCount(); ++i) {
        const CLeaf* leaf = node.GetLeaf(i);
        const std::string name = leaf->GetName().str();
        char* end = nullptr;
        const long code = std::strtol(name.c_str(), &end, 10);
        cadkitdb::ResbufItem item;
        // The empty name needs its own test: strtol would read nothing and stop at the end of the
        // text, which looks like a valid code 0.
        if (name.empty() || end != name.c_str() + name.size() ||
            !xdataNodeParseItem(static_cast<int>(code), leaf->value(), item))
            return false;
        items.push_back(std::move(item));
    }
    data.SetItems(std::move(items));
    data.Rewind();
    return true;
}

} // namespace XData
