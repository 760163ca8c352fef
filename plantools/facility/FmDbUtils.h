// The framework's FM operations (CFmDbUtils): the FM data kept on a drawing object, the
// object's product information, and the component groups the data is filled from.
#pragma once

#include "plantools/facility/FMAttributDefinition.h"
#include "plantools/facility/FmDatabase.h"

#include "platform/host/db/ObjectId.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace basekit {
class CNode;
}
namespace host::db {
class DbObject;
}

namespace plantools::facility {

// Text helpers shared by the FM editors.
// "<" name ">": a reference to an item of the product information.
bool fmIsReference(const CString& text);
// The item name inside a reference ("<Blockname>" gives "Blockname"); the text itself otherwise.
CString fmReferenceName(const CString& text);
// True when another record than `except` (or any record, when null) has the key, with case.
bool fmListHasKey(const CFMAttributList& list, const CString& key,
                  const CFMAttributDefinition* except = nullptr);
// Gives `record` the identifier switch and takes it from every other record of the list.
void fmSetIdentifier(CFMAttributList& list, CFMAttributDefinition* record, int value);
// Deep copies of every record of `from` appended to `to`.
void fmCopyRecords(const CFMAttributList& from, CFMAttributList& to);
// The record at a zero-based index, or null.
CFMAttributDefinition* fmRecordAt(const CFMAttributList& list, int index);
// The message shown when a key would be given twice.
const char* fmDuplicateKeyMessage();
// What both editors' grids show in a record's key, counter and identifier columns (0 to 2), a
// switch as "1" or "0"; empty in every column for a record without a name. None for the columns
// each editor fills itself.
std::optional<CString> fmCommonCellText(const CFMAttributDefinition& record, int column);
// The category and item numbers (from 1) of a product information menu command "c-i"; 0 and 0
// for any other command.
std::pair<int, int> fmMenuItemNumbers(const CString& command);

class CFmDbUtils {
public:
    // Nonzero when the object carries FM data: `list` then holds its records (what it held
    // before is deleted) and `groupName` the object's group name. 0 when it carries none; the
    // list and the name are then unchanged.
    static int readFmAttribDataFromEntity(const host::db::DbObject* object, CFMAttributList& list,
                                          CString& groupName, int unused = 0);
    // Stores the records and the group name as the object's FM data ("FmAttribs").
    static bool assignAttributesToEnt(const CFMAttributList& list, host::db::ObjectId object,
                                      CString groupName);
    // Replaces the list's records by the group's definitions; an unknown group leaves it empty.
    static bool readFmAttribDataFromSchema(CFMAttributList& list, CString groupName);
    static CString FMGetValueFromSchema(CString key, CString groupName);
    static int FMAttribKeyIsFromSchema(CString key, CString groupName);
    // Makes the object a member of the group: the group name changes, the group's keys are
    // added with their defaults, and the object's own records stay.
    static bool assignFmSchemaToEnt(host::db::ObjectId object, CString groupName);
    // The group name stored on the object; empty when it has no FM data.
    static CString schemaOfEnt(host::db::ObjectId object);

    // The group name stored on the object (the framework's name for schemaOfEnt).
    static CString readFmSchemaFromEntity(host::db::ObjectId object);
    // The object's value of the key; a reference to its product information is resolved. Empty
    // when the object has no such record.
    static CString readFmValueFromEntity(host::db::ObjectId object, CString key);
    // The object's values of the keys, in order, read in one go; empty when it has no FM data.
    static std::vector<CString> readFmValuesFromEntity(host::db::ObjectId object,
                                                       const std::vector<CString>& keys);
    // Whether the group's file exists.
    static int FMSchemaExists(CString groupName);
    // The key of the group's identifier record; empty when it has none or no file.
    static CString FMGetIdKeyFromSchema(CString groupName);
    // Makes sure the group has the key: a missing one is appended and the file written.
    static bool FMSchemaAddKey(CString key, CString groupName);
    // Writes database values onto the object as members of the group: existing records get the
    // values, missing ones are added; fixed fields (by the object's record or the group) keep
    // theirs.
    static bool assignDatabaseValuesToEnt(const CFMAttributList& values, host::db::ObjectId object,
                                          CString groupName);
    // Groups the objects that carry FM data by their group into the list (emptied first): the
    // group's name, whether its file exists and has an ID key, and per object its ID value.
    static void getFmModelEnts(CFmDbModelLists& drawing,
                               const std::vector<host::db::ObjectId>& objects);
    // Moves the components whose ID has a row in the database group of the same name into the
    // pairs list (each pointing to its row), with the rows, and counts per group the fixed fields
    // whose component value differs from the row. Groups emptied by this leave their list.
    static void compareFmEnts(CFmDbModelLists& drawing, CFmDbDatabaseLists& database,
                              CFmDbModelLists& pairs);

    // The object's product information: categories, each with items; an item's leaves
    // "formattedValue" and "unitLabel". Null when the object cannot be opened. The switches
    // are taken as callers pass them; the tree holds what the drawing knows of the object.
    static std::unique_ptr<basekit::CNode> getEntInfoNode(host::db::ObjectId object, bool a, bool b,
                                                          bool c, bool d);
    static std::unique_ptr<basekit::CNode> getEntInfoNode(const host::db::DbObject* object, bool a,
                                                          bool b, bool c, bool d);
    // The item of that name in any category, or null.
    static basekit::CNode* FindAdditionalAttrNode(const basekit::CNode* tree, const CString& item);
    // The formatted value of a reference's item; empty when the item or its value is missing.
    static CString referenceValue(const basekit::CNode* tree, const CString& reference);
};

} // namespace plantools::facility
