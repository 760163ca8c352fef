#include "plantools/facility/FmDbUtils.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmGroupFile.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <cstdio>
#include <cstdlib>

namespace plantools::facility {

namespace {

constexpr const char* kFmDataVariable = "FmAttribs";
constexpr const char* kFmDataRoot = "Tarvex Desktop FM-Attribute";
constexpr const char* kFmDataGroupLeaf = "TemplateName";
// A drawing's value is outside input like any file: a list this long is no FM data.
constexpr int kFmDataMaxRecords = 10000;

CString fmDataText(const CFMAttributList& list, const CString& groupName)
{
    basekit::CNode root{CString(kFmDataRoot)};
    root.AddLeaf(CString(kFmDataGroupLeaf), groupName);
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = list.GetNext(pos);
        char switches[80];
        std::snprintf(switches, sizeof switches, ":%i:%i:%i:%i:%i", r->counter, r->idFlag,
                      r->nameFlag, r->fixed, r->own);
        root.AddLeaf(r->name.IsEmpty() ? fmPlaceholderName() : r->name,
                     r->key + ":" + r->content + switches);
    }
    CString text;
    root.WriteToString(text, false, false, true);
    return text;
}

// The object's FM data as stored; null when it has none or it is no FM data.
std::unique_ptr<basekit::CNode> fmDataTree(host::db::ObjectId object)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store || object.isNull())
        return nullptr;
    CString text;
    if (!store->get(kFmDataVariable, text, 4, object) || text.IsEmpty())
        return nullptr;
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    if (!tree || tree->GetName() != kFmDataRoot || tree->GetLeafCount() > kFmDataMaxRecords + 1 ||
        !tree->GetLeaf(CString(kFmDataGroupLeaf)))
        return nullptr;
    return tree;
}

bool fmReadGroup(const CString& groupName, CFMAttributList& list)
{
    if (!fmIsGroupFileName(groupName))
        return false;
    const CString path = fmGroupPath(groupName);
    int option = 0;
    return !path.IsEmpty() && readFmtFile(path, list, option).ok();
}

void fmInfoItem(basekit::CNode& category, const CString& key, const CString& value,
                const CString& unit = CString())
{
    basekit::CNode* item = category.AddChild(key);
    item->AddLeaf(CString("formattedValue"), value);
    item->AddLeaf(CString("unitLabel"), unit);
}

CString fmInfoNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return CString(text);
}

} // namespace

bool fmIsReference(const CString& text)
{
    const std::string& s = text.str();
    return s.size() >= 2 && s.front() == '<' && s.back() == '>';
}

CString fmReferenceName(const CString& text)
{
    if (!fmIsReference(text))
        return text;
    return CString(text.str().substr(1, text.str().size() - 2));
}

bool fmListHasKey(const CFMAttributList& list, const CString& key,
                  const CFMAttributDefinition* except)
{
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = list.GetNext(pos);
        if (r != except && r->key == key)
            return true;
    }
    return false;
}

void fmSetIdentifier(CFMAttributList& list, CFMAttributDefinition* record, int value)
{
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        CFMAttributDefinition* r = list.GetNext(pos);
        if (r != record)
            r->idFlag = 0;
    }
    if (record)
        record->idFlag = value;
}

void fmCopyRecords(const CFMAttributList& from, CFMAttributList& to)
{
    POSITION pos = from.GetHeadPosition();
    while (pos)
        to.AddTail(new CFMAttributDefinition(*from.GetNext(pos)));
}

CFMAttributDefinition* fmRecordAt(const CFMAttributList& list, int index)
{
    if (index < 0 || index >= list.GetCount())
        return nullptr;
    POSITION pos = list.FindIndex(index);
    return pos ? list.GetAt(pos) : nullptr;
}

const char* fmDuplicateKeyMessage()
{
    return "Dieser Schlüssel ist bereits in der Attributenliste!";
}

int CFmDbUtils::readFmAttribDataFromEntity(const host::db::DbObject* object, CFMAttributList& list,
                                           CString& groupName, int)
{
    if (!object)
        return 0;
    std::unique_ptr<basekit::CNode> tree = fmDataTree(object->objectId());
    if (!tree)
        return 0;
    list.clearRecords();
    groupName = tree->GetLeaf(CString(kFmDataGroupLeaf))->GetField(1);
    for (int i = 0; i < tree->GetLeafCount(); ++i) {
        const basekit::CLeaf* leaf = tree->GetLeaf(i);
        if (leaf->GetName() == kFmDataGroupLeaf)
            continue;
        auto* record = new CFMAttributDefinition;
        record->name = leaf->GetName();
        fmFillRecordValues(leaf->value(), *record, 5);
        list.AddTail(record);
    }
    return 1;
}

bool CFmDbUtils::assignAttributesToEnt(const CFMAttributList& list, host::db::ObjectId object,
                                       CString groupName)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store || object.isNull())
        return false;
    return store->make_set(kFmDataVariable, fmDataText(list, groupName), 4, object) != 0;
}

bool CFmDbUtils::readFmAttribDataFromSchema(CFMAttributList& list, CString groupName)
{
    if (fmReadGroup(groupName, list))
        return true;
    list.clearRecords();
    return false;
}

CString CFmDbUtils::FMGetValueFromSchema(CString key, CString groupName)
{
    CFMAttributList group;
    if (!fmReadGroup(groupName, group))
        return {};
    POSITION pos = group.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = group.GetNext(pos);
        if (r->key == key)
            return r->content;
    }
    return {};
}

int CFmDbUtils::FMAttribKeyIsFromSchema(CString key, CString groupName)
{
    CFMAttributList group;
    return fmReadGroup(groupName, group) && fmListHasKey(group, key) ? 1 : 0;
}

bool CFmDbUtils::assignFmSchemaToEnt(host::db::ObjectId object, CString groupName)
{
    CFMAttributList records;
    CString oldGroup;
    {
        host::db::ObjectPtr<host::db::DbObject> open(object);
        if (!open.ok())
            return false;
        readFmAttribDataFromEntity(open.get(), records, oldGroup);
    }
    // The object's own records stay; the old group's are replaced by the new group's.
    CFMAttributList result;
    CFMAttributList group;
    fmReadGroup(groupName, group);
    fmCopyRecords(group, result);
    POSITION pos = records.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = records.GetNext(pos);
        if (!r->own)
            continue;
        bool replaced = false;
        POSITION at = result.GetHeadPosition();
        while (at) {
            CFMAttributDefinition* g = result.GetNext(at);
            if (g->key == r->key) {
                *g = *r;
                replaced = true;
            }
        }
        if (!replaced)
            result.AddTail(new CFMAttributDefinition(*r));
    }
    return assignAttributesToEnt(result, object, groupName);
}

CString CFmDbUtils::schemaOfEnt(host::db::ObjectId object)
{
    std::unique_ptr<basekit::CNode> tree = fmDataTree(object);
    return tree ? tree->GetLeaf(CString(kFmDataGroupLeaf))->GetField(1) : CString();
}

std::unique_ptr<basekit::CNode> CFmDbUtils::getEntInfoNode(host::db::ObjectId object, bool a,
                                                           bool b, bool c, bool d)
{
    host::db::ObjectPtr<host::db::DbObject> open(object);
    return open.ok() ? getEntInfoNode(open.get(), a, b, c, d) : nullptr;
}

std::unique_ptr<basekit::CNode> CFmDbUtils::getEntInfoNode(const host::db::DbObject* object, bool,
                                                           bool, bool, bool)
{
    if (!object)
        return nullptr;
    auto tree = std::make_unique<basekit::CNode>(CString("Produktinformationen"));
    basekit::CNode* general = tree->AddChild(CString("Allgemein"));
    fmInfoItem(*general, "Objekttyp", CString(object->dxfName()));
    const auto* entity = dynamic_cast<const host::db::Entity*>(object);
    if (entity)
        fmInfoItem(*general, "Layer", CString(entity->layer()));
    const auto* reference = dynamic_cast<const host::db::BlockReference*>(object);
    if (!reference)
        return tree;
    fmInfoItem(*general, "Blockname", CString(reference->blockName()));
    fmInfoItem(*general, "Position X", fmInfoNumber(reference->position().x), "mm");
    fmInfoItem(*general, "Position Y", fmInfoNumber(reference->position().y), "mm");
    fmInfoItem(*general, "Position Z", fmInfoNumber(reference->position().z), "mm");
    basekit::CNode* attributes = nullptr;
    for (host::db::ObjectId id : reference->attributeIds()) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id);
        if (!attribute.ok() || attribute->tag().empty() || attribute->textString().empty())
            continue;
        if (!attributes)
            attributes = tree->AddChild(CString("Attribute"));
        fmInfoItem(*attributes, CString(attribute->tag()), CString(attribute->textString()));
    }
    return tree;
}

basekit::CNode* CFmDbUtils::FindAdditionalAttrNode(const basekit::CNode* tree, const CString& item)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->GetChildCount(); ++i)
        if (basekit::CNode* found = tree->GetChild(i)->GetChild(item))
            return found;
    return nullptr;
}

CString CFmDbUtils::referenceValue(const basekit::CNode* tree, const CString& reference)
{
    const basekit::CNode* item = FindAdditionalAttrNode(tree, fmReferenceName(reference));
    const basekit::CLeaf* value = item ? item->GetLeaf(CString("formattedValue")) : nullptr;
    return value ? value->GetField(1) : CString();
}

} // namespace plantools::facility
