/*
 * Stores FM attributes on drawing objects, reads them back and matches them with database rows. An
 * object's data is a text tree kept in the settings store under the object's id: one leaf names
 * the group, the others hold one record each. Group files supply the definitions, above all the ID
 * key and the fixed fields. A record's content may be a reference such as <Layer>, which is looked
 * up in a tree of product information built from the object itself. For a comparison,
 * getFmModelEnts first sorts the objects into groups and works out their IDs; compareFmEnts then
 * moves matches out of both lists into pairs.
 */
#include "plantools/facility/FmDbUtils.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmGroupFile.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

namespace plantools::facility {

namespace {

// Reading and writing have to use this same name, and the same 4 beside it, to reach the same
// entry of the object.
constexpr const char* kFmDataVariable = "FmAttribs";
// Doubles as a check: a stored tree with another root name is not taken for FM data.
constexpr const char* kFmDataRoot = "Tarvex Desktop FM-Attribute";
// A reserved leaf name: readFmAttribDataFromEntity takes a leaf of this name for the group and not
// for an attribute.
constexpr const char* kFmDataGroupLeaf = "TemplateName";
// A drawing's value is outside input like any file: a list this long is no FM data.
constexpr int kFmDataMaxRecords = 10000;

// Writes each record as key, content and five switches parted by colons. Key R1 with content
// Halle, the ID flag and the own flag set gives "R1:Halle:0:1:0:0:1". The order of the switches is
// part of the stored format, so changing it would misread drawings already saved.
CString fmDataText(const CFMAttributList& list, const CString& groupName)
{
    basekit::CNode root{CString(kFmDataRoot)};
    root.AddLeaf(CString(kFmDataGroupLeaf), groupName);
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = list.GetNext(pos);
        // Five colons and five ints of at most 11 characters, plus the closing zero, need 61
        // bytes, so 80 suffice.
        char switches[80];
        std::snprintf(switches, sizeof switches, ":%i:%i:%i:%i:%i", r->counter, r->idFlag,
                      r->nameFlag, r->fixed, r->own);
        // A record without a name is stored under the placeholder name, so its leaf is not
        // nameless.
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
    // No store, a null id, an empty value and a foreign tree all end in null, so callers have a
    // single case to handle.
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store || object.isNull())
        return nullptr;
    CString text;
    if (!store->get(kFmDataVariable, text, 4, object) || text.IsEmpty())
        return nullptr;
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    // The limit allows one leaf more than the records, for the group name. Requiring that leaf
    // here lets readFmAttribDataFromEntity and schemaOfEnt use it without a null test.
    if (!tree || tree->GetName() != kFmDataRoot || tree->GetLeafCount() > kFmDataMaxRecords + 1 ||
        !tree->GetLeaf(CString(kFmDataGroupLeaf)))
        return nullptr;
    return tree;
}

// A rejected name returns before the list is touched. After a failed file read nothing is promised
// about the list, which is why readFmAttribDataFromSchema clears it. The file's option value is
// dropped here; code that writes the file back, such as FMSchemaAddKey, reads it directly.
bool fmReadGroup(const CString& groupName, CFMAttributList& list)
{
    if (!fmIsGroupFileName(groupName))
        return false;
    const CString path = fmGroupPath(groupName);
    int option = 0;
    return !path.IsEmpty() && readFmtFile(path, list, option).ok();
}

// Fixes the shape that referenceValue relies on: a child named by the key, with the value in its
// leaf "formattedValue".
void fmInfoItem(basekit::CNode& category, const CString& key, const CString& value,
                const CString& unit = CString())
{
    basekit::CNode* item = category.AddChild(key);
    item->AddLeaf(CString("formattedValue"), value);
    item->AddLeaf(CString("unitLabel"), unit);
}

// Rounds to whole units: 1234.6 becomes "1235".
CString fmInfoNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return CString(text);
}

} // namespace

// Two characters are enough, so "<>" counts as a reference with an empty name, while a single "<"
// does not.
bool fmIsReference(const CString& text)
{
    const std::string& s = text.str();
    return s.size() >= 2 && s.front() == '<' && s.back() == '>';
}

// "<Layer>" gives "Layer". Other text comes back unchanged, so a bare name can be passed as well.
CString fmReferenceName(const CString& text)
{
    if (!fmIsReference(text))
        return text;
    return CString(text.str().substr(1, text.str().size() - 2));
}

// `except` is compared by address, so a record being edited can be checked against the rest of its
// list without meeting itself.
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

// Keeps at most one ID record in the list by clearing the flag on the others first. A null record,
// or the value 0, leaves the list without an ID.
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

// Appends new copies and does not clear the target. Later changes to either list do not reach the
// other.
void fmCopyRecords(const CFMAttributList& from, CFMAttributList& to)
{
    POSITION pos = from.GetHeadPosition();
    while (pos)
        to.AddTail(new CFMAttributDefinition(*from.GetNext(pos)));
}

// The range is tested first, so an index of -1 from an empty selection simply gives null.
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

// Two kinds of empty: an empty text means the cell is to be blank, as in a row whose record has no
// name, whereas nullopt means the column is not handled here and the caller has to supply the
// text.
std::optional<CString> fmCommonCellText(const CFMAttributDefinition& record, int column)
{
    if (record.name.IsEmpty())
        return CString();
    switch (column) {
    case 0:
        return record.key;
    case 1:
        return CString(record.counter ? "1" : "0");
    case 2:
        return CString(record.idFlag ? "1" : "0");
    default:
        return std::nullopt;
    }
}

// "3-12" gives 3 and 12: the first atoi stops at the dash, the second starts behind it. Without a
// dash both are 0.
std::pair<int, int> fmMenuItemNumbers(const CString& command)
{
    const std::size_t dash = command.str().find('-');
    if (dash == std::string::npos)
        return {0, 0};
    return {std::atoi(command.str().c_str()), std::atoi(command.str().c_str() + dash + 1)};
}

// Returns 0 with list and group name untouched when the object has no FM data; callers use this to
// fall back on the group or to skip the object. On success the old records are replaced.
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
        // The 5 matches the five switches that fmDataText appends.
        fmFillRecordValues(leaf->value(), *record, 5);
        list.AddTail(record);
    }
    return 1;
}

// Replaces the object's whole FM data with the list, so a caller that wants to keep records has to
// read and merge them first.
bool CFmDbUtils::assignAttributesToEnt(const CFMAttributList& list, host::db::ObjectId object,
                                       CString groupName)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store || object.isNull())
        return false;
    return store->make_set(kFmDataVariable, fmDataText(list, groupName), 4, object) != 0;
}

// Unlike fmReadGroup it guarantees an empty list on failure, so callers may ignore the result and
// still loop over the list.
bool CFmDbUtils::readFmAttribDataFromSchema(CFMAttributList& list, CString groupName)
{
    if (fmReadGroup(groupName, list))
        return true;
    list.clearRecords();
    return false;
}

// An empty result can mean an unreadable group, an unknown key or an empty content.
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

// Swaps the group but keeps the object's own entries. With a new group of ID, Raum and Typ, and an
// object holding own Raum = 12, own Farbe = rot and a non-own Etage, the result is ID, Raum = 12,
// Typ, Farbe; Etage goes with the old group.
bool CFmDbUtils::assignFmSchemaToEnt(host::db::ObjectId object, CString groupName)
{
    CFMAttributList records;
    CString oldGroup;
    {
        // The object is open only for reading and closed at the end of the block, before the new
        // data is stored on it.
        host::db::ObjectPtr<host::db::DbObject> open(object);
        if (!open.ok())
            return false;
        // The result is not needed: an object without FM data leaves `records` empty and just
        // receives the group's records.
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
        // The own record overwrites the group's in place, switches included, so the order of the
        // group is kept. The loop runs on after a hit, which covers a key that occurs twice in the
        // group.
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

// Empty both for an object without FM data and for one whose data names no group.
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
    // Two levels, category and item, as FindAdditionalAttrNode expects. Which items exist depends
    // on the object: a layer needs an entity, while block name, position and attributes need a
    // block reference.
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
        // Created at the first usable attribute, so a block without any gets no empty category.
        if (!attributes)
            attributes = tree->AddChild(CString("Attribute"));
        fmInfoItem(*attributes, CString(attribute->tag()), CString(attribute->textString()));
    }
    return tree;
}

// Searches the items below the categories, and the first category that has the name wins.
// "Allgemein" is added first, so its "Layer" hides a block attribute with the tag "Layer".
basekit::CNode* CFmDbUtils::FindAdditionalAttrNode(const basekit::CNode* tree, const CString& item)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->GetChildCount(); ++i)
        if (basekit::CNode* found = tree->GetChild(i)->GetChild(item))
            return found;
    return nullptr;
}

// Gives an empty text when the tree, the item or its value is missing, so an unresolved reference
// reads like an empty attribute.
CString CFmDbUtils::referenceValue(const basekit::CNode* tree, const CString& reference)
{
    const basekit::CNode* item = FindAdditionalAttrNode(tree, fmReferenceName(reference));
    const basekit::CLeaf* value = item ? item->GetLeaf(CString("formattedValue")) : nullptr;
    return value ? value->GetField(1) : CString();
}

} // namespace plantools::facility

namespace plantools::facility {

namespace {

// The group facts the comparison needs once per group, not once per component.
struct FmDbGroupFacts {
    // Set once the group file has been read successfully, which asks more than FMSchemaExists,
    // where the presence of the file is enough.
    int exists = 0;
    CString idKey;
    std::vector<std::string> fixedKeys;
};

// An unreadable group gives the defaults: no file, no ID key, no fixed fields.
FmDbGroupFacts fmDbGroupFacts(const CString& groupName)
{
    FmDbGroupFacts facts;
    CFMAttributList group;
    if (!fmReadGroup(groupName, group))
        return facts;
    facts.exists = 1;
    POSITION pos = group.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = group.GetNext(pos);
        if (r->idFlag && facts.idKey.IsEmpty())
            facts.idKey = r->key;
        if (r->fixed)
            facts.fixedKeys.push_back(r->key.str());
    }
    return facts;
}

// The result points into the list and is valid only as long as the list keeps that record. With a
// key that occurs twice, the first record is found.
const CFMAttributDefinition* fmDbFindKey(const CFMAttributList& list, const CString& key)
{
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* r = list.GetNext(pos);
        if (r->key == key)
            return r;
    }
    return nullptr;
}

// The record's value on the object: a reference is looked up in the product information.
CString fmDbRecordValue(const CFMAttributDefinition* record, host::db::ObjectId object,
                        std::unique_ptr<basekit::CNode>& info)
{
    // A key the object lacks counts as an empty value.
    if (!record)
        return {};
    if (!fmIsReference(record->content))
        return record->content;
    // The tree is built at the first reference and reused for the next ones, so `info` must belong
    // to this one object; callers start a new one per object.
    if (!info)
        info = CFmDbUtils::getEntInfoNode(object, false, true, true, true);
    return CFmDbUtils::referenceValue(info.get(), record->content);
}

} // namespace

CString CFmDbUtils::readFmSchemaFromEntity(host::db::ObjectId object)
{
    return schemaOfEnt(object);
}

CString CFmDbUtils::readFmValueFromEntity(host::db::ObjectId object, CString key)
{
    // A result with no elements means the object has no FM data, which is returned here as an
    // empty text.
    const std::vector<CString> values = readFmValuesFromEntity(object, {key});
    return values.empty() ? CString() : values.front();
}

// Either empty, when the object cannot be opened or has no FM data, or exactly one value per key
// in the order of `keys`, with an empty text for a key it lacks. fmDbWriteRow pairs values and
// keys by index.
std::vector<CString> CFmDbUtils::readFmValuesFromEntity(host::db::ObjectId object,
                                                        const std::vector<CString>& keys)
{
    CFMAttributList list;
    CString group;
    {
        // Closed again before the values are worked out, because a reference makes getEntInfoNode
        // open the object itself.
        host::db::ObjectPtr<host::db::DbObject> open(object);
        if (!open.ok() || !readFmAttribDataFromEntity(open.get(), list, group))
            return {};
    }
    std::unique_ptr<basekit::CNode> info;
    std::vector<CString> values;
    values.reserve(keys.size());
    for (const CString& key : keys)
        values.push_back(fmDbRecordValue(fmDbFindKey(list, key), object, info));
    return values;
}

int CFmDbUtils::FMSchemaExists(CString groupName)
{
    if (!fmIsGroupFileName(groupName))
        return 0;
    const CString path = fmGroupPath(groupName);
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(basekit::toSlashes(path).str(), ec)
               ? 1
               : 0;
}

// Reads the whole group file on each call; loops over many components use fmDbGroupFacts or the
// export's cache instead.
CString CFmDbUtils::FMGetIdKeyFromSchema(CString groupName)
{
    return fmDbGroupFacts(groupName).idKey;
}

// True means the key is in the group afterwards, whether it was there or has been added. The file
// is rewritten only for a new key, with the option value it was read with.
bool CFmDbUtils::FMSchemaAddKey(CString key, CString groupName)
{
    if (key.IsEmpty() || !fmIsGroupFileName(groupName))
        return false;
    const CString path = fmGroupPath(groupName);
    CFMAttributList group;
    int option = 0;
    if (path.IsEmpty() || !readFmtFile(path, group, option).ok())
        return false;
    if (fmListHasKey(group, key))
        return true;
    auto* record = new CFMAttributDefinition;
    record->key = key;
    record->name = key;
    group.AddTail(record);
    return writeFmtFile(path, group, option);
}

// Takes a database row into the object without touching fixed fields. With Raum = 12 and a fixed
// Typ = A on the object, a row of Raum = 14, Typ = B, Etage = 2 leaves Raum = 14, Typ = A and a
// new Etage = 2.
bool CFmDbUtils::assignDatabaseValuesToEnt(const CFMAttributList& values, host::db::ObjectId object,
                                           CString groupName)
{
    CFMAttributList current;
    CString oldGroup;
    {
        host::db::ObjectPtr<host::db::DbObject> open(object);
        if (!open.ok())
            return false;
        // An object without FM data starts from the group's definitions, so it also gets the
        // attributes the row does not have.
        if (!readFmAttribDataFromEntity(open.get(), current, oldGroup))
            readFmAttribDataFromSchema(current, groupName);
    }
    const FmDbGroupFacts facts = fmDbGroupFacts(groupName);
    POSITION pos = values.GetHeadPosition();
    while (pos) {
        const CFMAttributDefinition* value = values.GetNext(pos);
        if (value->key.IsEmpty())
            continue;
        // `current` is a local list with its own records, so writing through the const result of
        // the search changes nothing outside.
        auto* record = const_cast<CFMAttributDefinition*>(fmDbFindKey(current, value->key));
        // A field is fixed if the object's record or the group file says so; the object may carry
        // data from before the group file was changed.
        const bool groupFixed = std::find(facts.fixedKeys.begin(), facts.fixedKeys.end(),
                                          value->key.str()) != facts.fixedKeys.end();
        if (record) {
            if (record->fixed || groupFixed)
                continue;
            record->content = value->content;
            // An empty cell clears the content but leaves the own flag as it was; a filled one
            // makes the record the object's own.
            record->own = value->content.IsEmpty() ? record->own : 1;
            continue;
        }
        // A fixed field the object lacks is not added from the database either.
        if (groupFixed)
            continue;
        auto* added = new CFMAttributDefinition(*value);
        added->name = value->key;
        // Follows the group file and not the flag that came with the row, so the stored ID record
        // matches the current scheme.
        added->idFlag = value->key == facts.idKey ? 1 : 0;
        current.AddTail(added);
    }
    return assignAttributesToEnt(current, object, groupName);
}

// Gives one list per group in the order in which the groups first appear among the objects.
// Objects that cannot be opened or have no FM data are left out.
void CFmDbUtils::getFmModelEnts(CFmDbModelLists& drawing,
                                const std::vector<host::db::ObjectId>& objects)
{
    drawing.clear();
    const CString noGroup = fmNoGroupName();
    // The raw pointers stay valid while `drawing` grows, because its unique_ptrs move but the
    // lists they own do not. The facts are kept beside them so that a group file is read once and
    // not per object.
    std::unordered_map<std::string, std::pair<CFmDbModelList*, FmDbGroupFacts>> groups;
    for (host::db::ObjectId object : objects) {
        CFMAttributList list;
        CString groupName;
        {
            host::db::ObjectPtr<host::db::DbObject> open(object);
            if (!open.ok() || !readFmAttribDataFromEntity(open.get(), list, groupName))
                continue;
        }
        if (groupName.IsEmpty())
            groupName = noGroup;
        auto found = groups.find(groupName.str());
        if (found == groups.end()) {
            auto group = std::make_unique<CFmDbModelList>();
            group->name = groupName;
            // The pseudo group has no file. Its default facts leave hasFile and hasId at 0, which
            // keeps it out of comparison and export.
            FmDbGroupFacts facts =
                groupName == noGroup ? FmDbGroupFacts{} : fmDbGroupFacts(groupName);
            group->hasFile = facts.exists;
            group->hasId = facts.idKey.IsEmpty() ? 0 : 1;
            found = groups.emplace(groupName.str(), std::make_pair(group.get(), std::move(facts)))
                        .first;
            drawing.push_back(std::move(group));
        }
        auto entry = std::make_unique<CFmDbModelEnt>();
        entry->objectId = object;
        const FmDbGroupFacts& facts = found->second.second;
        if (!facts.idKey.IsEmpty()) {
            std::unique_ptr<basekit::CNode> info;
            // The ID may itself be a reference, for instance to a block attribute, so it is
            // resolved like other values. It stays empty when the object has no such record.
            entry->id = fmDbRecordValue(fmDbFindKey(list, facts.idKey), object, info);
        }
        found->second.first->entries.push_back(std::move(entry));
    }
}

// With P1, P2, P3 in the drawing and P2, P3, P9 in the database, P2 and P3 move to pairs, P1 stays
// in the drawing list and P9 in the database list. The lists change hands by moving, so the inputs
// are not intact afterwards.
void CFmDbUtils::compareFmEnts(CFmDbModelLists& drawing, CFmDbDatabaseLists& database,
                               CFmDbModelLists& pairs)
{
    pairs.clear();
    for (auto& model : drawing) {
        // Without a readable group file and an ID key there is nothing to match by, so such groups
        // stay as they are.
        if (!model->hasFile || !model->hasId || model->entries.empty())
            continue;
        auto rows = std::find_if(database.begin(), database.end(),
                                 [&](const auto& d) { return d->name == model->name; });
        if (rows == database.end() || (*rows)->entries.empty())
            continue;
        // For an ID that occurs in several rows, emplace keeps the first; the later rows find no
        // partner and stay on the database side.
        std::unordered_map<std::string, CFmDbDatabaseEnt*> byId;
        byId.reserve((*rows)->entries.size());
        for (const auto& row : (*rows)->entries)
            if (!row->id.IsEmpty())
                byId.emplace(row->id.str(), row.get());
        const FmDbGroupFacts facts = fmDbGroupFacts(model->name);
        auto pair = std::make_unique<CFmDbModelList>();
        pair->name = model->name;
        pair->hasFile = model->hasFile;
        pair->hasId = model->hasId;
        // Collects the rows that were hit. Several components with the same ID may share one row,
        // which still moves only once.
        std::unordered_map<const CFmDbDatabaseEnt*, bool> used;
        std::vector<std::unique_ptr<CFmDbModelEnt>> rest;
        for (auto& entry : model->entries) {
            const auto hit = entry->id.IsEmpty() ? byId.end() : byId.find(entry->id.str());
            if (hit == byId.end()) {
                rest.push_back(std::move(entry));
                continue;
            }
            entry->database = hit->second;
            used[hit->second] = true;
            // Opening the object is needed just for fixed fields; without them an equal ID settles
            // the match.
            if (!facts.fixedKeys.empty()) {
                CFMAttributList own;
                CString group;
                host::db::ObjectPtr<host::db::DbObject> open(entry->objectId);
                if (open.ok() && readFmAttribDataFromEntity(open.get(), own, group)) {
                    std::unique_ptr<basekit::CNode> info;
                    for (const std::string& key : facts.fixedKeys) {
                        const CFMAttributDefinition* row =
                            fmDbFindKey(hit->second->attributes, CString(key));
                        // A field the row has no column for is not compared. A field the object
                        // lacks counts as empty and so differs from a filled cell.
                        if (!row || fmDbRecordValue(fmDbFindKey(own, CString(key)), entry->objectId,
                                                    info) == row->content)
                            continue;
                        // Counts components per field: three components whose Raum differs from
                        // their rows give one entry, Raum with 3.
                        auto counted =
                            std::find_if(pair->changedFixed.begin(), pair->changedFixed.end(),
                                         [&](const auto& c) { return c.first == key; });
                        if (counted == pair->changedFixed.end())
                            pair->changedFixed.emplace_back(CString(key), 1);
                        else
                            ++counted->second;
                    }
                }
            }
            pair->entries.push_back(std::move(entry));
        }
        if (pair->entries.empty())
            continue;
        model->entries = std::move(rest);
        auto& entries = (*rows)->entries;
        std::vector<std::unique_ptr<CFmDbDatabaseEnt>> left;
        // Moving the unique_ptr does not move the row, so the `database` pointers set above stay
        // valid as long as the pair keeps its `matched` list.
        for (auto& row : entries)
            (used.count(row.get()) ? pair->matched : left).push_back(std::move(row));
        entries = std::move(left);
        // Comes last for this group, as erasing ends the life of both `rows` and `entries`.
        if (entries.empty())
            database.erase(rows);
        pairs.push_back(std::move(pair));
    }
    // Drops groups whose components have all been paired, along with those that had none from the
    // start.
    drawing.erase(std::remove_if(drawing.begin(), drawing.end(),
                                 [](const auto& m) { return m->entries.empty(); }),
                  drawing.end());
}

} // namespace plantools::facility
