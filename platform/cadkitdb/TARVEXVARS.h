// TARVEXVARS: the settings store, named typed variables with a save type; one per process.
#pragma once

#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/cadkitdb/internal/VarStore.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cfloat>
#include <climits>

namespace host::db {
class Database;
class DbObject;
} // namespace host::db

using cadkitdb::VarSaveType;

// Save types: 0 drawing, 1 user's configuration, 2 where defined, 3 memory, 4 on the object
// given by id, 5 drawing with a configuration copy (see cadkitdb::VarSaveType). Results are
// ints: non-zero when done; `make` answers 2 when it created the variable and 1 when the
// variable existed and kept its value.
class TARVEXVARS : private cadkitdb::VarStore {
public:
    using InitFunc = void (*)(TARVEXVARS*);

    // A store for the host's working database (whichever is working at each call).
    TARVEXVARS();
    // A store bound to one database (a side drawing); configuration and memory values are the
    // process store's.
    explicit TARVEXVARS(host::db::Database* database);
    ~TARVEXVARS() override;

    int make(const CString& name, int value, int type = 2, host::db::ObjectId id = {});
    int make(const CString& name, double value, int type = 2, host::db::ObjectId id = {});
    int make(const CString& name, const CString& value, int type = 2, host::db::ObjectId id = {});
    int make(const CString& name, const char* value, int type = 2, host::db::ObjectId id = {});
    int make(const CString& name, TarvexVarsContainer& value, int type = 2,
             host::db::ObjectId id = {});
    int make(const CString& name, int value, const host::db::DbObject* object);

    int make_set(const CString& name, int value, int type = 2, host::db::ObjectId id = {});
    int make_set(const CString& name, double value, int type = 2, host::db::ObjectId id = {});
    int make_set(const CString& name, const CString& value, int type = 2,
                 host::db::ObjectId id = {});
    int make_set(const CString& name, const char* value, int type = 2, host::db::ObjectId id = {});
    int make_set(const CString& name, TarvexVarsContainer& value, int type = 2,
                 host::db::ObjectId id = {});

    int get(const CString& name, int& out, int type = 2, host::db::ObjectId id = {});
    int get(const CString& name, double& out, int type = 2, host::db::ObjectId id = {});
    int get(const CString& name, CString& out, int type = 2, host::db::ObjectId id = {});
    // Sets the container's stored version, then lets it read; its answer is the result.
    int get(const CString& name, TarvexVarsContainer& out, int type = 2,
            host::db::ObjectId id = {});
    // A text into a character buffer of `length` bytes, cut to fit, always terminated.
    int get(const CString& name, char* buffer, int length, int type = 2,
            host::db::ObjectId id = {});
    int get(const CString& name, int& out, const host::db::DbObject* object);
    int get(const CString& name, double& out, const host::db::DbObject* object);
    int get(const CString& name, CString& out, const host::db::DbObject* object);
    int get(const CString& name, TarvexVarsContainer& out, const host::db::DbObject* object);

    // The value, or the default when there is none of that kind.
    int getInt(const CString& name, int type = 2, int fallback = INT_MAX,
               host::db::ObjectId id = {});
    double getDouble(const CString& name, int type = 2, double fallback = DBL_MAX,
                     host::db::ObjectId id = {});
    CString getString(const CString& name, int type = 2, const CString& fallback = CString(),
                      host::db::ObjectId id = {});
    int getInt(const CString& name, int type, host::db::ObjectId id)
    {
        return getInt(name, type, INT_MAX, id);
    }
    double getDouble(const CString& name, int type, host::db::ObjectId id)
    {
        return getDouble(name, type, DBL_MAX, id);
    }
    CString getString(const CString& name, int type, host::db::ObjectId id)
    {
        return getString(name, type, CString(), id);
    }

    int set(const CString& name, int value, int type = 2, host::db::ObjectId id = {});
    int set(const CString& name, double value, int type = 2, host::db::ObjectId id = {});
    // The extra integer of the text form is accepted as callers pass it (0) and has no effect.
    int set(const CString& name, const CString& value, int type = 2, int unused = 0,
            host::db::ObjectId id = {});
    int set(const CString& name, const char* value, int type = 2, int unused = 0,
            host::db::ObjectId id = {});
    int set(const CString& name, TarvexVarsContainer& value, int type = 2,
            host::db::ObjectId id = {});
    int set(const CString& name, int value, const host::db::DbObject* object);
    int set(const CString& name, double value, const host::db::DbObject* object);
    int set(const CString& name, const CString& value, const host::db::DbObject* object);
    int set(const CString& name, TarvexVarsContainer& value, const host::db::DbObject* object);

    // Definition hooks, called with the store: configuration after initCfg, memory after
    // initMem, drawing for each drawing the store meets. A hook added late runs at once.
    void AddCfgInitFunc(InitFunc fn);
    void AddDwgInitFunc(InitFunc fn);
    void AddMemInitFunc(InitFunc fn);
    void RemoveCfgInitFunc(InitFunc fn);
    void RemoveDwgInitFunc(InitFunc fn);
    void RemoveMemInitFunc(InitFunc fn);

    // Reads the user's configuration file (garbage lines are reported and skipped); save()
    // writes it back. 0 when the file exists but cannot be read: it is then never overwritten.
    int initCfg(const CString& file);
    int initMem();
    int save();
    // Runs every definition again (missing variables return, values are kept).
    static void newInit();
    // Resets the current drawing's and the memory values to their definitions.
    static void erase();
    // Resets the configuration values to their definitions; the configuration file is kept.
    // Definitions of modules no longer loaded go with them.
    static void eraseConfig();
    // Lists the variables matching the pattern ("*" all) on the command line when output is
    // empty or "Bildschirm", else into the file named by output. The mode is accepted as
    // callers pass it; every mode lists the same.
    int listVars(const CString& pattern, int mode, const CString& output);

    // Where command-line texts go; the host's command line unless set otherwise.
    static void setPrinter(std::function<void(const std::string&)> printer);

private:
    static std::uintptr_t keyOf(InitFunc fn) { return reinterpret_cast<std::uintptr_t>(fn); }
    void addInitFunc(int which, InitFunc fn);
};

// The process's settings store; exported by name for modules that look it up.
extern "C" TARVEXVARS* GetTarvexVarsPtr();
