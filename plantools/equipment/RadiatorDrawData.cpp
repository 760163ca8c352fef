// The radiator drawing record: construction from the drawing's settings, loading from and storing
// onto a radiator block reference, and the older makers' list of connection sets.
#include "plantools/equipment/RadiatorDrawData.h"

#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/ConnectionSetText.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <cctype>
#include <cfloat>
#include <cstring>

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;

CString radiatorCatalogKey = kDefaultRadiatorCatalogKey;

namespace {

std::vector<CString>& makersList()
{
    static std::vector<CString> makers;
    return makers;
}

CString handleText(ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString());
}

ObjectId objectOfHandle(const std::string& text)
{
    Database* db = host::db::workingDatabase();
    const std::optional<host::db::Handle> handle = host::db::Handle::fromString(text);
    return db && handle ? db->getObjectId(*handle) : ObjectId();
}

// Both applications must be known to the drawing before a record can be written under them.
void registerApplication(const std::string& name)
{
    if (Database* db = host::db::workingDatabase(); db && !db->isAppRegistered(name))
        (void)db->registerApp(name);
}

} // namespace

namespace Heizkoerper {

CQxRnHeizung2* heatingModule()
{
    void* pointer = NamedValueStore::instance().getPointer("QXRNHEIZUNG2_PTR");
    if (!pointer)
        return nullptr;
    auto* exports = static_cast<CQxRnModuleExports*>(pointer);
    // The module is asked whether it is ready before the radiator tools use it; only its
    // presence counts here.
    (void)exports->queryObject(1);
    return dynamic_cast<CQxRnHeizung2*>(exports);
}

tDrawData::tDrawData()
{
    std::memset(&data, 0, sizeof data);
    std::memset(&hydraulics, 0, sizeof hydraulics);
    std::memset(&cooling, 0, sizeof cooling);
    if (TARVEXVARS* store = plantools::app::settingsStore()) {
        store->get("FR3D_ZEICHNUNGSTYP", view, 2);
        store->get("ZEICHNUNGSEINHEIT", drawingUnit, 2);
        store->get("HK_EQUALSIZE", equalSize, 2);
        store->get("HK_FUELLEN", fill, 1);
        store->get("HK_FILLCOLOR", fillColour, 1);
        store->get("HK_DRAW_VALVE", drawValve, 1);
        flowTemperature = roundDesignTemperature(store->getDouble("VLTEMP", 2, DBL_MAX));
        returnTemperature = roundDesignTemperature(store->getDouble("RLTEMP", 2, DBL_MAX));
    }
    isometric = isIsometricDrawing() ? 1 : 0;
    if (isometric)
        view = kFrontView;
    hydraulics.zetaDpFirst = 2.5;
    hydraulics.inputMode = 2;
}

tDrawData::~tDrawData() = default;

int tDrawData::loadFromObject(ObjectId block, bool askModule)
{
    blockId = block;
    connectionSetText = CString();
    linkedId = ObjectId();
    if (!isRadiatorBlock(block))
        return 0;
    if (loadFromXdata())
        return 1;
    if (!askModule)
        return 0;
    CQxRnHeizung2* module = heatingModule();
    if (!module)
        return 0;
    const CString handle = handleText(blockId);
    CString linked;
    module->getLinkedObject(handle, linked);
    linkedId = objectOfHandle(linked.str());
    return module->getRadiatorData(handle, reinterpret_cast<unsigned char*>(&data),
                                   reinterpret_cast<unsigned char*>(&hydraulics),
                                   reinterpret_cast<unsigned char*>(&cooling), connectionSetText);
}

bool tDrawData::loadFromXdata()
{
    ResultBuffer groups;
    {
        ObjectPtr<host::db::Entity> entity(blockId);
        if (!entity)
            return false;
        groups = entity->xData(std::vector<std::string>{"TARVEX", radiatorCatalogKey.str()});
    }
    if (!readRadiatorPayload(groups, data))
        return false;
    for (const TypedValue& group : groups)
        if (group.code() == 1005) {
            linkedId = objectOfHandle(group.asHandle().toString());
            break;
        }

    // An index into the makers' list of an older drawing: the first such read converts the whole
    // drawing, and resolves its own index against the names loaded for that.
    std::vector<CString> makers = makersList();
    CString probe;
    if (readConnectionSetText(groups, probe, {}) == kConnectionSetIndex)
        makers = loadConnectionSetMakers(false);
    if (readConnectionSetText(groups, connectionSetText, makers) == kConnectionSetIndex) {
        registerApplication(radiatorCatalogKey.str());
        // A reference that cannot be opened for write keeps its record; the text is still used.
        if (ObjectPtr<host::db::Entity> entity(blockId, OpenMode::ForWrite); entity)
            (void)entity->setXData(
                {{1001, radiatorCatalogKey.str()}, {1000, connectionSetText.str()}});
    }
    return true;
}

int tDrawData::storeData()
{
    if (CQxRnHeizung2* module = heatingModule())
        return module->setRadiatorData(
            handleText(blockId), reinterpret_cast<const unsigned char*>(&data),
            reinterpret_cast<const unsigned char*>(&hydraulics),
            reinterpret_cast<const unsigned char*>(&cooling), connectionSetText);
    return writeRadiatorXdata(blockId, data, connectionSetText, linkedId) ? 1 : 0;
}

bool writeRadiatorXdata(ObjectId block, const tRadiatorData& data, const CString& connectionSetText,
                        ObjectId linkedId)
{
    std::string typeCode = radiatorText(data.manufacturer, 64).Left(3).str();
    for (char& c : typeCode)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ResultBuffer groups = {{1001, "TARVEX"},
                           {1002, "{"},
                           {1000, plantools::app::translate("Heizkörper").str()},
                           {1000, "Standard Bauteile"},
                           {1000, typeCode},
                           {1002, "}"}};
    // Only a label that exists is named: a handle of nothing is a dangling reference that other
    // readers of the file refuse.
    if (!linkedId.isNull())
        groups.emplace_back(1005, linkedId.handle());
    groups.emplace_back(1070, 0);
    for (TypedValue& chunk : radiatorPayloadGroups(data))
        groups.push_back(std::move(chunk));
    groups.emplace_back(1001, radiatorCatalogKey.str());
    groups.emplace_back(1000, connectionSetText.str());

    registerApplication("TARVEX");
    registerApplication(radiatorCatalogKey.str());
    ObjectPtr<host::db::Entity> entity(block, OpenMode::ForWrite);
    return entity && entity->setXData(groups);
}

bool isRadiatorBlock(ObjectId block)
{
    ObjectPtr<host::db::BlockReference> reference(block);
    return reference && reference->blockName().find("HK_") != std::string::npos;
}

} // namespace Heizkoerper

const std::vector<CString>& connectionSetMakers()
{
    return makersList();
}

std::vector<CString> loadConnectionSetMakers(bool force)
{
    std::vector<CString>& makers = makersList();
    if (!makers.empty() && !force)
        return makers;
    TARVEXVARS* store = plantools::app::settingsStore();
    CString text;
    if (!store || !store->get("HERSTELLER_ANBINDESYSTEME", text, 2))
        return makers;
    makers = splitConnectionSetMakers(text);
    std::vector<CString> loaded = makers;
    convertConnectionSetIndices();
    return loaded;
}

void convertConnectionSetIndices()
{
    if (makersList().empty())
        return;
    std::vector<ObjectId> references;
    if (Database* db = host::db::workingDatabase()) {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        if (space)
            references = space->entityIds();
    }
    // One record for every reference: loading rewrites each index-form record as text.
    Heizkoerper::tDrawData record;
    for (ObjectId id : references)
        (void)record.loadFromObject(id, false);
    makersList().clear();
    clearConnectionSetMakers();
}

void clearConnectionSetMakers()
{
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->make_set("HERSTELLER_ANBINDESYSTEME", CString(), 2);
}
