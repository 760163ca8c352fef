// Atomic replacement of a file through a temporary file and rename.
#include "platform/host/dxf/AtomicFile.h"

#include "platform/host/dxf/GroupReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host::dxf {
namespace {

tvx::Status fileError(const std::filesystem::path& path, const char* what, int err)
{
    return tvx::Error{kErrorFile, std::string("cannot ") + what + " \"" + path.string() +
                                      "\": " + std::strerror(err)};
}

// The file a save really replaces: a symbolic link is followed to its target (the link stays
// a link), however many links lead there.
std::filesystem::path resolveLinks(std::filesystem::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec))
            return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// Writes all of `content` to fd; 0 or the error.
int writeAll(int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Gives the finished unnamed file fd a name beside the target and renames it over the target.
// The name exists only between the link and the rename, when the content is complete already.
int linkAndReplace(int fd, const std::filesystem::path& folder, const std::filesystem::path& path)
{
    std::string procPath("/proc/self/fd/");
    procPath.append(std::to_string(fd));
    std::string stem(".");
    stem.append(path.filename().string());
    stem.push_back('.');
    stem.append(std::to_string(::getpid()));
    stem.push_back('.');
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        name.append(std::to_string(attempt));
        const std::string temp = (folder / name).string();
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            return err;
        }
        return 0;
    }
    return EEXIST;
}

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Why the existing `path` (the file `requested` leads to) is not replaced, or success.
tvx::Status refuseTarget(const std::filesystem::path& requested, const std::filesystem::path& path,
                         const struct stat& existing)
{
    if (S_ISDIR(existing.st_mode))
        return tvx::Error{kErrorFile,
                          "cannot write \"" + requested.string() + "\": it is a folder"};
    // A device or a pipe is written to, never replaced: a rename would put a plain file in the
    // place of /dev/full or of a reader's pipe.
    if (!S_ISREG(existing.st_mode))
        return tvx::Error{kErrorFile,
                          "cannot write \"" + requested.string() + "\": it is no plain file"};
    // An existing file keeps its permissions; a read-only one is refused, not replaced (the
    // folder's write right would let a rename pass over it).
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(path.c_str(), W_OK) != 0)
        return tvx::Error{kErrorFile,
                          "cannot write \"" + requested.string() + "\": the file is read-only"};
    return tvx::success();
}

} // namespace

tvx::Status checkWritable(const std::filesystem::path& requested)
{
    const std::filesystem::path path = resolveLinks(requested);
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return refuseTarget(requested, path, existing);
    // The new file is made in its folder and renamed there: the folder must take new files.
    const std::filesystem::path folder = folderOf(path);
    const auto refused = [&](const std::string& why) -> tvx::Status {
        return tvx::Error{kErrorFile, "cannot write \"" + requested.string() + "\": " + why};
    };
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0) {
        const int err = errno;
        return refused("the folder \"" + folder.string() + "\" " +
                       (err == ENOENT ? std::string("does not exist")
                                      : std::string("cannot be reached: ") + std::strerror(err)));
    }
    if (!S_ISDIR(place.st_mode))
        return refused("\"" + folder.string() + "\" is no folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int err = errno;
        return refused("the folder \"" + folder.string() +
                       "\" takes no new files: " + std::strerror(err));
    }
    return tvx::success();
}

tvx::Status writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                unsigned newFileMode)
{
    return writeFileAtomically(
        path, [content](const ContentSink& put) { return put(content); }, newFileMode);
}

tvx::Status writeFileAtomically(const std::filesystem::path& requested,
                                const std::function<int(const ContentSink&)>& produce,
                                unsigned newFileMode)
{
    const std::filesystem::path path = resolveLinks(requested);
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists)
        if (tvx::Status refused = refuseTarget(requested, path, existing); !refused)
            return refused;
    const std::filesystem::path folder = folderOf(path);
    // Temporary files are made readable by the owner only; a new drawing gets the usual
    // permissions, a replaced one those it had.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode =
        exists ? existing.st_mode & 07777 : static_cast<mode_t>(newFileMode) & ~mask;

    // An unnamed file in the target's folder: a save that is killed halfway leaves nothing
    // behind, as the system drops the file with its last descriptor.
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
        int err = produce([fd](std::string_view piece) { return writeAll(fd, piece); });
        if (err == 0 && ::fchmod(fd, mode) != 0)
            err = errno;
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
        if (err == 0)
            err = linkAndReplace(fd, folder, path);
        if (::close(fd) != 0 && err == 0)
            err = errno;
        if (err != 0)
            return fileError(path, "write", err);
        return tvx::success();
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return fileError(path, "write", errno);
    }

    // File systems without unnamed files: a named temporary file, removed on every failure.
    std::string tempName(".");
    tempName.append(path.filename().string());
    tempName.append(".XXXXXX");
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fileError(path, "write", errno);
    if (const int err = produce([fd](std::string_view piece) { return writeAll(fd, piece); });
        err != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fileError(path, "write", err);
    }
    ::fchmod(fd, mode);
    const int syncErr = ::fsync(fd) != 0 ? errno : 0;
    const int closeErr = ::close(fd) != 0 ? errno : 0;
    if (syncErr != 0 || closeErr != 0) {
        ::unlink(temp.c_str());
        return fileError(path, "write", syncErr != 0 ? syncErr : closeErr);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fileError(path, "replace", err);
    }
    return tvx::success();
}

tvx::Status copyFileAtomically(const std::filesystem::path& source,
                               const std::filesystem::path& target)
{
    // Opened without waiting, so that a pipe or device named as the source is refused rather
    // than read (or waited on) for ever.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return fileError(source, "read", errno);
    struct stat status {};
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return tvx::Error{kErrorFile,
                          "cannot read \"" + source.string() + "\": it is no plain file"};
    }
    int readError = 0;
    tvx::Status copied = writeFileAtomically(target, [in, &readError](const ContentSink& put) {
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return readError = errno;
            if (n == 0)
                return 0;
            if (const int err = put(std::string_view(buffer, static_cast<size_t>(n))); err != 0)
                return err;
        }
    });
    ::close(in);
    if (!copied && readError != 0)
        return fileError(source, "read", readError);
    return copied;
}

} // namespace host::dxf
