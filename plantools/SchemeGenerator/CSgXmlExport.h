// CSgXmlExport: a drawing's model space as a node tree for the scheme tools (lines, polylines and
// block references with their block files, connection points and media), and the block
// definitions no known folder holds written out as drawing files.
#pragma once

#include "platform/basekit/CNode.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <vector>

namespace host::db {
class BlockReference;
class Database;
class Entity;
class Line;
class LwPolyline;
} // namespace host::db

class CSgXmlExport {
public:
    explicit CSgXmlExport(host::db::Database* database);

    // A folder the block files are searched in, after those added before.
    void addFolder(const CString& folder);
    const std::vector<CString>& folders() const { return m_folders; }

    // The tree "Database" with the trade key and, when the model space opens, "ModelSpace" /
    // "Entities"; the blocks no folder holds are written into the export folder.
    std::unique_ptr<basekit::CNode> createDatabaseNode(const CString& tradeKey);
    // The index of the first folder holding the block's drawing file; -1 when none does.
    int findBlockFolder(const CString& blockName);
    // Writes the block definition as a drawing file named after it into the export folder;
    // true when the file was written.
    bool exportBlock(host::db::ObjectId blockId);

    const CString& schemeToolsFolder() const { return m_schemeToolsFolder; }
    const CString& exportFolder() const { return m_exportFolder; }
    const std::vector<host::db::ObjectId>& blocksToExport() const { return m_blocksToExport; }
    // Where the fittings' files are read for their insertion base; the module's by default.
    void setStandardDataFolder(const CString& folder) { m_standardDataFolder = folder; }
    void setProgramFolder(const CString& folder) { m_programFolder = folder; }
    void setDataFolder(const CString& folder) { m_dataFolder = folder; }

private:
    std::unique_ptr<basekit::CNode> lineNode(const host::db::Line& line);
    std::unique_ptr<basekit::CNode> polylineNode(const host::db::LwPolyline& polyline);
    std::unique_ptr<basekit::CNode> insertNode(const host::db::BlockReference& ref);
    // The medium part of the entity's layer; false when the layer name has none.
    bool mediumKey(const host::db::Entity& entity, CString& key);
    host::geom::Point3d insertionBase(const CString& blockName);
    void addPointLeaf(basekit::CNode& node, const char* name, const host::geom::Point3d& point);
    void addMediumLeaf(basekit::CNode& node, const host::db::Entity& entity);

    host::db::Database* m_database;
    std::vector<CString> m_folders;
    std::map<CString, int> m_blockFolders;
    std::map<CString, host::geom::Point3d> m_insertionBases;
    std::map<host::db::ObjectId, CString> m_media;
    CString m_schemeToolsFolder;
    CString m_exportFolder;
    // Whether the user's own temporary folder could be had; without it nothing is written.
    bool m_privateFolder = false;
    CString m_standardDataFolder;
    CString m_programFolder;
    CString m_dataFolder;
    std::vector<host::db::ObjectId> m_blocksToExport;
};
