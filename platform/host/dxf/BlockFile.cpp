// Finding and reading block files.
#include "platform/host/dxf/BlockFile.h"

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace host::dxf {
namespace {

// Finds the DXF file for a block name on a file system that may tell upper from lower case, and
// hands reading to readDxfFile. findBlockFile splits the name into parts, settles the extension of
// the last one, and has resolve walk down from the root or from each search folder. At each step
// findEntry picks the directory entry, and a step without a match ends that walk.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` whose name equals `part` ignoring case, exact matches first.
std::optional<std::filesystem::path> findEntry(const std::filesystem::path& folder,
                                               const std::string& part)
{
    std::error_code ec;
    const std::filesystem::path exact = folder / part;
    if (std::filesystem::exists(exact, ec))
        return exact;
    // Reached only without an exact match. Of several names that differ just in case, the first
    // one listed wins, and a folder that cannot be read counts as no match.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (equalsNoCase(it->path().filename().string(), part))
            return it->path();
    return std::nullopt;
}

// Follows `parts` down from `base`, each step matched ignoring case.
std::optional<std::filesystem::path> resolve(std::filesystem::path base,
                                             const std::vector<std::string>& parts)
{
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            base = base / "..";
            continue;
        }
        // The choice is final: if the entry taken here lacks the next part, a sibling spelled in
        // other case is not tried.
        auto found = findEntry(base, part);
        if (!found)
            return std::nullopt;
        base = *found;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(base, ec))
        return std::nullopt;
    return base;
}

} // namespace

std::optional<std::filesystem::path>
findBlockFile(std::string_view name, const std::vector<std::filesystem::path>& searchFolders)
{
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty())
        return std::nullopt;
    const bool absolute = text.front() == '/';
    std::vector<std::string> parts;
    // Running while start <= size yields at least one part, so parts.back() below is valid.
    // "Fittings/Dose.dwg" gives "Fittings" and "Dose.dwg".
    for (size_t start = absolute ? 1 : 0; start <= text.size();) {
        const size_t slash = std::min(text.find('/', start), text.size());
        parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    std::string& file = parts.back();
    // "Dose" and "Dose.DWG" both become "Dose.dxf", while "DN 1.5" has the extension ".5" and
    // becomes "DN 1.5.dxf".
    const size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    if (ext.empty())
        file += ".dxf";
    else if (equalsNoCase(ext, ".dwg"))
        file = file.substr(0, dot) + ".dxf";
    else if (!equalsNoCase(ext, ".dxf"))
        file += ".dxf"; // a dot inside the base name ("DN 1.5"), not an extension

    if (absolute)
        return resolve("/", parts);
    // The first folder that leads to a regular file wins, so the order of searchFolders matters.
    for (const std::filesystem::path& folder : searchFolders)
        if (auto found = resolve(folder, parts))
            return found;
    return std::nullopt;
}

tvx::Result<std::unique_ptr<host::db::Database>> readBlockFile(const std::filesystem::path& path,
                                                               std::vector<std::string>* warnings)
{
    return readDxfFile(path, warnings);
}

} // namespace host::dxf
