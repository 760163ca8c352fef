// Tests of the DXF group stream: value types, number forms, text escapes, error lines.
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/GroupType.h"
#include "platform/host/dxf/GroupWriter.h"
#include "platform/host/dxf/TextCodec.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace host::dxf {
namespace {

TEST(GroupType, FollowsTheCodeRanges)
{
    struct Row {
        int code;
        GroupType type;
    };
    const Row rows[] = {
        {0, GroupType::String},     {2, GroupType::String},    {5, GroupType::Handle},
        {9, GroupType::String},     {10, GroupType::Double},   {39, GroupType::Double},
        {40, GroupType::Double},    {59, GroupType::Double},   {60, GroupType::Int16},
        {79, GroupType::Int16},     {90, GroupType::Int32},    {99, GroupType::Int32},
        {100, GroupType::String},   {102, GroupType::String},  {105, GroupType::Handle},
        {110, GroupType::Double},   {149, GroupType::Double},  {160, GroupType::Int64},
        {169, GroupType::Int64},    {170, GroupType::Int16},   {179, GroupType::Int16},
        {210, GroupType::Double},   {239, GroupType::Double},  {270, GroupType::Int16},
        {289, GroupType::Int16},    {290, GroupType::Bool},    {299, GroupType::Bool},
        {300, GroupType::String},   {309, GroupType::String},  {310, GroupType::Binary},
        {319, GroupType::Binary},   {320, GroupType::Handle},  {330, GroupType::Handle},
        {369, GroupType::Handle},   {370, GroupType::Int16},   {389, GroupType::Int16},
        {390, GroupType::Handle},   {399, GroupType::Handle},  {400, GroupType::Int16},
        {409, GroupType::Int16},    {410, GroupType::String},  {419, GroupType::String},
        {420, GroupType::Int32},    {429, GroupType::Int32},   {430, GroupType::String},
        {439, GroupType::String},   {440, GroupType::Int32},   {459, GroupType::Int32},
        {460, GroupType::Double},   {469, GroupType::Double},  {470, GroupType::String},
        {479, GroupType::String},   {480, GroupType::Handle},  {481, GroupType::Handle},
        {999, GroupType::Comment},  {1000, GroupType::String}, {1003, GroupType::String},
        {1004, GroupType::Binary},  {1005, GroupType::Handle}, {1009, GroupType::String},
        {1010, GroupType::Double},  {1059, GroupType::Double}, {1060, GroupType::Int16},
        {1070, GroupType::Int16},   {1071, GroupType::Int32},  {80, GroupType::Invalid},
        {1072, GroupType::Invalid}, {-3, GroupType::Invalid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(groupType(row.code), row.type);
    }
}

TEST(GroupWriter, FormatsCodesAndNumbers)
{
    std::string out;
    GroupWriter w(out);
    w.writeRaw(0, "LINE");
    w.writeDouble(10, 10.0);
    w.writeDouble(20, -0.5);
    w.writeDouble(30, 0.1);
    w.writeDouble(40, 1e20);
    w.writeInt(70, -32768);
    w.writeInt(160, std::numeric_limits<int64_t>::min());
    w.writeHandle(5, 0x2A);
    w.writeHandle(330, 0);
    w.writeBool(290, true);
    const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    w.writeBinary(1004, bytes);
    EXPECT_EQ(out, "  0\nLINE\n"
                   " 10\n10.0\n"
                   " 20\n-0.5\n"
                   " 30\n0.1\n"
                   " 40\n1e+20\n"
                   " 70\n-32768\n"
                   "160\n-9223372036854775808\n"
                   "  5\n2A\n"
                   "330\n0\n"
                   "290\n1\n"
                   "1004\n00AB7F\n");
}

TEST(GroupWriter, DoublesReadBackBitIdentical)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             1.0 / 3.0,
                             -123456.789,
                             1e-300,
                             5e-324,
                             1.7e308,
                             3.14159265358979,
                             2.0 / 3.0 * 1e6,
                             1e15 + 0.5};
    for (double v : values) {
        std::string out;
        GroupWriter::appendDouble(out, v);
        SCOPED_TRACE(out);
        double back = 1.0;
        ASSERT_TRUE(GroupReader::parseDouble(out, back));
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    }
}

// Every double is written in the standard shortest form (".0" added to integral ones): short
// decimals, which are formatted by hand, at the edges where the exponent form becomes shorter,
// and values that only look short.
TEST(GroupWriter, DoublesAreWrittenInTheStandardShortestForm)
{
    auto standard = [](double v) {
        char buf[40];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        std::string text(buf, end);
        if (std::isfinite(v) && text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.001,
                                  -0.001,
                                  0.0009999,
                                  0.005,
                                  0.0001,
                                  99999.0,
                                  100000.0,
                                  1e5 + 0.5,
                                  12345678.25,
                                  999999999.5,
                                  1e9,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.675,
                                  1e15 / 7,
                                  123456.000001,
                                  0.000123,
                                  -7.5e-3,
                                  4503599627370497.0,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Coordinates as drawings hold them: whole, halves, millimetres, micrometres, and their sums.
    for (int i = -3000; i <= 3000; ++i)
        for (double scale : {1.0, 0.5, 0.125, 0.001, 0.000001, 7.3, 1000.25})
            values.push_back(i * scale);
    for (int i = 0; i < 2000; ++i)
        values.push_back(i * 0.1 + i * 0.01);
    for (double v : values) {
        std::string out;
        GroupWriter::appendDouble(out, v);
        EXPECT_EQ(out, standard(v)) << v;
    }
}

// Decimals in every form a file may hold read to the same bits as the standard conversion:
// short ones, ones at the edge of the exact range (2^53, 10^22), ones past it, and forms that are
// not plain decimals at all.
TEST(GroupReader, DecimalsReadToTheBitsOfTheStandardConversion)
{
    auto standard = [](std::string_view text, double& out) {
        const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size();
    };
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.0",
                                      "1500",
                                      "-12.375",
                                      "0.1",
                                      "0.3",
                                      "123456.789",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "9007199254740992.5",
                                      "0.9007199254740993",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1.5e3",
                                      "1E-5",
                                      ".5",
                                      "5.",
                                      "-.5",
                                      "-",
                                      ".",
                                      "1..2",
                                      "1.2.3",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      "1,5",
                                      "00012.50",
                                      "-0000.0001"};
    // Random decimals of every length and point position, negative ones among them.
    uint64_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < 20000; ++i) {
        const int length = 1 + static_cast<int>(random() % 20);
        std::string digits;
        for (int k = 0; k < length; ++k)
            digits += static_cast<char>('0' + random() % 10);
        const size_t point = random() % (digits.size() + 1);
        if (point > 0 && point < digits.size())
            digits.insert(point, ".");
        texts.push_back((random() % 2 ? "-" : "") + digits);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        double expected = 7.0, got = 7.0;
        const bool expectedOk = standard(text, expected);
        ASSERT_EQ(GroupReader::parseDouble(text, got), expectedOk);
        if (expectedOk) {
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
        }
    }
}

TEST(TextCodec, EncodesOutsideAsciiAsEscapes)
{
    struct Row {
        const char* utf8;
        const char* file;
    };
    const Row rows[] = {
        {"PIPES", "PIPES"},
        {"Größe Ø50", "Gr\\U+00F6\\U+00DFe \\U+00D850"},
        {"ß", "\\U+00DF"},
        {"²", "\\U+00B2"},
        {"€", "\\U+20AC"},
        {"a\nb\tc", "a\\U+000Ab\\U+0009c"},
        {"\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"}, // beyond the basic plane: surrogate pair
        {"C:\\U+0041", "C:\\U+005CU+0041"},       // a literal backslash that looks like an escape
        {"C:\\Users\\x", "C:\\Users\\x"},         // other backslashes stay
        {"%%c50 {\\fArial;}", "%%c50 {\\fArial;}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(encodeDxfText(row.utf8), row.file);
        EXPECT_EQ(decodeDxfText(row.file, Codepage::Windows1252), row.utf8);
    }
}

TEST(TextCodec, DecodesCodepageBytesThatAreNotUtf8)
{
    struct Row {
        const char* raw;
        Codepage codepage;
        const char* utf8;
    };
    const Row rows[] = {
        {"Gr\xF6\xDF"
         "e \xD8"
         "50",
         Codepage::Windows1252, "Größe Ø50"},
        {"\x80 \x96", Codepage::Windows1252, "€ –"},
        {"Größe", Codepage::Windows1252, "Größe"}, // valid UTF-8 stays as it is
        {"\\u+00b2", Codepage::Windows1252, "²"},
        {"x\xB2", Codepage::Utf8Only, "x\xEF\xBF\xBD"},
        {"\\U+D83D alone", Codepage::Windows1252, "\xEF\xBF\xBD alone"},
        {"\\U+12", Codepage::Windows1252, "\\U+12"}, // too short to be an escape
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(decodeDxfText(row.raw, row.codepage), row.utf8);
    }
    bool known = false;
    EXPECT_EQ(codepageFromName("ansi_1252", &known), Codepage::Windows1252);
    EXPECT_TRUE(known);
    EXPECT_EQ(codepageFromName("", &known), Codepage::Windows1252);
    EXPECT_TRUE(known);
    EXPECT_EQ(codepageFromName("UTF-8", &known), Codepage::Utf8Only);
    EXPECT_TRUE(known);
}

TEST(TextCodec, DecodesTheCodePageTheFileNames)
{
    struct Row {
        const char* name;
        const char* raw;
        const char* utf8;
    };
    const Row rows[] = {
        // Polish and Czech in Central European Windows.
        {"ANSI_1250", "\xA3\xF3\x64\x9F", "Łódź"},
        {"ANSI_1250", "\x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2", "Žluťoučký kůň"},
        // An escape and a code-page byte in one text.
        {"ansi_1250", "\\U+00B0 \xB9", "° ą"},
        {"ANSI_1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"ANSI_1253", "\xE1\xE2\xE3", "αβγ"},
        {"ANSI_1254", "\xFE\xF0", "şğ"},
        {"ANSI_1257", "\xE0\xE8", "ąč"},
        {"ANSI_874", "\xA1", "ก"},
        {"DOS850", "\x81\x94", "üö"},
        {"ISO8859-2", "\xA3\xB1", "Łą"},
        // Double-byte code pages: a pair is one character, a trail byte may be a backslash or
        // an ASCII letter and is no escape and no character of its own.
        {"ANSI_932", "\x93\xFA\x96\x7B", "日本"},
        {"ANSI_932", "\x95\x5CU+0041", "表U+0041"},
        {"ANSI_936", "\xD6\xD0\xCE\xC4", "中文"},
        {"ANSI_949", "\xC7\xD1\xB1\xDB", "한글"},
        {"ANSI_950", "\xA4\xA4\xA4\xE5", "中文"},
        // A lead byte at the end, or before a byte that makes no pair, stands for nothing known.
        {"ANSI_936", "a\xD6", "a\xEF\xBF\xBD"},
        {"ANSI_932", "\x81 A", "\xEF\xBF\xBD A"},
        // A text that is UTF-8 as a whole stays UTF-8, as some writers put it into such files.
        {"ANSI_1250", "Łódź", "Łódź"},
        {"ANSI_932", "日本", "日本"},
        // One byte that is no UTF-8 makes the whole text the code page's.
        {"ANSI_1252", "\xC3\xA4\xB0", "Ã¤°"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.utf8);
        bool known = false;
        const Codepage codepage = codepageFromName(row.name, &known);
        EXPECT_TRUE(known);
        EXPECT_EQ(decodeDxfText(row.raw, codepage), row.utf8);
    }
    EXPECT_TRUE(codepageFromName("ANSI_936").isDoubleByte());
    EXPECT_FALSE(codepageFromName("ANSI_1250").isDoubleByte());
    EXPECT_EQ(codepageFromName("ANSI_1250"), codepageFromName("ansi_1250"));
    // Names this reader cannot read are read as ANSI_1252, and the caller is told.
    for (const char* name : {"UNDEFINED", "ANSI_", "ANSI_99999", "ANSI_12a", "DOS"}) {
        SCOPED_TRACE(name);
        bool known = true;
        EXPECT_EQ(codepageFromName(name, &known), Codepage::Windows1252);
        EXPECT_FALSE(known);
    }
}

TEST(GroupReader, ReadsTypedValuesTolerantOfCrlfAndSpaces)
{
    const std::string text = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n 10\r\n 1.5 \r\n"
                             "70\n-3\n5\n1F\n290\n1\n1000\n  keep spaces \n999\ncomment\n"
                             " 71\n1.0\n";
    GroupReader r(text);
    auto g = r.next();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->is(0, "SECTION"));
    EXPECT_EQ(g->line, 1u);
    g = r.next();
    EXPECT_TRUE(g->is(2, "HEADER"));
    EXPECT_EQ(g->line, 3u);
    g = r.next();
    EXPECT_EQ(g->code, 10);
    EXPECT_EQ(g->real, 1.5);
    g = r.next();
    EXPECT_EQ(g->integer, -3);
    g = r.next();
    EXPECT_EQ(g->code, 5);
    EXPECT_EQ(g->handle(), 0x1Fu);
    g = r.next();
    EXPECT_EQ(g->integer, 1);
    g = r.next();
    EXPECT_EQ(g->value, "  keep spaces ");
    g = r.next(); // the comment is passed over
    EXPECT_EQ(g->code, 71);
    EXPECT_EQ(g->integer, 1); // integral value in real form
    EXPECT_EQ(r.comments(), 1u);
    EXPECT_FALSE(r.next());
    EXPECT_FALSE(r.failed());
}

// Numbers in the forms writers use: signs, blanks, integers in real form, handles in either case;
// a handle that is no hexadecimal number is kept as text with a note.
TEST(GroupReader, ReadsNumbersInTheFormsWritersUse)
{
    struct Row {
        const char* text;
        int64_t integer;
        double real;
        size_t notes;
    };
    const Row rows[] = {
        {" 70\n+ 5\n", 5, 0, 0},
        {" 70\n  +7 \n", 7, 0, 0},
        {" 70\n2.0\n", 2, 0, 0},
        {" 70\n-12\r\n", -12, 0, 0},
        {" 10\n+2.5\n", 0, 2.5, 0},
        {" 10\n -0.125\n", 0, -0.125, 0},
        {" 10\n1e3\n", 0, 1000, 0},
        {"  5\n1f\n", 0x1F, 0, 0},
        {"  5\nABCDEF0123456789\n", static_cast<int64_t>(0xABCDEF0123456789u), 0, 0},
        {"  5\n+1F\n", 0, 0, 1},
        {"  5\n0x1F\n", 0, 0, 1},
        {"  5\n1FFFFFFFFFFFFFFFF\n", 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        GroupReader r(row.text);
        const std::optional<Group> g = r.next();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->integer, row.integer);
        EXPECT_EQ(g->real, row.real);
        EXPECT_EQ(r.notes().size(), row.notes);
        EXPECT_FALSE(r.failed());
    }
    for (const char* bad : {" 70\n+ 5x\n", " 70\n1.5\n", " 10\n+ 2.5\n", " 10\n1.5.\n"}) {
        GroupReader r(bad);
        EXPECT_FALSE(r.next()) << bad;
        EXPECT_TRUE(r.failed()) << bad;
    }
}

TEST(GroupReader, ReportsMalformedInputWithItsLine)
{
    struct Row {
        const char* name;
        const char* text;
        int code;
        const char* line;
    };
    const Row rows[] = {
        {"code not numeric", "0\nSECTION\nabc\nHEADER\n", kErrorMalformed, "line 3:"},
        {"value missing", "0\nSECTION\n2\nHEADER\n10\n", kErrorTruncated, "line 5:"},
        {"real not a number", "0\nLINE\n10\n1.5x\n", kErrorMalformed, "line 4:"},
        {"int32 not a number", "0\nLINE\n90\n12abc\n", kErrorMalformed, "line 4:"},
        {"int16 as text", "0\nLINE\n70\nseven\n", kErrorMalformed, "line 4:"},
        {"empty code line", "0\nLINE\n\n1\n", kErrorMalformed, "line 3:"},
        // Codes are 16 bits wide (a binary file has no room for more). Cut to 16 bits, 65536 and
        // -2147483648 became 0: data holding them were written back as the start of an object.
        {"code past 16 bits", "0\nXRECORD\n65536\nX\n", kErrorMalformed, "line 3:"},
        {"code past 16 bits, careful path", "0\nXRECORD\n  -2147483648\r\nX\n", kErrorMalformed,
         "line 3:"},
        {"code 32768", "0\nXRECORD\n32768\nX\n", kErrorMalformed, "line 3:"},
        {"code below -32768", "0\nXRECORD\n-32769\nX\n", kErrorMalformed, "line 3:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupReader r(row.text);
        while (r.next()) {
        }
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.error()->code, row.code);
        EXPECT_EQ(r.error()->message.rfind(row.line, 0), 0u) << r.error()->message;
    }
}

TEST(GroupReader, TextWhereAHandleStandsIsKeptWithANote)
{
    GroupReader r("0\nDIMENSION\n340\nStandard\n5\n1F\n");
    ASSERT_TRUE(r.next());
    auto g = r.next();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->value, "Standard");
    EXPECT_EQ(g->handle(), 0u);
    EXPECT_EQ(r.next()->handle(), 0x1Fu);
    EXPECT_FALSE(r.failed());
    ASSERT_EQ(r.notes().size(), 1u);
    EXPECT_EQ(r.notes()[0].rfind("line 4: value \"Standard\" of group code 340", 0), 0u);
}

TEST(GroupReader, PeekAndUnreadReturnTheSameGroup)
{
    GroupReader r("0\nA\n0\nB\n");
    EXPECT_TRUE(r.peek()->is(0, "A"));
    auto a = r.next();
    EXPECT_TRUE(a->is(0, "A"));
    r.unread(*a);
    EXPECT_TRUE(r.next()->is(0, "A"));
    EXPECT_TRUE(r.next()->is(0, "B"));
    EXPECT_FALSE(r.peek());
}

namespace fs = std::filesystem;

fs::path writeTextFile(const std::string& name, int groups)
{
    const fs::path path =
        fs::temp_directory_path() / ("tvx_groups_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < groups; ++i)
        out << "  1\nText value number " << i << " of the test file\n";
    return path;
}

bool resident(const char* at)
{
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char state = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) / page * page);
    return ::mincore(start, page, &state) == 0 && (state & 1) != 0;
}

// A file read piece by piece gives every group whole, also those across the seams of its
// pieces; what the reader let go of is handed back, and without that every value stays.
TEST(GroupReader, FileTextReadsAcrossPiecesAndHandsBackWhatWasLetGo)
{
    constexpr int kGroups = 1'200'000; // about 60 MB: several pieces, several hand-backs
    const fs::path path = writeTextFile("pieces.dxf", kGroups);
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "letting go" : "keeping all");
        auto file = FileText::open(path);
        ASSERT_TRUE(file.ok()) << file.error().message;
        GroupReader reader(**file);
        std::vector<std::string_view> early;
        int count = 0;
        bool allRight = true;
        while (std::optional<Group> g = reader.next()) {
            const std::string expected =
                "Text value number " + std::to_string(count) + " of the test file";
            allRight = allRight && g->code == 1 && g->value == expected;
            if (count < 3)
                early.push_back(g->value);
            if (letGo)
                reader.letGoBefore(*g);
            ++count;
        }
        EXPECT_FALSE(reader.failed());
        EXPECT_TRUE(allRight);
        EXPECT_EQ(count, kGroups);
        ASSERT_EQ(early.size(), 3u);
        EXPECT_EQ(resident(early[0].data()), !letGo);
        if (!letGo) {
            EXPECT_EQ(early[0], "Text value number 0 of the test file");
            EXPECT_EQ(early[2], "Text value number 2 of the test file");
        }
    }
    fs::remove(path);
}

// Another program cutting the file short while it is read: a mapping of the file would crash
// the reader (SIGBUS); read into memory of its own, the reader fails with a message.
TEST(GroupReader, FileCutShortWhileItIsReadFailsWithAMessage)
{
    const fs::path path = writeTextFile("cut.dxf", 600'000); // about 30 MB: several pieces
    auto file = FileText::open(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    GroupReader reader(**file);
    ASSERT_TRUE(reader.next());
    fs::resize_file(path, 1 << 20);
    int count = 1;
    while (reader.next())
        ++count;
    ASSERT_TRUE(reader.failed());
    EXPECT_EQ(reader.error()->code, kErrorFile);
    EXPECT_NE(reader.error()->message.find("cut short while it was read"), std::string::npos)
        << reader.error()->message;
    EXPECT_LT(count, 600'000);
    fs::remove(path);
}

// A large text is split into groups ahead of the caller, on a thread of its own: the caller sees
// what it sees in a small one. Comments and notes after the end mark are not gathered until the
// caller reads on; the error after them comes with its line; a reader left early stops.
TEST(GroupReader, ALargeTextReadAheadGivesWhatASmallOneGives)
{
    constexpr int kFiller = 300'000; // about 14 MB
    std::string text;
    for (int i = 0; i < kFiller; ++i)
        text += "  1\nText value number " + std::to_string(i) + " of the test file\n";
    text += "999\nbefore the end\n  0\nEOF\n999\nafter the end\n  5\nXYZ\n 10\nnot a number\n";
    const size_t tail = 2 * kFiller; // lines before the tail
    const fs::path path =
        fs::temp_directory_path() / ("tvx_groups_" + std::to_string(::getpid()) + "_ahead.dxf");
    std::ofstream(path, std::ios::binary) << text;
    auto file = FileText::open(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    GroupReader fromFile(**file);
    GroupReader fromText(text);
    for (GroupReader* reader : {&fromFile, &fromText}) {
        SCOPED_TRACE(reader == &fromFile ? "file" : "text");
        int count = 0;
        bool allRight = true;
        std::optional<Group> g;
        while ((g = reader->next()) && g->code == 1) {
            allRight = allRight && g->value == "Text value number " + std::to_string(count) +
                                                   " of the test file";
            if (reader == &fromFile)
                reader->letGoBefore(*g);
            ++count;
        }
        EXPECT_TRUE(allRight);
        EXPECT_EQ(count, kFiller);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->is(0, "EOF"));
        EXPECT_EQ(g->line, tail + 3);
        EXPECT_EQ(reader->line(), tail + 5);
        EXPECT_EQ(reader->comments(), 1u);
        EXPECT_TRUE(reader->notes().empty());
        EXPECT_FALSE(reader->failed());

        g = reader->next();
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->is(5, "XYZ"));
        EXPECT_EQ(reader->comments(), 2u);
        ASSERT_EQ(reader->commentTexts().size(), 2u);
        EXPECT_EQ(reader->commentTexts()[1], "after the end");
        EXPECT_EQ(reader->notes().size(), 1u);
        EXPECT_FALSE(reader->next());
        ASSERT_TRUE(reader->failed());
        EXPECT_EQ(reader->error()->message,
                  "line " + std::to_string(tail + 10) +
                      ": value \"not a number\" of group code 10 is not a real number");
        EXPECT_FALSE(reader->next());
    }
    for (int stopAfter : {0, 1, 50'000}) {
        GroupReader early(text);
        for (int i = 0; i < stopAfter; ++i)
            ASSERT_TRUE(early.next());
    }
    fs::remove(path);
}

// The groups up to the next code 0 taken as a run are those next() gives one by one, with their
// lines, in a text read ahead (runs across the seams of its batches) and in a small one, up to
// the error that ends the text.
TEST(GroupReader, ARunUpToTheNextCodeZeroIsTheGroupsOneByOne)
{
    for (int units : {40, 200'000}) {
        SCOPED_TRACE(units);
        std::string text;
        for (int i = 0; i < units; ++i) {
            text += "  0\nPART\n";
            // Now and then a part of more groups than several batches read ahead hold.
            const int groups = i % 50'000 == 7 ? 20'000 : i % 9;
            for (int k = 0; k < groups; ++k)
                text += " 1\nvalue " + std::to_string(i) + "." + std::to_string(k) + "\n";
        }
        text += " 10\nnot a number\n";
        struct Seen {
            int code;
            std::string value;
            size_t line;
            bool operator==(const Seen&) const = default;
        };
        auto read = [&text](bool inRuns) {
            GroupReader reader(text);
            std::vector<Seen> seen;
            std::vector<Group> run;
            while (std::optional<Group> g = reader.next()) {
                seen.push_back({g->code, std::string(g->value), g->line});
                if (!inRuns)
                    continue;
                run.clear();
                // Held, as an entity's parts are while they are made.
                reader.hold();
                reader.takeUntilCodeZero(run);
                reader.release();
                for (const Group& r : run)
                    seen.push_back({r.code, std::string(r.value), r.line});
                // The next group is the one of code 0, the line after it as if it had been read.
                if (std::optional<Group> next = reader.peek()) {
                    EXPECT_EQ(next->code, 0);
                }
            }
            EXPECT_TRUE(reader.failed());
            return std::make_pair(seen, reader.failed() ? reader.error()->message : "");
        };
        const auto oneByOne = read(false);
        const auto inRuns = read(true);
        EXPECT_EQ(inRuns.first.size(), oneByOne.first.size());
        EXPECT_TRUE(inRuns.first == oneByOne.first);
        EXPECT_EQ(inRuns.second, oneByOne.second);
    }
}

// A file that cannot be opened, and an empty one, which gives no groups.
TEST(GroupReader, FileTextOfMissingAndEmptyFiles)
{
    EXPECT_FALSE(FileText::open("/nonexistent/tvx/plan.dxf").ok());
    const fs::path path = writeTextFile("empty.dxf", 0);
    auto file = FileText::open(path);
    ASSERT_TRUE(file.ok());
    GroupReader reader(**file);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failed());
    fs::remove(path);
}

TEST(GroupReader, ParsesBinaryHex)
{
    bool ok = false;
    EXPECT_EQ(GroupReader::parseBinary("00ab7F", &ok), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
    EXPECT_TRUE(ok);
    GroupReader::parseBinary("0G", &ok);
    EXPECT_FALSE(ok);
    GroupReader::parseBinary("ABC", &ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace host::dxf
