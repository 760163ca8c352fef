// The user coordinate system sweep's runs and its comparison of two drawings.
#include "tests/e2e/UcsSweep.h"

#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <tuple>

namespace e2e::ucs {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The system of the annex of a hall turned about its corner: origin 20000,6000, turned -30 degrees.
constexpr double kOriginX = 20000;
constexpr double kOriginY = 6000;
constexpr double kTurn = -30;
// Angles and directions hold to a millionth of a radian.
constexpr double kAngleTolerance = 1e-6;

double turnOf(System system)
{
    return system == System::Moved ? 0.0 : kTurn;
}

// What the user types first in a drawing without storeys made by the row: the storeys of the
// storey sweep, the upper storey current.
std::string upperStorey()
{
    return sweep::sweepStoreys(sweep::Case::UpperStacked) + "TvxGeschosse\nAktuell\nOG1\n";
}

// A drawing a row starts from is moved by the system as a user moves a drawing: everything
// turned about the world's origin, then moved onto the system's origin, before the system is
// set.
std::string moveInput(System system)
{
    std::ostringstream out;
    if (turnOf(system) != 0.0)
        out << "ROTATE\nALL\n\n0,0\n" << turnOf(system) << "\n";
    out << "MOVE\nALL\n\n0,0\n" << kOriginX << "," << kOriginY << "\n";
    return out.str();
}

bool isStoreyRow(const tables::ScriptedRow& row)
{
    return row.kind == tables::Kind::Storey;
}

// --- the comparison -------------------------------------------------------------------------

enum class Measure { Text, Length, Direction, Angle };

Measure measureOf(const std::string& kind, int code)
{
    if ((kind == "MTEXT" || kind == "XLINE" || kind == "RAY") &&
        (code == 11 || code == 21 || code == 31))
        return Measure::Direction;
    if ((code >= 10 && code <= 49) || (code >= 110 && code <= 149) || (code >= 460 && code <= 469))
        return Measure::Length;
    if (code >= 50 && code <= 58)
        return Measure::Angle;
    if (code >= 210 && code <= 239)
        return Measure::Direction;
    return Measure::Text;
}

// Groups that name objects by handle, or carry an application's own data: neither is the
// entity's geometry, and handles differ between two runs.
bool ignored(int code)
{
    return code == 5 || code == 105 || code == 102 || (code >= 320 && code <= 369) ||
           (code >= 390 && code <= 399) || code == 480 || code == 481 || code >= 1000;
}

// A record's groups as they are compared.
struct Prepared {
    std::vector<int> codes;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<Measure> measures;
};

// Whether the (sub-)entity's text is aligned by a point of its own: a text or attribute that
// is not left-aligned on its base line. A left-aligned one keeps an alignment point that means
// nothing (and that moving it moves off its zero).
bool alignedByPoint(const std::string& kind, const std::vector<dxf::Group>& groups,
                    std::size_t from, std::size_t to)
{
    const int vertical = kind == "TEXT" ? 73 : 74;
    for (std::size_t i = from; i < to; ++i)
        if ((groups[i].code == 72 || groups[i].code == vertical) &&
            std::strtol(groups[i].value.c_str(), nullptr, 10) != 0)
            return true;
    return false;
}

Prepared prepare(const Compared& entity)
{
    Prepared out;
    const auto& groups = entity.record.groups;
    bool inGroup = false; // within "{APPLICATION ... }"
    std::string kind = entity.record.kind;
    std::size_t start = 0; // where the (sub-)entity's groups begin
    bool meaningless = false;
    // A hatch's boundary: the same outline may start at another point of it (a circle's loop
    // starts where the world's X axis meets it), so its paths are held by their shape (how many
    // paths, edges and vertices, of which kinds) and by the hatch's extents, not point by point.
    bool inBoundary = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const dxf::Group& group = groups[i];
        if (kind == "HATCH" && group.code == 91)
            inBoundary = true;
        else if (kind == "HATCH" && group.code == 75)
            inBoundary = false;
        if (i == start) {
            std::size_t end = i + 1;
            while (end < groups.size() && groups[end].code != 0)
                ++end;
            meaningless = (kind == "TEXT" || kind == "ATTRIB" || kind == "ATTDEF") &&
                          !alignedByPoint(kind, groups, start, end);
        }
        if (group.code == 0) {
            kind = group.value; // a sub-entity's groups are of its kind
            start = i + 1;
        }
        if (group.code == 102) {
            inGroup = !group.value.empty() && group.value.front() == '{';
            continue;
        }
        if (inGroup || ignored(group.code))
            continue;
        if (meaningless && (group.code == 11 || group.code == 21 || group.code == 31))
            continue;
        if (inBoundary && group.code >= 10 && group.code <= 59)
            continue;
        const Measure measure = measureOf(kind, group.code);
        double number = 0;
        if (measure != Measure::Text) {
            const char* begin = group.value.c_str();
            char* end = nullptr;
            number = std::strtod(begin, &end);
            if (end == begin)
                number = std::numeric_limits<double>::quiet_NaN();
        }
        out.codes.push_back(group.code);
        out.texts.push_back(group.value);
        out.numbers.push_back(number);
        out.measures.push_back(measure);
    }
    return out;
}

constexpr double kNoMatch = std::numeric_limits<double>::infinity();
// A group one record leaves out, paired with the other's.
constexpr std::size_t kLeftOut = std::numeric_limits<std::size_t>::max();

double angleDifference(double degreesA, double degreesB)
{
    return std::fabs(std::remainder(degreesA - degreesB, 360.0)) * std::numbers::pi / 180.0;
}

// The value a drawing means by leaving a number group out: a scale and the normal's z 1, any
// other 0.
double defaultOf(int code)
{
    return (code >= 41 && code <= 43) || code == 230 ? 1.0 : 0.0;
}

// How far the one group is from the other, in tolerances; kNoMatch when they differ in kind. A
// group left out (kLeftOut) holds its default.
double groupDistance(const Prepared& a, std::size_t i, const Prepared& b, std::size_t j,
                     double tolerance)
{
    const Prepared& known = i == kLeftOut ? b : a;
    const std::size_t k = i == kLeftOut ? j : i;
    const double x = i == kLeftOut ? defaultOf(b.codes[j]) : a.numbers[i];
    const double y = j == kLeftOut ? defaultOf(a.codes[i]) : b.numbers[j];
    switch (known.measures[k]) {
    case Measure::Text:
        return i != kLeftOut && j != kLeftOut && a.texts[i] == b.texts[j] ? 0.0 : kNoMatch;
    case Measure::Length:
        return std::fabs(x - y) / tolerance;
    case Measure::Direction:
        return std::fabs(x - y) / kAngleTolerance;
    case Measure::Angle:
        return angleDifference(x, y) / kAngleTolerance;
    }
    return kNoMatch;
}

// The groups of two records paired in order. A number group one side writes and the other leaves
// out is paired with nothing (it holds its default); nothing when a text or a kind of group
// stands in one record only (`stop` then says where, in the first).
std::optional<std::vector<std::pair<std::size_t, std::size_t>>>
pairGroups(const Prepared& a, const Prepared& b, std::size_t* stop = nullptr)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::size_t i = 0, j = 0;
    while (i < a.codes.size() || j < b.codes.size()) {
        if (i < a.codes.size() && j < b.codes.size() && a.codes[i] == b.codes[j]) {
            pairs.emplace_back(i++, j++);
        } else if (i < a.codes.size() && a.measures[i] != Measure::Text &&
                   (j == b.codes.size() || b.measures[j] == Measure::Text ||
                    a.codes[i] < b.codes[j])) {
            pairs.emplace_back(i++, kLeftOut);
        } else if (j < b.codes.size() && b.measures[j] != Measure::Text) {
            pairs.emplace_back(kLeftOut, j++);
        } else {
            if (stop)
                *stop = i;
            return std::nullopt;
        }
    }
    return pairs;
}

double extentsDistance(const Compared& a, const Compared& b, double tolerance)
{
    if (a.hasExtents != b.hasExtents)
        return kNoMatch;
    if (!a.hasExtents)
        return 0.0;
    return std::max(a.low.distanceTo(b.low), a.high.distanceTo(b.high)) / tolerance;
}

// The largest distance of any group, in tolerances; kNoMatch when the records differ in shape or
// in a text. NaN (a number that is none) never matches.
double distance(const Compared& ea, const Prepared& a, const Compared& eb, const Prepared& b,
                double tolerance)
{
    const auto pairs = pairGroups(a, b);
    if (!pairs)
        return kNoMatch;
    double worst = extentsDistance(ea, eb, tolerance);
    for (const auto& [i, j] : *pairs) {
        const double d = groupDistance(a, i, b, j, tolerance);
        worst = std::isnan(d) ? kNoMatch : std::max(worst, d);
        if (worst == kNoMatch)
            break;
    }
    return worst;
}

std::string pointText(const Point3d& p)
{
    std::ostringstream out;
    out << p.x << "," << p.y << "," << p.z;
    return out.str();
}

std::string describe(const Compared& entity)
{
    std::ostringstream out;
    out << entity.record.kind << " on " << entity.record.layer;
    if (!entity.record.block.empty())
        out << " (block " << entity.record.block << ")";
    const auto& groups = entity.record.groups;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i].code == 10 && groups[i + 1].code == 20) {
            out << " at " << groups[i].value << "," << groups[i + 1].value;
            break;
        }
    return out.str();
}

const char* measureName(Measure measure)
{
    switch (measure) {
    case Measure::Text:
        return "";
    case Measure::Length:
        return " (length)";
    case Measure::Direction:
        return " (direction)";
    case Measure::Angle:
        return " (angle)";
    }
    return "";
}

// What differs between an entity the user run should hold and the one nearest it that it holds.
std::string whatDiffers(const Compared& expected, const Prepared& e, const Compared& actual,
                        const Prepared& a, double tolerance)
{
    std::ostringstream out;
    int shown = 0;
    std::size_t stop = 0;
    const auto pairs = pairGroups(e, a, &stop);
    if (!pairs) {
        out << " the world run moved has " << e.codes.size() << " groups, the user run "
            << a.codes.size() << "; they part at the world's group " << stop << ": "
            << (stop < e.codes.size() ? std::to_string(e.codes[stop]) + "|" + e.texts[stop]
                                      : "none");
        return out.str();
    }
    for (const auto& [i, j] : *pairs) {
        if (shown >= 6)
            break;
        const double d = groupDistance(e, i, a, j, tolerance);
        if (d <= 1.0)
            continue;
        const std::size_t k = i == kLeftOut ? j : i;
        const Prepared& known = i == kLeftOut ? a : e;
        out << " group " << known.codes[k] << measureName(known.measures[k]) << " is "
            << (j == kLeftOut ? "left out" : a.texts[j]) << ", wanted "
            << (i == kLeftOut ? "left out" : e.texts[i]) << ";";
        ++shown;
    }
    if (extentsDistance(expected, actual, tolerance) > 1.0)
        out << " extents " << pointText(actual.low) << " - " << pointText(actual.high)
            << ", wanted " << pointText(expected.low) << " - " << pointText(expected.high);
    return out.str();
}

// --- moving the world run -------------------------------------------------------------------

std::string numberText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// An entity the host cannot turn (a dimension it keeps as its groups) moved group by group: its
// points, angles and normal. Such entities lie in the plan, whose system a turn about the z axis
// keeps.
void moveRecord(dxf::EntityRecord& record, const Matrix3d& moved)
{
    auto& groups = record.groups;
    const Vector3d x = Vector3d::kXAxis.transformedBy(moved);
    const double turn = std::atan2(x.y, x.x) * 180.0 / std::numbers::pi;
    const auto number = [](const dxf::Group& g) { return std::strtod(g.value.c_str(), nullptr); };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const int code = groups[i].code;
        if (code >= 1000)
            break;
        const bool point = code >= 10 && code <= 18;
        const bool normal = code == 210;
        if ((point || normal) && i + 1 < groups.size() && groups[i + 1].code == code + 10) {
            const bool hasZ = i + 2 < groups.size() && groups[i + 2].code == code + 20;
            const double z = hasZ ? number(groups[i + 2]) : 0.0;
            if (point) {
                const Point3d p =
                    Point3d(number(groups[i]), number(groups[i + 1]), z).transformedBy(moved);
                groups[i].value = numberText(p.x);
                groups[i + 1].value = numberText(p.y);
                if (hasZ)
                    groups[i + 2].value = numberText(p.z);
            } else {
                const Vector3d v =
                    Vector3d(number(groups[i]), number(groups[i + 1]), z).transformedBy(moved);
                groups[i].value = numberText(v.x);
                groups[i + 1].value = numberText(v.y);
                if (hasZ)
                    groups[i + 2].value = numberText(v.z);
            }
        } else if (code >= 50 && code <= 53 && record.kind == "DIMENSION") {
            // The rotation of a linear dimension and the text's turn follow the plan; 52 and 53
            // are angles measured from the dimension's own line.
            if (code == 50 || code == 53)
                groups[i].value = numberText(number(groups[i]) + turn);
        }
    }
}

} // namespace

// --- systems and cases ------------------------------------------------------------------------

const char* systemName(System system)
{
    switch (system) {
    case System::Turned:
        return "Turned";
    case System::Moved:
        return "Moved";
    case System::UpperStorey:
        return "UpperStorey";
    }
    return "";
}

std::string alignUcs(System system)
{
    std::ostringstream out;
    out << "AlignUcs\n" << kOriginX << "," << kOriginY << "\n" << turnOf(system) << "\n";
    return out.str();
}

Matrix3d movedBy(System system)
{
    return Matrix3d::translation(Vector3d(kOriginX, kOriginY, 0)) *
           Matrix3d::rotation(turnOf(system) * std::numbers::pi / 180.0, Vector3d::kZAxis);
}

void PrintTo(const UcsCase& param, std::ostream* out)
{
    *out << param.row.id() << " " << systemName(param.system);
}

std::string ucsCaseName(const testing::TestParamInfo<UcsCase>& info)
{
    std::string name = info.param.row.table + "_" + info.param.row.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

const RowReason* reasonFor(const std::string& row)
{
    const auto found = std::find_if(rowReasons().begin(), rowReasons().end(),
                                    [&](const RowReason& r) { return r.row == row; });
    return found == rowReasons().end() ? nullptr : &*found;
}

bool markedFailing(const std::string& row, System system)
{
    const RowReason* reason = reasonFor(row);
    return reason && std::find(reason->failsUnder.begin(), reason->failsUnder.end(), system) !=
                         reason->failsUnder.end();
}

bool wholeSweep()
{
    const char* value = std::getenv("TVX_UCS_SWEEP");
    return value != nullptr && std::string(value) == "whole";
}

std::vector<UcsCase> ucsCases(System system, bool whole)
{
    std::vector<UcsCase> cases;
    std::set<std::string> sampled;
    for (const tables::ScriptedRow& row : tables::allRows()) {
        if (const RowReason* reason = reasonFor(row.id());
            reason && !reason->leftOut && reason->failsUnder.empty() && reason->notUnder.empty())
            continue;
        if (system == System::UpperStorey && isStoreyRow(row))
            continue;
        if (const RowReason* reason = reasonFor(row.id());
            reason && std::find(reason->notUnder.begin(), reason->notUnder.end(), system) !=
                          reason->notUnder.end())
            continue;
        if (!whole && system != System::Turned && !sampled.insert(row.table).second)
            continue;
        cases.push_back({row, system});
    }
    return cases;
}

std::optional<CaseScripts> caseScripts(const UcsCase& which, std::string* why)
{
    const tables::ScriptedRow& row = which.row;
    CaseScripts scripts;
    const std::string ucs = alignUcs(which.system);
    const std::string moveFirst = row.input.empty() ? "" : moveInput(which.system);
    if (isStoreyRow(row)) {
        // The system set once the storeys are made, before any storey is worked on.
        const std::string storeys = sweep::sweepStoreys(sweep::Case::UpperStacked);
        if (row.prepare.rfind(storeys, 0) != 0) {
            if (why)
                *why = row.id() + ": the storey row's script does not begin with the storeys";
            return std::nullopt;
        }
        scripts.worldPrepare = row.prepare;
        scripts.userPrepare = moveFirst + storeys + ucs + row.prepare.substr(storeys.size());
        scripts.command = row.command;
        return scripts;
    }
    const std::string storeys = which.system == System::UpperStorey ? upperStorey() : "";
    scripts.worldPrepare = storeys + row.script();
    scripts.userPrepare = moveFirst + storeys + ucs + row.script();
    return scripts;
}

// --- the comparison ---------------------------------------------------------------------------

std::vector<Compared> comparedEntities(host::db::Database& drawing, const Matrix3d& moved)
{
    std::map<std::string, ObjectId> byHandle;
    {
        ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
        for (const ObjectId id : space->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id); entity)
                byHandle[entity->handle().toString()] = id;
    }
    // A reference placed mirrored may carry the mirror in its X scale; once moved, the host keeps
    // it in the Y scale, turned half round. Both sides are held in the host's form, so that the
    // same placement compares equal.
    for (const auto& [handle, id] : byHandle)
        if (ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForWrite);
            ref && ref->scaleFactors().sx < 0)
            (void)ref->setBlockTransform(ref->blockTransform());
    std::set<std::string> byGroups;
    if (!(moved == Matrix3d()))
        for (const auto& [handle, id] : byHandle) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
            if (entity && !entity->transformBy(moved))
                byGroups.insert(handle);
        }
    std::vector<Compared> entities;
    for (dxf::EntityRecord& record : dxf::entityRecords(host::dxf::writeDxfString(drawing))) {
        const auto id = byHandle.find(record.handle);
        if (record.paperSpace || id == byHandle.end())
            continue;
        Compared entity;
        if (byGroups.contains(record.handle)) {
            moveRecord(record, moved);
        } else if (ObjectPtr<host::db::Entity> object(id->second); object) {
            if (const auto box = object->getGeomExtents(); box.ok()) {
                entity.hasExtents = true;
                entity.low = box->minPoint();
                entity.high = box->maxPoint();
            }
        }
        entity.record = std::move(record);
        entities.push_back(std::move(entity));
    }
    return entities;
}

double sizeOf(const std::vector<Compared>& entities)
{
    host::geom::Extents3d all;
    for (const Compared& entity : entities)
        if (entity.hasExtents) {
            all.addPoint(entity.low);
            all.addPoint(entity.high);
        }
    return all.isEmpty() ? 0.0 : all.minPoint().distanceTo(all.maxPoint());
}

std::vector<std::string> differences(const std::vector<Compared>& expected,
                                     const std::vector<Compared>& actual, double tolerance)
{
    using Key = std::tuple<std::string, std::string, std::string>;
    const auto keyOf = [](const Compared& c) {
        return Key{c.record.kind, c.record.layer, c.record.block};
    };
    std::map<Key, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> byKey;
    for (std::size_t i = 0; i < expected.size(); ++i)
        byKey[keyOf(expected[i])].first.push_back(i);
    for (std::size_t i = 0; i < actual.size(); ++i)
        byKey[keyOf(actual[i])].second.push_back(i);
    std::vector<Prepared> e, a;
    for (const Compared& c : expected)
        e.push_back(prepare(c));
    for (const Compared& c : actual)
        a.push_back(prepare(c));

    std::vector<std::string> found;
    for (const auto& [key, indices] : byKey) {
        const auto& [mine, theirs] = indices;
        // Every pair by its distance, nearest first; a pair within the tolerance is a match.
        std::vector<std::tuple<double, std::size_t, std::size_t>> pairs;
        for (const std::size_t i : mine)
            for (const std::size_t j : theirs)
                if (const double d = distance(expected[i], e[i], actual[j], a[j], tolerance);
                    d != kNoMatch)
                    pairs.emplace_back(d, i, j);
        std::sort(pairs.begin(), pairs.end());
        std::set<std::size_t> usedMine, usedTheirs;
        for (const auto& [d, i, j] : pairs)
            if (d <= 1.0 && !usedMine.contains(i) && !usedTheirs.contains(j)) {
                usedMine.insert(i);
                usedTheirs.insert(j);
            }
        // What is left: each expected entity against the nearest one left of the user run.
        for (const auto& [d, i, j] : pairs)
            if (!usedMine.contains(i) && !usedTheirs.contains(j)) {
                usedMine.insert(i);
                usedTheirs.insert(j);
                found.push_back(describe(expected[i]) + ":" +
                                whatDiffers(expected[i], e[i], actual[j], a[j], tolerance));
            }
        std::vector<std::size_t> missing, extra;
        for (const std::size_t i : mine)
            if (!usedMine.contains(i))
                missing.push_back(i);
        for (const std::size_t j : theirs)
            if (!usedTheirs.contains(j))
                extra.push_back(j);
        for (std::size_t k = 0; k < missing.size() && k < extra.size(); ++k)
            found.push_back(describe(expected[missing[k]]) + ":" +
                            whatDiffers(expected[missing[k]], e[missing[k]], actual[extra[k]],
                                        a[extra[k]], tolerance));
        for (std::size_t k = extra.size(); k < missing.size(); ++k)
            found.push_back(describe(expected[missing[k]]) + ": the user run has no such entity");
        for (std::size_t k = missing.size(); k < extra.size(); ++k)
            found.push_back(describe(actual[extra[k]]) + ": only in the user run");
    }
    return found;
}

// --- the sweep --------------------------------------------------------------------------------

namespace {

// A run of one side of a case: the drawing after it, and before its command for a storey row.
struct SideRun {
    std::shared_ptr<TempFolder> folder = std::make_shared<TempFolder>();
    CadhostResult result;
    fs::path before, after;
};

SideRun runSide(const UcsCase& which, const std::string& prepare, const std::string& command,
                const char* side)
{
    SideRun run;
    TempFolder home;
    run.after = *run.folder / (std::string(side) + ".dxf");
    std::string script = prepare;
    if (!command.empty()) {
        run.before = *run.folder / (std::string(side) + "-vorher.dxf");
        script += "#save " + run.before.string() + "\n" + command;
    }
    script = tables::bringFiles(which.row, run.folder->path(), script);
    std::vector<std::string> args = {"-o", run.after.string()};
    if (!which.row.input.empty())
        args = {"-i", which.row.input.string(), "-o", run.after.string()};
    run.result = runCadhostFresh(*run.folder, home.path(), script, args);
    return run;
}

// The handles of the entities the command made or changed: those of the drawing after it that
// the drawing before it lacks or holds otherwise.
std::set<std::string> madeOrChanged(const SideRun& run)
{
    const auto before = dxf::entityRecordsByHandle(readText(run.before));
    std::set<std::string> handles;
    for (const auto& [handle, record] : dxf::entityRecordsByHandle(readText(run.after)))
        if (const auto was = before.find(handle);
            was == before.end() || was->second.text() != record.text())
            handles.insert(handle);
    return handles;
}

// The entities compared: those of `handles` where given, but those the row's reason leaves out.
std::vector<Compared> keep(std::vector<Compared> entities, const std::set<std::string>* handles,
                           const RowReason* reason)
{
    std::erase_if(entities, [&](const Compared& c) {
        return (handles && !handles->contains(c.record.handle)) ||
               (reason && reason->leftOut && reason->leftOut(c.record));
    });
    return entities;
}

// The system as one line: "AlignUcs 20000,6000 -30".
std::string systemText(System system)
{
    std::string text = alignUcs(system);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.substr(0, text.size() - 1);
}

std::string tail(const std::string& text, std::size_t size)
{
    return text.size() > size ? text.substr(text.size() - size) : text;
}

} // namespace

TEST_P(UcsSweep, DrawsUnderTheSystemTheWorldRowMovedByIt)
{
    const UcsCase& which = GetParam();
    std::string why;
    const auto scripts = caseScripts(which, &why);
    ASSERT_TRUE(scripts) << why;
    const SideRun world = runSide(which, scripts->worldPrepare, scripts->command, "welt");
    ASSERT_EQ(world.result.status, 0) << "the row fails in world coordinates\n"
                                      << tail(world.result.transcript, 6000) << world.result.errors;
    const SideRun user = runSide(which, scripts->userPrepare, scripts->command, "bks");
    if (markedFailing(which.row.id(), which.system) && user.result.status != 0) {
        // A fault not mended yet that stops the run under the system.
        std::cout << which.row.id() << " fails under " << systemText(which.system) << " as marked ("
                  << reasonFor(which.row.id())->why << "): the run stops\n";
        return;
    }
    ASSERT_EQ(user.result.status, 0) << tail(user.result.transcript, 6000) << user.result.errors;
    for (const SideRun* run : {&world, &user})
        for (const fs::path& drawing : {run->before, run->after}) {
            if (!drawing.empty()) {
                EXPECT_EQ(independentCheck(drawing), "") << drawing;
            }
        }

    const auto worldDrawing = readDrawing(world.after);
    const auto userDrawing = readDrawing(user.after);
    ASSERT_TRUE(worldDrawing && userDrawing);
    const std::vector<Compared> moved = comparedEntities(*worldDrawing, movedBy(which.system));
    const std::vector<Compared> drawn = comparedEntities(*userDrawing, Matrix3d());
    const double tolerance = std::max(1e-6 * sizeOf(moved), 1e-9);

    const RowReason* reason = reasonFor(which.row.id());
    const RowReason* partly = reason && reason->leftOut ? reason : nullptr;
    // A storey row: what its command made or changed; any other row, and a storey row whose
    // command made and changed no entity (it wrote records of the building), the whole model
    // space.
    const std::set<std::string> worldMade =
        scripts->command.empty() ? std::set<std::string>{} : madeOrChanged(world);
    const std::set<std::string> userMade =
        scripts->command.empty() ? std::set<std::string>{} : madeOrChanged(user);
    const bool byCommand = !worldMade.empty() || !userMade.empty();
    const std::vector<Compared> expected = keep(moved, byCommand ? &worldMade : nullptr, partly);
    const std::vector<Compared> actual = keep(drawn, byCommand ? &userMade : nullptr, partly);
    EXPECT_FALSE(expected.empty()) << "the row drew nothing to compare";

    const std::vector<std::string> found = differences(expected, actual, tolerance);
    if (markedFailing(which.row.id(), which.system)) {
        // A fault not mended yet: the case shows what still differs, and fails once nothing does.
        EXPECT_FALSE(found.empty() && !expected.empty())
            << which.row.id() << " holds under " << systemText(which.system)
            << " now: take it out of the rows marked failing (UcsSweepReasons.cpp)";
        if (!found.empty())
            std::cout << which.row.id() << " fails under " << systemText(which.system)
                      << " as marked (" << reason->why << "): " << found.size() << " of "
                      << expected.size() << " entities differ, the first: " << found.front()
                      << "\n";
        return;
    }
    std::ostringstream report;
    for (std::size_t i = 0; i < found.size() && i < 25; ++i)
        report << "  " << found[i] << "\n";
    if (found.size() > 25)
        report << "  ... " << found.size() - 25 << " more\n";
    EXPECT_TRUE(found.empty()) << found.size() << " of " << expected.size()
                               << " entities differ from the world run moved by the system ("
                               << systemText(which.system) << "), tolerance " << tolerance << ":\n"
                               << report.str();
    if (HasFailure())
        std::cout << tail(user.result.transcript, 6000);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UcsSweep);

namespace {

// A small plan: a valve block placed at 1000,500 along the plan's x axis, a pipe from 0,0 to
// 2000,0, a circle and a text turned 30 degrees; each point taken through `at`, each angle turned
// by `turn` (radians), as a run under a system places them.
std::unique_ptr<host::db::Database> smallPlan(const std::function<Point3d(const Point3d&)>& at,
                                              double turn)
{
    auto db = std::make_unique<host::db::Database>();
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("VENTIL"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-50, 0, 0), Point3d(50, 0, 0)));
    }
    auto valve = std::make_unique<host::db::BlockReference>(at({1000, 500, 0}), block);
    valve->setRotation(turn);
    (void)db->appendToModelSpace(std::move(valve));
    (void)db->appendToModelSpace(std::make_unique<host::db::Line>(at({0, 0, 0}), at({2000, 0, 0})));
    (void)db->appendToModelSpace(
        std::make_unique<host::db::Circle>(at({500, 800, 0}), Vector3d::kZAxis, 120));
    auto text = std::make_unique<host::db::Text>(at({300, 300, 0}), "Heizung", 100);
    text->setRotation(std::numbers::pi / 6 + turn);
    (void)db->appendToModelSpace(std::move(text));
    return db;
}

} // namespace

// The comparison holds a drawing made under the turned system against the world's moved by it:
// the same plan made in place passes; a valve left at the world's angle, a pipe turned about the
// world's origin, and an object more are each named.
TEST(UcsSweepComparison, NamesWhatALostSystemMovesAndPassesWhatItKeeps)
{
    const Matrix3d moved = movedBy(System::Turned);
    const double turn = kTurn * std::numbers::pi / 180.0;
    const auto inSystem = [&](const Point3d& p) { return p.transformedBy(moved); };
    const auto world = smallPlan([](const Point3d& p) { return p; }, 0.0);
    const std::vector<Compared> expected = comparedEntities(*world, moved);
    const double tolerance = 1e-6 * sizeOf(expected);
    ASSERT_GT(tolerance, 1e-3);

    const auto same = smallPlan(inSystem, turn);
    EXPECT_EQ(differences(expected, comparedEntities(*same, Matrix3d()), tolerance),
              std::vector<std::string>{});

    // The valve at its point, but at the world's angle: its rotation and extents are named.
    const auto worldAngle = smallPlan(inSystem, 0.0);
    const auto found = differences(expected, comparedEntities(*worldAngle, Matrix3d()), tolerance);
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    EXPECT_NE(found[0].find("INSERT on 0 (block VENTIL)"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("group 50 (angle)"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("extents"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("TEXT"), std::string::npos) << found[1];

    // Turned about the world's origin, not about the system's: every object is named.
    const Matrix3d turnedOnly = Matrix3d::rotation(turn, Vector3d::kZAxis);
    const auto lostOrigin =
        smallPlan([&](const Point3d& p) { return p.transformedBy(turnedOnly); }, turn);
    EXPECT_EQ(differences(expected, comparedEntities(*lostOrigin, Matrix3d()), tolerance).size(),
              4u);

    // A second pipe where the world run has one: the one over is named.
    const auto more = smallPlan(inSystem, turn);
    (void)more->appendToModelSpace(
        std::make_unique<host::db::Line>(inSystem({0, 0, 0}), inSystem({0, 900, 0})));
    const auto over = differences(expected, comparedEntities(*more, Matrix3d()), tolerance);
    ASSERT_EQ(over.size(), 1u) << testing::PrintToString(over);
    EXPECT_NE(over[0].find("only in the user run"), std::string::npos) << over[0];
}

INSTANTIATE_TEST_SUITE_P(Turned, UcsSweep, testing::ValuesIn(ucsCases(System::Turned, true)),
                         ucsCaseName);
INSTANTIATE_TEST_SUITE_P(Moved, UcsSweep, testing::ValuesIn(ucsCases(System::Moved, wholeSweep())),
                         ucsCaseName);
INSTANTIATE_TEST_SUITE_P(UpperStorey, UcsSweep,
                         testing::ValuesIn(ucsCases(System::UpperStorey, wholeSweep())),
                         ucsCaseName);

} // namespace e2e::ucs
