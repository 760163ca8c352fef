#include "plantools/SchemeGenerator/SgRadiatorDraw.h"

#include "plantools/SchemeGenerator/SgEquipmentLabels.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <memory>
#include <utility>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// "HK_<height>_<length>" of the radiator's dimensions (millimetres); empty for a radiator
// without a size.
CString schemeRadiatorBlockName(const tRadiatorData& data)
{
    if (data.height <= 0 || data.length <= 0)
        return {};
    CString name;
    name.Format("HK_%d_%d", data.height, data.length);
    return name;
}

} // namespace

ObjectId drawSchemeRadiator(const Heizkoerper::tDrawData& record, ObjectId& out,
                            const Point3d& point, double rotation, const CString& /*text*/,
                            const ObjectId& layer, double unit)
{
    const tRadiatorData& data = record.data;
    out = ObjectId();
    const CString name = schemeRadiatorBlockName(data);
    if (name.IsEmpty())
        return {};
    ObjectId block = getBlockDefId(name);
    if (block.isNull()) {
        block = BlockDefEinfuegen(new host::db::BlockTableRecord(name.str()));
        host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
        if (!record)
            return {};
        // Front view: the body from its bottom centre, and the panel's middle line.
        const double half = data.length / 2.0;
        const double top = data.height;
        const Point3d corners[4] = {{-half, 0, 0}, {half, 0, 0}, {half, top, 0}, {-half, top, 0}};
        for (int i = 0; i < 4; ++i)
            record->appendEntity(
                std::make_unique<host::db::Line>(corners[i], corners[(i + 1) % 4]));
        record->appendEntity(std::make_unique<host::db::Line>(Point3d(-half, top / 2, 0),
                                                              Point3d(half, top / 2, 0)));
        // Flow and return are connected at the bottom, 50 in from either end, so that the
        // scheme's pipes reach the radiator.
        for (const auto& [tag, x] : {std::pair("VL1", -half + 50), std::pair("RL1", half - 50)})
            record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                Point3d(x, 0, 0), "", tag, tag, 10.0));
    }
    CString layerName;
    if (host::db::ObjectPtr<host::db::SymbolTableRecord> record(layer); record)
        layerName = record->name().c_str();
    out = TarvexInsert(block, point, rotation, {unit, unit, unit}, host::geom::Vector3d::kZAxis,
                       layerName);
    // The radiator's label reads its texts from the data the radiator carries.
    if (!out.isNull())
        writeEquipmentData(out, &data, sizeof data);
    return out;
}
