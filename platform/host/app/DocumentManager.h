// The document manager: open drawings, the current one, activation, locks, new/open/save/close.
#pragma once

#include "platform/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {
class Database;
}

namespace host::app {

// One open drawing.
class Document {
public:
    Document(std::unique_ptr<host::db::Database> database, std::string fileName);
    ~Document();

    host::db::Database* database() const { return m_database.get(); }
    // The file it was opened from or saved to; empty for a new, unsaved drawing.
    const std::string& fileName() const { return m_fileName; }
    // The name shown in the title: the file name without folders; when new, the name of the file
    // it is to be saved to, or "Drawing1.dwg".
    std::string docTitle() const;

    // A document is locked while a command, a palette or a service writes into it. Locks nest.
    bool lock();
    void unlock();
    bool isLocked() const { return m_locks > 0; }

private:
    friend class DocumentManager;
    std::unique_ptr<host::db::Database> m_database;
    std::string m_fileName;
    std::string m_untitledName;
    int m_locks = 0;
};

// A lock held for a scope, as AcAxDocLock does; ok() says whether it was granted.
class DocumentLock {
public:
    explicit DocumentLock(Document* document);
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;
    bool ok() const { return m_locked; }

private:
    Document* m_document = nullptr;
    bool m_locked = false;
};

class DocumentManager {
public:
    using Reader =
        std::function<tvx::Result<std::unique_ptr<host::db::Database>>(const std::string&)>;
    using Writer = std::function<tvx::Status(const host::db::Database&, const std::string&)>;

    // How drawings are read and written (the DXF reader and writer).
    void setFileFormat(Reader reader, Writer writer);

    // A new empty drawing, made current; modules get LoadDwg. It is named after `savedAs`, the
    // file it is to be saved to, when given (a run's -o), else "DrawingN.dwg".
    tvx::Result<Document*> newDocument(const std::string& savedAs = {});
    // Reads a drawing, makes it current; modules get LoadDwg. A file that cannot be read leaves
    // everything as it was.
    tvx::Result<Document*> openDocument(const std::string& path);
    // Modules get Save first, then the drawing is written (to its own file when path is empty).
    tvx::Status saveDocument(Document* document, const std::string& path = {});
    // Writes a database that is no document (a block written out) in the drawing format.
    tvx::Status writeDatabase(const host::db::Database& database, const std::string& path) const;
    // Modules get UnloadDwg, then the drawing is gone; another one becomes current.
    tvx::Status closeDocument(Document* document);
    void closeAll();

    Document* curDocument() const { return m_current; }
    // The document whose window is active; the same as current here.
    Document* mdiActiveDocument() const { return m_current; }
    std::vector<Document*> documents() const;
    Document* documentOf(const host::db::Database* database) const;

    // Switching documents can be turned off while a module works on one.
    bool isDocumentActivationEnabled() const { return m_activationEnabled; }
    void enableDocumentActivation(bool on) { m_activationEnabled = on; }
    // Fails when activation is off (and the document is not already current).
    tvx::Status activateDocument(Document* document);

    // Told when the current document changes (the editor's per-drawing state follows it).
    void setActivationHook(std::function<void(Document*)> hook)
    {
        m_activationHook = std::move(hook);
    }

private:
    // `savedAs`: the file a new drawing is to be saved to, whose name it shows until then.
    tvx::Result<Document*> adopt(std::unique_ptr<Document> document,
                                 const std::string& savedAs = {});
    void makeCurrent(Document* document);

    std::vector<std::unique_ptr<Document>> m_documents;
    Document* m_current = nullptr;
    bool m_activationEnabled = true;
    int m_untitledCount = 0;
    Reader m_reader;
    Writer m_writer;
    std::function<void(Document*)> m_activationHook;
};

DocumentManager& documentManager();

} // namespace host::app
