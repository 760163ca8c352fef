// The document manager: open drawings, activation, locks, and the module messages per drawing.
#include "platform/host/app/DocumentManager.h"

#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace host::app {

// Owns the open drawings and keeps one of them current. New and opened drawings both pass through
// adopt, which stores the document, makes it current and then tells the modules. makeCurrent is
// the one place that changes the current document, so the working database and the activation hook
// follow it. setFileFormat has to supply a reader and a writer before drawings can be opened or
// saved.
Document::Document(std::unique_ptr<host::db::Database> database, std::string fileName)
    : m_database(std::move(database)), m_fileName(std::move(fileName))
{
}

Document::~Document() = default;

std::string Document::docTitle() const
{
    if (m_fileName.empty())
        return m_untitledName;
    return std::filesystem::path(m_fileName).filename().string();
}

bool Document::lock()
{
    ++m_locks;
    return true;
}

void Document::unlock()
{
    // A surplus unlock is ignored, so the count cannot go negative and cancel a later lock.
    if (m_locks > 0)
        --m_locks;
}

DocumentLock::DocumentLock(Document* document) : m_document(document)
{
    m_locked = document && document->lock();
}

DocumentLock::~DocumentLock()
{
    // The pointer is used again here, so the document has to outlive the lock object.
    if (m_locked)
        m_document->unlock();
}

void DocumentManager::setFileFormat(Reader reader, Writer writer)
{
    m_reader = std::move(reader);
    m_writer = std::move(writer);
}

// The working database is switched before the hook runs, so the hook already sees the new
// drawing's. A null document clears both, as happens when the last drawing closes.
void DocumentManager::makeCurrent(Document* document)
{
    m_current = document;
    host::db::setWorkingDatabase(document ? document->database() : nullptr);
    if (m_activationHook)
        m_activationHook(document);
}

tvx::Result<Document*> DocumentManager::adopt(std::unique_ptr<Document> document,
                                              const std::string& savedAs)
{
    const std::string name = std::filesystem::path(savedAs).filename().string();
    // "out/plan.dwg" gives the title "plan.dwg" and leaves the counter alone; an empty name takes
    // the next number, such as "Drawing1.dwg".
    document->m_untitledName =
        name.empty() ? "Drawing" + std::to_string(++m_untitledCount) + ".dwg" : name;
    Document* doc = document.get();
    m_documents.push_back(std::move(document));
    makeCurrent(doc);
    // Sent last, so a module handling the message finds the drawing listed and current.
    moduleManager().broadcast(AppMsg::LoadDwg, doc);
    return doc;
}

tvx::Result<Document*> DocumentManager::newDocument(const std::string& savedAs)
{
    // With activation off, a new drawing is still allowed when none is current, as there is
    // nothing to switch away from.
    if (!m_activationEnabled && m_current)
        return tvx::Result<Document*>::failure(1, "Document activation is disabled.");
    auto db = std::make_unique<host::db::Database>(true);
    // A new drawing records when it was made (a Julian day), as every drawing file does.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // 2440587.5 is the Julian day of 1 January 1970, 0:00 UTC, and 86400 the seconds in a day; a
    // clock reading of 86400 s gives 2440588.5.
    db->otherHeaderVariables().emplace_back(
        "$TDCREATE", host::db::ResultBuffer{host::db::TypedValue(40, 2440587.5 + now / 86400.0)});
    return adopt(std::make_unique<Document>(std::move(db), std::string()), savedAs);
}

tvx::Result<Document*> DocumentManager::openDocument(const std::string& path)
{
    using R = tvx::Result<Document*>;
    if (!m_activationEnabled && m_current)
        return R::failure(1, "Document activation is disabled.");
    if (!m_reader)
        return R::failure(2, "No drawing reader.");
    // A file that cannot be opened at all is said so with the system's reason.
    std::error_code ec;
    // Folders are tested separately because opening one read-only succeeds on POSIX systems. With
    // ec a failed test does not throw, and a missing path goes on to the open below.
    if (std::filesystem::is_directory(path, ec))
        return R::failure(3, "Cannot open " + path + ": it is a folder, not a drawing.");
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd < 0)
        return R::failure(3, "Cannot open " + path + ": " + std::strerror(errno) + ".");
    else
        ::close(fd);
    auto db = m_reader(path);
    if (!db)
        return R::failure(db.error().code, "Cannot open " + path + ": " + db.error().message);
    return adopt(std::make_unique<Document>(std::move(*db), path));
}

tvx::Status DocumentManager::saveDocument(Document* document, const std::string& path)
{
    if (!document)
        return tvx::Status::failure(1, "No drawing to save.");
    const std::string target = path.empty() ? document->m_fileName : path;
    if (target.empty())
        return tvx::Status::failure(2, "The drawing has no file name yet.");
    if (!m_writer)
        return tvx::Status::failure(3, "No drawing writer.");
    // Modules are told before the writer runs, so changes they make to the drawing in response
    // still reach the file.
    moduleManager().broadcast(AppMsg::Save, document);
    tvx::Status written = m_writer(*document->database(), target);
    if (!written)
        return written;
    // Reached only after a successful write: a failed one leaves the old file name and the
    // modified mark. Saving under another path makes that path the document's own file.
    document->m_fileName = target;
    document->database()->setDbmod(0);
    return tvx::success();
}

tvx::Status DocumentManager::writeDatabase(const host::db::Database& database,
                                           const std::string& path) const
{
    if (!m_writer)
        return tvx::Status::failure(3, "No drawing writer.");
    // Unlike saveDocument, this sends no message and changes no document's name or modified mark.
    return m_writer(database, path);
}

tvx::Status DocumentManager::closeDocument(Document* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [&](const auto& d) { return d.get() == document; });
    if (it == m_documents.end())
        return tvx::Status::failure(1, "Not an open document.");
    moduleManager().broadcast(AppMsg::UnloadDwg, document);
    // Holding the document in gone keeps it alive until the function returns, so makeCurrent
    // switches the working database and the hook away before the old database is destroyed.
    std::unique_ptr<Document> gone = std::move(*it);
    m_documents.erase(it);
    // Closing a drawing that is not current leaves the current one alone. Otherwise the last in
    // the list takes over: with A, B and C open, closing C makes B current.
    if (m_current == document)
        makeCurrent(m_documents.empty() ? nullptr : m_documents.back().get());
    return tvx::success();
}

void DocumentManager::closeAll()
{
    // Each pass removes the last document, so the loop ends, and the modules get UnloadDwg for
    // each one.
    while (!m_documents.empty())
        closeDocument(m_documents.back().get());
}

std::vector<Document*> DocumentManager::documents() const
{
    std::vector<Document*> out;
    for (const auto& d : m_documents)
        out.push_back(d.get());
    return out;
}

Document* DocumentManager::documentOf(const host::db::Database* database) const
{
    for (const auto& d : m_documents)
        if (d->database() == database)
            return d.get();
    return nullptr;
}

tvx::Status DocumentManager::activateDocument(Document* document)
{
    // Tested before the activation switch, so asking for the drawing that is already current
    // succeeds even while switching is off, and the hook is not called again.
    if (document == m_current)
        return tvx::success();
    if (!m_activationEnabled)
        return tvx::Status::failure(1, "Document activation is disabled.");
    if (!documentOf(document ? document->database() : nullptr))
        return tvx::Status::failure(2, "Not an open document.");
    makeCurrent(document);
    return tvx::success();
}

DocumentManager& documentManager()
{
    static DocumentManager manager;
    return manager;
}

} // namespace host::app
