// The host's system variables with their types, defaults, ranges and where they are kept.
#include "platform/host/editor/SysVars.h"
#include "platform/host/editor/internal/Text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace host::editor {

using host::geom::Point3d;

namespace {

// When lo and hi are equal, as with the defaults 0 and 0, the variable has no range, because set()
// checks the limits only when they differ. DBMOD is declared that way.
SysVarDef intVar(const char* name, int value, SysVarStore store, int lo = 0, int hi = 0)
{
    return SysVarDef{name, value, store, false, lo, hi, false};
}
// Reals carry no limits. The double held as the default also lets set() accept an int for such a
// variable by widening it.
SysVarDef realVar(const char* name, double value, SysVarStore store)
{
    return SysVarDef{name, value, store, false, 0, 0, false};
}
// The default must hold a std::string, since set() and parse() read a variable's type from the
// alternative its default holds.
SysVarDef textVar(const char* name, const char* value, SysVarStore store)
{
    return SysVarDef{name, std::string(value), store, false, 0, 0, false};
}
// With twoD the variable keeps its three coordinates, but set() forces z to 0.
SysVarDef pointVar(const char* name, Point3d value, SysVarStore store, bool twoD = false)
{
    return SysVarDef{name, value, store, false, 0, 0, twoD};
}
// Wraps a definition made by one of the helpers above. The flag stops set() alone; setInternal()
// still writes the variable.
SysVarDef readOnly(SysVarDef def)
{
    def.readOnly = true;
    return def;
}

} // namespace

// Fills the definitions and the current values from one table, so a defined name has a value from
// the start and get() needs no fallback to the default.
SysVars::SysVars()
{
    using S = SysVarStore;
    // The helper chosen for an entry fixes its type for good. Names must be unique when case is
    // ignored: a second entry under the same key would replace the first.
    const SysVarDef defs[] = {
        intVar("CMDECHO", 1, S::Session, 0, 1),
        intVar("MENUECHO", 0, S::Session, 0, 63),
        intVar("CMDDIA", 1, S::Profile, 0, 1),
        intVar("FILEDIA", 1, S::Profile, 0, 1),
        intVar("ATTREQ", 1, S::Drawing, 0, 1),
        realVar("FILLETRAD", 0.0, S::Drawing),
        realVar("OFFSETDIST", 1.0, S::Session),
        intVar("UCSORTHO", 1, S::Profile, 0, 1),
        intVar("OSMODE", 4133, S::Profile, 0, 32767),
        intVar("MIRRTEXT", 0, S::Drawing, 0, 1),
        textVar("CECOLOR", "BYLAYER", S::Drawing),
        textVar("CELTYPE", "BYLAYER", S::Drawing),
        textVar("CLAYER", "0", S::Drawing),
        realVar("CHAMFERA", 0.0, S::Drawing),
        realVar("CHAMFERB", 0.0, S::Drawing),
        intVar("TRIMMODE", 1, S::Profile, 0, 1),
        intVar("PLINETYPE", 2, S::Profile, 0, 2),
        intVar("UCSFOLLOW", 0, S::Drawing, 0, 1),
        intVar("CELWEIGHT", -1, S::Drawing, -3, 211),
        // The special line weights count here as for CELWEIGHT: -1 by layer, -2 by block, -3
        // the default.
        intVar("LWDEFAULT", 25, S::Profile, -3, 211),
        realVar("TEXTSIZE", 2.5, S::Drawing),
        realVar("TRACEWID", 1.0, S::Drawing),
        intVar("POLYSIDES", 4, S::Session, 3, 1024),
        readOnly(realVar("VIEWSIZE", 297.0, S::Drawing)),
        readOnly(pointVar("VIEWCTR", Point3d(210.0, 148.5, 0.0), S::Drawing)),
        // The drawing's units: lengths as scientific (1), decimal (2), engineering (3),
        // architectural (4) or fractional (5) with LUPREC decimals; angles as decimal degrees
        // (0), degrees/minutes/seconds (1), grads (2), radians (3) or surveyor's units (4) with
        // AUPREC decimals, counted from ANGBASE (radians) counter-clockwise unless ANGDIR is 1.
        intVar("LUNITS", 2, S::Drawing, 1, 5),
        intVar("LUPREC", 4, S::Drawing, 0, 8),
        intVar("AUNITS", 0, S::Drawing, 0, 4),
        intVar("AUPREC", 0, S::Drawing, 0, 8),
        realVar("ANGBASE", 0.0, S::Drawing),
        intVar("ANGDIR", 0, S::Drawing, 0, 1),
        // How points are shown: the figure (0-4, plus 32 a circle, 64 a square round it) and
        // its size (negative: percent of the screen).
        intVar("PDMODE", 0, S::Drawing, 0, 100),
        realVar("PDSIZE", 0.0, S::Drawing),
        // What the last DIST and AREA measured.
        readOnly(realVar("DISTANCE", 0.0, S::Session)),
        readOnly(realVar("AREA", 0.0, S::Session)),
        readOnly(realVar("PERIMETER", 0.0, S::Session)),
        realVar("SNAPANG", 0.0, S::Drawing),
        intVar("SNAPISOPAIR", 0, S::Drawing, 0, 2),
        pointVar("SNAPBASE", Point3d(), S::Drawing, true),
        intVar("ORTHOMODE", 0, S::Drawing, 0, 1),
        // 1 while model space is current, 0 on a paper layout; the number of the viewport
        // worked in (1 the paper of a layout, 2 model space).
        intVar("TILEMODE", 1, S::Drawing, 0, 1),
        intVar("CVPORT", 2, S::Drawing, 1, 32767),
        // Linetypes in paper space viewports scaled by the viewport (1) or not (0), and texts
        // shown as frames (1).
        intVar("PSLTSCALE", 1, S::Drawing, 0, 1),
        intVar("QTEXTMODE", 0, S::Drawing, 0, 1),
        intVar("BLIPMODE", 0, S::Profile, 0, 1),
        intVar("PICKSTYLE", 1, S::Profile, 0, 3),
        // The pick box in pixels and the view's size in pixels: with VIEWSIZE they give the
        // pick box in drawing units.
        intVar("PICKBOX", 3, S::Profile, 0, 50),
        // The object snap target box in pixels.
        intVar("APERTURE", 10, S::Profile, 1, 50),
        readOnly(pointVar("SCREENSIZE", Point3d(400.0, 300.0, 0.0), S::Session, true)),
        intVar("PICKFIRST", 1, S::Profile, 0, 1),
        intVar("GRIDMODE", 0, S::Drawing, 0, 1),
        intVar("UCSVP", 1, S::Drawing, 0, 1),
        pointVar("LASTPOINT", Point3d(), S::Session),
        readOnly(pointVar("UCSORG", Point3d(), S::Drawing)),
        readOnly(pointVar("UCSXDIR", Point3d(1.0, 0.0, 0.0), S::Drawing)),
        readOnly(pointVar("UCSYDIR", Point3d(0.0, 1.0, 0.0), S::Drawing)),
        readOnly(intVar("DBMOD", 0, S::Session)),
        readOnly(textVar("DWGNAME", "Drawing1.dwg", S::Session)),
        readOnly(textVar("DWGPREFIX", "", S::Session)),
        readOnly(textVar("ACADVER", "22.0s", S::Session)),
    };
    for (const SysVarDef& def : defs) {
        m_defs[key(def.name)] = def;
        m_values[key(def.name)] = def.defaultValue;
    }
}

// Lookups by name fold case here, so "osmode" and "OsMode" both reach OSMODE. Code that touches
// the maps directly must use the folded key as well.
std::string SysVars::key(std::string_view name)
{
    return text::upper(name);
}

// Gives null for an unknown name. The pointer leads into m_defs, so it must not outlive this
// object.
const SysVarDef* SysVars::definition(std::string_view name) const
{
    auto it = m_defs.find(key(name));
    return it == m_defs.end() ? nullptr : &it->second;
}

std::optional<SysVarValue> SysVars::get(std::string_view name) const
{
    // A live value from the hook wins over the stored one. The hook is asked only about defined
    // names, spelled as in the table, and when it returns nothing the stored value is used.
    if (m_readHook)
        if (const SysVarDef* def = definition(name))
            if (auto live = m_readHook(def->name))
                return live;
    auto it = m_values.find(key(name));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

// Empty both for an unknown name and for a variable of another type; the typed getters never
// convert.
std::optional<int> SysVars::getInt(std::string_view name) const
{
    auto v = get(name);
    if (v && std::holds_alternative<int>(*v))
        return std::get<int>(*v);
    return std::nullopt;
}

// An integer variable is not widened here, unlike in set(): getReal("OSMODE") gives nothing while
// the variable holds an int.
std::optional<double> SysVars::getReal(std::string_view name) const
{
    auto v = get(name);
    if (v && std::holds_alternative<double>(*v))
        return std::get<double>(*v);
    return std::nullopt;
}

std::optional<std::string> SysVars::getString(std::string_view name) const
{
    auto v = get(name);
    if (v && std::holds_alternative<std::string>(*v))
        return std::get<std::string>(*v);
    return std::nullopt;
}

std::optional<Point3d> SysVars::getPoint(std::string_view name) const
{
    auto v = get(name);
    if (v && std::holds_alternative<Point3d>(*v))
        return std::get<Point3d>(*v);
    return std::nullopt;
}

// Checks a copy of the value and stores it as the last step, so a failure at any point leaves the
// stored value as it was. The codes tell the causes apart: 1 unknown, 2 read only, 3 wrong type, 4
// out of range; a refusal by the change hook is passed on unchanged.
tvx::Status SysVars::set(std::string_view name, const SysVarValue& value)
{
    const SysVarDef* def = definition(name);
    if (!def)
        return tvx::Status::failure(1, "Unknown variable name: " + std::string(name));
    if (def->readOnly)
        return tvx::Status::failure(2, def->name + " is read only");
    // Only int to double is converted. TEXTSIZE given 3 becomes 3.0, but OSMODE given 3.0 fails
    // with code 3. This has to come before the type comparison below.
    SysVarValue v = value;
    if (std::holds_alternative<double>(def->defaultValue) && std::holds_alternative<int>(v))
        v = static_cast<double>(std::get<int>(v));
    if (v.index() != def->defaultValue.index())
        return tvx::Status::failure(3, "Wrong type of value for " + def->name);
    // Both limits are allowed values: POLYSIDES takes 3 and 1024 and refuses 2.
    if (std::holds_alternative<int>(v) && def->minInt != def->maxInt) {
        int i = std::get<int>(v);
        if (i < def->minInt || i > def->maxInt)
            return tvx::Status::failure(4, "Requires an integer between " +
                                               std::to_string(def->minInt) + " and " +
                                               std::to_string(def->maxInt) + ".");
    }
    if (def->twoD)
        std::get<Point3d>(v).z = 0.0;
    // The hook runs after the checks, so it gets a value of the right type, within range and with
    // z cleared where needed.
    if (m_changeHook)
        if (tvx::Status st = m_changeHook(def->name, v); !st)
            return st;
    m_values[key(name)] = v;
    return tvx::success();
}

// Skips the read-only, type and range checks and the change hook, and ignores unknown names
// silently. The caller must pass the variable's own type: VIEWSIZE given the int 300 would be
// stored as an int, and getReal() would not return it.
void SysVars::setInternal(std::string_view name, const SysVarValue& value)
{
    if (m_defs.count(key(name)))
        m_values[key(name)] = value;
}

// Strings come out in quotes, which parse() would keep as part of the text, so the two are not
// inverses for strings.
std::string SysVars::format(const SysVarValue& value)
{
    if (const int* i = std::get_if<int>(&value))
        return std::to_string(*i);
    if (const double* d = std::get_if<double>(&value))
        return text::fixedDigits(*d, 4);
    if (const std::string* s = std::get_if<std::string>(&value))
        return "\"" + *s + "\"";
    const Point3d& p = std::get<Point3d>(value);
    return text::fixedDigits(p.x, 4) + "," + text::fixedDigits(p.y, 4) + "," +
           text::fixedDigits(p.z, 4);
}

// Only turns text into the variable's type; the range and the read-only flag are left to set().
// "2" parses for POLYSIDES, and set() then refuses it.
tvx::Result<SysVarValue> SysVars::parse(std::string_view name, std::string_view text) const
{
    using R = tvx::Result<SysVarValue>;
    const SysVarDef* def = definition(name);
    if (!def)
        return R::failure(1, "Unknown variable name: " + std::string(name));
    const std::string s(text);
    if (std::holds_alternative<std::string>(def->defaultValue))
        return SysVarValue(s);
    if (std::holds_alternative<int>(def->defaultValue)) {
        int i = 0;
        // from_chars stops at the first character that does not fit, so the end must be compared
        // too, or "12abc" would pass as 12. A leading space or plus sign is refused, as is a
        // number too large for int.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            return R::failure(3, "Requires an integer value.");
        return SysVarValue(i);
    }
    if (std::holds_alternative<double>(def->defaultValue)) {
        auto d = text::parseDecimal(s);
        if (!d)
            return R::failure(3, "Requires a number.");
        return SysVarValue(*d);
    }
    const auto c = text::parseCoordinates(s);
    if (!c)
        return R::failure(3, "Requires a point.");
    return SysVarValue(Point3d((*c)[0], (*c)[1], (*c)[2]));
}

// Read-only variables such as VIEWSIZE are listed too, and those can be written back only through
// setInternal().
std::vector<std::string> SysVars::drawingVariables() const
{
    std::vector<std::string> names;
    for (const auto& [k, def] : m_defs)
        if (def.store == SysVarStore::Drawing)
            names.push_back(def.name);
    return names;
}

// Restores read-only variables as well and calls no change hook. Session and profile values stay
// as they are.
void SysVars::resetDrawingVariables()
{
    for (const auto& [k, def] : m_defs)
        if (def.store == SysVarStore::Drawing)
            m_values[k] = def.defaultValue;
}

} // namespace host::editor
