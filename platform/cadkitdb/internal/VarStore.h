// VarStore: the settings store's rules over its levels (drawing, configuration, memory, object).
#pragma once

#include "platform/cadkitdb/internal/VarLevel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cadkitdb {

// Save types as the callers pass them.
enum VarSaveType : int {
    kSaveDrawing = 0,       // kept in the drawing
    kSaveConfig = 1,        // kept in the user's configuration file
    kSaveDefined = 2,       // wherever the variable is defined
    kSaveMemory = 3,        // kept in memory while the process runs
    kSaveObject = 4,        // kept on one database object
    kSaveDrawingConfig = 5, // kept in the drawing; writes with 5 also set the configuration's copy,
                            // from which a new drawing's definition takes its value
};

// Which value kind a caller reads or writes.
enum class VarKind { Int, Double, String, Container };

VarKind kindOf(const VarValue& value);

class VarStore;
using VarHook = std::function<void(VarStore&)>;

// What a process store and the side stores bound to other drawings share: the configuration,
// the memory values, the configuration file and the definition hooks.
struct VarShared {
    ConfigVarLevel config;
    MemoryVarLevel memory;
    // Where save() writes the configuration's changes; empty while there is no file that may be
    // written (none read yet, or one that could not be read whole).
    std::string configPath;
    bool configRead = false;
    bool memoryInitialised = false;
    std::function<void(const std::string&)> printer;
};

class VarStore {
public:
    VarStore(std::unique_ptr<DrawingSide> drawing, std::shared_ptr<VarShared> shared);
    virtual ~VarStore() = default;

    // 2 when the variable was created with `value`, 1 when it existed and kept its value,
    // 0 when it cannot be defined (bad name or save type, no drawing or object, other kind).
    int make(const std::string& name, const VarValue& value, int saveType, ObjectKey object = {});
    // Defines and writes: 0 on failure, else what the definition reported (2 new, 1 existing).
    int makeSet(const std::string& name, const VarValue& value, int saveType,
                ObjectKey object = {});
    // The value when the variable exists with that kind.
    std::optional<VarValue> get(const std::string& name, VarKind kind, int saveType,
                                ObjectKey object = {});
    // 1 when written, 0 when refused (nothing changes then).
    int set(const std::string& name, const VarValue& value, int saveType, ObjectKey object = {});

    // Definition hooks, known by a key for removal; a hook added after its phase ran is run
    // at once. Hooks are process-wide: they serve the process store and every side store.
    static void addHook(int which, std::uintptr_t key, VarHook hook, VarStore* current);
    static void removeHook(int which, std::uintptr_t key);
    static constexpr int kCfgHook = 0, kDwgHook = 1, kMemHook = 2;

    // Reads the configuration file. A file that cannot be read whole (lines that are no
    // settings, no plain file, unreadable) is named and left as it is: what could be read is
    // used, nothing is ever written into it, and the answer is 0.
    int initCfg(const std::string& path);
    int initMem();
    // Writes the configuration values this process changed onto the file as it is now; a process
    // that changed none leaves the file alone. 0 when the changes could not be written.
    int save();
    // Runs every definition again: missing variables come back, existing ones keep their values.
    void redefine();
    // Drops the memory values and the current drawing's values, then defines them again with
    // their defaults. The configuration is kept.
    void eraseValues();
    // Drops the configuration values (the file is left as it is), then defines them again with
    // their defaults.
    void eraseConfigValues();
    int listVars(const std::string& pattern, int mode, const std::string& output);

    void print(const std::string& text) const;
    const std::shared_ptr<VarShared>& shared() const { return m_shared; }

private:
    VarLevel* drawing();
    void runHooks(int which);

    std::unique_ptr<DrawingSide> m_drawing;
    std::shared_ptr<VarShared> m_shared;
    bool m_inDrawingHooks = false;
};

// '*' any run of characters, '?' one character; letters compare without case.
bool matchesPattern(const std::string& name, const std::string& pattern);

} // namespace cadkitdb
