// The blocks of the frame elements: the block files, the generated connector blocks and the
// insertion of each element kind.
#include "bathsuite/construction/CIwKonsGeo.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace bathsuite::construction {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Scale3d;
using host::geom::Vector3d;

constexpr double kElementPieceLength = 5000.0;
constexpr double kLongestProfile = 50000.0;
// Half the width of the joint of a generated connector: its halves turn about a point this far
// along x.
constexpr double kJointOffset = 61.0;
// The body of a parallel connector is drawn for this distance; shorter ones squeeze it.
constexpr double kBodyDistance = 133.0;

CString& folderOverride()
{
    static CString folder;
    return folder;
}

// Adds a new, empty block record of the name; null when the table does not take it.
ObjectId addBlockRecord(const CString& name)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
    if (!blocks)
        return {};
    auto added = blocks->add(std::make_unique<host::db::BlockTableRecord>(name.str()));
    return added ? *added : ObjectId();
}

// Fills a new block record with the references, or takes the record away again: a block that
// is found in the table is always complete.
ObjectId completeBlock(const CString& name,
                       std::vector<std::unique_ptr<host::db::BlockReference>> parts)
{
    for (const auto& part : parts)
        if (!part)
            return {};
    const ObjectId record = addBlockRecord(name);
    if (record.isNull())
        return {};
    bool complete = true;
    {
        ObjectPtr<host::db::BlockTableRecord> block(record, OpenMode::ForWrite);
        complete = block.ok();
        for (auto& part : parts)
            if (complete && !block->appendEntity(std::move(part)))
                complete = false;
    }
    if (complete)
        return record;
    if (ObjectPtr<host::db::BlockTableRecord> block(record, OpenMode::ForWrite); block) {
        for (ObjectId id : block->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
                (void)entity->erase();
        (void)block->erase();
    }
    return {};
}

std::unique_ptr<host::db::BlockReference> worldPart(const CString& file, const Scale3d& scale = {})
{
    return BlockRefErstellen(file, Point3d(), Vector3d::kXAxis, Vector3d::kYAxis, "0", scale);
}

void transform(host::db::BlockReference* part, const Matrix3d& matrix)
{
    if (part)
        (void)part->transformBy(matrix);
}

CString dataFile(const char* name)
{
    return CDirPath(elementDataFolder()).Get() + name + ".dwg";
}

} // namespace

ElementBlocks& elementBlocks()
{
    static ElementBlocks blocks;
    return blocks;
}

CString elementDataFolder()
{
    if (!folderOverride().IsEmpty())
        return folderOverride();
    if (app::CApp* app = app::application())
        return app->Get(DllModule::eModuleData);
    return CString();
}

void setElementDataFolder(const CString& folder)
{
    folderOverride() = folder.IsEmpty() ? CString() : CDirPath(folder).Get();
}

void updateElementBlockFiles()
{
    const int simple = app::vars()->getInt("IW_USE_SIMPLE_DRAWINGS", app::kSaveAnyLevel, 0);
    const CString folder = CDirPath(elementDataFolder()).Get() + (simple != 0 ? "_" : "");
    ElementBlocks& blocks = elementBlocks();
    blocks.profile = folder + "Profil.dwg";
    blocks.connector = folder + "Verbinder.dwg";
    blocks.connector2 = folder + "Verbinder2.dwg";
    blocks.connector45 = folder + "Verbinder45.dwg";
    blocks.jointScrew = folder + "GelenkSchraube.dwg";
}

void setElementLayers(const CString& layer)
{
    ElementBlocks& blocks = elementBlocks();
    blocks.profileLayer = blocks.connectorLayer = blocks.doubleConnectorLayer =
        blocks.bracketLayer = layer;
}

ObjectId ensureAngleConnectorBlock(double angle)
{
    CString name;
    // Written from the double: the angle follows the wall's slope as stored, and one beyond an
    // int's range keeps its digits in the name.
    name.Format("Stavverbinder_%.0f", std::trunc(angle * 10000.0) + 0.0);
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    if (ObjectId existing = db->findBlock(name.str()); !existing.isNull())
        return existing;
    const ElementBlocks& blocks = elementBlocks();
    auto first = worldPart(blocks.connector2);
    auto second = worldPart(blocks.connector2);
    auto screw = worldPart(blocks.jointScrew);
    // The halves meet in a joint whose centre lies this high for the angle.
    const double lift = kJointOffset / std::tan((std::numbers::pi / 2 - angle) / 2);
    const Matrix3d up = Matrix3d::translation(Vector3d(0.0, 0.0, lift));
    transform(first.get(), up);
    transform(second.get(), up);
    transform(screw.get(), up);
    if (first) {
        const Point3d at = first->position();
        transform(first.get(), Matrix3d::rotation(std::numbers::pi, Vector3d::kXAxis, at));
        transform(second.get(), Matrix3d::rotation(angle + std::numbers::pi / 2, -Vector3d::kYAxis,
                                                   at + Vector3d(kJointOffset, 0.0, 0.0)));
    }
    transform(screw.get(), Matrix3d::translation(Vector3d(kJointOffset, 0.0, 0.0)));
    std::vector<std::unique_ptr<host::db::BlockReference>> parts;
    parts.push_back(std::move(first));
    parts.push_back(std::move(second));
    parts.push_back(std::move(screw));
    return completeBlock(name, std::move(parts));
}

ObjectId ensureParallelConnectorBlock(double distance, double clampOffset, const CString& bodyName)
{
    const CString name = parallelConnectorBlockName(distance, clampOffset);
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    if (ObjectId existing = db->findBlock(name.str()); !existing.isNull())
        return existing;
    const double squeeze = distance <= kBodyDistance ? distance / kBodyDistance : 1.0;
    if (squeeze <= 0.0)
        return {};
    std::vector<std::unique_ptr<host::db::BlockReference>> parts;
    parts.push_back(worldPart(dataFile(bodyName.GetString()), Scale3d{1.0, 1.0, squeeze}));
    for (double side : {-1.0, 1.0}) {
        auto clamp = worldPart(dataFile("Klammer"));
        if (clamp)
            clamp->setPosition(Point3d(0.0, 0.0, side * clampOffset));
        parts.push_back(std::move(clamp));
    }
    return completeBlock(name, std::move(parts));
}

ObjectId insertOnPlane(const CIwKonsGeo& element, const CString& block, const CString& layer,
                       const Scale3d& scale, const RESBUFCLASS* xdata)
{
    return BlockRefEinfuegen(block, element.m_position, element.m_direction, element.m_yAxis, layer,
                             scale, xdata);
}

void CIwKonsProfil::insert(ObjectId& id, const RESBUFCLASS* xdata)
{
    id = ObjectId();
    if (m_length > kLongestProfile)
        return;
    if (m_active) {
        // Rails come in bars of 5000 mm: a longer profile is drawn as bars end to end.
        const Point3d start = m_position;
        double done = 0.0;
        while (m_length - done > 1e-10) {
            const double piece = std::min(kElementPieceLength, m_length - done);
            m_position = start + m_direction * done;
            // The X scale is the rail's cut length, by which rails are numbered alike: it is kept
            // to a millionth of a millimetre, so that the rails of one length in a wall turned in
            // the plan, measured through the turn, are of one length as in a wall along the axes.
            const double cut = std::round(piece * 1e6) / 1e6;
            id = insertOnPlane(*this, elementBlocks().profile, elementBlocks().profileLayer,
                               Scale3d{cut > 0.0 ? cut : piece, 1.0, 1.0}, xdata);
            done += piece;
        }
        m_position = start;
    }
    for (auto& element : m_attached)
        if (element) {
            ObjectId attachedId;
            element->insert(attachedId, xdata);
        }
}

void CIwKonsConnector::insert(ObjectId& id, const RESBUFCLASS* xdata)
{
    id = ObjectId();
    if (!m_active)
        return;
    const CString block = blockName();
    if (block.Find("Stavverbinder_") == 0 && ensureAngleConnectorBlock(m_angle).isNull())
        return;
    id = insertOnPlane(*this, block, elementBlocks().connectorLayer, Scale3d{}, xdata);
}

void CIwKonsDoubleConnector::insert(ObjectId& id, const RESBUFCLASS* xdata)
{
    id = ObjectId();
    if (!m_active)
        return;
    if (ensureParallelConnectorBlock(m_distance, m_clampOffset, m_name).isNull())
        return;
    id = insertOnPlane(*this, blockName(), elementBlocks().doubleConnectorLayer, Scale3d{}, xdata);
}

void CIwKonsWinkel::insert(ObjectId& id, const RESBUFCLASS* xdata)
{
    id = ObjectId();
    if (!m_active)
        return;
    id = insertOnPlane(*this, dataFile(m_name.GetString()), elementBlocks().bracketLayer, Scale3d{},
                       xdata);
}

} // namespace bathsuite::construction
