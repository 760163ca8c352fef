// BP_InsertIwFromFile: the installation walls of a drawing file brought into the drawing as a
// whole, each wall's parts linked to its new body, every wall numbered anew and on its layers.
#include "bathsuite/walls/WallImport.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;

constexpr const char* kWallPageName = "Installationswände";

// What the file holds, entity by entity in its order: the extended data, the parts of its layer
// name as the file's own layer scheme reads them, the wall bodies by handle, the parts of each
// body and the entities left out (dimensions).
struct FileContent {
    std::vector<ResultBuffer> xdata;
    std::vector<std::optional<LayerNameParts>> layerKeys;
    std::vector<bool> dropped;
    std::map<std::string, std::size_t> bodies;
    std::map<std::string, std::vector<std::size_t>> parts;
};

bool isDimension(const host::db::Entity& entity)
{
    const std::string name = entity.dxfName();
    return std::string(entity.className()) == "AcDbDimension" ||
           name.find("DIMENSION") != std::string::npos;
}

// The handles the parts' links name are the file's own: the file is read as it is to learn them.
std::optional<FileContent> readFileContent(const std::filesystem::path& path)
{
    auto source = host::dxf::readBlockFile(path);
    if (!source)
        return std::nullopt;
    FileContent content;
    ObjectPtr<host::db::BlockTableRecord> space((*source)->modelSpaceId());
    if (!space)
        return std::nullopt;
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        const std::size_t i = content.xdata.size();
        content.xdata.push_back(entity ? entity->allXData() : ResultBuffer());
        content.dropped.push_back(entity && isDimension(*entity));
        // The file knows its walls' numbers; the drawing they come into may not, and could not
        // tell a part's trade and component from a layer of a number it has no layers of.
        LayerNameParts keys;
        content.layerKeys.push_back(entity && tvxFrameworkManager::instance().deComposeLayername(
                                                  CString(entity->layer()), keys, (*source).get())
                                        ? std::optional<LayerNameParts>(keys)
                                        : std::nullopt);
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh) {
            const std::string handle = mesh->handle().toString();
            content.bodies[handle] = i;
            content.parts[handle];
        }
    }
    for (std::size_t i = 0; i < content.xdata.size(); ++i)
        for (const TypedValue& group : content.xdata[i])
            if (group.code() == 1005) {
                auto body = content.parts.find(group.asHandle().toString());
                if (body != content.parts.end()) {
                    body->second.push_back(i);
                    break;
                }
            }
    return content;
}

// A block name no block of the drawing has yet: two imports within one tick must not meet the
// first one's block again.
CString freeBlockName()
{
    unsigned int tick = GetTickCount();
    CString name;
    do
        name.Format("IwFromFile_%u", tick++);
    while (!getBlockDefId(name).isNull());
    return name;
}

void eraseObject(ObjectId id)
{
    if (ObjectPtr<host::db::DbObject> object(id, OpenMode::ForWrite); object)
        (void)object->erase();
}

// The link of a part to the body of its own wall: every link group naming the old body names
// the new one.
ResultBuffer relinked(ResultBuffer groups, const std::string& oldBody, host::db::Handle newBody)
{
    for (TypedValue& group : groups)
        if (group.code() == 1005 && group.asHandle().toString() == oldBody)
            group = TypedValue(1005, newBody);
    return groups;
}

void writeXData(ObjectId id, const ResultBuffer& groups)
{
    if (groups.empty())
        return;
    if (ObjectPtr<host::db::DbObject> object(id, OpenMode::ForWrite); object)
        (void)object->setXData(groups);
}

// The storey the walls stand on (the one holding the floor at 0) takes the room's heights, when
// the request gives them: the storey runs from raw floor to raw floor, so its height is the clear
// room height with the floor build-up and the slab above.
void updateStorey(const basekit::CNode& request)
{
    const bool hasHeight = request.GetLeaf("LichteRaumhoehe") != nullptr;
    const bool hasFloor = request.GetLeaf("FussbodenAufbauhoehe") != nullptr;
    if (!hasHeight && !hasFloor)
        return;
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    std::optional<tvxGeschossRecord> storey = storeys.getGeschossDatenFromAbsolut(0.0);
    if (!storey)
        return;
    const double floor =
        hasFloor ? std::trunc(request.GetDoubleLeafValue(nullptr, "FussbodenAufbauhoehe", 0.0))
                 : storey->floorBuildUp;
    const double clear = std::trunc(request.GetDoubleLeafValue(nullptr, "LichteRaumhoehe", 0.0));
    if (floor < 0.0 || (hasHeight && clear <= 0.0))
        return;
    const double height = hasHeight ? clear + floor + storey->slabThickness : storey->height;
    if (storey->height == height && storey->floorBuildUp == floor)
        return;
    storey->height = height;
    storey->floorBuildUp = floor;
    (void)storeys.updateRec(*storey);
}

void showWallLayers()
{
    const CString pattern =
        FrameworkHelpers::ComposeLayerMaskFor("A", "VWÄNDE", frame3d::kNoMedium);
    if (!pattern.IsEmpty())
        (void)tvxFrameworkManager::instance().ensureLayerVisibility(1, pattern);
    (void)DesktopUtils::UpdateData(kWallPageName, FALSE);
}

void reportFailure(const CString& file, const CString& reason = CString())
{
    host::editor::acutPrintf(
        "\n%s %s%s%s\n",
        app::translate("Die Installationswände konnten nicht eingefügt werden aus").GetString(),
        file.GetString(), reason.IsEmpty() ? "" : ": ", reason.GetString());
}

// The room's heights come with another module's request, which may carry anything: a height
// that is no number or beyond any storey (100 m) would become the storey's.
constexpr double kMaxRoomHeight = 100000.0;

CString refusedHeight(const basekit::CNode& request)
{
    for (const char* name : {"LichteRaumhoehe", "FussbodenAufbauhoehe"}) {
        const CLeaf* leaf = request.GetLeaf(name);
        if (!leaf)
            continue;
        const double value = request.GetDoubleLeafValue(nullptr, name, 0.0);
        if (!std::isfinite(value) || value < 0.0 || value > kMaxRoomHeight) {
            CString reason;
            reason.Format(
                app::translate("\"%s\" (%s) liegt nicht zwischen 0 und %.0f.").GetString(), name,
                leaf->GetValue().GetString(), kMaxRoomHeight);
            return reason;
        }
    }
    return {};
}

} // namespace

bool importWallsFromFile(const basekit::CNode& request)
{
    const CString file = request.GetStringLeafValue(nullptr, "DwgFile");
    if (file.IsEmpty())
        return false;
    if (const CString reason = refusedHeight(request); !reason.IsEmpty()) {
        reportFailure(file, reason);
        return false;
    }
    const auto path = host::dxf::findBlockFile(file.str(), {std::filesystem::current_path()});
    if (!path) {
        reportFailure(file);
        return false;
    }
    const std::optional<FileContent> content = readFileContent(*path);
    if (!content) {
        reportFailure(file);
        return false;
    }
    const ObjectId definition = BlockDefLoad(CString(path->string().c_str()), freeBlockName());
    if (definition.isNull())
        return false;

    // Dimensions do not come along; taking them out first keeps the rest explodable.
    std::vector<std::size_t> kept;
    {
        ObjectPtr<host::db::BlockTableRecord> block(definition);
        if (!block) {
            reportFailure(file);
            return false;
        }
        const std::vector<ObjectId> ids = block->entityIds();
        block.close();
        if (ids.size() != content->xdata.size()) {
            eraseObject(definition);
            reportFailure(file);
            return false;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (content->dropped[i])
                eraseObject(ids[i]);
            else
                kept.push_back(i);
        }
    }

    const ObjectId reference = TarvexInsert(definition, host::geom::Point3d());
    std::vector<ObjectId> pieces;
    if (reference.isNull() || !explodeBlockRef(reference, pieces) || pieces.size() != kept.size()) {
        for (ObjectId id : pieces)
            eraseObject(id);
        eraseObject(reference);
        eraseObject(definition);
        reportFailure(file);
        return false;
    }
    std::vector<ObjectId> newEntity(content->xdata.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        newEntity[kept[k]] = pieces[k];
        writeXData(pieces[k], content->xdata[kept[k]]);
    }

    for (const auto& [oldHandle, index] : content->bodies) {
        const ObjectId body = newEntity[index];
        if (body.isNull())
            continue;
        host::db::Handle newHandle;
        if (ObjectPtr<host::db::DbObject> object(body); object)
            newHandle = object->handle();
        std::vector<ObjectId> parts;
        std::vector<std::optional<LayerNameParts>> partKeys;
        for (std::size_t part : content->parts.at(oldHandle)) {
            if (newEntity[part].isNull())
                continue;
            writeXData(newEntity[part], relinked(content->xdata[part], oldHandle, newHandle));
            parts.push_back(newEntity[part]);
            partKeys.push_back(content->layerKeys[part]);
        }
        // A wall that can get no number of its own is left out with its parts (the message
        // has said why).
        if (std::unique_ptr<CInstwand> wall = getInstwandFromEntity(body, true, 0);
            wall && !wall->assignLayers(body, parts, partKeys)) {
            for (ObjectId part : parts)
                eraseObject(part);
            eraseObject(body);
        }
    }
    eraseObject(reference);
    // The block served only to bring the file in; its copy of the walls must not stay behind.
    eraseObject(definition);

    updateStorey(request);
    showWallLayers();
    return true;
}

void insertIwFromFileCommand()
{
    // Each run answers one request, the oldest, so that none is lost or answered twice.
    const std::optional<CString> text = app::takeWallRequest();
    if (!text) {
        host::editor::acutPrintf(
            "\n%s\n", app::translate("Kein Auftrag zum Einfügen von Installationswänden aus einer "
                                     "Datei liegt vor: nichts eingefügt.")
                          .GetString());
        return;
    }
    basekit::CNode* tree = nullptr;
    if (!basekit::TreeItems::ReadFromString(*text, tree) || tree == nullptr)
        return;
    const std::unique_ptr<basekit::CNode> request(tree);
    (void)importWallsFromFile(*request);
}

} // namespace bathsuite::walls
