// The calculation modules of the four trades.
#include "plantools/app/CalcModules.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>

namespace plantools::app {
namespace {

// The position is the trade number that callers pass: get(2) asks the store for "QXRNGAS_PTR".
// Reordering the keys would hand callers another trade's module.
constexpr const char* kCalcModuleKeys[CalcModules::kTrades] = {"QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR",
                                                               "QXRNGAS_PTR", "QXRNABWASSER_PTR"};

// Without a precision, to_chars writes the shortest text that reads back as the same double, with
// a point in every locale: 2.0 gives "2", 0.1 gives "0.1". Such a text fits into 32 characters.
std::string realText(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string groupText(const host::db::TypedValue& group)
{
    using host::db::ValueType;
    // The group code alone decides how the value is read, so each branch may call only the
    // accessor of its own type.
    switch (host::db::TypedValue::typeOfCode(group.code())) {
    case ValueType::String:
        return group.asString();
    case ValueType::Handle:
        return group.asHandle().toString();
    case ValueType::Binary: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string hex;
        // Two digits per byte, high half first and without separators: the bytes 0x2F 0x01 give
        // "2F01".
        for (std::uint8_t byte : group.asBinary()) {
            hex += kHex[byte >> 4];
            hex += kHex[byte & 0xF];
        }
        return hex;
    }
    case ValueType::Point: {
        const host::geom::Point3d p = group.asPoint();
        // The point (1, 2.5, 0) becomes "1:2.5:0".
        return realText(p.x) + ":" + realText(p.y) + ":" + realText(p.z);
    }
    case ValueType::Double:
        return realText(group.asDouble());
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        return std::to_string(group.asInt());
    case ValueType::None:
        break;
    }
    return {};
}

// Compares code and value as exact text. A null leaf is a mismatch, so callers can probe a
// position without checking the leaf count first.
bool leafIs(const basekit::CNode& app, int index, const char* code, const char* value)
{
    const basekit::CLeaf* leaf = app.GetLeaf(index);
    return leaf && leaf->GetName() == code && leaf->value() == value;
}

bool nameContains(const CString& name, const char* part)
{
    return name.str().find(part) != std::string::npos;
}

} // namespace

CQxRnModuleExports* CalcModules::get(int trade)
{
    if (trade < 0 || trade >= kTrades)
        return nullptr;
    // Only a found pointer is kept. While the store has none, each call asks again, so a module
    // that registers later is still picked up; once found, it is not looked up again here.
    if (!m_modules[trade])
        m_modules[trade] = static_cast<CQxRnModuleExports*>(
            NamedValueStore::instance().getPointer(kCalcModuleKeys[trade]));
    return m_modules[trade];
}

void* CalcModules::query(int trade, int argument)
{
    CQxRnModuleExports* module = get(trade);
    return module ? module->queryObject(argument) : nullptr;
}

// `text` goes in as the last known state and comes out as the new one. The result is 1 only when
// the two differ; on every path that returns 0 it is left untouched.
int CalcModules::check(int trade, host::db::ObjectId entity, CString& text, void* argument)
{
    CQxRnModuleExports* module = get(trade);
    if (!module)
        return 0;
    // The module processes the entity before its xdata is read, so that whatever it writes there
    // is part of the comparison.
    if (module->processEntity(CString(entity.handle().toString()), argument) == 0)
        return 0;
    std::unique_ptr<basekit::CNode> tree(xdataToNode(entity));
    if (!tree)
        return 0;
    // Changes only the tree in memory, not the entity. It must come before the writing, as `text`
    // holds the rewritten form and would otherwise differ at each check.
    rewriteValveMarking(*tree);
    CString written;
    tree->WriteToString(written);
    if (written == text)
        return 0;
    text = written;
    return 1;
}

CalcModules& calcModules()
{
    static CalcModules modules;
    return modules;
}

// The caller owns the returned tree. Null means the object could not be opened; an entity without
// xdata gives a root with no children.
basekit::CNode* xdataToNode(host::db::ObjectId entity)
{
    host::db::ObjectPtr<host::db::DbObject> object(entity);
    if (!object)
        return nullptr;
    auto tree = std::make_unique<basekit::CNode>("XData");
    basekit::CNode* app = nullptr;
    for (const host::db::TypedValue& group : object->xData()) {
        // Code 1001 carries an application name and opens a new child; the groups after it become
        // that child's leaves until the next 1001. Groups ahead of the first name are dropped.
        if (group.code() == 1001) {
            app = tree->AddChild(CString(group.asString()));
            continue;
        }
        if (app)
            app->AddLeaf(CString(std::to_string(group.code())), CString(groupText(group)));
    }
    return tree.release();
}

bool rewriteValveMarking(basekit::CNode& record)
{
    bool hasBt = false;
    for (int a = 0; a < record.GetChildCount(); ++a) {
        const CString name = record.GetChild(a)->GetName();
        // One such name anywhere leaves the whole record alone, even after another "_BT" child was
        // seen. The names are therefore all checked before anything is changed.
        if (nameContains(name, "TVX_GAS_BT"))
            return false;
        hasBt = hasBt || nameContains(name, "_BT");
    }
    if (!hasBt)
        return false;
    // The marker outranks the child order: if the first child starts with 7 and the second with 5,
    // the second is rewritten and the first stays as it is.
    for (int i = 5; i <= 9; ++i) {
        const std::string marker = std::to_string(i);
        for (int a = 0; a < record.GetChildCount(); ++a) {
            basekit::CNode& app = *record.GetChild(a);
            const CString name = app.GetName();
            if (name.GetLength() < 3 || name.Right(3) != "_BT")
                continue;
            if (!leafIs(app, 0, "1071", marker.c_str()) || !leafIs(app, 1, "1071", "0") ||
                !leafIs(app, 2, "1071", "-1") || !leafIs(app, 3, "1071", "0"))
                continue;
            // Leaves of 7, 0, -1, 0 become 4, 0, -1 and a 1005 handle "0". Inserting at position
            // 3, where the old leaf was removed, keeps any later leaves in place. At most one
            // child is rewritten per call.
            app.GetLeaf(0)->SetValue("4");
            app.RemoveLeaf(app.GetLeaf(3));
            app.InsertLeaf(3, "1005", "0");
            return true;
        }
    }
    return false;
}

} // namespace plantools::app
