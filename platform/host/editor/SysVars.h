// The host's system variables: a typed table of the variables the suite reads and sets.
#pragma once

#include "platform/Result.h"
#include "platform/host/geom/Point3d.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host::editor {

using SysVarValue = std::variant<int, double, std::string, host::geom::Point3d>;

// Where the host keeps a variable between sessions.
enum class SysVarStore { Session, Drawing, Profile };

struct SysVarDef {
    std::string name;
    SysVarValue defaultValue;
    SysVarStore store = SysVarStore::Session;
    bool readOnly = false;
    int minInt = 0;
    int maxInt = 0;    // min == max: no range check
    bool twoD = false; // a 2D point (SNAPBASE)
};

class SysVars {
public:
    SysVars();

    // Names compare without regard to case.
    const SysVarDef* definition(std::string_view name) const;
    std::optional<SysVarValue> get(std::string_view name) const;
    std::optional<int> getInt(std::string_view name) const;
    std::optional<double> getReal(std::string_view name) const;
    std::optional<std::string> getString(std::string_view name) const;
    std::optional<host::geom::Point3d> getPoint(std::string_view name) const;

    // Refuses unknown names, read-only variables, values of another type (an int is accepted for
    // a real) and integers out of range, with a message the command line shows.
    tvx::Status set(std::string_view name, const SysVarValue& value);
    // Told before a value is set; a failure refuses the value (CLAYER names a layer that must
    // exist in the drawing).
    void setChangeHook(
        std::function<tvx::Status(const std::string& name, const SysVarValue& value)> hook)
    {
        m_changeHook = std::move(hook);
    }
    // Asked first when a variable is read: values that live elsewhere (DBMOD in the drawing,
    // DWGNAME from the document) come from there.
    void setReadHook(std::function<std::optional<SysVarValue>(const std::string& name)> hook)
    {
        m_readHook = std::move(hook);
    }
    // For the host itself: sets read-only variables too (VIEWSIZE after ZOOM, DBMOD), unchecked.
    void setInternal(std::string_view name, const SysVarValue& value);

    // The value as the command line shows and reads it.
    static std::string format(const SysVarValue& value);
    tvx::Result<SysVarValue> parse(std::string_view name, std::string_view text) const;

    // The variables a drawing keeps: read when it opens, written when it is saved.
    std::vector<std::string> drawingVariables() const;
    // Back to the defaults of the variables a drawing keeps (a new drawing).
    void resetDrawingVariables();

private:
    static std::string key(std::string_view name);
    std::map<std::string, SysVarDef> m_defs;
    std::map<std::string, SysVarValue> m_values;
    std::function<tvx::Status(const std::string&, const SysVarValue&)> m_changeHook;
    std::function<std::optional<SysVarValue>(const std::string&)> m_readHook;
};

} // namespace host::editor
