/*
 * Finds, loads and scales the radiator label block, fills the manifold label, and keeps raw
 * equipment data on drawing entities. The label name comes from the settings; a definition already
 * in the drawing is used first, then a file from the user's or the program's labels folder.
 * Working out the scale goes through the same lookup, so it can load the block as a side effect.
 * Manifold texts depend on the reader at the end, which joins the chunks that the writer beside it
 * splits.
 */
#include "plantools/SchemeGenerator/drawing/SgEquipmentLabels.h"

#include "plantools/app/BinaryChunks.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/basekit/CDllModule.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

using host::db::ObjectId;

namespace {

CString moduleFolder(int kind)
{
    CDllModule self;
    // The function's own address identifies the module that contains this code, which need not be
    // the host's executable.
    if (!self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&moduleFolder))))
        return {};
    return self.Get(kind);
}

// The user's own label (kept as drawing or as DXF) wins over the one shipped with the program.
CString radiatorLabelFile(const CString& name)
{
    const CString own = moduleFolder(DllModule::eUserData) + "Labels/" + name;
    // With an error code, exists() reports false for a path it cannot query instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists((own + ".dwg").str(), ec) ||
        std::filesystem::exists((own + ".dxf").str(), ec))
        return own + ".dwg";
    return moduleFolder(DllModule::eStdData) + "Labels/" + name + ".dwg";
}

CString radiatorLabelName()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getString("HK_LAST_USED_LABEL", 1, CString("Heizung_Heizkoerper3"))
                 : CString("Heizung_Heizkoerper3");
}

// The height of the first text field of the label drawing; 0 when it has none.
double labelTextHeight(const ObjectId& block)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block);
    if (!record)
        return 0;
    // The typed pointer stays empty for other kinds of entity, so plain texts and lines are passed
    // over.
    for (const ObjectId& id : record->entityIds())
        if (host::db::ObjectPtr<host::db::AttributeDefinition> field(id); field)
            return field->height();
    return 0;
}

std::string formatted(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text.str();
}

} // namespace

ObjectId loadRadiatorLabelBlock()
{
    const CString name = radiatorLabelName();
    if (name.IsEmpty())
        return {};
    // While the drawing holds a block of this name, the label file is not consulted, even if it
    // has changed.
    const ObjectId block = getBlockDefId(name);
    if (!block.isNull())
        return block;
    return BlockDefLoad(radiatorLabelFile(name), name);
}

double getLabelBlockScale()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    // Written as a negation so that NaN is replaced too, along with zero and negative units.
    if (!(unit > 0))
        unit = 1.0;
    const double scale = store ? store->getDouble("MASSSTAB", 2, 50.0) : 50.0;
    const double textHeight = store ? store->getDouble("RN_LABEL_TEXTHEIGHT", 0, 2.5) : 2.5;
    // With unit 1, scale 50 and text height 2.5 this is 125. A label drawn with 2.5 high text then
    // gets factor 50, while one drawn at height 1 or less keeps 125.
    double factor = unit * scale * textHeight;
    // The label drawing's texts are drawn at their own height: scaled to the label text height.
    if (const double drawn = labelTextHeight(loadRadiatorLabelBlock()); drawn > 1)
        factor /= drawn;
    return factor;
}

int updateRadiatorLabel(const ObjectId& radiator, const ObjectId& label)
{
    // The equipment tools' own filling: every label drawing shows the radiator by the tags of
    // their table, whoever inserted it.
    return Heizkoerper::updateRadiatorLabel(radiator, label) ? 1 : 0;
}

int getFbhVerteilerLabelText(const ObjectId& manifold, const ObjectId& label)
{
    tFbhVerteilerData data;
    // The stored bytes are copied straight into the struct, so its layout is the storage format: a
    // change of size makes existing records unreadable.
    if (label.isNull() || !readEquipmentData(manifold, &data, sizeof data))
        return 0;
    setAttributeText(label, "NUMMER", fixedFieldText(data.number, sizeof data.number).str());
    setAttributeText(label, "NAME", data.GetName().str());
    setAttributeText(label, "LEISTUNG", formatted("%.0f W", data.heatOutput));
    setAttributeText(label, "MASSENSTROM", formatted("%.1f kg/h", data.massFlow));
    setAttributeText(label, "DRUCKVERLUST", formatted("%.0f Pa", data.pressureLoss));
    setAttributeText(label, "KREISE", std::to_string(data.circuits));
    return 1;
}

bool readEquipmentData(const ObjectId& entity, void* data, std::size_t size)
{
    host::db::ObjectPtr<host::db::DbObject> object(entity);
    if (!object)
        return false;
    host::db::BinaryChunk bytes;
    for (const host::db::TypedValue& group : object->xData("TARVEX"))
        if (group.code() == 1004)
            bytes.insert(bytes.end(), group.asBinary().begin(), group.asBinary().end());
    // The exact match keeps the copy within the caller's buffer, which stays untouched on failure.
    if (bytes.size() != size)
        return false;
    std::memcpy(data, bytes.data(), size);
    return true;
}

bool writeEquipmentData(const ObjectId& entity, const void* data, std::size_t size)
{
    host::db::Database* db = entity.isNull() ? nullptr : entity.database();
    // The application name has to be registered in the database before an entity can carry data
    // under it.
    if (!db || !db->registerApp("TARVEX"))
        return false;
    host::db::ObjectPtr<host::db::DbObject> object(entity, host::db::OpenMode::ForWrite);
    if (!object)
        return false;
    // A binary group holds at most 127 bytes: the block is stored in consecutive chunks.
    constexpr auto chunk = static_cast<std::size_t>(plantools::app::kBinaryChunkBytes);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    host::db::ResultBuffer groups = {{1001, "TARVEX"}};
    // With 127-byte chunks, 300 bytes become groups of 127, 127 and 46; their order must hold,
    // since reading simply appends them.
    for (std::size_t from = 0; from < size; from += chunk) {
        const std::size_t to = std::min(size, from + chunk);
        groups.emplace_back(1004, host::db::BinaryChunk(bytes + from, bytes + to));
    }
    return object->setXData(groups).ok();
}
