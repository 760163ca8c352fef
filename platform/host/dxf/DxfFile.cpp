// Saving and reading whole drawings as DXF.
#include "platform/host/dxf/DxfFile.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/BinaryDxf.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/internal/DxfReader.h"
#include "platform/host/dxf/internal/DxfWriter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::dxf {
namespace {

// A regular file mapped read-only, so that reading needs no copy of it on the heap; empty when
// the file cannot be mapped (an empty file, a pipe), for the caller to read it instead.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto size = static_cast<size_t>(st.st_size);
            void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                ::madvise(data, size, MADV_SEQUENTIAL);
                m_data = static_cast<const char*>(data);
                m_size = size;
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(const_cast<char*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool mapped() const { return m_data != nullptr; }
    std::string_view text() const { return {m_data, m_size}; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace

std::string writeDxfString(const host::db::Database& db)
{
    return detail::DxfWriter(db).write();
}

tvx::Status writeDxfFile(const host::db::Database& db, const std::filesystem::path& path)
{
    return writeFileAtomically(path, writeDxfString(db));
}

tvx::Result<std::unique_ptr<host::db::Database>> readDxfString(std::string_view text,
                                                               std::vector<std::string>* warnings)
{
    if (isBinaryDxf(text)) {
        tvx::Result<std::string> converted = binaryDxfToText(text);
        if (!converted)
            return converted.error();
        return detail::DxfReader(*converted, warnings).read();
    }
    return detail::DxfReader(text, warnings).read();
}

tvx::Result<std::unique_ptr<host::db::Database>> readDxfFile(const std::filesystem::path& path,
                                                             std::vector<std::string>* warnings)
{
    tvx::Result<std::unique_ptr<host::db::Database>> db = tvx::Error{};
    if (const MappedFile file(path); file.mapped() && !isBinaryDxf(file.text())) {
        // Pages read are handed back while reading: the file's text costs no memory of its own.
        db = detail::DxfReader(file.text(), warnings, true).read();
    } else {
        tvx::Result<std::string> text = readWholeFile(path);
        if (!text)
            return text.error();
        db = readDxfString(*text, warnings);
    }
    if (!db)
        return tvx::Error{db.error().code, path.filename().string() + ", " + db.error().message};
    return db;
}

} // namespace host::dxf
