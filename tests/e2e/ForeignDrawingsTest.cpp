// Drawings of other programs opened and saved by a new user through cadhost: every text goes back
// with the bytes it was read with (bytes a code page does not define, an escape beside its
// character, control characters), the drawings of the shared corpus keep their texts and blocks,
// and header values the host's commands would refuse are named and replaced by their defaults.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/TextCodec.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

struct Pair {
    int code = 0;
    std::string value;
};

// The groups of a DXF text as written: code lines trimmed, value lines as they are (a carriage
// return before the line end is no part of them).
std::vector<Pair> groupsOf(const std::string& text)
{
    std::vector<Pair> pairs;
    size_t at = 0;
    auto line = [&](std::string& out) {
        if (at >= text.size())
            return false;
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out = text.substr(at, end - at);
        if (!out.empty() && out.back() == '\r')
            out.pop_back();
        at = end + 1;
        return true;
    };
    std::string code, value;
    while (line(code) && line(value))
        pairs.push_back({std::atoi(code.c_str()), value});
    return pairs;
}

// The texts of every text entity (TEXT, MTEXT, ATTRIB, ATTDEF) by its handle, a multiline text's
// pieces joined: the bytes as the file holds them.
std::map<std::string, std::string> textsByHandle(const std::string& file)
{
    std::map<std::string, std::string> texts;
    const std::vector<Pair> pairs = groupsOf(file);
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].code != 0)
            continue;
        const std::string& type = pairs[i].value;
        if (type != "TEXT" && type != "MTEXT" && type != "ATTRIB" && type != "ATTDEF")
            continue;
        std::string handle = "#" + std::to_string(i);
        std::string pieces, last;
        bool hasText = false;
        for (size_t j = i + 1; j < pairs.size() && pairs[j].code != 0; ++j) {
            if (pairs[j].code == 5 && handle.front() == '#')
                handle = pairs[j].value;
            else if (pairs[j].code == 3 && type == "MTEXT")
                pieces += pairs[j].value;
            else if (pairs[j].code == 1 && !hasText) {
                last = pairs[j].value;
                hasText = true;
            } else if (pairs[j].code == 1001)
                break; // extended data follow: their strings are no text of the entity
        }
        texts[handle] = pieces + last;
    }
    return texts;
}

std::string shownBytes(const std::string& text)
{
    std::string out;
    static const char* const kHex = "0123456789ABCDEF";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

// The text with the hexadecimal digits of its escapes ("\U+00e4") in upper case, as a save
// writes them: some readers take no others.
std::string withUpperEscapes(std::string text)
{
    for (size_t at = text.find("\\U+"); at != std::string::npos; at = text.find("\\U+", at + 1)) {
        if (at + 7 > text.size() ||
            !std::all_of(text.begin() + at + 3, text.begin() + at + 7,
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        for (size_t i = at + 3; i < at + 7; ++i)
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    }
    return text;
}

// Each text of `saved` as `original` held it, compared by handle; the count of texts compared.
size_t expectTextsAsRead(const std::string& original, const std::string& saved)
{
    const auto before = textsByHandle(original);
    const auto after = textsByHandle(saved);
    size_t compared = 0;
    for (const auto& [handle, bytes] : before) {
        if (handle.front() == '#')
            continue; // a file without handles: its entities are named anew
        const auto found = after.find(handle);
        if (found == after.end()) {
            ADD_FAILURE() << "the text of " << handle << " is gone";
            continue;
        }
        ++compared;
        EXPECT_EQ(shownBytes(found->second), shownBytes(withUpperEscapes(bytes)))
            << "text of " << handle;
    }
    return compared;
}

// The release a DXF text names in its header ("AC1015"); empty when none.
std::string releaseOf(const std::string& file)
{
    const std::vector<Pair> pairs = groupsOf(file.substr(0, 4096));
    for (size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].code == 9 && pairs[i].value == "$ACADVER")
            return pairs[i + 1].value;
    return {};
}

std::string dxfOf(const std::vector<Pair>& pairs)
{
    std::string out;
    for (const Pair& p : pairs)
        out += std::to_string(p.code) + "\n" + p.value + "\n";
    return out;
}

// A drawing of another program in a code page: one text entity for every byte but the line ends
// (each byte alone), and for a code page of pairs every lead byte with a trail byte of each kind
// (an ASCII letter, a byte no pair takes, the highest byte).
std::string codePageDrawing(const std::string& codepage, bool pairs)
{
    std::vector<Pair> groups = {{0, "SECTION"},   {2, "HEADER"},       {9, "$ACADVER"},
                                {1, "AC1015"},    {9, "$DWGCODEPAGE"}, {3, codepage},
                                {9, "$HANDSEED"}, {5, "FFFF"},         {0, "ENDSEC"},
                                {0, "SECTION"},   {2, "ENTITIES"}};
    std::vector<std::string> texts;
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r')
            texts.emplace_back(1, static_cast<char>(b));
    if (pairs)
        for (int lead = 0x81; lead < 0xFF; ++lead)
            for (int trail : {0x41, 0x7F, 0xFF}) {
                texts.emplace_back(1, static_cast<char>(lead));
                texts.back() += static_cast<char>(trail);
            }
    int handle = 0x100;
    for (const std::string& text : texts) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", handle++);
        const std::vector<Pair> entity = {{0, "TEXT"}, {5, hex},          {100, "AcDbEntity"},
                                          {8, "0"},    {100, "AcDbText"}, {10, "0.0"},
                                          {20, "0.0"}, {30, "0.0"},       {40, "2.5"},
                                          {1, text},   {100, "AcDbText"}};
        groups.insert(groups.end(), entity.begin(), entity.end());
    }
    groups.push_back({0, "ENDSEC"});
    groups.push_back({0, "EOF"});
    return dxfOf(groups);
}

} // namespace

TEST(ForeignDrawings, TextsWithBytesTheirCodePageDoesNotDefineComeBackByteForByte)
{
    // Every code page the reader knows a name for, as DXF names them.
    std::vector<std::string> names;
    for (int n : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        names.push_back("ANSI_" + std::to_string(n));
    for (int n : {437, 720, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865, 866, 869})
        names.push_back("DOS" + std::to_string(n));
    for (int n = 1; n <= 16; ++n)
        names.push_back("ISO8859-" + std::to_string(n));
    int read = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : names) {
        bool known = false;
        const host::dxf::Codepage codepage = host::dxf::codepageFromName(name, &known);
        if (!known)
            continue;
        SCOPED_TRACE(name);
        ++read;
        TempFolder folder;
        TempFolder home;
        const fs::path original = folder / "plan.dxf";
        const std::string text = codePageDrawing(name, codepage.isDoubleByte());
        std::ofstream(original, std::ios::binary) << text;
        const fs::path saved = folder / "saved.dxf";
        const CadhostResult first = runCadhostFresh(
            folder, home.path(), "", {"-i", original.string(), "-o", saved.string()});
        ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
        EXPECT_FALSE(first.hasLine("repair")) << first.transcript;
        const std::string savedText = readText(saved);
        EXPECT_EQ(expectTextsAsRead(text, savedText), textsByHandle(text).size());

        // Opened and saved again, the drawing is the same byte for byte.
        const fs::path again = folder / "again.dxf";
        const CadhostResult second =
            runCadhostFresh(folder, home.path(), "", {"-i", saved.string(), "-o", again.string()});
        ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
        EXPECT_TRUE(readText(again) == savedText) << "the second save differs: " << again;
    }
    // The system's converter knows the Windows code pages at least.
    EXPECT_GE(read, 14);
    std::printf("%d code pages opened and saved twice in %.1f s\n", read,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

namespace {

// Groups of a drawing as another program writes them, made from short descriptions.
class DrawingText {
public:
    DrawingText& add(std::initializer_list<Pair> pairs)
    {
        m_pairs.insert(m_pairs.end(), pairs.begin(), pairs.end());
        return *this;
    }
    std::string handle() { return hex(m_nextHandle++); }
    static std::string hex(int value)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%X", value);
        return buf;
    }
    static std::string number(double value)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", value);
        return buf;
    }
    // An entity with colour and linetype by block, as the arrow blocks have them.
    DrawingText& entity(const char* type, const char* marker, const std::vector<Pair>& own)
    {
        add({{0, type}, {5, handle()}, {100, "AcDbEntity"}, {8, "0"}, {62, "0"}, {100, marker}});
        m_pairs.insert(m_pairs.end(), own.begin(), own.end());
        return *this;
    }
    DrawingText& line(double x1, double y1, double x2, double y2)
    {
        return entity("LINE", "AcDbLine",
                      {{10, number(x1)},
                       {20, number(y1)},
                       {30, "0.0"},
                       {11, number(x2)},
                       {21, number(y2)},
                       {31, "0.0"}});
    }
    DrawingText& polyline(const std::vector<std::pair<double, double>>& points, bool closed,
                          double width = -1)
    {
        std::vector<Pair> own = {{90, std::to_string(points.size())}, {70, closed ? "1" : "0"}};
        if (width >= 0)
            own.push_back({43, number(width)});
        for (const auto& [x, y] : points) {
            own.push_back({10, number(x)});
            own.push_back({20, number(y)});
        }
        return entity("LWPOLYLINE", "AcDbPolyline", own);
    }
    // A solid as R13 and R14 write it: under the trace's marker.
    DrawingText& solid(const std::vector<std::pair<double, double>>& corners)
    {
        std::vector<Pair> own;
        for (size_t i = 0; i < corners.size(); ++i) {
            const int k = static_cast<int>(i);
            own.push_back({10 + k, number(corners[i].first)});
            own.push_back({20 + k, number(corners[i].second)});
            own.push_back({30 + k, "0.0"});
        }
        return entity("SOLID", "AcDbTrace", own);
    }
    DrawingText& insert(const char* block, double x, double y, double rotation)
    {
        return entity("INSERT", "AcDbBlockReference",
                      {{2, block},
                       {10, number(x)},
                       {20, number(y)},
                       {30, "0.0"},
                       {41, "0.18"},
                       {42, "0.18"},
                       {43, "0.18"},
                       {50, number(rotation)}});
    }
    DrawingText& mtext(double x, double y, const std::string& text)
    {
        return entity("MTEXT", "AcDbMText",
                      {{10, number(x)},
                       {20, number(y)},
                       {30, "0.0"},
                       {40, "0.18"},
                       {41, "0.0"},
                       {71, "5"},
                       {72, "1"},
                       {1, text}});
    }
    DrawingText& text(double x, double y, const std::string& text)
    {
        return entity("TEXT", "AcDbText",
                      {{10, number(x)},
                       {20, number(y)},
                       {30, "0.0"},
                       {40, "0.25"},
                       {1, text},
                       {100, "AcDbText"}});
    }
    DrawingText& beginBlock(const std::string& name, int flags)
    {
        m_pairs.insert(m_pairs.end(), {{0, "BLOCK"},
                                       {5, handle()},
                                       {100, "AcDbEntity"},
                                       {8, "0"},
                                       {100, "AcDbBlockBegin"},
                                       {2, name},
                                       {70, std::to_string(flags)},
                                       {10, "0.0"},
                                       {20, "0.0"},
                                       {30, "0.0"},
                                       {3, name},
                                       {1, ""}});
        return *this;
    }
    DrawingText& endBlock()
    {
        return add(
            {{0, "ENDBLK"}, {5, handle()}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}});
    }
    // The layer "0", the text style STANDARD and the application ACAD, each in its table.
    DrawingText& basicTables()
    {
        add({{0, "TABLE"},
             {2, "LAYER"},
             {5, "2"},
             {100, "AcDbSymbolTable"},
             {70, "1"},
             {0, "LAYER"},
             {5, "10"},
             {100, "AcDbSymbolTableRecord"},
             {100, "AcDbLayerTableRecord"},
             {2, "0"},
             {70, "0"},
             {62, "7"},
             {6, "CONTINUOUS"},
             {0, "ENDTAB"}});
        add({{0, "TABLE"},
             {2, "STYLE"},
             {5, "3"},
             {100, "AcDbSymbolTable"},
             {70, "1"},
             {0, "STYLE"},
             {5, "11"},
             {100, "AcDbSymbolTableRecord"},
             {100, "AcDbTextStyleTableRecord"},
             {2, "STANDARD"},
             {70, "0"},
             {40, "0.0"},
             {41, "1.0"},
             {50, "0.0"},
             {71, "0"},
             {42, "0.2"},
             {3, "txt"},
             {4, ""},
             {0, "ENDTAB"}});
        add({{0, "TABLE"},
             {2, "APPID"},
             {5, "9"},
             {100, "AcDbSymbolTable"},
             {70, "1"},
             {0, "APPID"},
             {5, "12"},
             {100, "AcDbSymbolTableRecord"},
             {100, "AcDbRegAppTableRecord"},
             {2, "ACAD"},
             {70, "0"},
             {0, "ENDTAB"}});
        return *this;
    }
    // The OBJECTS section with the root and the group dictionary, and the file's end; the group
    // dictionary names its owner beside its reactor where `ownedGroups`, as later writers do.
    DrawingText& objectsAndEnd(bool ownedGroups)
    {
        add({{0, "ENDSEC"},
             {0, "SECTION"},
             {2, "OBJECTS"},
             {0, "DICTIONARY"},
             {5, "C"},
             {100, "AcDbDictionary"},
             {3, "ACAD_GROUP"},
             {350, "D"},
             {0, "DICTIONARY"},
             {5, "D"},
             {102, "{ACAD_REACTORS"},
             {330, "C"},
             {102, "}"}});
        if (ownedGroups)
            add({{330, "C"}});
        return add({{100, "AcDbDictionary"}, {0, "ENDSEC"}, {0, "EOF"}});
    }
    std::string str() const { return dxfOf(m_pairs); }

private:
    std::vector<Pair> m_pairs;
    int m_nextHandle = 0x30;
};

// An R14 drawing with dimensions and a spline: seven arrow blocks (named by a dimension style and
// by a dimension's overrides, inserted by the dimensions' pictures) drawn with polylines of a
// width, solids under the trace's marker, circles and lines, colour and linetype by block.
std::string r14DimensionDrawing()
{
    DrawingText d;
    d.add({{0, "SECTION"},
           {2, "HEADER"},
           {9, "$ACADVER"},
           {1, "AC1014"},
           {9, "$DWGCODEPAGE"},
           {3, "ANSI_1252"},
           {9, "$HANDSEED"},
           {5, "2000"},
           {9, "$DIMBLK"},
           {1, ""},
           {9, "$DIMASZ"},
           {40, "0.18"},
           {0, "ENDSEC"},
           {0, "SECTION"},
           {2, "TABLES"}});
    d.basicTables();
    d.add({{0, "TABLE"},
           {2, "DIMSTYLE"},
           {5, "A"},
           {100, "AcDbSymbolTable"},
           {70, "2"},
           {0, "DIMSTYLE"},
           {105, "1D"},
           {100, "AcDbSymbolTableRecord"},
           {100, "AcDbDimStyleTableRecord"},
           {2, "STANDARD"},
           {70, "0"},
           {3, ""},
           {4, ""},
           {5, ""},
           {6, ""},
           {7, ""},
           {40, "1.0"},
           {41, "0.18"},
           {173, "0"},
           {0, "DIMSTYLE"},
           {105, "1E"},
           {100, "AcDbSymbolTableRecord"},
           {100, "AcDbDimStyleTableRecord"},
           {2, "ARCH"},
           {70, "0"},
           {3, ""},
           {4, ""},
           {5, "_ARCHTICK"},
           {6, "_BOXBLANK"},
           {7, "_BOXFILLED"},
           {40, "1.0"},
           {41, "0.18"},
           {173, "1"},
           {0, "ENDTAB"}});
    const std::vector<std::string> arrows = {"_ARCHTICK",     "_BOXBLANK", "_BOXFILLED", "_CLOSED",
                                             "_CLOSEDFILLED", "_DOTBLANK", "_OPEN"};
    std::vector<std::string> blocks = {"*MODEL_SPACE", "*PAPER_SPACE"};
    blocks.insert(blocks.end(), arrows.begin(), arrows.end());
    blocks.insert(blocks.end(), {"*D0", "*D1"});
    d.add({{0, "TABLE"},
           {2, "BLOCK_RECORD"},
           {5, "1"},
           {100, "AcDbSymbolTable"},
           {70, std::to_string(blocks.size())}});
    for (const std::string& name : blocks)
        d.add({{0, "BLOCK_RECORD"},
               {5, d.handle()},
               {100, "AcDbSymbolTableRecord"},
               {100, "AcDbBlockTableRecord"},
               {2, name}});
    d.add({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});
    d.beginBlock("*MODEL_SPACE", 0).endBlock().beginBlock("*PAPER_SPACE", 0).endBlock();
    d.beginBlock("_ARCHTICK", 0).polyline({{-0.5, -0.5}, {0.5, 0.5}}, false, 0.15).endBlock();
    d.beginBlock("_BOXBLANK", 0)
        .polyline({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}, true)
        .line(-0.5, 0, -1, 0)
        .endBlock();
    d.beginBlock("_BOXFILLED", 0)
        .solid({{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}})
        .line(-0.5, 0, -1, 0)
        .endBlock();
    d.beginBlock("_CLOSED", 0)
        .polyline({{-1, 0.1667}, {0, 0}, {-1, -0.1667}}, true)
        .line(-1, 0, -1.5, 0)
        .endBlock();
    d.beginBlock("_CLOSEDFILLED", 0)
        .solid({{-1, 0.1667}, {0, 0}, {-1, -0.1667}, {-1, -0.1667}})
        .line(-1, 0, -1.5, 0)
        .endBlock();
    d.beginBlock("_DOTBLANK", 0)
        .entity("CIRCLE", "AcDbCircle", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "0.5"}})
        .line(-0.5, 0, -1, 0)
        .endBlock();
    d.beginBlock("_OPEN", 0)
        .line(-1, 0.1667, 0, 0)
        .line(0, 0, -1, -0.1667)
        .line(0, 0, -1, 0)
        .endBlock();
    d.beginBlock("*D0", 1)
        .line(0, 0, 10, 0)
        .insert("_ARCHTICK", 0, 0, 0)
        .insert("_BOXBLANK", 10, 0, 180)
        .mtext(5, 0.3, "10")
        .endBlock();
    d.beginBlock("*D1", 1)
        .line(0, 5, 10, 5)
        .insert("_OPEN", 0, 5, 0)
        .insert("_CLOSEDFILLED", 10, 5, 180)
        .insert("_DOTBLANK", 5, 5, 0)
        .insert("_CLOSED", 5, 5, 0)
        .insert("_BOXFILLED", 5, 5, 0)
        .mtext(5, 5.3, "94\\U+00B0")
        .endBlock();
    d.add({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    auto dimension = [&d](const char* block, const char* style, double y,
                          std::vector<Pair> overrides) {
        std::vector<Pair> own = {{2, block},
                                 {10, "10.0"},
                                 {20, DrawingText::number(y)},
                                 {30, "0.0"},
                                 {11, "5.0"},
                                 {21, DrawingText::number(y + 0.3)},
                                 {31, "0.0"},
                                 {70, "32"},
                                 {1, ""},
                                 {3, style},
                                 {100, "AcDbAlignedDimension"},
                                 {13, "0.0"},
                                 {23, DrawingText::number(y)},
                                 {33, "0.0"},
                                 {14, "10.0"},
                                 {24, DrawingText::number(y)},
                                 {34, "0.0"},
                                 {100, "AcDbRotatedDimension"}};
        own.insert(own.end(), overrides.begin(), overrides.end());
        d.entity("DIMENSION", "AcDbDimension", own);
    };
    dimension("*D0", "ARCH", 0, {});
    // Overrides name the arrows by block in R14.
    dimension("*D1", "STANDARD", 5,
              {{1001, "ACAD"},
               {1000, "DSTYLE"},
               {1002, "{"},
               {1070, "5"},
               {1000, "_OPEN"},
               {1070, "6"},
               {1000, "_OPEN"},
               {1070, "7"},
               {1000, "_CLOSEDFILLED"},
               {1002, "}"}});
    d.entity("SPLINE", "AcDbSpline",
             {{210, "0.0"}, {220, "0.0"}, {230, "1.0"},  {70, "8"},     {71, "3"},    {72, "8"},
              {73, "4"},    {74, "0"},    {42, "1e-10"}, {43, "1e-10"}, {40, "0.0"},  {40, "0.0"},
              {40, "0.0"},  {40, "0.0"},  {40, "1.0"},   {40, "1.0"},   {40, "1.0"},  {40, "1.0"},
              {10, "0.0"},  {20, "10.0"}, {30, "0.0"},   {10, "3.0"},   {20, "14.0"}, {30, "0.0"},
              {10, "7.0"},  {20, "6.0"},  {30, "0.0"},   {10, "10.0"},  {20, "10.0"}, {30, "0.0"}});
    d.text(0, -2, "94\xB0");
    return d.objectsAndEnd(false).str();
}

// An R2018 drawing (UTF-8) whose texts read alike: "94°" written as UTF-8 in one text and as an
// escape in another, in a multiline text and an attribute value.
std::string r2018DegreeDrawing()
{
    DrawingText d;
    d.add({{0, "SECTION"},
           {2, "HEADER"},
           {9, "$ACADVER"},
           {1, "AC1032"},
           {9, "$DWGCODEPAGE"},
           {3, "ANSI_1252"},
           {9, "$HANDSEED"},
           {5, "2000"},
           {0, "ENDSEC"},
           {0, "SECTION"},
           {2, "ENTITIES"}});
    d.text(0, 0, "94\\U+00B0");
    d.text(0, 2, "94\xC2\xB0");
    d.mtext(0, 4, "Winkel 94\xC2\xB0\\PNeigung 94\\U+00B0");
    d.text(0, 6, "94\\U+00b0");
    d.add({{0, "ENDSEC"}, {0, "EOF"}});
    return d.str();
}

// The twenty arrow blocks of dimensions, by the names other programs give them.
const std::vector<std::string>& arrowBlockNames()
{
    static const std::vector<std::string> names = {
        "_ARCHTICK",     "_BOXBLANK",   "_BOXFILLED",   "_CLOSED",  "_CLOSEDBLANK",
        "_CLOSEDFILLED", "_DATUMBLANK", "_DATUMFILLED", "_DOT",     "_DOTBLANK",
        "_DOTSMALL",     "_INTEGRAL",   "_NONE",        "_OBLIQUE", "_OPEN",
        "_OPEN30",       "_OPEN90",     "_ORIGIN",      "_ORIGIN2", "_SMALL"};
    return names;
}

// An R2000 drawing as older writers make it: the BLOCKS section defines the twenty arrow blocks,
// without owners, which its BLOCK_RECORD table does not list (it lists model and paper space
// only); model space inserts three of them beside a line. `seed` is the header's next handle.
std::string recordlessArrowsDrawing(const std::string& seed)
{
    DrawingText d;
    d.add({{0, "SECTION"},
           {2, "HEADER"},
           {9, "$ACADVER"},
           {1, "AC1015"},
           {9, "$HANDSEED"},
           {5, seed},
           {0, "ENDSEC"},
           {0, "SECTION"},
           {2, "TABLES"}});
    d.add({{0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {100, "AcDbSymbolTable"}, {70, "3"}});
    for (const auto& [handle, name] :
         {std::pair{"14", "ByBlock"}, {"15", "ByLayer"}, {"16", "Continuous"}})
        d.add({{0, "LTYPE"},
               {5, handle},
               {330, "5"},
               {100, "AcDbSymbolTableRecord"},
               {100, "AcDbLinetypeTableRecord"},
               {2, name},
               {70, "0"},
               {3, ""},
               {72, "65"},
               {73, "0"},
               {40, "0.0"}});
    d.add({{0, "ENDTAB"}});
    d.basicTables();
    d.add({{0, "TABLE"},
           {2, "BLOCK_RECORD"},
           {5, "1"},
           {100, "AcDbSymbolTable"},
           {70, "2"},
           {0, "BLOCK_RECORD"},
           {5, "1F"},
           {330, "1"},
           {100, "AcDbSymbolTableRecord"},
           {100, "AcDbBlockTableRecord"},
           {2, "*Model_Space"},
           {0, "BLOCK_RECORD"},
           {5, "1B"},
           {330, "1"},
           {100, "AcDbSymbolTableRecord"},
           {100, "AcDbBlockTableRecord"},
           {2, "*Paper_Space"},
           {0, "ENDTAB"},
           {0, "ENDSEC"},
           {0, "SECTION"},
           {2, "BLOCKS"}});
    d.add({{0, "BLOCK"},
           {5, "20"},
           {330, "1F"},
           {100, "AcDbEntity"},
           {8, "0"},
           {100, "AcDbBlockBegin"},
           {2, "*Model_Space"},
           {70, "0"},
           {10, "0.0"},
           {20, "0.0"},
           {30, "0.0"},
           {3, "*Model_Space"},
           {1, ""},
           {0, "ENDBLK"},
           {5, "21"},
           {330, "1F"},
           {100, "AcDbEntity"},
           {8, "0"},
           {100, "AcDbBlockEnd"}});
    d.add({{0, "BLOCK"},
           {5, "1C"},
           {330, "1B"},
           {100, "AcDbEntity"},
           {67, "1"},
           {8, "0"},
           {100, "AcDbBlockBegin"},
           {2, "*Paper_Space"},
           {70, "0"},
           {10, "0.0"},
           {20, "0.0"},
           {30, "0.0"},
           {3, "*Paper_Space"},
           {1, ""},
           {0, "ENDBLK"},
           {5, "1D"},
           {330, "1B"},
           {67, "1"},
           {100, "AcDbEntity"},
           {8, "0"},
           {100, "AcDbBlockEnd"}});
    for (const std::string& name : arrowBlockNames()) {
        d.beginBlock(name, 0);
        if (name == "_NONE")
            d.endBlock();
        else if (name.find("FILLED") != std::string::npos)
            d.solid({{-1, 0.1667}, {0, 0}, {-1, -0.1667}, {-1, -0.1667}})
                .line(-1, 0, -1.5, 0)
                .endBlock();
        else if (name.find("DOT") != std::string::npos || name.find("ORIGIN") != std::string::npos)
            d.entity("CIRCLE", "AcDbCircle", {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "0.5"}})
                .line(-0.5, 0, -1, 0)
                .endBlock();
        else
            d.line(-1, 0.1667, 0, 0).line(0, 0, -1, -0.1667).endBlock();
    }
    d.add({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    d.line(0, 0, 100, 0);
    d.insert("_CLOSED", 0, 0, 180).insert("_ARCHTICK", 100, 0, 0).insert("_DOT", 50, 0, 0);
    return d.objectsAndEnd(true).str();
}

std::string compareScript()
{
    return (fs::path(TVX_SOURCE_DIR) / "tests/platform/host/dxf/compare_dxf.py").string();
}

// Opens and saves a drawing through cadhost as a new user; the saved text, empty on failure.
std::string openAndSave(const fs::path& original, const std::string& script = "")
{
    TempFolder folder;
    TempFolder home;
    const fs::path saved = folder / "saved.dxf";
    const CadhostResult run = runCadhostFresh(folder, home.path(), script,
                                              {"-i", original.string(), "-o", saved.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    return fs::exists(saved) ? readText(saved) : std::string();
}

} // namespace

TEST(ForeignDrawings, AnR14DimensionDrawingAndAnR2018DrawingComeBackAsTheyWere)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    TempFolder folder;
    for (const auto& [name, text] : {std::pair{"r14-dimensions.dxf", r14DimensionDrawing()},
                                     std::pair{"r2018-degrees.dxf", r2018DegreeDrawing()}}) {
        SCOPED_TRACE(name);
        const fs::path original = folder / name;
        std::ofstream(original, std::ios::binary) << text;
        const std::string saved = openAndSave(original);
        ASSERT_FALSE(saved.empty());
        const fs::path savedFile = folder / (std::string("saved-") + name);
        std::ofstream(savedFile, std::ios::binary) << saved;
        EXPECT_EQ(expectTextsAsRead(text, saved), textsByHandle(text).size());
        // Another program finds every block with every entity, and the texts.
        const tvxtest::PythonRun compared =
            tvxtest::runPythonChecker(compareScript(), {original.string(), savedFile.string()});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
        EXPECT_EQ(independentCheck(savedFile), "");
    }
    // The arrow blocks by name, with their entities, in the saved R14 drawing.
    const fs::path r14 = folder / "saved-r14-dimensions.dxf";
    const tvxtest::PythonRun blocks = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "for n in ['_ARCHTICK', '_BOXBLANK', '_BOXFILLED', '_CLOSED', '_CLOSEDFILLED',"
        " '_DOTBLANK', '_OPEN']:\n"
        "    print(n, ' '.join(e.dxftype() for e in d.blocks[n]))\n",
        {r14.string()});
    EXPECT_EQ(blocks.output, "_ARCHTICK LWPOLYLINE\n"
                             "_BOXBLANK LWPOLYLINE LINE\n"
                             "_BOXFILLED SOLID LINE\n"
                             "_CLOSED LWPOLYLINE LINE\n"
                             "_CLOSEDFILLED SOLID LINE\n"
                             "_DOTBLANK CIRCLE LINE\n"
                             "_OPEN LINE LINE LINE\n");
}

TEST(ForeignDrawings, EveryDrawingOfTheSharedCorpusKeepsItsTextsAndBlocksThroughCadhost)
{
    const fs::path corpus = tvxtest::testdataDir() / "dxf-real";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << corpus << " is not present";
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".dxf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    TempFolder folder;
    size_t texts = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string original = readText(file);
        const std::string saved = openAndSave(file);
        if (saved.empty())
            continue;
        const fs::path savedFile = folder / file.filename();
        std::ofstream(savedFile, std::ios::binary) << saved;
        // Texts byte for byte where the save is a file of the same kind; a binary file, and one
        // that had to become UTF-8 (an R12 drawing with names outside ASCII), has its texts
        // compared as characters by the other program.
        if (original.rfind("AutoCAD Binary DXF", 0) != 0 &&
            (releaseOf(original) >= "AC1021") == (releaseOf(saved) >= "AC1021"))
            texts += expectTextsAsRead(original, saved);
        const tvxtest::PythonRun compared =
            tvxtest::runPythonChecker(compareScript(), {file.string(), savedFile.string()});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
    }
    std::printf("%zu drawings, %zu texts byte for byte, in %.1f s\n", files.size(), texts,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// A drawing whose header holds values the host's commands and dialogs refuse: each is named
// with its value when the drawing is opened, the defaults are shown and used (the units dialog,
// TIME, a distance) and saved, and lengths in architectural units come out with every digit.
TEST(ForeignDrawings, HeaderValuesTheCommandsRefuseAreNamedAndReplacedByTheirDefaults)
{
    TempFolder folder;
    TempFolder home;
    const fs::path original = folder / "hostile.dxf";
    std::ofstream(original, std::ios::binary) << dxfOf(
        {{0, "SECTION"},  {2, "HEADER"},    {9, "$ACADVER"}, {1, "AC1015"},   {9, "$TDCREATE"},
         {40, "1.5e300"}, {9, "$TDUPDATE"}, {40, "nan"},     {9, "$LUNITS"},  {70, "4"},
         {9, "$LUPREC"},  {70, "32000"},    {9, "$AUPREC"},  {70, "-7"},      {9, "$PDMODE"},
         {70, "99999"},   {9, "$INSUNITS"}, {70, "9999"},    {9, "$ANGBASE"}, {50, "1e308"},
         {0, "ENDSEC"},   {0, "EOF"}});
    const fs::path saved = folder / "saved.dxf";
    const std::string script = "#dialog Units | @describe= | OK\n"
                               "UNITS\n"
                               "TIME\n"
                               "\n"
                               "DIST\n"
                               "0,0\n"
                               "1152921504606846976,0\n";
    const CadhostResult run = runCadhostFresh(
        folder, home.path(), script, {"--verbose", "-i", original.string(), "-o", saved.string()});
    ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
    for (const char* said : {
             "needed 7 repair(s):",
             "$TDCREATE 1.5e300 is no number from 0 to 5373484.5; it is left out",
             "$TDUPDATE nan is no number from 0 to 5373484.5; it is left out",
             "$LUPREC 32000 is no whole number from 0 to 8; the default 4 is used",
             "$AUPREC -7 is no whole number from 0 to 8; the default 0 is used",
             "$PDMODE 99999 is no point style (0 to 4, plus 32 for a circle, 64 for a square); the "
             "default 0 is used",
             "$INSUNITS 9999 is no whole number from 0 to 20; the default 4 is used",
             "$ANGBASE 1e308 is no number from -1000000 to 1000000; the default 0 is used",
             // The dialog shows what the drawing now has.
             "LUPREC (Length precision) = 4",
             "AUPREC (Angle precision) = 0",
             "ANGBASE (Direction of angle 0 (radians)) = 0",
             "INSUNITS (Insertion scale) = 4",
             "Created:                not recorded in the drawing",
             "Last updated:           not recorded in the drawing",
             // 2^60 inches: 96076792050570581 feet and 4 inches, to 1/16 inch.
             "Distance = 96076792050570581'-4\",",
         }) {
        EXPECT_TRUE(run.hasLine(said)) << said << "\n" << run.transcript;
    }
    auto db = readDrawing(saved);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->insunits(), 4);
    const std::string text = readText(saved);
    for (const char* kept : {"$LUPREC\n 70\n4\n", "$AUPREC\n 70\n0\n", "$PDMODE\n 70\n0\n",
                             "$ANGBASE\n 50\n0.0\n", "$LUNITS\n 70\n4\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_EQ(text.find("$TDCREATE"), std::string::npos);
    EXPECT_EQ(independentCheck(saved), "");
}

// Blocks an older writer defined without listing them in its block records are kept: records are
// made for them, the repair says so with their count and names, and the saved drawing holds every
// arrow block with its entities, read strictly and audited clean by another program.
TEST(ForeignDrawings, BlocksDefinedWithoutABlockRecordAreKeptWithRecordsMadeForThem)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    std::string names;
    for (const std::string& name : arrowBlockNames())
        names += (names.empty() ? "" : ", ") + name;
    std::string expected;
    for (const std::string& name : arrowBlockNames())
        expected +=
            name +
            (name == "_NONE"                            ? ""
             : name.find("FILLED") != std::string::npos ? " SOLID LINE"
             : name.find("DOT") != std::string::npos || name.find("ORIGIN") != std::string::npos
                 ? " CIRCLE LINE"
                 : " LINE LINE") +
            "\n";
    // The header's next handle as the writer counted it, and one it counted too low: the records
    // made take no handle that the file gives an object further on.
    for (const char* seed : {"2000", "30"}) {
        SCOPED_TRACE(std::string("$HANDSEED ") + seed);
        TempFolder folder;
        TempFolder home;
        const fs::path original = folder / "pfeile.dxf";
        std::ofstream(original, std::ios::binary) << recordlessArrowsDrawing(seed);
        const fs::path saved = folder / "saved.dxf";
        const CadhostResult run = runCadhostFresh(folder, home.path(), "",
                                                  {"-i", original.string(), "-o", saved.string()});
        ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("Reading " + original.string() +
                                " needed 1 repair(s):\n  20 block(s) defined without a block "
                                "record were given one: " +
                                names + "\n"))
            << run.transcript;
        EXPECT_EQ(independentCheck(saved), "");
        expectWithinGuards(run, "twenty record-less blocks", 20.0, 300);

        // Read strictly (not recovered), each arrow block is there with what it draws.
        const tvxtest::PythonRun blocks = tvxtest::runPythonSnippet(
            "import sys, ezdxf\n"
            "d = ezdxf.readfile(sys.argv[1])\n"
            "names = sorted(b.name for b in d.blocks if not b.name.startswith('*'))\n"
            "for n in names:\n"
            "    print(' '.join([n] + [e.dxftype() for e in d.blocks[n]]))\n"
            "a = d.audit()\n"
            "print(len(a.errors), 'errors', len(a.fixes), 'fixes')\n",
            {saved.string()});
        EXPECT_EQ(blocks.output, expected + "0 errors 0 fixes\n");

        // Saved again, nothing is left to repair and nothing changes.
        const fs::path again = folder / "again.dxf";
        const CadhostResult second =
            runCadhostFresh(folder, home.path(), "", {"-i", saved.string(), "-o", again.string()});
        ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
        EXPECT_FALSE(second.hasLine("repair")) << second.transcript;
        EXPECT_TRUE(readText(again) == readText(saved)) << "the second save differs";
    }
}
