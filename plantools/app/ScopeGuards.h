// Scope guards that put the drawing's state back on every way out of a command or dialog.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "shared/CArrayEx.h"

#include <cstdint>

class CWnd;

namespace host::db {
class Database;
}

namespace plantools::app {

// Lets the user pick in the drawing while a dialog is open: the dialog hands the focus to the
// drawing for the scope and gets it back at the end.
class SwitchToAcadGuard {
public:
    explicit SwitchToAcadGuard(CWnd* dialog, int flag = 0);
    ~SwitchToAcadGuard();
    SwitchToAcadGuard(const SwitchToAcadGuard&) = delete;
    SwitchToAcadGuard& operator=(const SwitchToAcadGuard&) = delete;

private:
    CWnd* m_dialog;
    int m_flag;
};

// Keeps a drawing's modified state: the end writes back the state read at the start, unless
// the holder released the database because the operation did change the drawing.
class DbmodGuard {
public:
    explicit DbmodGuard(host::db::Database* database);
    ~DbmodGuard();
    DbmodGuard(const DbmodGuard&) = delete;
    DbmodGuard& operator=(const DbmodGuard&) = delete;

    void release() { m_database = nullptr; }

private:
    host::db::Database* m_database;
    std::int16_t m_dbmod = 0;
};

// Temporary entities (previews, auxiliary lines) that are erased when the scope ends.
class TempEntitiesGuard {
public:
    TempEntitiesGuard() = default;
    ~TempEntitiesGuard();
    TempEntitiesGuard(const TempEntitiesGuard&) = delete;
    TempEntitiesGuard& operator=(const TempEntitiesGuard&) = delete;

    void add(host::db::ObjectId id) { m_ids.Add(id); }
    CArrayEx<host::db::ObjectId>& ids() { return m_ids; }

private:
    CArrayEx<host::db::ObjectId> m_ids;
};

// One host undo group for the scope, closed also when an exception leaves it.
class UndoGroupGuard {
public:
    UndoGroupGuard();
    ~UndoGroupGuard();
    UndoGroupGuard(const UndoGroupGuard&) = delete;
    UndoGroupGuard& operator=(const UndoGroupGuard&) = delete;
};

// The module's own resources for the scope of a command; the resources current before come back
// at its end.
class ModuleResourceGuard {
public:
    ModuleResourceGuard();
    ~ModuleResourceGuard();
    ModuleResourceGuard(const ModuleResourceGuard&) = delete;
    ModuleResourceGuard& operator=(const ModuleResourceGuard&) = delete;

private:
    void* m_previous;
};

// Sends the host "_UNDO" "_AUTO" "_OFF", then "_UNDO" "_GROUP".
void beginUndoGroup();
// Sends the host "_UNDO" "_END", then "_UNDO" "_AUTO" "_ON".
void endUndoGroup();

} // namespace plantools::app
