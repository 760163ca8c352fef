// The scheme tools' XML export: the model space's lines, polylines and block references as a node
// tree, and the unknown block definitions written as drawing files beside it.
#include "plantools/SchemeGenerator/CSgXmlExport.h"

#include "plantools/app/CApp.h"
#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PointKey.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/win/WinModule.h"
#include "platform/win/WinPaths.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

using plantools::app::doubleToString;

namespace {

// The medium part that stands for no medium.
constexpr const char* kNoMedium = "$OHNE$";

// A folder of the module as the framework places it; empty when the module is unknown.
CString moduleFolder(DllModule::EGetType folder)
{
    // A running application answers first. Its default case serves the remaining folder kinds,
    // among them the eTemplates that createDatabaseNode() asks for.
    if (plantools::app::CApp* app = plantools::app::application()) {
        switch (folder) {
        case DllModule::eStdData:
            return app->getStandardDataFolder();
        case DllModule::eRootFolder:
            return app->getProgramFolder();
        default:
            return app->getDataFolder();
        }
    }
    // Without an application, the module is found through the address of this very function, which
    // lies inside it.
    basekit::CDllModule self;
    if (self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&moduleFolder))))
        return self.Get(folder);
    return {};
}

bool startsWith(const CString& text, const char* prefix)
{
    // Searching backwards from position 0 can match at the start alone, so the rest of the text is
    // not scanned.
    return text.str().rfind(prefix, 0) == 0;
}

// The last part of a folder's path.
std::string lastFolderName(const CString& folder)
{
    std::filesystem::path path(basekit::CDirPath::Normalized(folder).str());
    // A path ending in a separator has an empty file name, so one level is dropped first:
    // "/a/Labels/" and "/a/Labels" both give "Labels".
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

} // namespace

CSgXmlExport::CSgXmlExport(host::db::Database* database) : m_database(database)
{
    // The user's own temporary folder, not the shared one: the exported blocks have fixed names,
    // and in a folder anyone may write, a link planted under such a name would take the file
    // wherever it leads.
    std::string temp = win::privateTempFolder();
    // Without a private folder the paths below still serve to fill the nodes, but
    // createDatabaseNode() and exportBlock() write nothing to them.
    m_privateFolder = !temp.empty();
    if (!m_privateFolder)
        temp = win::tempFolder() + "tarvex-" + std::to_string(::getuid()) + "/";
    m_schemeToolsFolder = basekit::CDirPath(basekit::CDirPath(CString(temp)) ^
                                            CLocalizer::GetEditionName() ^ "Scheme Generator")
                              .Get();
    m_exportFolder =
        basekit::CDirPath(basekit::CDirPath(m_schemeToolsFolder) ^ "Exported Blocks").Get();
}

// The order of the calls is the search order of findBlockFolder(), and the position in the list is
// the number it returns.
void CSgXmlExport::addFolder(const CString& folder)
{
    m_folders.push_back(basekit::CDirPath(folder).Get());
}

// The first folder holding the file wins. Hits are cached by index, which stays right because
// addFolder() appends at the end. A miss is not cached, so a folder added later can still supply
// the block.
int CSgXmlExport::findBlockFolder(const CString& blockName)
{
    const auto cached = m_blockFolders.find(blockName);
    if (cached != m_blockFolders.end())
        return cached->second;
    const std::string file = (blockName + ".dwg").str();
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        if (m_folders[i].IsEmpty())
            continue;
        if (host::dxf::findBlockFile(file, {std::filesystem::path(m_folders[i].str())})) {
            m_blockFolders[blockName] = static_cast<int>(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The result is cached per layer id, since many entities share a layer and its name then needs
// taking apart just once. False means the layer name yields no medium.
bool CSgXmlExport::mediumKey(const host::db::Entity& entity, CString& key)
{
    const auto cached = m_media.find(entity.layerId());
    if (cached != m_media.end()) {
        key = cached->second;
        return true;
    }
    // The sixth part of a framework layer name is its medium.
    key = FrameworkHelpers::DecomposeLayerPartDKey(CString(entity.layer().c_str()), 6, m_database);
    if (key.IsEmpty())
        return false;
    // Stored after the empty check, so a layer without a medium is not cached and is examined
    // again for its next entity.
    m_media[entity.layerId()] = key;
    return true;
}

// The leaf holds two values, the coordinates and a hash of the point. The same point gets the same
// hash whether it is a line end or a block's connection, so the two can be matched by it.
void CSgXmlExport::addPointLeaf(basekit::CNode& node, const char* name,
                                const host::geom::Point3d& point)
{
    basekit::CLeaf* leaf = node.AddLeaf(name, CString());
    leaf->InitSetValues(':');
    leaf->SetFirstValue(ToString(point));
    // Sixteen characters hold the ten digits of the largest 32-bit value and the terminator.
    char hash[16];
    std::snprintf(hash, sizeof hash, "%u", static_cast<unsigned>(hashPointKey(point)));
    leaf->SetNextValue(CString(hash));
    leaf->ExitSetValues();
}

// The leaf is left out both when no medium can be found and when the layer names the one that
// stands for none.
void CSgXmlExport::addMediumLeaf(basekit::CNode& node, const host::db::Entity& entity)
{
    CString key;
    if (mediumKey(entity, key) && key != kNoMedium)
        node.AddLeaf("MeKey", key);
}

std::unique_ptr<basekit::CNode> CSgXmlExport::lineNode(const host::db::Line& line)
{
    auto node = std::make_unique<basekit::CNode>(line.dxfName());
    addPointLeaf(*node, "Sp", line.start());
    addPointLeaf(*node, "Ep", line.end());
    addMediumLeaf(*node, line);
    return node;
}

std::unique_ptr<basekit::CNode> CSgXmlExport::polylineNode(const host::db::LwPolyline& polyline)
{
    const unsigned count = polyline.numVerts();
    // A single vertex has no extent; the null result makes createDatabaseNode() pass over the
    // entity.
    if (count < 2)
        return nullptr;
    auto node = std::make_unique<basekit::CNode>(polyline.dxfName());
    node->AddLeaf("NumVerts", static_cast<int>(count));
    basekit::CLeaf* points = node->AddLeaf("Points", CString());
    points->InitSetValues(':');
    for (unsigned i = 0; i < count; ++i) {
        // Each vertex is written as point and bulge with a semicolon between them, while the colon
        // set above separates one vertex from the next.
        const CString value =
            ToString(polyline.getPoint3dAt(i)) + ";" + doubleToString(polyline.getBulgeAt(i));
        if (i == 0)
            points->SetFirstValue(value);
        else
            points->SetNextValue(value);
    }
    points->ExitSetValues();
    // The ends are repeated in the form that lineNode() uses, so lines and polylines can be joined
    // by the same leaves.
    addPointLeaf(*node, "Sp", polyline.getPoint3dAt(0));
    addPointLeaf(*node, "Ep", polyline.getPoint3dAt(count - 1));
    addMediumLeaf(*node, polyline);
    return node;
}

// The base point comes from the block's drawing in the Fittings folder. A missing or unreadable
// file gives (0, 0, 0), which insertNode() takes as nothing to write.
host::geom::Point3d CSgXmlExport::insertionBase(const CString& blockName)
{
    const auto cached = m_insertionBases.find(blockName);
    if (cached != m_insertionBases.end())
        return cached->second;
    host::geom::Point3d base(0, 0, 0);
    // A folder set on the exporter takes precedence over the one of the module.
    const CString standard =
        m_standardDataFolder.IsEmpty() ? moduleFolder(DllModule::eStdData) : m_standardDataFolder;
    if (!standard.IsEmpty()) {
        const CString fittings = basekit::CDirPath(basekit::CDirPath(standard) ^ "Fittings").Get();
        if (const auto file = host::dxf::findBlockFile((blockName + ".dwg").str(),
                                                       {std::filesystem::path(fittings.str())}))
            if (auto read = host::dxf::readBlockFile(*file))
                base = (*read)->insbase();
    }
    // The zero point of a failed search is cached too, so each name costs one file search at most.
    m_insertionBases[blockName] = base;
    return base;
}

// Makes the node of one block reference. A block found in a known folder refers to that file; an
// unknown one refers to a file in the export folder and is queued, so the node names a path that
// is written later. Null is returned for label blocks.
std::unique_ptr<basekit::CNode> CSgXmlExport::insertNode(const host::db::BlockReference& ref)
{
    const CString name(ref.blockName().c_str());
    const int folder = findBlockFolder(name);
    CString file;
    if (folder >= 0) {
        // Label blocks belong to the labels, which the scheme tools make themselves.
        if (lastFolderName(m_folders[static_cast<std::size_t>(folder)]) == "Labels")
            return nullptr;
        const auto found = host::dxf::findBlockFile(
            (name + ".dwg").str(), {std::filesystem::path(m_folders[folder].str())});
        // The folder number may come from the cache, so this second search can fail; the path is
        // then put together from folder and name.
        file = found ? CString(found->string()) : m_folders[folder] + name + ".dwg";
    } else {
        // Written out below as a drawing file of this system's own format.
        file = m_exportFolder + name + ".dxf";
        // A block referenced several times is queued several times; createDatabaseNode() removes
        // the repeats.
        m_blocksToExport.push_back(ref.blockTableRecord());
    }

    auto node = std::make_unique<basekit::CNode>(ref.dxfName());
    node->AddLeaf("BlockName", name);
    node->AddLeaf("Position", ToString(ref.position()));
    const host::geom::Vector3d& normal = ref.normal();
    node->AddLeaf("Normal", ToString(host::geom::Point3d(normal.x, normal.y, normal.z)));
    node->AddLeaf("Rotation", doubleToString(ref.rotation()));
    const host::geom::Scale3d& scale = ref.scaleFactors();
    node->AddLeaf("ScaleFactors", doubleToString(scale.sx) + "," + doubleToString(scale.sy) + "," +
                                      doubleToString(scale.sz));
    node->AddLeaf("BlockFile", file, true);
    // Blocks with either prefix get their base point, but only FIT_ blocks get a medium: VV_
    // blocks end up without a MeKey leaf.
    const bool fitting = startsWith(name, "FIT_");
    if (fitting || startsWith(name, "VV_")) {
        const host::geom::Point3d base = insertionBase(name);
        if (base != host::geom::Point3d(0, 0, 0))
            node->AddLeaf("InsBase", ToString(base));
        if (fitting)
            addMediumLeaf(*node, ref);
    }

    const CString fileFolder =
        basekit::CDirPath(CString(std::filesystem::path(file.str()).parent_path().string())).Get();
    CString family;
    // For a file outside the export folder, the family folder repeats the file's place below the
    // program folder inside the scheme tools folder. With the program in "/opt/app/", a file in
    // "/opt/app/Blocks/Valves/" gets "Blocks/Valves" under the scheme tools folder.
    if (file.Find(m_exportFolder) < 0) {
        const CString program =
            m_programFolder.IsEmpty() ? moduleFolder(DllModule::eRootFolder) : m_programFolder;
        std::error_code error;
        std::filesystem::path relative =
            std::filesystem::path(fileFolder.str())
                .lexically_relative(std::filesystem::path(basekit::CDirPath(program).Get().str()));
        // The relative path is formed from the names alone, without looking at the disk. It is
        // empty when one path is absolute and the other is not; the folder's path without its root
        // is then used.
        if (relative.empty() || error)
            relative = std::filesystem::path(fileFolder.str()).relative_path();
        family =
            basekit::CDirPath(basekit::CDirPath(m_schemeToolsFolder) ^ CString(relative.string()))
                .Get();
    } else {
        family = m_exportFolder;
    }
    node->AddLeaf("FamilyDir", family, true);

    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(ref.objectId(), 0xFFFFF, true, points);
    // A block without connection points gets no Attributes child at all.
    if (!points.empty()) {
        basekit::CNode* attributes = node->AddChild("Attributes");
        for (const ConnTypes::tAttrData& point : points) {
            basekit::CNode* attr = attributes->AddChild("Attr");
            attr->AddLeaf("Tag", CString(point.GetTag().c_str()));
            addPointLeaf(*attr, "Pos", point.position);
            attr->AddLeaf("PipeType", static_cast<int>(point.medium));
            // A zero is expressed by leaving the leaf out.
            if (point.viaBox != 0)
                attr->AddLeaf("ConnCircle", point.viaBox);
        }
    }
    return node;
}

// Builds the whole tree first and writes the queued block files last. Without a database the root
// holds just the trade key, and if the model space cannot be opened it has no ModelSpace child.
std::unique_ptr<basekit::CNode> CSgXmlExport::createDatabaseNode(const CString& tradeKey)
{
    auto root = std::make_unique<basekit::CNode>("Database");
    root->AddLeaf("TradeKey", tradeKey);
    const CString data =
        m_dataFolder.IsEmpty() ? moduleFolder(DllModule::eTemplates) : m_dataFolder;
    // Folders added before this call are searched first, then Labels, then the export folder. A
    // block known from an earlier folder is therefore not taken for a label.
    if (!data.IsEmpty())
        addFolder(basekit::CDirPath(basekit::CDirPath(data) ^ "Labels").Get());
    addFolder(m_exportFolder);
    if (!m_database)
        return root;

    double unit = 1.0;
    TARVEXVARS store(m_database);
    unit = store.getDouble("ZEICHNUNGSEINHEIT", 0, 1.0);
    // The stored value may be zero, negative or not a number; 1.0 then replaces it before it is
    // used as a tolerance.
    if (!std::isfinite(unit) || unit <= 0)
        unit = 1.0;
    // Set before the walk, because the nodes built below hash their points.
    setPointTolerance(unit);

    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(m_database->modelSpaceId());
        if (space) {
            auto modelSpace = std::make_unique<basekit::CNode>("ModelSpace");
            basekit::CNode* entities = modelSpace->AddChild("Entities");
            // The ids are copied so that the record can be closed before the entities and their
            // connections are opened.
            const std::vector<host::db::ObjectId> ids = space->entityIds();
            space.close();
            // Lines and polylines are each put in at index 0 and so end up in reverse order: line
            // A, reference B, line C gives C, A, B.
            for (host::db::ObjectId id : ids) {
                host::db::ObjectPtr<host::db::Entity> entity(id);
                if (!entity)
                    continue;
                std::unique_ptr<basekit::CNode> made;
                if (const auto* line = dynamic_cast<const host::db::Line*>(entity.get()))
                    made = lineNode(*line);
                else if (const auto* polyline =
                             dynamic_cast<const host::db::LwPolyline*>(entity.get()))
                    made = polylineNode(*polyline);
                else if (const auto* ref =
                             dynamic_cast<const host::db::BlockReference*>(entity.get()))
                    made = insertNode(*ref);
                // Nothing was made for other entity types, for polylines with fewer than two
                // vertices and for label blocks.
                if (!made)
                    continue;
                // Block references at the end, lines and polylines in front of them.
                if (made->GetName() == "INSERT")
                    entities->AddChild(std::move(made));
                else
                    entities->InsertChild(0, made.release());
            }
            root->AddChild(std::move(modelSpace));
        }
    }

    if (m_privateFolder) {
        basekit::CDirPath(m_exportFolder).Create();
        // Each block's file once, however many references show the block.
        std::set<host::db::ObjectId> exported;
        // The result of each export is not looked at, so one block that fails does not keep the
        // others from being written.
        for (host::db::ObjectId block : m_blocksToExport)
            if (exported.insert(block).second)
                exportBlock(block);
    }
    return root;
}

// Copies the block into a database of its own and saves that as a drawing file, keeping the
// previous file as a backup. False is returned at the first step that fails.
bool CSgXmlExport::exportBlock(host::db::ObjectId blockId)
{
    if (!m_privateFolder)
        return false;
    std::unique_ptr<host::db::Database> written = BlockToDatabase(blockId);
    if (!written)
        return false;
    CString name;
    {
        // The record is opened just long enough to read the name and is closed again by the end of
        // this scope.
        host::db::ObjectPtr<host::db::BlockTableRecord> block(blockId);
        if (!block)
            return false;
        name = CString(block->name().c_str());
    }
    // This has to give the same path that insertNode() put into the BlockFile leaf; a change of
    // folder, name or extension must be made in both places.
    const std::filesystem::path path =
        std::filesystem::path(m_exportFolder.str()) / (name + ".dxf").str();
    // A link in place of the file or its backup is taken away, not written through: the drawing
    // writer saves through links, and these files are the exporter's own.
    std::error_code error;
    std::filesystem::path backup = path;
    // Replaces the last extension alone, so "A.1.dxf" is backed up as "A.1.bak".
    backup.replace_extension(".bak");
    // symlink_status() reports on the link itself rather than its target, so a link that points
    // nowhere is found as well.
    for (const std::filesystem::path& own : {path, backup})
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(own, error)))
            std::filesystem::remove(own, error);
    // The previous file stays as its backup.
    // The previous file stays as its backup; without the backup it is not replaced.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) &&
        !host::dxf::copyFileAtomically(path, backup))
        return false;
    // Reached when there was no previous file or its backup succeeded, so a write that fails here
    // leaves the earlier content in the backup.
    return host::dxf::writeDxfFile(*written, path).ok();
}
