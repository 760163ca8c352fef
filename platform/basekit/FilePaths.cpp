// File and folder paths: CFilePath, CDirPath, the join operator and path completion.
#include "platform/basekit/FilePaths.h"

#include "platform/basekit/StringTools.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace basekit {
namespace {

namespace fs = std::filesystem;

std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::size_t nameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the file name, or npos; a leading dot
// (".profile") is part of the name.
std::size_t extDot(const std::string& path)
{
    const std::size_t start = nameStart(path);
    const std::size_t dot = path.find_last_of('.');
    return (dot == std::string::npos || dot <= start) ? std::string::npos : dot;
}

bool sameTextNoCase(const std::string& a, const std::string& b)
{
    return CString(a).CompareNoCase(b.c_str()) == 0;
}

} // namespace

CString toSlashes(const CString& path)
{
    std::string s = path.str();
    std::replace(s.begin(), s.end(), '\\', '/');
    return CString(std::move(s));
}

bool isAbsolutePath(const CString& path)
{
    const std::string s = toSlashes(path).str();
    return !s.empty() && s.front() == '/';
}

CDirPath::CDirPath(const CString& folder) : m_path(withTrailingSlash(toSlashes(folder).str())) {}

CDirPath::CDirPath(const CFilePath& path) : CDirPath(path.Get()) {}

bool CDirPath::Exists() const
{
    std::error_code ec;
    return !m_path.IsEmpty() && fs::is_directory(m_path.str(), ec);
}

bool CDirPath::Create() const
{
    std::error_code ec;
    fs::create_directories(m_path.str(), ec);
    return Exists();
}

CString CDirPath::Normalized(const CString& folder)
{
    const std::string s = toSlashes(folder).str();
    if (s.empty())
        return CString();
    std::string out = fs::path(s).lexically_normal().string();
    return CString(withTrailingSlash(out));
}

bool CDirPath::IsEqual(const CString& a, const CString& b)
{
    return Normalized(a) == Normalized(b);
}

CFilePath::CFilePath(const CString& path) : m_path(toSlashes(path)) {}

bool CFilePath::Exists() const
{
    std::error_code ec;
    return !m_path.IsEmpty() && fs::exists(m_path.str(), ec);
}

CString CFilePath::GetDir() const
{
    return CString(m_path.str().substr(0, nameStart(m_path.str())));
}

CString CFilePath::GetFileName() const
{
    return CString(m_path.str().substr(nameStart(m_path.str())));
}

CString CFilePath::GetShortFileName() const
{
    const std::string& s = m_path.str();
    const std::size_t start = nameStart(s);
    const std::size_t dot = extDot(s);
    return CString(s.substr(start, (dot == std::string::npos ? s.size() : dot) - start));
}

void CFilePath::SetShortFileName(const CString& name)
{
    const std::string& s = m_path.str();
    const std::size_t dot = extDot(s);
    const std::string ext = dot == std::string::npos ? std::string() : s.substr(dot);
    m_path = s.substr(0, nameStart(s)) + name.str() + ext;
}

CString CFilePath::GetFileExt() const
{
    const std::size_t dot = extDot(m_path.str());
    return dot == std::string::npos ? CString() : CString(m_path.str().substr(dot + 1));
}

void CFilePath::SetFileExt(const CString& ext)
{
    std::string s = m_path.str();
    const std::size_t dot = extDot(s);
    if (dot != std::string::npos)
        s.erase(dot);
    std::string e = ext.str();
    if (!e.empty() && e.front() == '.')
        e.erase(0, 1);
    if (!e.empty())
        s += "." + e;
    m_path = s;
}

CString CompleteFilePath(const CString& file, const CString& folder, const CString& defaultExt)
{
    if (file.IsEmpty())
        return CString();
    CFilePath path = isAbsolutePath(file) ? CFilePath(file) : CDirPath(folder) ^ file;
    if (path.GetFileExt().IsEmpty() && !defaultExt.IsEmpty())
        path.SetFileExt(defaultExt);
    return path.Get();
}

CString UnCompleteFilePath(const CString& path, const CString& folder, const CString& defaultExt)
{
    const std::string base = CDirPath::Normalized(folder).str();
    CFilePath file(CString(fs::path(toSlashes(path).str()).lexically_normal().string()));
    if (base.empty() || file.Get().str().rfind(base, 0) != 0)
        return path;
    CFilePath relative(CString(file.Get().str().substr(base.size())));
    if (!defaultExt.IsEmpty() && sameTextNoCase(relative.GetFileExt().str(), defaultExt.str()))
        relative.SetFileExt(CString());
    return relative.Get();
}

} // namespace basekit

basekit::CFilePath operator^(const basekit::CDirPath& folder, const CString& part)
{
    const CString slashed = basekit::toSlashes(part);
    if (folder.IsEmpty() || basekit::isAbsolutePath(slashed))
        return basekit::CFilePath(slashed);
    std::string rest = slashed.str();
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    return basekit::CFilePath(folder.Get() + rest);
}

basekit::CFilePath operator^(const basekit::CDirPath& folder, const char* part)
{
    return folder ^ CString(part);
}

int tvx_access(const char* file, int mode, const char* folders, char* found)
{
    if (!file || !*file)
        return -1;
    const int how = (mode & 2 ? W_OK : 0) | (mode & 4 ? R_OK : 0);
    std::vector<std::string> candidates{basekit::toSlashes(file).str()};
    if (folders && !basekit::isAbsolutePath(file))
        for (const CString& folder : basekit::splitText(folders, ';', true))
            candidates.push_back((basekit::CDirPath(folder) ^ file).Get().str());
    for (const std::string& candidate : candidates) {
        if (::access(candidate.c_str(), how == 0 ? F_OK : how) == 0) {
            if (found) {
                const std::size_t n = std::min<std::size_t>(candidate.size(), 519);
                std::memcpy(found, candidate.data(), n);
                found[n] = '\0';
            }
            return 0;
        }
    }
    return -1;
}
