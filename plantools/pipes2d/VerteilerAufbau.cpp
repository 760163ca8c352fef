// The manifold composition: defaults, sockets and slots, layout, segments, type data, capacity.
#include "plantools/pipes2d/VerteilerAufbau.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace pp = plantools::pipes2d;

namespace {

CString translated(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

// A text shorter than the prefix never matches. Used for the title, the section headers and the
// end mark, whose case in the file therefore does not matter.
bool hasPrefixNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The file is read in binary, so a line ending in CR LF keeps its CR after getline. With it the
// length comparison of a section header would fail.
std::string trimLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// Empty fields in the middle are kept so that the field numbers stay right: "120::80" gives three
// fields. An empty line gives none, and a colon at the very end adds no further field.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ':'))
        fields.push_back(field);
    return fields;
}

// Field n (from 1) as a number; 0 when missing or no number.
double fieldNumber(const std::vector<std::string>& fields, std::size_t n)
{
    if (n == 0 || n > fields.size())
        return 0.0;
    // stod throws for an empty field, for text and for a value beyond a double, and all of these
    // count as 0. A number followed by other characters is still read up to them.
    try {
        return std::stod(fields[n - 1]);
    } catch (...) {
        return 0.0;
    }
}

// Measures come from the catalogue files and the user's dialog as written: one that is no
// number or beyond an int's range is no measure, and counts as 0.
using plantools::app::truncatedInt;

// Fractions are cut off, not rounded: "12.9" gives 12.
int fieldInt(const std::vector<std::string>& fields, std::size_t n)
{
    return truncatedInt(fieldNumber(fields, n));
}

// The largest magnitude a number of the type data may have: sizes in millimetres and loads in
// kW, far beyond any manifold, yet every one fits the drawing's whole numbers.
constexpr double kMaxTypeValue = 1000000.0;

// The problem of a type-data row, or empty: every field given must be such a number.
std::string typeRowProblem(const std::vector<std::string>& fields)
{
    for (const std::string& field : fields) {
        if (field.find_first_not_of(" \t") == std::string::npos)
            continue;
        char* end = nullptr;
        // strtod leaves `end` at the start when it finds no number, so plain text is caught by the
        // test for leftover characters, as is "100x". It also accepts "inf" and "nan", which is
        // why the value must be tested for being finite.
        const double v = std::strtod(field.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (!end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > kMaxTypeValue)
            return "\"" + field + "\"";
    }
    return std::string();
}

constexpr std::size_t kMaxAufbauLine = 511;

// The rows of one section of the type-data file, split into fields; none when the file cannot
// be opened. Lines longer than the reader's buffer are cut.
std::optional<std::vector<std::vector<std::string>>> readSection(const CString& path,
                                                                 const char* section)
{
    // Two kinds of nothing are told apart: nullopt means the file could not be opened or was
    // refused, while a section that is missing or empty gives an empty list. Callers test only the
    // first as a failure of the file.
    std::string file = path.str();
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool inside = false;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trimLineEnd(line.substr(0, kMaxAufbauLine));
        if (!inside) {
            // The header must be the whole line, apart from case. Rows then run to a line
            // beginning with "ENDE"; if that is missing, the next section's header is read as a
            // row and refused as no number.
            inside = line.size() == std::strlen(section) && hasPrefixNoCase(line, section);
            continue;
        }
        if (hasPrefixNoCase(line, "ENDE"))
            break;
        // An empty line inside the section still adds an empty row, so the row indices handed on
        // by the select and read functions count it.
        rows.push_back(splitFields(line));
        // A row the drawing could not use refuses the whole file, named with its line.
        if (const std::string bad = typeRowProblem(rows.back()); !bad.empty()) {
            std::string text = pp::pipeTranslate(
                "Fehler in der Verteiler-Typdatei %s, Zeile %d: %s ist keine Zahl zwischen "
                "-1000000 und 1000000.");
            // The three placeholders are filled by hand, in order, each being a '%' and one
            // letter. `at` moves behind the inserted text, so a '%' in the path is not mistaken
            // for the next placeholder.
            std::size_t at = 0;
            for (const std::string& part : {path.str(), std::to_string(lineNo), bad})
                if (at = text.find('%', at); at != std::string::npos) {
                    text.replace(at, 2, part);
                    at += part.size();
                }
            pp::pipeErrorBox(text);
            return std::nullopt;
        }
    }
    return rows;
}

// Only kind 2 has a section of its own; every other kind passed here reads the plain one.
const char* kompaktSection(int kind)
{
    return kind == 2 ? "KOMPAKTVERTEILERISO:" : "KOMPAKTVERTEILER:";
}

// Fields 2 and 3 are passed over, and a field missing at the end of the row becomes 0. fixedRaster
// is not touched, so taking a row does not change whether the raster is enforced.
void takeKompaktRow(tVerteilerAufbau& a, const std::vector<std::string>& f)
{
    a.capacity = fieldNumber(f, 1);
    a.compactWidth = fieldInt(f, 4);
    a.compactHeight = fieldInt(f, 5);
    a.largestDn = fieldInt(f, 6);
    a.edgeDistance = fieldInt(f, 7);
    a.raster = fieldInt(f, 8);
    a.insulation = fieldInt(f, 9);
}

void takeRundrohrRow(tVerteilerAufbau& a, const std::vector<std::string>& f)
{
    a.bodyDn = fieldInt(f, 1);
    a.roundHeight = fieldInt(f, 2);
    a.largestDn = fieldInt(f, 3);
    // A row without a fourth field takes the edge distance from the user's setting; a field that
    // is given wins, even if it is 0.
    a.edgeDistance = f.size() >= 4 && !f[3].empty() ? fieldInt(f, 4) : a.edgeSetting;
    a.fixedRaster = 0;
    // A round pipe has no raster. Together with fixedRaster 0 this sends computeVerteilerLayout to
    // the distances calculated from the flanges.
    a.raster = -1;
    // The capacity is not in the file but follows from the body's DN, so bodyDn, velocity and
    // spread must be set before this.
    a.capacity = rundrohrCapacity(a.bodyDn, a.velocity, a.spread);
}

// The inner diameter a load needs at the design velocity, in whole millimetres.
int requiredDiameter(double load, double spread, double velocity)
{
    // Written as negated comparisons so that a NaN is caught as well as zero and negative values;
    // all of them need no diameter.
    if (!(spread > 0) || !(velocity > 0) || !(load > 0))
        return 0;
    // The load over spread times 1.163 is the flow in m³/h; 3600 and the velocity turn it into m²,
    // a million into mm². 100 kW at a spread of 20 and 1 m/s give 1194 mm², and a diameter of
    // 38.99, cut to 38.
    return truncatedInt(
        2 * std::sqrt(load / (spread * 1.163) / 3600 / velocity * 1000000 / std::numbers::pi));
}

} // namespace

// The default name is also the mark of an unused socket. Setting and comparing both go through
// this function, so they agree in whatever language the text is translated to.
CString unbenannt()
{
    return translated(kUnbenannt);
}

const std::array<tVerteilerBauteilDaten, 18>& initVerteilerBauteile()
{
    // Built once, on the first call, so the names keep the language that is active then.
    static const std::array<tVerteilerBauteilDaten, 18> kinds = [] {
        const std::pair<const char*, int> rows[] = {{"<leer>", -1},
                                                    {"Rohr", -1},
                                                    {"Absperrventil F1", 2},
                                                    {"Absperrventil F4", 3},
                                                    {"Absperrklappe", 4},
                                                    {"Rückschlagklappe", -1},
                                                    {"Schmutzfänger F1", 2},
                                                    {"Mischer nach rechts, seitlich", -1},
                                                    {"Mischer nach rechts, hinten", -1},
                                                    {"Mischer nach links, hinten", -1},
                                                    {"Mischer nach links, seitlich", -1},
                                                    {"Pumpe", -1},
                                                    {"Doppelpumpe", -1},
                                                    {"Wärmemengenzähler", -1},
                                                    {"Anschluss von links, seitlich", -1},
                                                    {"Anschluss von links, hinten", -1},
                                                    {"Anschluss von rechts, hinten", -1},
                                                    {"Anschluss von rechts, seitlich", -1}};
        std::array<tVerteilerBauteilDaten, 18> table;
        // The kind is kBauteilLeer plus the row's index, so the order of the rows is part of the
        // data: inserting one in the middle would shift every kind after it. fillStutzenGaps also
        // relies on the pipe being row 1.
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = {translated(rows[i].first), rows[i].second,
                        static_cast<std::int32_t>(kBauteilLeer + i)};
        return table;
    }();
    return kinds;
}

void initStutzenBauteil(tStutzenBauteil& slot)
{
    initVerteilerBauteile();
    slot = tStutzenBauteil{};
    slot.name = unbenannt();
}

// dn and valid are not set here; tVerteilerAufbau::init goes on to resetVerteilerAufbau, whose
// clearStutzen zeroes them.
void initStutzen(tVerteilerStutzen& socket)
{
    for (tStutzenBauteil& slot : socket.slots)
        initStutzenBauteil(slot);
    socket.name = unbenannt();
    socket.load = 0.0;
    socket.isReturn = 0;
    socket.pn = 0;
}

// The computed heights centre, upper and lower are left as they are; computeVerteilerLayout writes
// them anew for each used socket.
void clearStutzenBauteil(tStutzenBauteil& slot)
{
    slot.name = unbenannt();
    slot.kind = kBauteilLeer;
    slot.dn = slot.pn = slot.length = slot.noFitting = slot.edited = 0;
}

void clearStutzen(tVerteilerStutzen& socket)
{
    socket.name = unbenannt();
    socket.load = 0.0;
    socket.isReturn = socket.dn = socket.pn = socket.valid = 0;
    for (tStutzenBauteil& slot : socket.slots)
        clearStutzenBauteil(slot);
}

// The edited mark is set, not copied, so a copied component counts as the user's own in
// hasEditedComponents. The heights are not copied, because they belong to the layout of the
// target.
void copyStutzenBauteil(tStutzenBauteil& target, const tStutzenBauteil& source)
{
    target.name = source.name;
    target.kind = source.kind;
    target.dn = source.dn;
    target.pn = source.pn;
    target.length = source.length;
    target.noFitting = source.noFitting;
    target.edited = 1;
}

// The target becomes valid whatever the source was, and all its slots are marked as edited, the
// empty ones too.
void copyStutzen(tVerteilerStutzen& target, const tVerteilerStutzen& source)
{
    target.name = source.name;
    target.load = source.load;
    target.isReturn = source.isReturn;
    target.dn = source.dn;
    target.pn = source.pn;
    target.valid = 1;
    for (int level = 0; level < kStutzenLevels; ++level)
        copyStutzenBauteil(target.slots[level], source.slots[level]);
}

// The plain values come first because the closing reset checks the capacity, which needs kind,
// spread and velocity. With no load yet, that check also looks for a type, so the type-data file
// may be read here.
void tVerteilerAufbau::init()
{
    kindName = translated("Kompaktverteiler");
    kind = 1;
    typeRow = 0;
    bodyDn = 0;
    pn = 6;
    compactWidth = compactHeight = 100;
    roundHeight = bodyLength = 0;
    spread = 20.0;
    velocity = 1.0;
    capacity = load = flowLs = flowM3h = 0.0;
    edgeDistance = largestDn = insulation = fixedRaster = raster = 0;
    consoleHeight = 400;
    spindleHeight = totalHeight = 0.0;
    consoleCount = 2;
    insulationColor = 7;
    unit = scale = 1.0;
    for (tVerteilerStutzen& socket : sockets)
        initStutzen(socket);
    typeRows.fill(tVerteilerTypZeile{});
    resetVerteilerAufbau(*this);
}

// Besides emptying the sockets this sets heights and distances to zero. The layout only ever
// raises them, apart from a fixed raster, so this is the way to let them become smaller again.
void resetVerteilerAufbau(tVerteilerAufbau& aufbau)
{
    for (tVerteilerStutzen& socket : aufbau.sockets)
        clearStutzen(socket);
    aufbau.levelHeights.fill(0.0);
    aufbau.distances.fill(0);
    checkVerteilerCapacity(aufbau);
}

// A negative `top` means the highest filled level, searched down to level 1. A true result says
// that there is something above level 0, not that a gap was found; isStutzenFree relies on this.
bool fillStutzenGaps(tVerteilerStutzen& socket, int top)
{
    if (top < 0) {
        top = 0;
        for (int level = kStutzenLevels - 1; level >= 1 && top == 0; --level)
            if (socket.slots[level].kind != kBauteilLeer)
                top = level;
    }
    if (top <= 0 || top >= kStutzenLevels)
        return false;
    // A reference into the same array is good here because the loop ends below `top` and never
    // writes to it.
    const tStutzenBauteil& upper = socket.slots[top];
    const tVerteilerBauteilDaten& pipe = initVerteilerBauteile()[1];
    for (int level = 0; level < top; ++level) {
        tStutzenBauteil& slot = socket.slots[level];
        if (slot.kind != kBauteilLeer)
            continue;
        // The gap becomes pipe in the size of the component at the top. Its length is not set, so
        // level searches by length pass over it. With components at 1 and 3, levels 0 and 2 become
        // pipe.
        slot.name = pipe.name;
        slot.kind = pipe.kind;
        slot.dn = upper.dn;
        slot.pn = upper.pn;
    }
    return true;
}

bool isStutzenFree(const tVerteilerStutzen& socket)
{
    // The test runs on a copy, because fillStutzenGaps would otherwise change the socket that is
    // only being asked about. Free means the default name and nothing above level 0.
    tVerteilerStutzen probe = socket;
    return probe.name == unbenannt() && !fillStutzenGaps(probe, -1);
}

// Counting stops at the first free socket, so sockets must be used from the left without gaps.
// With 0, 1 and 3 in use the result is 2, and the layout and the capacity check leave out socket
// 3.
int countUsedStutzen(const tVerteilerAufbau& aufbau)
{
    for (int i = 0; i < kVerteilerStutzen; ++i)
        if (isStutzenFree(aufbau.sockets[i]))
            return i;
    return kVerteilerStutzen;
}

bool hasEditedComponents(const tVerteilerAufbau& aufbau)
{
    for (const tVerteilerStutzen& socket : aufbau.sockets)
        for (const tStutzenBauteil& slot : socket.slots)
            if (slot.edited)
                return true;
    return false;
}

// Searches strictly above the given level, so -1 starts at the bottom. Filled means a length above
// 0, which passes over pipe put in by fillStutzenGaps. kStutzenLevels says there is none.
int nextFilledLevel(const tVerteilerAufbau& aufbau, int socket, int level)
{
    for (int l = std::max(level + 1, 0); l < kStutzenLevels; ++l)
        if (aufbau.sockets[socket].slots[l].length > 0)
            return l;
    return kStutzenLevels;
}

// The counterpart downwards, also excluding the given level; -1 says there is none, so the result
// must be tested before it is used as an index.
int prevFilledLevel(const tVerteilerAufbau& aufbau, int socket, int level)
{
    for (int l = std::min(level - 1, kStutzenLevels - 1); l >= 0; --l)
        if (aufbau.sockets[socket].slots[l].length > 0)
            return l;
    return -1;
}

int fittingPieceLength(tVerteilerAufbau& aufbau, int dnLower, int pnLower, int dnUpper, int pnUpper)
{
    tFlanschDaten lower, upper;
    if (!aufbau.context.readFlangeData(dnLower, pnLower, lower) ||
        !aufbau.context.readFlangeData(dnUpper, pnUpper, upper)) {
        pp::internal::showDataError(kFlangeDataError);
        return 0;
    }
    // The piece is two flanges and the weld gap: 50, 45 and 3 give 98. A change of DN adds the
    // reducer, say 90 to 188; a change of PN alone does not. A missing record is reported and
    // gives 0.
    int length = lower.length + upper.length + truncatedInt(aufbau.weldGap);
    if (dnLower != dnUpper) {
        tReduzierungDaten reducer;
        if (!aufbau.context.readReducerData(dnLower, dnUpper, reducer)) {
            pp::internal::showDataError(kReducerDataError);
            return 0;
        }
        length += reducer.lengthConcentric;
    }
    return length;
}

// Centre to centre: half of each flange and the clear distance between them, so 220 and 200 with
// 100 clear give 310. A missing flange gives 0 without a message, and the layout then leaves the
// distance as it was.
int stutzenPitch(tVerteilerAufbau& aufbau, int dnLeft, int pnLeft, int dnRight, int pnRight)
{
    tFlanschDaten left, right;
    if (!aufbau.context.readFlangeData(dnLeft, pnLeft, left) ||
        !aufbau.context.readFlangeData(dnRight, pnRight, right))
        return 0;
    return left.outerDiameter / 2 + aufbau.clearDistance + right.outerDiameter / 2;
}

// Rounds to steps of 5 by the last digit: 0 and 1 go down to 0, 2 to 6 become 5, and 7 to 9 go up
// to the next ten. 311 gives 310, 312 gives 315 and 317 gives 320, so at most 1 is lost.
int roundStutzenDistance(int pitch)
{
    const double x = pitch / 10.0;
    const double whole = std::floor(x);
    const double fraction = x - whole;
    // The tolerances keep a tenth that is 0.7 or 0.2 in decimal from falling short in binary.
    double step = whole;
    if (fraction >= 0.69999)
        step = whole + 1;
    else if (fraction >= 0.19999)
        step = whole + 0.5;
    return truncatedInt(step * 10);
}

// The height is the component's middle; upper and lower include the gasket on each side. Length
// 300 at height 302 with a gasket of 2 reaches from 150 to 454. The flap kind takes 1 instead of
// the gasket.
void placeStutzenBauteil(tStutzenBauteil& slot, double height, double gasket)
{
    const double g = slot.kind == kBauteilKlappe ? 1.0 : gasket;
    slot.centre = height;
    slot.upper = height + slot.length / 2.0 + g;
    slot.lower = height - slot.length / 2.0 - g;
}

// Works in a fixed order: level heights from the components, their sum, the position of each
// component, then the distances. Later steps read the results of earlier ones. Without a used
// socket nothing is changed.
void computeVerteilerLayout(tVerteilerAufbau& a)
{
    const int n = countUsedStutzen(a);
    if (n == 0)
        return;
    // Heights and distances go through this, so a larger value typed by the user or left from an
    // earlier run stays.
    auto raise = [](auto& value, auto candidate) {
        if (candidate > value)
            value = candidate;
    };
    const int gasketInt = truncatedInt(a.gasket);

    int longest0 = 0;
    for (int i = 0; i < n; ++i)
        longest0 = std::max(longest0, a.sockets[i].slots[0].length);
    double level0 = 150.0;
    for (int i = 0; i < n; ++i) {
        const tStutzenBauteil& slot = a.sockets[i].slots[0];
        if (slot.kind == kBauteilLeer)
            continue;
        // The first socket with something at level 0 decides between the two offsets, while the
        // length is the longest of all sockets. A longest length of 300 and a gasket of 2 give
        // 302, which leaves the 150 of pipe below it that StutzenWalker also assumes.
        level0 = slot.kind == kBauteilKlappe ? longest0 * 0.5 + 225 + 1.0
                                             : longest0 * 0.5 + 150 + a.gasket;
        break;
    }
    raise(a.levelHeights[0], level0);

    for (int level = 1; level < kStutzenLevels; ++level) {
        std::optional<double> step;
        for (int i = 0; i < n; ++i) {
            const tStutzenBauteil& slot = a.sockets[i].slots[level];
            // Levels are shared by all sockets, so the socket needing the most room sets the step.
            // A level where no socket has a length keeps its height.
            if (slot.length <= 0)
                continue;
            const tStutzenBauteil& below = a.sockets[i].slots[level - 1];
            // Components set directly on each other need one gasket; otherwise a fitting piece
            // with a gasket at either end lies between them. Lengths 300 and 200, a piece of 98
            // and gaskets of 2 give a step of 150 + 100 + 98 + 4 = 352.
            const int fitting =
                slot.noFitting
                    ? gasketInt
                    : fittingPieceLength(a, below.dn, below.pn, slot.dn, slot.pn) + 2 * gasketInt;
            const double value =
                truncatedInt(slot.length * 0.5) + truncatedInt(below.length * 0.5) + fitting;
            step = std::max(step.value_or(value), value);
        }
        if (step)
            raise(a.levelHeights[level], *step);
    }

    int topLevel = -1, topLength = 0;
    // The stop condition stands only in the outer loop, so every socket of the highest filled
    // level is still compared for the longest component.
    for (int level = kStutzenLevels - 1; level >= 0 && topLevel < 0; --level)
        for (int i = 0; i < n; ++i)
            if (a.sockets[i].slots[level].length > 0) {
                topLevel = level;
                topLength = std::max(topLength, a.sockets[i].slots[level].length);
            }
    // The height above the top component is at least the rest height; a higher one the user
    // typed stays, as the other level heights do.
    if (topLevel >= 0)
        raise(a.levelHeights[topLevel + 1],
              truncatedInt(a.restHeight + topLength * 0.5 + a.gasket));
    else
        raise(a.levelHeights[0], truncatedInt(a.restHeight + a.gasket));

    a.spindleHeight = 0.0;
    // There is one height more than there are levels: the entry after the top component holds the
    // rest above it, hence the inclusive bound. The sum starts from zero, so repeated calls do not
    // add up.
    for (int level = 0; level <= kStutzenLevels; ++level)
        a.spindleHeight += a.levelHeights[level];
    a.totalHeight =
        a.consoleHeight + a.spindleHeight + (a.kind == 0 ? a.roundHeight : a.compactHeight);

    for (int i = 0; i < n; ++i) {
        double running = 0.0;
        for (int level = 0; level < kStutzenLevels; ++level) {
            // Each level height is a step from the level below, so the middle of a component is
            // the running sum. It restarts for every socket and uses the same steps, which keeps
            // equal levels in line.
            running += a.levelHeights[level];
            placeStutzenBauteil(a.sockets[i].slots[level], running, a.gasket);
        }
    }

    // A fixed raster overwrites the distances between sockets, including larger ones typed by the
    // user; the other branch only raises them.
    if (a.fixedRaster == 1 && a.raster > 0) {
        for (int j = 1; j < n; ++j)
            a.distances[j] = a.raster;
    } else {
        // distances[j] lies to the left of socket j, entry 0 is the left end and entry n the right
        // one. Three sockets thus use entries 1 and 2 between them, and 0 and 3 at the ends.
        for (int j = 1; j < n; ++j) {
            const tVerteilerStutzen& left = a.sockets[j - 1];
            const tVerteilerStutzen& right = a.sockets[j];
            raise(a.distances[j],
                  roundStutzenDistance(stutzenPitch(a, left.dn, left.pn, right.dn, right.pn)));
        }
    }
    // The ends take at least the type's edge distance; a longer end the user typed stays, as
    // the distances between the sockets do.
    raise(a.distances[0], a.edgeDistance);
    raise(a.distances[n], a.edgeDistance);
}

// Gives the pipe segments of one socket from the bottom up. The last one comes with false and is
// filled in as well, so the caller has to use it before stopping. The heights must have been set
// by computeVerteilerLayout.
bool StutzenWalker::next(tStutzenSegment& s)
{
    const tVerteilerStutzen& socket = m_aufbau.sockets[m_socket];
    const auto& slots = socket.slots;
    if (m_first) {
        m_first = false;
        m_current = m_last = 0;
        s.kind = 1;
        s.lowerDn = socket.dn;
        s.lowerPn = socket.pn;
        s.start = 0.0;
        // The first segment goes from the body to the underside of the component at level 0, or is
        // 150 long when that level has none.
        s.end = slots[0].length > 0 ? slots[0].lower : 150.0;
        s.length = truncatedInt(s.end - s.start);
        return true;
    }
    // An empty slot ends the walk even if something is filled further up, so gaps must have been
    // closed by fillStutzenGaps. A pipe slot has no ends of its own and is run through to the next
    // component.
    int c = std::min(m_current + 1, kStutzenLevels);
    if (c < kStutzenLevels && slots[c].kind == kBauteilLeer)
        c = kStutzenLevels;
    else if (c < kStutzenLevels && slots[c].kind == kBauteilRohr)
        c = nextFilledLevel(m_aufbau, m_socket, c);
    // A component that sits directly on the one below needs no piece. It becomes the lower
    // neighbour, and the walk goes on to the next filled level.
    if (c >= 1 && c <= 6 && slots[c].noFitting) {
        m_last = c;
        c = nextFilledLevel(m_aufbau, m_socket, c);
    }
    m_current = c;

    if (c == kStutzenLevels) {
        const tStutzenBauteil& last = slots[m_last];
        s.kind = 3;
        s.lowerDn = last.dn;
        s.lowerPn = last.pn;
        // The closing segment runs from the last component to the top of the spindle, or from 150
        // up if that slot is empty.
        s.start = last.kind == kBauteilLeer ? 150.0 : last.upper;
        s.end = m_aufbau.spindleHeight;
        s.length = truncatedInt(s.end - s.start);
        return false;
    }
    const tStutzenBauteil& slot = slots[c];
    if (slot.kind >= 1095 && slot.kind <= 1106) {
        const tStutzenBauteil& last = slots[m_last];
        s.kind = 2;
        s.lowerDn = last.dn;
        s.lowerPn = last.pn;
        s.upperDn = slot.dn;
        s.upperPn = slot.pn;
        // The piece fills the room between the two gaskets. With a lower component ending at 454
        // and the next one beginning at 552 its length is 98, the same value fittingPieceLength
        // put into the step.
        s.start = last.upper;
        s.end = slot.lower;
        s.length = s.end - s.start;
        m_last = c;
        return true;
    }
    if (slot.kind >= kBauteilAnschlussLinksSeitlich &&
        slot.kind <= kBauteilAnschlussRechtsSeitlich) {
        const bool fromLeft = slot.kind == kBauteilAnschlussLinksSeitlich ||
                              slot.kind == kBauteilAnschlussLinksHinten;
        // The connection comes from the mixer at the same level of the socket beside it. At the
        // outer edge there is no neighbour, and a default component stands in so that no index
        // leaves the array.
        const int neighbour = fromLeft ? m_socket - 1 : m_socket + 1;
        tStutzenBauteil mixer;
        if (neighbour >= 0 && neighbour < kVerteilerStutzen)
            mixer = m_aufbau.sockets[neighbour].slots[c];
        // The distance to the left neighbour has the socket's own index, the one to the right
        // neighbour the next.
        const double centreDistance =
            fromLeft ? m_aufbau.distances[m_socket] : m_aufbau.distances[m_socket + 1];
        s.branchHeight = fromLeft ? slot.centre : mixer.centre;
        s.neighbourDn = mixer.dn;
        s.neighbourPn = mixer.pn;
        if (slot.kind == kBauteilAnschlussLinksSeitlich ||
            slot.kind == kBauteilAnschlussRechtsSeitlich) {
            // From the side the branch ends at the mixer's own end: a distance of 400, a mixer of
            // 200 and a gasket of 2 leave 298. From behind it ends at the rim of the mixer's
            // flange, half its diameter from the centre.
            s.horizontalLength =
                truncatedInt(centreDistance - mixer.length * 0.5 - m_aufbau.gasket);
        } else {
            tFlanschDaten flange;
            m_aufbau.context.readFlangeData(mixer.dn, mixer.pn, flange);
            s.horizontalLength = centreDistance - flange.outerDiameter * 0.5;
        }
        // The segment spans everything between the nearest components below and above the branch.
        // Where one is missing the socket's own size applies, and the segment starts at 150 or
        // ends at the spindle height.
        const int h = prevFilledLevel(m_aufbau, m_socket, c);
        const int u = nextFilledLevel(m_aufbau, m_socket, c);
        s.lowerDn = h < 0 ? socket.dn : slots[h].dn;
        s.lowerPn = h < 0 ? socket.pn : slots[h].pn;
        const bool top = u == kStutzenLevels;
        s.upperDn = top ? socket.dn : slots[u].dn;
        s.upperPn = top ? socket.pn : slots[u].pn;
        s.top = top ? 1 : 0;
        tRohrDaten pipe;
        m_aufbau.context.readPipeData(top ? socket.dn : std::max(s.lowerDn, s.upperDn), pipe);
        s.pipeDiameter = pipe.outerDiameter;
        s.start = h < 0 ? 150.0 : slots[h].upper;
        s.end = top ? m_aufbau.spindleHeight : slots[u].lower;
        s.length = truncatedInt(s.end - s.start);
        // Measured from the start of this segment, not from the body like branchHeight.
        s.branchOffset = truncatedInt(s.branchHeight - s.start);
        s.kind = slot.kind;
        // The segment already reaches the component above the branch, so the walk continues from
        // that one instead of giving a second piece up to it.
        m_current = m_last = u;
        return true;
    }
    return true;
}

// Fills the list of types to choose from; the selected type itself is not changed. The title is
// checked on the first line before any section is read.
bool loadVerteilerTypes(tVerteilerAufbau& a)
{
    std::string file = a.typeDataPath.str();
    std::replace(file.begin(), file.end(), '\\', '/');
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        std::string first;
        if (std::getline(in, first) &&
            !hasPrefixNoCase(first.substr(0, kMaxAufbauLine), kVerteilerTitle))
            return false;
    }
    struct Section {
        // Each section has 20 places in typeRows, starting at its offset: the third row of the
        // second section lands at 22. Rows beyond 20 are left out, so they cannot run into the
        // next section.
        const char* name;
        int offset;
        bool round;
    };
    // Every section is read before any is taken: a refused file leaves the types as they were.
    const Section sections[] = {Section{"KOMPAKTVERTEILER:", 0, false},
                                Section{"KOMPAKTVERTEILERISO:", 20, false},
                                Section{"RUNDROHRVERTEILER:", 40, true}};
    std::vector<std::vector<std::vector<std::string>>> read;
    for (const Section& section : sections) {
        auto rows = readSection(a.typeDataPath, section.name);
        if (!rows)
            return false;
        read.push_back(std::move(*rows));
    }
    for (std::size_t s = 0; s < read.size(); ++s) {
        const Section& section = sections[s];
        const auto* rows = &read[s];
        for (std::size_t k = 0; k < rows->size() && k < 20; ++k) {
            const auto& f = (*rows)[k];
            tVerteilerTypZeile& row = a.typeRows[section.offset + k];
            // The values are width, height, largest DN and raster for a compact body, and body DN
            // and largest DN for a round one. The first is thus a size in both cases, which
            // hasVerteilerTypes depends on.
            row.values = section.round
                             ? std::array<std::int32_t, 4>{fieldInt(f, 1), fieldInt(f, 3), 0, 0}
                             : std::array<std::int32_t, 4>{fieldInt(f, 4), fieldInt(f, 5),
                                                           fieldInt(f, 6), fieldInt(f, 8)};
        }
    }
    return true;
}

bool hasVerteilerTypes(const tVerteilerAufbau& a)
{
    return std::any_of(a.typeRows.begin(), a.typeRows.end(),
                       [](const tVerteilerTypZeile& row) { return row.values[0] > 0; });
}

bool readKompaktTypeRow(tVerteilerAufbau& a, int kind, int width, int height)
{
    const auto rows = readSection(a.typeDataPath, kompaktSection(kind));
    if (!rows)
        return false;
    // Width and height are compared as text, so a field must be written exactly like the plain
    // number; "100.0" or " 100" does not match 100. Without a match the composition stays
    // unchanged.
    const std::string w = std::to_string(width), h = std::to_string(height);
    for (const auto& f : *rows)
        if (f.size() >= 5 && f[3] == w && f[4] == h) {
            takeKompaktRow(a, f);
            return true;
        }
    return false;
}

int readRundrohrTypeRow(tVerteilerAufbau& a, int dn)
{
    // A DN outside 50 to 500 is turned away before the file is opened. Otherwise the result is the
    // row's index in its section, from 0.
    if (dn < 50 || dn > 500)
        return -1;
    const auto rows = readSection(a.typeDataPath, "RUNDROHRVERTEILER:");
    if (!rows)
        return -1;
    for (std::size_t k = 0; k < rows->size(); ++k)
        if (fieldInt((*rows)[k], 1) == dn) {
            takeRundrohrRow(a, (*rows)[k]);
            return static_cast<int>(k);
        }
    return -1;
}

// The reverse of requiredDiameter: the bore's area times velocity gives the flow, and 1.163 times
// the spread turns m³/h into kW. DN 100 at 1 m/s and a spread of 20 carries about 658 kW.
double rundrohrCapacity(int dn, double velocity, double spread)
{
    return velocity * std::numbers::pi * (dn / 2.0) * (dn / 2.0) / 1000000 * 3600 * 1.163 * spread;
}

int selectKompaktType(tVerteilerAufbau& a, int kind, double load, int requiredDn)
{
    // A type with something in reserve is kept without reading the file. The comparison is strict
    // here, while a row of the file may meet load and DN exactly.
    if (a.capacity > load && a.largestDn > requiredDn)
        return a.typeRow;
    const auto rows = readSection(a.typeDataPath, kompaktSection(kind));
    if (!rows)
        return -1;
    // A section without a sufficient row leaves the type as it was, not its last row.
    const auto before = std::make_tuple(a.capacity, a.compactWidth, a.compactHeight, a.largestDn,
                                        a.edgeDistance, a.raster, a.insulation);
    // The first sufficient row wins, so the order of the rows in the file decides which type is
    // chosen.
    for (std::size_t k = 0; k < rows->size(); ++k) {
        takeKompaktRow(a, (*rows)[k]);
        if (load <= a.capacity && a.largestDn >= requiredDn)
            return static_cast<int>(k);
    }
    std::tie(a.capacity, a.compactWidth, a.compactHeight, a.largestDn, a.edgeDistance, a.raster,
             a.insulation) = before;
    return -1;
}

int selectRundrohrType(tVerteilerAufbau& a, double load, double velocity, double spread,
                       int requiredDn)
{
    const int d = requiredDiameter(load, spread, velocity);
    const auto rows = readSection(a.typeDataPath, "RUNDROHRVERTEILER:");
    if (!rows)
        return -1;
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const auto& f = (*rows)[k];
        if (fieldInt(f, 1) <= d)
            continue;
        takeRundrohrRow(a, f);
        // takeRundrohrRow has used the composition's own velocity and spread; the capacity is set
        // again for the values passed in, which may differ.
        a.capacity = rundrohrCapacity(a.bodyDn, velocity, spread);
        if (a.largestDn >= requiredDn)
            return static_cast<int>(k);
        // DN 500 is taken as the end of the range: the user is told, and this row is returned even
        // though its largest DN is below the required one.
        if (a.bodyDn == 500) {
            pp::internal::showError("Auslegung nicht höher möglich!");
            return static_cast<int>(k);
        }
    }
    return -1;
}

int reselectVerteilerType(tVerteilerAufbau& a)
{
    if (a.kind != 0)
        return selectKompaktType(a, a.kind, a.load, 0);
    // Kept beforehand because selectRundrohrType writes bodyDn as it goes. If a smaller body comes
    // out, the old one is read again from the file along with its other values.
    const int before = a.bodyDn;
    const int row = selectRundrohrType(a, a.load, a.velocity, a.spread, 0);
    // A round-pipe body is never made smaller by the check.
    return a.bodyDn < before ? readRundrohrTypeRow(a, before) : row;
}

// Called after every reset. It works out load and flow, picks a new type where needed and then
// raises the end distances; false means that no type was found, and typeRow and the ends stay as
// they were.
bool checkVerteilerCapacity(tVerteilerAufbau& a)
{
    const int n = countUsedStutzen(a);
    double flow = 0.0, back = 0.0;
    for (int i = 0; i < n; ++i) {
        const tVerteilerStutzen& socket = a.sockets[i];
        (socket.isReturn ? back : flow) += socket.load;
        a.largestDn = std::max(a.largestDn, socket.dn);
    }
    // Supply and return sockets carry the same water, so their sums are compared, not added: 100
    // kW of supply and 90 of return make a load of 100.
    a.load = std::max(flow, back);
    if (a.spread > 0) {
        // At 100 kW and a spread of 20 this gives 4.30 m³/h, or 1.19 l/s after division by 3.6. A
        // spread of zero keeps the earlier flows and avoids dividing by it.
        a.flowM3h = a.load / (a.spread * 1.163);
        a.flowLs = a.load / (a.spread * 1.163 * 3.6);
    }
    // A load of zero asks for a type as well, so a new or emptied composition gets one.
    bool reselect = a.load == 0.0;
    if (a.load > a.capacity) {
        // The translated text is the format itself, so every translation must keep the one %7.1f
        // that the capacity fills.
        host::editor::acutPrintf(
            pp::pipeTranslate("\nDer aktuelle Verteiler leistet maximal        %7.1f kW.").c_str(),
            a.capacity);
        host::editor::acutPrintf(
            pp::pipeTranslate("\nDie aktuelle Stutzenleistung liegt jedoch bei %7.1f kW -> "
                              "Neuauslegung")
                .c_str(),
            a.load);
        reselect = true;
    }
    if (reselect) {
        const int row = reselectVerteilerType(a);
        if (row < 0)
            return false;
        a.typeRow = row;
    }
    // Done after the selection, because a newly taken row brings its own edge distance.
    a.distances[0] = std::max(a.distances[0], a.edgeDistance);
    a.distances[n] = std::max(a.distances[n], a.edgeDistance);
    return true;
}
