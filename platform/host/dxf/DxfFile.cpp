// Saving and reading whole drawings as DXF.
#include "platform/host/dxf/DxfFile.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/BinaryDxf.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/internal/DxfReader.h"
#include "platform/host/dxf/internal/DxfWriter.h"

#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/RasterImage.h"

namespace host::dxf {
namespace {

// Images a drawing names relative to its folder, as written, are found from the folder the
// drawing was read from.
void resolveImageFiles(host::db::Database& db, const std::filesystem::path& file)
{
    using namespace host::db;
    ObjectPtr<Dictionary> nod(db.namedObjectsDictionaryId());
    if (!nod)
        return;
    const ObjectId dictId = nod->getAt(kImageDictionary);
    nod.close();
    ObjectPtr<Dictionary> images(dictId);
    if (!images)
        return;
    const auto entries = images->entries();
    images.close();
    // Made absolute first, so the names stored below do not depend on the working directory:
    // "plans/a.dxf" read from /work gives /work/plans.
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    for (const auto& [key, id] : entries) {
        ObjectPtr<RasterImageDef> def(id, OpenMode::ForWrite);
        // An empty name is skipped because joining it to the folder would yield the folder itself
        // as an image file.
        if (!def || def->sourceFileName().empty())
            continue;
        const std::filesystem::path name(def->sourceFileName());
        // With folder /work/plans, "../img/a.png" becomes /work/img/a.png. The path is worked out
        // as text alone, so the image need not exist.
        if (name.is_relative())
            def->setSourceFileName((folder / name).lexically_normal().string());
    }
}

} // namespace

std::span<const EntityKind> entityKindsRead()
{
    return detail::kindsRead();
}

std::string writeDxfString(const host::db::Database& db)
{
    return detail::DxfWriter(db).write();
}

tvx::Status writeDxfFile(const host::db::Database& db, const std::filesystem::path& path)
{
    // Written as it is formatted: a large drawing is never held as a whole text in memory.
    return writeFileAtomically(path, [&db, &path](const ContentSink& put) {
        // Holds the result of the last piece put. Any value but 0 makes the callback return false,
        // and is then handed on as the outcome of the whole write.
        int err = 0;
        detail::DxfWriter(db, std::filesystem::absolute(path).parent_path())
            .writeTo([&](std::string_view piece) {
                err = put(piece);
                return err == 0;
            });
        return err;
    });
}

// Image names stay as the text has them, since no folder is known here; readDxfFile resolves them
// afterwards.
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
    std::error_code ec;
    // A pipe or other special file goes to the else branch, as FileText takes its length from the
    // file's status and would see it as empty. The blank error only selects that branch and is not
    // reported.
    tvx::Result<std::unique_ptr<FileText>> file =
        std::filesystem::is_regular_file(path, ec) ? FileText::open(path) : tvx::Error{};
    // The form is judged from the first piece, at most 8 MiB, which open has already loaded.
    if (file && !isBinaryDxf((*file)->text())) {
        // Read as it goes, pieces handed back behind it: the file's text costs little memory.
        db = detail::DxfReader(**file, warnings).read();
    } else {
        // Also reached when FileText could not open the file: this second attempt then supplies
        // the error, with the full path.
        tvx::Result<std::string> text = readWholeFile(path);
        if (!text)
            return text.error();
        db = readDxfString(*text, warnings);
    }
    if (!db)
        return tvx::Error{db.error().code, path.filename().string() + ", " + db.error().message};
    resolveImageFiles(**db, path);
    return db;
}

} // namespace host::dxf
