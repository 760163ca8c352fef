// A placed flat station's data: the heating module's underfloor-heating record, the trades'
// extended data on the station and its stored settings.
#include "plantools/equipment/FlatStationData.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace FlatStation {

using host::db::Handle;
using host::db::ResultBuffer;

namespace {

// Copies the value's bytes to a byte offset, which need not suit the alignment of T. T alone sets
// the width written, so the caller picks a type as wide as the field and keeps `at + sizeof(T)`
// within the record's 224 bytes. The furthest write, four bytes at 208, ends at 212.
template <typename T> void put(tFloorHeatingRecord& record, std::size_t at, T value)
{
    std::memcpy(record.data() + at, &value, sizeof value);
}

// Appends the leaf of the values as a real, or as a whole number under group 1071.
struct tValueWriter {
    // Both members are references, so the node and the buffer have to outlive the writer.
    const basekit::CNode& values;
    ResultBuffer& out;
    void real(const char* leaf)
    {
        out.emplace_back(1040, values.GetDoubleLeafValue(nullptr, leaf));
    }
    void whole(const char* leaf) { out.emplace_back(1071, values.GetIntLeafValue(nullptr, leaf)); }
    void real(double value) { out.emplace_back(1040, value); }
    void whole(int value) { out.emplace_back(1071, value); }
    // Zeros that hold the places of values the station does not supply, so the values after them
    // keep their positions.
    void reals(int count)
    {
        for (int i = 0; i < count; ++i)
            real(0.0);
    }
    void handle() { out.emplace_back(1005, Handle()); }
    void text() { out.emplace_back(1000, ""); }
};

// The application name has to be the first group: writeXDataRecord takes the name from there and
// refuses a record that starts with any other code.
void beginRecord(tValueWriter& w, const char* application)
{
    w.out.emplace_back(1001, application);
    w.whole(1);
    w.whole(0);
    w.whole(-1);
    w.handle();
}

CString treeText(const basekit::CNode& node)
{
    CString text;
    node.WriteToString(text);
    return text;
}

} // namespace

tFloorHeatingRecord floorHeatingRecord(const basekit::CNode& values)
{
    // The braces zero the whole record, so the bytes between the fields written below read as 0.
    tFloorHeatingRecord record{};
    put(record, 0, values.GetDoubleLeafValue(nullptr, "waermestrom"));
    put(record, 24, values.GetDoubleLeafValue(nullptr, "druckverlust"));
    put(record, 40, std::int32_t{5});
    put(record, 200, values.GetDoubleLeafValue(nullptr, "volumen"));
    // The cast fixes the field at four bytes, whatever type the leaf is read as.
    put(record, 208, static_cast<std::int32_t>(values.GetIntLeafValue(nullptr, "heizkreise")));
    return record;
}

// The groups carry a code and a value but no name, so a value is known by its position alone.
// Adding, dropping or swapping a line shifts the meaning of the ones after it. Type 0 has its own
// sequence and returns early; any other type gets the second one, and storeFlatStationData lets
// only 0 and 1 through.
ResultBuffer heatingRecord(const basekit::CNode& values, int stationType)
{
    ResultBuffer out;
    tValueWriter w{values, out};
    beginRecord(w, "TVX_HZ_BT");
    w.handle();
    w.text();
    w.real("Q");
    if (stationType == 0) {
        w.real("Volumen1");
        w.real("t_RL");
        w.real("t_VL");
        w.whole(0);
        w.real("auslTemp_K_VL");
        w.real("auslTemp_K_RL");
        w.real("kv-Wert_HZ_Prim");
        w.real("kv-Wert_HZ_Sek");
        w.whole("bKvWert_HZ_Prim");
        w.whole("bKvWert_HZ_Sek");
        w.real(0.0);
        w.real("dpMax_HZ_Prim");
        return out;
    }
    // From here the layout differs from type 0: "Volumen1" comes after five placeholders instead
    // of directly after "Q", and the temperatures follow near the end.
    w.real(0.0);
    w.whole(0);
    w.reals(3);
    w.real("Volumen1");
    w.reals(2);
    w.whole(0);
    w.whole(0);
    w.whole(0);
    w.handle();
    w.text();
    w.text();
    w.reals(3);
    w.real("t_RL");
    w.real("t_VL");
    w.whole("bKvWert_HZ_Prim");
    w.real("kv-Wert_HZ_Prim");
    w.real(0.0);
    return out;
}

// Position gives the meaning here too, so the zeros, empty texts and fixed whole numbers between
// the leaves must stay in place.
ResultBuffer drinkingWaterRecord(const basekit::CNode& values)
{
    ResultBuffer out;
    tValueWriter w{values, out};
    beginRecord(w, "TVX_TW_BT");
    w.reals(6);
    w.whole(0);
    w.text();
    w.reals(3);
    w.whole(1);
    w.real("kv-Wert_PWC");
    w.real("dp(Oeffn)_PWC");
    w.real(0.0);
    w.whole(1);
    w.real("kv-Wert_PWH");
    w.real("dp(Oeffn)_PWH");
    w.whole(1);
    w.real("kv-Wert_PWH-C");
    w.whole(0);
    w.whole(1);
    w.reals(2);
    w.real("PWH-Temperatur");
    w.real("dp(Oeffn)_PWH-C");
    return out;
}

// Has to run before storeFlatStationData, which removes the "FbhEed" child read here.
void passFlatStationFbhData(const basekit::CNode& station, const host::db::ObjectId& object)
{
    const basekit::CNode* values = station.GetChild(CString("FbhEed"));
    if (!values || object.isNull())
        return;
    void* pointer = NamedValueStore::instance().getPointer("QXRNHEIZUNG2_PTR");
    // The store hands out an untyped pointer, so it is first taken as the module base; only then
    // can the dynamic_cast below test for the heating interface.
    auto* module = static_cast<CQxRnModuleExports*>(pointer);
    // The module answers whether it is ready to take data before anything is handed over.
    if (!module || !module->queryObject(1))
        return;
    auto* heating = dynamic_cast<CQxRnHeizung2*>(module);
    if (!heating)
        return;
    const tFloorHeatingRecord record = floorHeatingRecord(*values);
    heating->setManifoldData(CString(object.handle().toString().c_str()), record.data());
}

bool writeXDataRecord(const host::db::ObjectId& entity, const ResultBuffer& record)
{
    host::db::Database* db = entity.isNull() ? nullptr : entity.database();
    // The test for an empty record comes before front(), which must not be called on an empty
    // buffer.
    if (!db || record.empty() || record.front().code() != 1001)
        return false;
    const std::string& application = record.front().asString();
    // Extended data belongs to a registered application, so the name is registered in the entity's
    // own database on first use. If that fails, the entity is not opened for writing.
    if (!db->isAppRegistered(application) && !db->registerApp(application).ok())
        return false;
    host::db::ObjectPtr<host::db::Entity> object(entity, host::db::OpenMode::ForWrite);
    return object && object->setXData(record).ok();
}

void storeFlatStationData(basekit::CNode& station, const host::db::ObjectId& entity)
{
    const int type = station.GetIntLeafValue(nullptr, "StationType");
    // Leaves before anything is removed, so the node of another station type stays whole.
    if (entity.isNull() || (type != 0 && type != 1))
        return;
    TARVEXVARS* store = plantools::app::settingsStore();
    // Does nothing without a settings store or without the node; the extended data below does not
    // depend on the store.
    auto keep = [&](const char* key, const basekit::CNode* node) {
        if (store && node)
            store->make_set(key, treeText(*node), 4, entity);
    };
    keep("WOST_DATEN", station.GetChild(CString("WOST")));
    // The stored tree is the inner "PUMPEN" node, not the "PUMPEN_HZ" or "PUMPEN_Z" child around
    // it.
    for (const auto& [child, key] : {std::pair{"PUMPEN_HZ", "PUMPENDATEN_WOST_HZ"},
                                     std::pair{"PUMPEN_Z", "PUMPENDATEN_WOST_Z"}})
        if (const basekit::CNode* pumps = station.GetChild(CString(child)))
            keep(key, pumps->GetChild(CString("PUMPEN")));
    if (const basekit::CNode* heating = station.GetChild(CString("HzEed")))
        writeXDataRecord(entity, heatingRecord(*heating, type));
    if (const basekit::CNode* water = station.GetChild(CString("TwEed")))
        writeXDataRecord(entity, drinkingWaterRecord(*water));
    // Each removal repeats until it finds nothing more, so several children of one name all go.
    // This must follow the storing above, which still reads these children.
    for (const char* child :
         {"WOST", "PUMPEN_HZ", "PUMPEN_Z", "HzEed", "TwEed", "FbhEed", "ProductData"})
        while (station.RemoveChild(CString(child))) {
        }
    for (const char* leaf : {"BlockFile2D", "BlockFile3D"})
        while (station.RemoveLeaf(CString(leaf))) {
        }
    // Comes last so that "DrawStation" holds only what is left of the node, without the parts
    // stored apart or the block file names.
    keep("DrawStation", &station);
}

} // namespace FlatStation
