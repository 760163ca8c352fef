// The STF document of the luminaire exchange: writer, reader, unit factors and look-ups.
#include "housedesk/rooms/DialuxStf.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace housedesk::rooms {

using host::geom::Point3d;

namespace {

// Writes the rooms of a drawing as the text of an STF file and reads such a text back into a
// document of rooms, luminaire types and structure definitions. Writing builds one UTF-8 string
// from document, room and furniture and converts it to Windows-1252 only when it is saved. Reading
// converts first, then goes line by line through a reader whose current section decides what a key
// means. Both directions use the shared unit factors, which must be set before the first length is
// converted. The document is one shared object that a command clears and fills and a later command
// draws from.
std::string stfFormat(const char* format, double a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

std::string stfNumber(double value)
{
    return stfFormat("%.3f", value);
}

std::string stfTriple(const Point3d& p, double factor = 1.0)
{
    return stfNumber(p.x * factor) + " " + stfNumber(p.y * factor) + " " + stfNumber(p.z * factor);
}

void stfLine(std::string& out, const std::string& line)
{
    out += line;
    out += "\r\n";
}

// Returns a view into the caller's text, not a copy, so the result lives only as long as that
// text.
std::string_view stfTrim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A number at the start of the text as `_wtof` reads it: leading blanks skipped, what does not
// read (or reads as no finite number) is 0.
double stfParseDouble(std::string_view text)
{
    text = stfTrim(text);
    // std::from_chars takes a minus sign but no plus sign, so a leading "+" is dropped first;
    // otherwise "+2.5" would read as 0. It also ignores the locale: the decimal sign is the point
    // on every machine, and "2,5" reads as 2.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

// A whole number at the start of the text as `_wtoi` reads it, held to the int range.
int stfParseInt(std::string_view text)
{
    text = stfTrim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Two stages keep the result in range. "3000000000" fits a long long and is clamped below to
    // INT_MAX; a number too long even for that leaves `value` at 0, so the sign in the text
    // decides which end of the range is returned.
    if (result.ec == std::errc::result_out_of_range)
        return (!text.empty() && text.front() == '-') ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

Point3d stfParsePoint(std::string_view text)
{
    // Coordinates are parted by a single blank, and missing ones stay 0: "1.5 2" gives (1.5, 2,
    // 0). Anything after the third is ignored.
    text = stfTrim(text);
    double v[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3 && !text.empty(); ++i) {
        const std::size_t space = text.find(' ');
        v[i] = stfParseDouble(text.substr(0, space));
        if (space == std::string_view::npos)
            break;
        text.remove_prefix(space + 1);
    }
    return {v[0], v[1], v[2]};
}

// The key of a line (before its first "=", blanks trimmed) and its value; no "=": the key is the
// whole line and there is no value.
struct StfLine {
    std::string_view key;
    std::string_view value;
    bool hasValue = false;
};

// Only the first "=" splits the line, so "Name=A=B" has the key "Name" and the value "A=B". The
// value is not trimmed here; whoever parses it does that. Both views point into `line`.
StfLine stfSplit(std::string_view line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {stfTrim(line), {}, false};
    return {stfTrim(line.substr(0, eq)), line.substr(eq + 1), true};
}

// "Lum12.Pos" with the stem "Lum": 12 and the suffix ".Pos"; -1 when the key is no such key.
int stfIndexedKey(std::string_view key, std::string_view stem, std::string_view& suffix)
{
    if (key.size() <= stem.size() || key.substr(0, stem.size()) != stem)
        return -1;
    std::size_t end = stem.size();
    while (end < key.size() && key[end] >= '0' && key[end] <= '9')
        ++end;
    // A stem without digits is no indexed key, and more than nine digits are refused so that the
    // number fits an int: the largest accepted is 999999999. `suffix` is set only on success.
    // "Room0" does return 0, which is why the callers test for a number above 0.
    if (end == stem.size() || end - stem.size() > 9)
        return -1;
    int number = 0;
    std::from_chars(key.data() + stem.size(), key.data() + end, number);
    suffix = key.substr(end);
    return number;
}

// Copies the trimmed value into a string of its own, so that the document keeps no view into the
// file's text, which is gone after reading.
CString stfText(std::string_view value)
{
    return CString(std::string(stfTrim(value)).c_str());
}

// The kind of a structure definition from its section name ("<room>.LUMFIELD.<n>"): a part of
// the name, parted by dots, that is the kind's whole word; 0 for no definition.
int stfStructKind(std::string_view name)
{
    // "Room1.LUMFIELD.2" is tried as "Room1", then as "LUMFIELD", which gives 1. The numbers are
    // the kinds the drawing code switches on: 1 a grid, 2 a row, 3 a circle.
    while (!name.empty()) {
        const std::size_t dot = name.find('.');
        const std::string_view part = name.substr(0, dot);
        if (part == "LUMFIELD")
            return 1;
        if (part == "LUMLINE")
            return 2;
        if (part == "LUMCIRCLE")
            return 3;
        if (dot == std::string_view::npos)
            break;
        name.remove_prefix(dot + 1);
    }
    return 0;
}

} // namespace

std::string stfToCp1252(std::string_view utf8)
{
    return host::dxf::utf8ToCp1252(utf8, host::dxf::Cp1252Unassigned::AsControls);
}

std::string stfFromCp1252(std::string_view raw)
{
    return host::dxf::cp1252ToUtf8(raw, host::dxf::Cp1252Unassigned::AsControls);
}

// The one document the exchange commands share, created at the first call. What is read by one
// command stays here for the next until clearStfDocument empties it.
DialuxSTFDocument& stfDocument()
{
    static DialuxSTFDocument document;
    return document;
}

StfUnitFactors& stfUnitFactors()
{
    static StfUnitFactors factors;
    return factors;
}

void setStfUnitFactors(double unit)
{
    if (!std::isfinite(unit) || unit <= 0.0)
        unit = 1.0;
    // `unit` is the number of drawing units in a millimetre, and the two factors are reciprocals.
    // With 1 (millimetres) they are 0.001 and 1000; with 0.1 (centimetres) 0.01 and 100. Changing
    // one without the other would make written and read lengths disagree.
    stfUnitFactors().toMetres = 0.001 / unit;
    stfUnitFactors().fromMetres = unit / 0.001;
}

void setStfUnitFactors()
{
    TARVEXVARS* store = app::vars();
    setStfUnitFactors(store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0);
}

// Destroys the rooms, definitions and types, so pointers obtained from findStfRoom or
// findStfLuminaireType must not be used afterwards.
void clearStfDocument(DialuxSTFDocument& document)
{
    document.file.Empty();
    document.name.Empty();
    document.rooms.clear();
    document.definitions.clear();
    document.types.clear();
}

// ---- writing

StfWriteContext currentStfWriteContext()
{
    StfWriteContext context;
    TARVEXVARS* store = app::vars();
    // Without a variable store each text is empty, and the context is still built.
    auto text = [&](const char* name) {
        return store ? store->getString(name, 2, CString()) : CString();
    };
    context.projectName = text("PR_1") + " " + text("PR_2");
    char date[128] = "";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(date, sizeof date, "%Y-%m-%d", local);
    context.date = date;
    context.planer = text("PL_1") + "~~" + text("PL_2") + "~~" + text("PL_STR") + "~~" +
                     text("PL_PLZ") + " " + text("PL_ORT");
    CString description;
    if (const CString first = text("PR_BEM1"); !first.IsEmpty())
        description += first;
    // The separators are added even when a remark is empty, so the drawing's name keeps its place
    // as the third part: without remarks the text is "~~~~Zeichnung: " and the name. The reader
    // looks for this name in the project's description to tell whether a file belongs to the open
    // drawing.
    description += "~~";
    if (const CString second = text("PR_BEM2"); !second.IsEmpty())
        description += second;
    description += "~~";
    const CString drawing = GETSETVAR("DWGNAME", 5005).getString();
    CString fromDrawing = app::translate("Zeichnung: %s");
    fromDrawing.Replace("%s", drawing);
    context.description = description + fromDrawing;
    context.operatorName = text("PL_SB");
    // With more than one section, storey or flat the same room name can occur several times, so
    // writeStfRoom then writes the record path as the room's name.
    context.namesByPath = tvxGTecBauabschnittManager::instance().getCount() > 1 ||
                          tvxGTecGeschossManager::instance().getCount() > 1 ||
                          tvxGTecWohnungManager::instance().getCount() > 1;
    return context;
}

// `index` counts from 1 and, with the room's key, forms the reference: the third piece in "Room2"
// gets "Room2.F3". Position and size are lengths and are converted to metres; the rotation is
// written as it is.
std::string writeStfFurniture(const DialuxSTFFurniture& item, int index, const CString& roomKey)
{
    const StfUnitFactors& f = stfUnitFactors();
    const std::string n = std::to_string(index);
    std::string out;
    stfLine(out, "Furn" + n + "=" + item.name.str());
    stfLine(out, "Furn" + n + ".Ref=" + roomKey.str() + ".F" + n);
    stfLine(out, "Furn" + n + ".Rot=" + stfTriple(item.rotation));
    stfLine(out, "Furn" + n + ".Pos=" + stfTriple(item.position, f.toMetres));
    stfLine(out, "Furn" + n + ".Size=" + stfTriple(item.size, f.toMetres));
    return out;
}

// `index` counts from 1 and names the section, so it must match the entry writeStfDocument puts
// into the room list. The contour is written as x and y only, with the points numbered from 1 up
// to NrPoints.
std::string writeStfRoom(const DialuxSTFRoom& room, int index, const StfWriteContext& context,
                         bool /*luminaires*/, bool furniture)
{
    const StfUnitFactors& f = stfUnitFactors();
    const CString key = CString("Room") + std::to_string(index).c_str();
    std::string out;
    stfLine(out, "[" + key.str() + "]");
    stfLine(out, "Name=" + (context.namesByPath ? room.description : room.name).str());
    stfLine(out, "Description=" + room.description.str());
    stfLine(out, "Height=" + stfNumber(room.height * f.toMetres));
    stfLine(out, "NrPoints=" + std::to_string(room.points.size()));
    for (std::size_t i = 0; i < room.points.size(); ++i)
        stfLine(out, "Point" + std::to_string(i + 1) + "=" +
                         stfNumber(room.points[i].x * f.toMetres) + " " +
                         stfNumber(room.points[i].y * f.toMetres));
    if (furniture) {
        stfLine(out, "NrFurns=" + std::to_string(room.furniture.size()));
        for (std::size_t i = 0; i < room.furniture.size(); ++i) {
            stfLine(out, "");
            out += writeStfFurniture(*room.furniture[i], static_cast<int>(i + 1), key);
        }
    }
    // Luminaires are never written: the planning program places them.
    return out;
}

std::string writeStfDocument(const DialuxSTFDocument& document, const StfWriteContext& context,
                             bool luminaires, bool furniture)
{
    std::string out;
    stfLine(out, "[VERSION]");
    stfLine(out, "STFF=1.0.5");
    stfLine(out, "Progname=DIALux");
    stfLine(out, "Progvers=4.7.0.0");
    stfLine(out, "");
    stfLine(out, "[PROJECT]");
    stfLine(out, "Name=" + context.projectName.str());
    stfLine(out, "Date=" + context.date.str());
    stfLine(out, "Planer=" + context.planer.str());
    stfLine(out, "Description=" + context.description.str());
    if (!context.operatorName.IsEmpty())
        stfLine(out, "Operator=" + context.operatorName.str());
    // The count and the list must stand before the first room section: the reader refuses a room
    // that comes before its announcement. The list maps each number to a section name, here the
    // same word on both sides, as in "Room2=Room2".
    stfLine(out, "NrRooms=" + std::to_string(document.rooms.size()));
    for (std::size_t k = 1; k <= document.rooms.size(); ++k)
        stfLine(out, "Room" + std::to_string(k) + "=Room" + std::to_string(k));
    for (std::size_t k = 0; k < document.rooms.size(); ++k) {
        stfLine(out, "");
        out += writeStfRoom(*document.rooms[k], static_cast<int>(k + 1), context, luminaires,
                            furniture);
    }
    return out;
}

bool saveStfFile(const DialuxSTFDocument& document, const StfWriteContext& context,
                 const std::string& path)
{
    // The planning program reads Windows-1252, whatever this machine's code page is. A write
    // that fails halfway (a full disk) keeps the file that was there.
    const std::string bytes = stfToCp1252(writeStfDocument(document, context, false, true));
    return host::dxf::writeFileAtomically(std::filesystem::path(path), bytes).ok();
}

// ---- reading

namespace {

// The value after the line's first "=" read by `parse`; -1 when the line has no "=".
template <typename T, typename Parse> int stfValue(std::string_view line, T& value, Parse parse)
{
    // The key is not looked at, and a line without "=" leaves `value` as it was. A result of 0
    // only says that there was a value: "Height=abc" returns 0 and sets the number to 0.
    const StfLine split = stfSplit(line);
    if (!split.hasValue)
        return -1;
    value = parse(split.value);
    return 0;
}

} // namespace

int stfValueText(std::string_view line, CString& value)
{
    return stfValue(line, value, stfText);
}

int stfValueInt(std::string_view line, int& value)
{
    return stfValue(line, value, stfParseInt);
}

int stfValueDouble(std::string_view line, double& value)
{
    return stfValue(line, value, stfParseDouble);
}

int stfValuePoint(std::string_view line, Point3d& value)
{
    return stfValue(line, value, stfParsePoint);
}

StfReadContext currentStfReadContext()
{
    StfReadContext context;
    context.drawingName = GETSETVAR("DWGNAME", 5005).getString();
    // The reader hands over its messages untranslated; they are translated here, where they are
    // shown.
    context.show = [](const CString& text) { AfxMessageBox(app::translate(text.GetString())); };
    context.ask = [](const CString& text) {
        return AfxMessageBox(app::translate(text.GetString()), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    return context;
}

namespace {

enum class StfSection { Top, Room, Type, Definition, Skipped };

// Reads one text into the document, one line at a time. A header line picks the section and the
// object that the following lines fill; other lines go to that section's method. The document must
// be empty at the start, since its number of rooms is compared with the announced one. After a
// refusal it holds what was read so far, and the caller has to clear it.
class StfReader {
public:
    StfReader(DialuxSTFDocument& document, const StfReadContext& context)
        : m_doc(document), m_context(context)
    {
    }

    bool read(std::string_view text)
    {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!readLine(line))
                return false;
        }
        // A file without its version line is none of these files, and one that ends before
        // the rooms it announced is cut short: neither reads as if it were whole.
        if (!m_versionSeen)
            return refuse("Unpassendes Dateiformat!");
        // With NrRooms=3 and two room sections the file is refused. A surplus room never gets this
        // far, because readHeader refuses it at its header. A file that announces no rooms passes.
        if (m_announcedRooms > 0 && static_cast<int>(m_doc.rooms.size()) < m_announcedRooms)
            return refuse("Anzahl gelesener Räume ist fehlerhaft!");
        return true;
    }

private:
    bool refuse(const char* message)
    {
        if (m_context.show)
            m_context.show(message);
        return false;
    }

    bool readLine(std::string_view line)
    {
        const std::string_view trimmed = stfTrim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // Text after the closing bracket is ignored. A line with "[" but no "]" is not a
            // header and is treated as an ordinary line of the current section.
            const std::size_t close = trimmed.find(']');
            if (close != std::string_view::npos)
                return readHeader(trimmed.substr(1, close - 1));
        }
        const StfLine split = stfSplit(line);
        switch (m_section) {
        case StfSection::Top:
            return readTopLine(split);
        case StfSection::Room:
            readRoomLine(split);
            return true;
        case StfSection::Type:
            readTypeLine(split);
            return true;
        case StfSection::Definition:
            readDefinitionLine(split);
            return true;
        case StfSection::Skipped:
            return true;
        }
        return true;
    }

    bool readHeader(std::string_view name)
    {
        // Room list entries count only between NrRooms and the next header, so each header ends
        // the list.
        m_inRoomList = false;
        // A luminaire type belongs to the document and leaves the current room open, so a
        // structure definition that follows it still goes to that room.
        if (name.substr(0, 10) == "LUMINAIRE.") {
            auto type = std::make_unique<DialuxSTFLuminaireType>();
            type->sectionName = stfText(name);
            m_type = type.get();
            m_doc.types.push_back(std::move(type));
            m_section = StfSection::Type;
            return true;
        }
        // This test has to come before the one for names with a dot further down, which would skip
        // "Room1.LUMFIELD.1" instead of reading it.
        if (const int kind = stfStructKind(name); kind != 0) {
            // A structure definition belongs to the room being read; elsewhere it is skipped.
            if (!m_room) {
                m_section = StfSection::Skipped;
                return true;
            }
            auto definition = std::make_unique<DialuxSTFLuminaireStructDef>();
            definition->sectionName = stfText(name);
            definition->kind = kind;
            m_definition = definition.get();
            m_room->definitions.push_back(std::move(definition));
            m_section = StfSection::Definition;
            return true;
        }
        if (stfIsRoomSection(name)) {
            // Before NrRooms is read the announced number is -1, which counts as 0 here, so a room
            // section ahead of it is refused. With NrRooms=2 the third room section is refused.
            if (static_cast<int>(m_doc.rooms.size()) >= std::max(m_announcedRooms, 0))
                return refuse("Anzahl gelesener Räume ist fehlerhaft!");
            auto room = std::make_unique<DialuxSTFRoom>();
            m_room = room.get();
            m_doc.rooms.push_back(std::move(room));
            // Placements are numbered per room, so both counters start again together with the
            // room's empty lists.
            m_nextSingle = 1;
            m_nextStructure = 1;
            m_section = StfSection::Room;
            return true;
        }
        // A section below the room's own (its name holds a dot) is skipped with the room still
        // open; any other section ends the room.
        if (m_room && name.find('.') != std::string_view::npos) {
            m_section = StfSection::Skipped;
            return true;
        }
        // Dropping the room here makes a structure definition that follows a foreign section count
        // as homeless, so it is skipped rather than added to the last room.
        m_room = nullptr;
        m_section = StfSection::Top;
        return true;
    }

    // A room is a section the room list names, or one named "Room" and a number.
    bool stfIsRoomSection(std::string_view name) const
    {
        if (m_roomSections.count(std::string(name)) != 0)
            return true;
        std::string_view suffix;
        return stfIndexedKey(name, "Room", suffix) > 0 && suffix.empty();
    }

    bool readTopLine(const StfLine& line)
    {
        std::string_view suffix;
        // For "Room1=Kitchen" the value is stored, so that a later section "[Kitchen]" is
        // recognised as a room.
        if (m_inRoomList && stfIndexedKey(line.key, "Room", suffix) > 0 && suffix.empty()) {
            m_roomSections.insert(std::string(stfTrim(line.value)));
            return true;
        }
        if (!line.hasValue)
            return true;
        if (line.key == "STFF") {
            m_versionSeen = true;
            if (stfTrim(line.value).substr(0, 2) != "1.")
                return refuse("Unpassendes Dateiformat!");
        } else if (line.key == "Progname") {
            if (stfTrim(line.value) != "DIALux")
                return refuse("Keine DIALux-Datei!");
        } else if (line.key == "Progvers") {
        } else if (line.key == "Name") {
            m_doc.name = stfText(line.value);
        } else if (line.key == "Description") {
            // The project's description must contain the drawing's name; if not, the user decides,
            // and without an `ask` the answer is no. No message follows a refusal here, because
            // the question already said what is wrong.
            if (stfText(line.value).Find(m_context.drawingName) < 0 &&
                !(m_context.ask &&
                  m_context.ask("Unpassende Zeichnungsdatei!\nTrotzdem einlesen?")))
                return false;
        } else if (line.key == "NrRooms") {
            m_announcedRooms = stfParseInt(line.value);
            m_inRoomList = true;
        }
        return true;
    }

    void readRoomLine(const StfLine& line)
    {
        if (!line.hasValue)
            return;
        // The height is converted to drawing units while reading, but placement positions stay in
        // metres and are scaled when the luminaires are drawn. Converting them here as well would
        // scale them twice.
        const StfUnitFactors& f = stfUnitFactors();
        std::string_view suffix;
        if (line.key == "Name") {
            m_room->name = stfText(line.value);
        } else if (line.key == "Description") {
            m_room->description = stfText(line.value);
        } else if (line.key == "Height") {
            m_room->height = stfParseDouble(line.value) * f.fromMetres;
        } else if (line.key == "SpecificConnectedLoad") {
            m_room->specificConnectedLoad = stfParseDouble(line.value);
        } else if (const int s = stfIndexedKey(line.key, "Struct", suffix);
                   s > 0 && stfPlacementSuffix(suffix)) {
            // A placement begins with the next number's first line; the lines of one read
            // before reach it wherever they stand in the room.
            if (s == m_nextStructure) {
                m_room->structures.push_back(std::make_unique<DialuxSTFLuminaireStructRef>());
                ++m_nextStructure;
            }
            // Holds for a placement just added and for all earlier ones, and keeps the index
            // within the list. After Struct1 the next number is 2: "Struct1.Pos" fills entry 0,
            // "Struct2" adds entry 1, and "Struct4" is ignored because 3 has not come yet.
            if (s < m_nextStructure) {
                DialuxSTFLuminaireStructRef& placement =
                    *m_room->structures[static_cast<std::size_t>(s - 1)];
                readPlacementLine(suffix, line.value, placement.definition, placement.position,
                                  placement.rotation);
            }
        } else if (const int l = stfIndexedKey(line.key, "Lum", suffix);
                   l > 0 && stfPlacementSuffix(suffix)) {
            if (l == m_nextSingle) {
                m_room->singles.push_back(std::make_unique<DialuxSTFLuminaireSingleRef>());
                ++m_nextSingle;
            }
            if (l < m_nextSingle) {
                DialuxSTFLuminaireSingleRef& placement =
                    *m_room->singles[static_cast<std::size_t>(l - 1)];
                readPlacementLine(suffix, line.value, placement.type, placement.position,
                                  placement.rotation);
            }
        }
    }

    // Checked before a placement is created, so that a key such as "Lum1.Other" neither adds an
    // entry nor moves the counter.
    static bool stfPlacementSuffix(std::string_view suffix)
    {
        return suffix.empty() || suffix == ".Pos" || suffix == ".Rot";
    }

    static void readPlacementLine(std::string_view suffix, std::string_view value, CString& name,
                                  Point3d& position, Point3d& rotation)
    {
        if (suffix.empty())
            name = stfText(value);
        else if (suffix == ".Pos")
            position = stfParsePoint(value);
        else if (suffix == ".Rot")
            rotation = stfParsePoint(value);
    }

    // Keys not listed are ignored. The box stays in the file's unit; the drawing code scales it.
    void readTypeLine(const StfLine& line)
    {
        if (!line.hasValue)
            return;
        const std::string_view key = line.key;
        DialuxSTFLuminaireType& t = *m_type;
        if (key == "Name")
            t.name = stfText(line.value);
        else if (key == "Manufacturer")
            t.manufacturer = stfText(line.value);
        else if (key == "OrderNr")
            t.orderNumber = stfText(line.value);
        else if (key == "Box")
            t.box = stfParsePoint(line.value);
        else if (key == "Shape")
            t.shape = stfParseInt(line.value);
        else if (key == "Load")
            t.load = stfParseDouble(line.value);
        else if (key == "Flux")
            t.flux = stfParseDouble(line.value);
        else if (key == "NrLamps")
            t.lamps = stfParseInt(line.value);
        else if (key == "MountingType")
            t.mountingType = stfParseInt(line.value);
        else if (key == "Picture")
            t.picture = stfText(line.value);
        else if (key == "Model")
            t.model = stfText(line.value);
        else if (key == "Description")
            t.description = stfText(line.value);
    }

    void readDefinitionLine(const StfLine& line)
    {
        if (!line.hasValue)
            return;
        DialuxSTFLuminaireStructDef& d = *m_definition;
        const std::string_view key = line.key;
        if (key == "Type") {
            // A known word here replaces the kind taken from the section's name; any other leaves
            // that kind in place.
            const std::string_view value = stfTrim(line.value);
            if (value == "FIELD")
                d.kind = 1;
            else if (value == "LINE")
                d.kind = 2;
            else if (value == "CIRCLE")
                d.kind = 3;
        } else if (key == "Lum") {
            d.type = stfText(line.value);
        } else if (key == "Lum.Rot") {
            d.luminaireRotation = stfParsePoint(line.value);
        } else if (key == "Extend") {
            d.extent = stfParsePoint(line.value);
        } else if (key == "Sector") {
            // Start and end angle in degrees. The drawing divides the span by the number of
            // luminaires: "0 180" with four of them turns each 45 degrees from the last.
            const Point3d sector = stfParsePoint(line.value);
            d.sectorStart = sector.x;
            d.sectorEnd = sector.y;
        } else if (key == "NrLums") {
            // "4 3" gives the counts 4 and 3, "4" gives 4 and 0. Rows and circles use only the
            // first count; a grid multiplies both, so with a single number it places nothing.
            const std::string_view value = stfTrim(line.value);
            const std::size_t space = value.find(' ');
            d.count1 = stfParseInt(value.substr(0, space));
            d.count2 = space == std::string_view::npos ? 0 : stfParseInt(value.substr(space + 1));
        }
    }

    DialuxSTFDocument& m_doc;
    // Held by reference, so the context must outlive the reader.
    const StfReadContext& m_context;
    StfSection m_section = StfSection::Top;
    bool m_versionSeen = false;
    bool m_inRoomList = false;
    int m_announcedRooms = -1;
    std::set<std::string> m_roomSections;
    // These three point at objects the document owns through unique_ptr, so they stay valid while
    // its lists grow. A section is entered only after its pointer is set, which is why the line
    // methods use them unchecked.
    DialuxSTFRoom* m_room = nullptr;
    DialuxSTFLuminaireType* m_type = nullptr;
    DialuxSTFLuminaireStructDef* m_definition = nullptr;
    int m_nextSingle = 1;
    int m_nextStructure = 1;
};

} // namespace

bool parseStfDocument(DialuxSTFDocument& document, std::string_view text,
                      const StfReadContext& context)
{
    return StfReader(document, context).read(text);
}

// Expects a cleared document and unit factors already set. False covers a file that cannot be
// opened, one that is too large and one the parser refuses; only the last two can report a reason
// through the context.
bool loadStfFile(DialuxSTFDocument& document, const std::string& path,
                 const StfReadContext& context)
{
    std::error_code error;
    const std::filesystem::path file(path);
    // The size is asked for before anything is read, so an oversized file is never loaded into
    // memory.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return false;
    // An exchange file is a few hundred kilobytes; anything far beyond is no such file.
    if (size > kStfMaxFileBytes) {
        if (context.show)
            context.show(CString((path + ": " + app::translate("Die Datei ist größer als").str() +
                                  " " + std::to_string(kStfMaxFileBytes >> 20) + " MB.")
                                     .c_str()));
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // Kept so that later messages, such as the one about too many luminaires when drawing, can
    // name the file.
    document.file = path.c_str();
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseStfDocument(document, stfFromCp1252(raw), context);
}

DialuxSTFRoom* findStfRoom(const DialuxSTFDocument& document, const CString& description)
{
    for (const auto& room : document.rooms)
        if (room->description == description)
            return room.get();
    return nullptr;
}

// Compares the whole section name, including its "LUMINAIRE." prefix, so a placement has to refer
// to the type in that form. The document is const but the type returned is not: the drawing code
// fills in a missing box height through this pointer.
DialuxSTFLuminaireType* findStfLuminaireType(const DialuxSTFDocument& document,
                                             const CString& sectionName)
{
    for (const auto& type : document.types)
        if (type->sectionName == sectionName)
            return type.get();
    return nullptr;
}

// Counts placements, not luminaires: a grid of 4 by 3 counts as one. The draw command uses it to
// tell whether there is anything to draw.
int countStfPlacements(const DialuxSTFDocument& document)
{
    std::size_t count = 0;
    for (const auto& room : document.rooms)
        count += room->singles.size() + room->structures.size();
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

} // namespace housedesk::rooms
