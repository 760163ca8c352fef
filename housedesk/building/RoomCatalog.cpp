// The room catalogue: the shipped file with the user's overlay.
#include "housedesk/building/RoomCatalog.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/TreeItems.h"
#include "platform/host/editor/AcEd.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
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

// No room is designed for a heating temperature outside this range: a value beyond it is a
// typing error or a hostile file, and would reach every load figure of the room.
constexpr double kRoomCatalogLowestTemp = -50.0;
constexpr double kRoomCatalogHighestTemp = 100.0;

bool roomCatalogBlank(const char* text)
{
    return std::string_view(text).find_first_not_of(" \t") == std::string_view::npos;
}

// Reports a leaf left out, with its file and value, on the command line.
void roomCatalogRefuse(const CString& path, const basekit::CLeaf& leaf, const std::string& why)
{
    host::editor::acutPrintf("\nRaumkatalog %s: \"%s=%s\" ausgelassen: %s\n", path.GetString(),
                             leaf.GetName().GetString(), leaf.value().substr(0, 80).c_str(),
                             why.c_str());
}

// The start of a value in quotes, for a message. Built by appending: GCC 12 at -O3 takes the
// concatenation of a literal and a temporary string for an overlapping copy (-Wrestrict).
std::string roomCatalogQuoted(const std::string& text)
{
    std::string quoted = "\"";
    quoted.append(text, 0, 40);
    quoted += '"';
    return quoted;
}

// The leaf's whole number (a missing one counts as 0); none for text that is no whole number
// of the 32-bit range.
std::optional<int> roomCatalogInt(const CString& path, const basekit::CLeaf& leaf, int index)
{
    const std::string text = leaf.GetField(index).str();
    if (roomCatalogBlank(text.c_str()))
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || !roomCatalogBlank(end) || value < INT_MIN ||
        value > INT_MAX) {
        roomCatalogRefuse(path, leaf, roomCatalogQuoted(text) + " ist keine ganze Zahl");
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The leaf's heating temperature (a missing one counts as 0); none outside -50 to 100 °C.
std::optional<double> roomCatalogTemp(const CString& path, const basekit::CLeaf& leaf, int index)
{
    const std::string text = leaf.GetField(index).str();
    if (roomCatalogBlank(text.c_str()))
        return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !roomCatalogBlank(end) ||
        !(value >= kRoomCatalogLowestTemp && value <= kRoomCatalogHighestTemp)) {
        roomCatalogRefuse(path, leaf,
                          roomCatalogQuoted(text) + " liegt nicht zwischen -50 und 100 °C");
        return std::nullopt;
    }
    return value;
}

void roomCatalogAddTemplates(const CString& path, const basekit::CNode& node,
                             std::vector<tRoomTemplate>& templates)
{
    for (const basekit::CLeaf* leaf : roomCatalogLeaves(node, "Template"))
        if (const std::optional<int> code = roomCatalogInt(path, *leaf, 2))
            templates.push_back({leaf->GetField(1), *code});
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
    roomCatalogAddTemplates(shippedPath, *templatesNode, m_templates);
    for (const basekit::CLeaf* leaf : roomCatalogLeaves(*typesNode, "Type")) {
        const std::optional<int> code = roomCatalogInt(shippedPath, *leaf, 2);
        const std::optional<double> temp =
            code ? roomCatalogTemp(shippedPath, *leaf, 3) : std::nullopt;
        if (code && temp)
            m_types.push_back({leaf->GetField(1), *code, *temp});
    }

    std::unique_ptr<basekit::CNode> overlay = roomCatalogRead(overlayPath);
    if (!overlay)
        return true;
    if (const basekit::CNode* node = overlay->GetChild("RoomTemplates")) {
        if (!roomCatalogLeaves(*node, "Template").empty()) {
            m_templates.clear();
            roomCatalogAddTemplates(overlayPath, *node, m_templates);
        }
    }
    if (const basekit::CNode* node = overlay->GetChild("RoomTypes")) {
        for (const basekit::CLeaf* leaf : roomCatalogLeaves(*node, "Type")) {
            const std::optional<int> code = roomCatalogInt(overlayPath, *leaf, 2);
            const int index = code ? FindTypeIndex(*code) : -1;
            const std::optional<double> temp =
                index >= 0 ? roomCatalogTemp(overlayPath, *leaf, 3) : std::nullopt;
            if (temp && *temp > 0.0)
                m_types[static_cast<std::size_t>(index)].heatingTemp = *temp;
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
