// acedFindFile: the host's search for a support file by name.
#include "platform/cadkitarx/acedFindFile.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a file name into the full path of an existing regular file. The name is tried as given in
// all folders first, and only then does a ".dwg" name get a second round with ".dxf", so a DWG in
// the last folder still wins over a DXF in the first. Both rounds go through the same helper,
// which resets the result each time.
int findFileAsNamed(const CString& name, CString& found);

} // namespace

// Block files the suite names ".dwg" ship as DXF under the same base name.
int acedFindFile(const CString& name, CString& found)
{
    if (findFileAsNamed(name, found) == 5100)
        return 5100;
    const std::string text = name.str();
    // A bare ".dwg" has no base name and gets no second round.
    if (text.size() > 4) {
        std::string ext = text.substr(text.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The comparison uses the lowered copy, so "Plan.DWG" is looked for as "Plan.dxf" with its
        // base name unchanged.
        if (ext == ".dwg")
            return findFileAsNamed(CString((text.substr(0, text.size() - 4) + ".dxf").c_str()),
                                   found);
    }
    return -5001;
}

namespace {

int findFileAsNamed(const CString& name, CString& found)
{
    found.Empty();
    if (name.IsEmpty())
        return -5001;
    CString relative = name;
    relative.Replace('\\', '/');
    fs::path wanted(relative.str());
    // With an error code the filesystem calls do not throw on an inaccessible path; it just counts
    // as not found.
    std::error_code ec;
    if (wanted.is_absolute()) {
        if (!fs::is_regular_file(wanted, ec))
            return -5001;
        found = wanted.string();
        return 5100;
    }
    // The order is the priority. A drawing without a file name adds no folder, leaving the current
    // one.
    std::vector<fs::path> folders;
    if (auto* doc = host::app::documentManager().documentOf(host::db::workingDatabase());
        doc && !doc->fileName().empty())
        folders.push_back(fs::path(doc->fileName()).parent_path());
    folders.push_back(fs::current_path(ec));
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / wanted;
        if (fs::is_regular_file(candidate, ec)) {
            found = fs::absolute(candidate, ec).lexically_normal().string();
            return 5100;
        }
    }
    return -5001;
}

} // namespace
