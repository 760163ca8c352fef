// The places the settings store keeps variables in: one named level, and the drawing side.
#pragma once

#include "platform/cadkitdb/internal/VarValue.h"
#include "platform/host/db/ObjectId.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cadkitdb {

// One level of variables by name: the configuration, the memory, one drawing. Names compare
// without regard to case (a drawing keeps them as dictionary keys, which do), and keep the
// spelling they were first written with.
class VarLevel {
public:
    virtual ~VarLevel() = default;
    virtual std::optional<VarRecord> find(const std::string& name) const = 0;
    // A quiet write is a definition's default: a drawing neither counts it as a change of the
    // user's nor lets UNDO take it back.
    virtual bool write(const std::string& name, const VarRecord& record, bool quiet = false) = 0;
    virtual std::vector<std::pair<std::string, VarRecord>> all() const = 0;
    virtual void clear() = 0;
};

class MemoryVarLevel : public VarLevel {
public:
    std::optional<VarRecord> find(const std::string& name) const override;
    bool write(const std::string& name, const VarRecord& record, bool quiet = false) override;
    std::vector<std::pair<std::string, VarRecord>> all() const override;
    void clear() override { m_vars.clear(); }

private:
    // The name as first written and the record, by the key a drawing dictionary files the name
    // under (host::db::upperKey), so memory and drawing levels agree on which names are one.
    std::map<std::string, std::pair<std::string, VarRecord>> m_vars;
};

// The user's configuration: besides the values, what they were when the file was read or the
// definitions made them (quiet writes), so that a save writes only what this process changed
// and leaves what another run or a hand edit put into the file meanwhile.
class ConfigVarLevel : public MemoryVarLevel {
public:
    bool write(const std::string& name, const VarRecord& record, bool quiet = false) override;
    void clear() override;
    // The variables whose value differs from what was read or defined.
    std::vector<std::pair<std::string, VarRecord>> changes() const;
    // The changes are in the file now: they become what was read.
    void markSaved(const std::vector<std::pair<std::string, VarRecord>>& saved);

private:
    std::map<std::string, VarRecord> m_baseline;
};

// An object the store keeps values on; the null id is no object.
using ObjectKey = host::db::ObjectId;

// The drawing side of the store: the level of the current (or bound) drawing and the values
// kept on its objects.
class DrawingSide {
public:
    virtual ~DrawingSide() = default;
    // The current drawing's level, or null when there is no drawing. `firstUse` is set when
    // the store meets this drawing for the first time, so it can run the drawing hooks.
    virtual VarLevel* drawingLevel(bool& firstUse) = 0;
    virtual std::optional<VarRecord> findOnObject(ObjectKey object, const std::string& name) = 0;
    virtual bool writeOnObject(ObjectKey object, const std::string& name, const VarRecord& record,
                               bool quiet = false) = 0;
};

// A drawing side held in memory: one drawing, objects by key. Serves a process without a
// drawing database and stores that are given no database.
class MemoryDrawingSide : public DrawingSide {
public:
    VarLevel* drawingLevel(bool& firstUse) override;
    std::optional<VarRecord> findOnObject(ObjectKey object, const std::string& name) override;
    bool writeOnObject(ObjectKey object, const std::string& name, const VarRecord& record,
                       bool quiet = false) override;

private:
    MemoryVarLevel m_drawing;
    bool m_used = false;
    std::map<ObjectKey, MemoryVarLevel> m_objects;
};

} // namespace cadkitdb
