// File and folder paths: CFilePath, CDirPath, the join operator and path completion.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

class CFilePath;

// A folder. Its text always ends in "/" (an empty folder stays empty). "\" is taken as a
// separator, so Windows-style relative parts such as "..\Tools\" work.
class CDirPath {
public:
    CDirPath() = default;
    CDirPath(const CString& folder);
    CDirPath(const char* folder) : CDirPath(CString(folder)) {}
    CDirPath(const std::string& folder) : CDirPath(CString(folder)) {}
    CDirPath(const CFilePath& path);

    const CString& Get() const { return m_path; }
    operator const CString&() const { return m_path; }
    const char* c_str() const { return m_path.GetString(); }
    bool IsEmpty() const { return m_path.IsEmpty(); }
    bool Exists() const;
    // Creates the folder and its missing parents; true when it exists afterwards.
    bool Create() const;

    // "." and ".." resolved without touching the disk, "\" made "/", repeated separators
    // folded, ending in "/".
    static CString Normalized(const CString& folder);
    // The same folder after normalising both (case counts, as on the file system).
    static bool IsEqual(const CString& a, const CString& b);

private:
    CString m_path;
};

// A file path with its parts.
class CFilePath {
public:
    CFilePath() = default;
    CFilePath(const CString& path);
    CFilePath(const char* path) : CFilePath(CString(path)) {}
    CFilePath(const std::string& path) : CFilePath(CString(path)) {}

    const CString& Get() const { return m_path; }
    operator const CString&() const { return m_path; }
    const char* c_str() const { return m_path.GetString(); }
    bool IsEmpty() const { return m_path.IsEmpty(); }
    bool Exists() const;

    // The folder, ending in "/"; empty for a bare file name.
    CString GetDir() const;
    // Name with extension.
    CString GetFileName() const;
    // Name without folder and extension.
    CString GetShortFileName() const;
    void SetShortFileName(const CString& name);
    // Extension without the dot; empty when there is none.
    CString GetFileExt() const;
    // Replaces or adds the extension (given with or without the dot); empty removes it.
    void SetFileExt(const CString& ext);

private:
    CString m_path;
};

// Text with "\" separators turned into "/".
CString toSlashes(const CString& path);
bool isAbsolutePath(const CString& path);

// `file` made a full path: kept when absolute, else joined to `folder`; `defaultExt` added
// when the file has no extension.
CString CompleteFilePath(const CString& file, const CString& folder, const CString& defaultExt);
// The reverse: `path` relative to `folder` when it lies inside it, with the extension
// dropped when it is `defaultExt` (any case); otherwise `path` unchanged.
CString UnCompleteFilePath(const CString& path, const CString& folder, const CString& defaultExt);

} // namespace basekit

// `folder ^ part`: the part appended to the folder; an absolute part stands alone. The
// result converts to a folder again, so joins chain: kind4 ^ "Enabler" ^ "cadkit.dbx".
basekit::CFilePath operator^(const basekit::CDirPath& folder, const CString& part);
basekit::CFilePath operator^(const basekit::CDirPath& folder, const char* part);

// Whether `file` is accessible in `mode` (0 exists, 2 write, 4 read, 6 both), as _access:
// 0 when it is, -1 when not. `folders` (";"-separated, may be null) are searched for a
// relative file after the current folder; `found` (room for 520 bytes, may be null) receives
// the path that matched.
int tvx_access(const char* file, int mode, const char* folders, char* found);

using basekit::CDirPath;
using basekit::CFilePath;
using basekit::CompleteFilePath;
using basekit::UnCompleteFilePath;
