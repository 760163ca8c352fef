// The room catalogue: the shipped file with the user's overlay.
#include "housedesk/building/RoomCatalog.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/TreeItems.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace housedesk::building {

namespace {

std::int64_t roomCatalogFileTime(const CString& path)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.str()), ec);
    if (ec)
        return 0;
    return static_cast<std::int64_t>(time.time_since_epoch().count());
}

std::unique_ptr<basekit::CNode> roomCatalogRead(const CString& path)
{
    basekit::CNode* tree = nullptr;
    if (!basekit::TreeItems::ReadFromFile(path, tree))
        return nullptr;
    return std::unique_ptr<basekit::CNode>(tree);
}

// Every leaf of that name in the node, in file order. Leaf fields count from 1.
std::vector<basekit::CLeaf*> roomCatalogLeaves(const basekit::CNode& node, const char* name)
{
    std::vector<basekit::CLeaf*> leaves;
    for (int i = 0; i < node.GetLeafCount(); ++i) {
        basekit::CLeaf* leaf = node.GetLeaf(i);
        if (leaf && leaf->GetName() == name)
            leaves.push_back(leaf);
    }
    return leaves;
}

int roomCatalogInt(const basekit::CLeaf& leaf, int index)
{
    return std::atoi(leaf.GetField(index).GetString());
}

double roomCatalogDouble(const basekit::CLeaf& leaf, int index)
{
    return std::atof(leaf.GetField(index).GetString());
}

} // namespace

CRoomCatalog& CRoomCatalog::instance()
{
    static CRoomCatalog catalog;
    return catalog;
}

void CRoomCatalog::clear()
{
    m_templates.clear();
    m_types.clear();
    m_overlayTime = 0;
}

CString CRoomCatalog::overlayPathFor(const CString& shippedPath)
{
    std::string path = shippedPath.str();
    for (const char* support : {"\\Support\\", "/Support/"}) {
        const std::size_t at = path.find(support);
        if (at != std::string::npos) {
            const char sep = support[0];
            path.replace(at, 9, std::string(1, sep) + "User-Standards" + sep);
            break;
        }
    }
    std::filesystem::path p(path);
    p.replace_extension(".inf");
    return CLocalizer::GetLocalizedFileEx(CString(p.string().c_str()), 1, 0, 1, 0);
}

bool CRoomCatalog::Load(const CString& shippedPath)
{
    const CString overlayPath = overlayPathFor(shippedPath);
    const std::int64_t time = roomCatalogFileTime(overlayPath);
    if (!m_types.empty() && time == m_overlayTime)
        return true;
    m_overlayTime = time;

    ++m_readCount;
    std::unique_ptr<basekit::CNode> shipped = roomCatalogRead(shippedPath);
    if (!shipped)
        return false;
    const basekit::CNode* templatesNode = shipped->GetChild("RoomTemplates");
    const basekit::CNode* typesNode = shipped->GetChild("RoomTypes");
    if (!templatesNode || !typesNode)
        return false;

    m_templates.clear();
    m_types.clear();
    m_templates.reserve(32);
    m_types.reserve(64);
    for (const basekit::CLeaf* leaf : roomCatalogLeaves(*templatesNode, "Template"))
        m_templates.push_back({leaf->GetField(1), roomCatalogInt(*leaf, 2)});
    for (const basekit::CLeaf* leaf : roomCatalogLeaves(*typesNode, "Type"))
        m_types.push_back(
            {leaf->GetField(1), roomCatalogInt(*leaf, 2), roomCatalogDouble(*leaf, 3)});

    std::unique_ptr<basekit::CNode> overlay = roomCatalogRead(overlayPath);
    if (!overlay)
        return true;
    if (const basekit::CNode* node = overlay->GetChild("RoomTemplates")) {
        const auto leaves = roomCatalogLeaves(*node, "Template");
        if (!leaves.empty()) {
            m_templates.clear();
            for (const basekit::CLeaf* leaf : leaves)
                m_templates.push_back({leaf->GetField(1), roomCatalogInt(*leaf, 2)});
        }
    }
    if (const basekit::CNode* node = overlay->GetChild("RoomTypes")) {
        for (const basekit::CLeaf* leaf : roomCatalogLeaves(*node, "Type")) {
            const int index = FindTypeIndex(roomCatalogInt(*leaf, 2));
            const double temp = roomCatalogDouble(*leaf, 3);
            if (index >= 0 && temp > 0.0)
                m_types[static_cast<std::size_t>(index)].heatingTemp = temp;
        }
    }
    return true;
}

int CRoomCatalog::FindTypeIndex(int code) const
{
    for (std::size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i].code == code)
            return static_cast<int>(i);
    return -1;
}

CString roomCatalogShippedPath()
{
    // The catalogue ships with the module's data; the module folder of the shared operations is
    // the user's data folder, where a new user has no catalogue.
    const app::CApp* app = app::application();
    const CString folder = app ? app->Get(DllModule::eModuleData) : CString();
    return basekit::CompleteFilePath("RoomTypes.infx", folder, "infx");
}

} // namespace housedesk::building
