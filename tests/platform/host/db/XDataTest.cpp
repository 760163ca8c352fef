// Extended data: sections per application, filters, binary chunks and registration.
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

using namespace host::db;

namespace {

// Tests the extended data an entity carries for several applications: replacing and removing
// sections, reading with filters, refusing bad input and returning values unchanged. The fixture
// registers the applications first, since data for an unregistered one is refused, and then adds
// one line that the tests write to and read from. Small helpers build a section, which is an
// application name followed by its data, and join sections into one buffer. Comparisons are on
// whole buffers, so the order of sections and groups counts too.
class XDataTest : public ::testing::Test {
protected:
    XDataTest()
    {
        setWorkingDatabase(&db);
        for (const char* app : {"TARVEX", "TVX_TW_BT", "TARVEX_DRE", "OTHER"})
            db.registerApp(app);
        line = *db.appendToModelSpace(std::make_unique<Line>());
    }
    // Clears the working database while db is still alive; members are destroyed only after this
    // body.
    ~XDataTest() override { setWorkingDatabase(nullptr); }

    // Reaches the line through its id without an ObjectPtr, relying on the constructor having
    // stored a Line there.
    Line& open() { return *cast<Line>(line.object()); }

    static ResultBuffer section(const char* app, const char* text)
    {
        return {TypedValue(1001, app), TypedValue(1000, text)};
    }

    Database db;
    ObjectId line;
};

// Keeps the order of its arguments, which matters because xData returns sections in stored order.
ResultBuffer join(std::initializer_list<ResultBuffer> parts)
{
    ResultBuffer out;
    for (const ResultBuffer& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST_F(XDataTest, SettingOneApplicationReplacesOnlyItsSection)
{
    ASSERT_TRUE(open().setXData(join({section("TARVEX", "a"), section("TVX_TW_BT", "b")})).ok());
    ASSERT_TRUE(open().setXData(section("tarvex", "c")).ok()) << "names compare case-insensitively";
    // The replaced section keeps its first place but takes on the new spelling of the name.
    EXPECT_EQ(open().xData(), join({section("tarvex", "c"), section("TVX_TW_BT", "b")}));

    // A bare application name removes that section only.
    ASSERT_TRUE(open().setXData({TypedValue(1001, "TVX_TW_BT")}).ok());
    EXPECT_EQ(open().xData(), section("tarvex", "c"));
    EXPECT_FALSE(open().hasXData("TVX_TW_BT"));
}

TEST_F(XDataTest, ReadsWithApplicationFilter)
{
    ASSERT_TRUE(open()
                    .setXData(join({section("TARVEX", "a"), section("TVX_TW_BT", "b"),
                                    section("TARVEX_DRE", "c"), section("OTHER", "d")}))
                    .ok());
    struct Row {
        const char* name;
        std::vector<std::string> apps;
        ResultBuffer expected;
    };
    // The "all" row reads the line's data while the table is built, so the data has to be set
    // beforehand.
    const Row rows[] = {
        {"one", {"TVX_TW_BT"}, section("TVX_TW_BT", "b")},
        {"two in stored order",
         {"OTHER", "TARVEX"},
         join({section("TARVEX", "a"), section("OTHER", "d")})},
        {"all", {"*"}, open().xData()},
        {"wildcard", {"TARVEX*"}, join({section("TARVEX", "a"), section("TARVEX_DRE", "c")})},
        {"unknown", {"NOPE"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(open().xData(r.apps), r.expected);
    }
    // Without a '*' the name must match in full: two groups come back, not the four that "TARVEX*"
    // would give.
    EXPECT_EQ(open().xData("TARVEX").size(), 2u);
}

TEST_F(XDataTest, RefusesBadDataAndChangesNothing)
{
    ASSERT_TRUE(open().setXData(section("TARVEX", "keep")).ok());
    // One byte over the limit of 127, the smallest size that must be refused.
    BinaryChunk big(128, 0xAB);
    struct Row {
        const char* name;
        ResultBuffer groups;
        ErrorStatus status;
    };
    const Row rows[] = {
        {"unregistered application", section("UNKNOWN_APP", "x"), ErrorStatus::RegappIdNotFound},
        {"no application first", {TypedValue(1000, "x")}, ErrorStatus::InvalidInput},
        {"binary chunk over 127 bytes",
         {TypedValue(1001, "TARVEX"), TypedValue(1004, big)},
         ErrorStatus::InvalidInput},
        {"unbalanced brace",
         {TypedValue(1001, "TARVEX"), TypedValue(1002, "{")},
         ErrorStatus::InvalidInput},
        {"closing brace first",
         {TypedValue(1001, "TARVEX"), TypedValue(1002, "}")},
         ErrorStatus::InvalidInput},
        {"not an xdata code",
         {TypedValue(1001, "TARVEX"), TypedValue(8, "0")},
         ErrorStatus::InvalidInput},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Status s = open().setXData(r.groups);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().code, static_cast<int>(r.status));
        // Most rows address the very section that is stored, so a partly applied write would show
        // up here.
        EXPECT_EQ(open().xData(), section("TARVEX", "keep"));
    }
}

TEST_F(XDataTest, KeepsBinaryChunksNestingAndHandles)
{
    // The largest chunk allowed.
    BinaryChunk chunk127(127);
    // The product wraps at 256, for example 86 * 3 = 258 becomes 2, so the bytes vary and include
    // zero and values above 127.
    for (std::size_t i = 0; i < chunk127.size(); ++i)
        chunk127[i] = static_cast<std::uint8_t>(i * 3);
    // The braces nest two deep and balance. Two binary groups follow each other and must stay
    // separate, and 70000 does not fit into 16 bits.
    ResultBuffer record = {TypedValue(1001, "TARVEX"),
                           TypedValue(1002, "{"),
                           TypedValue(1000, "Heizkoerper"),
                           TypedValue(1002, "{"),
                           TypedValue(1070, 12),
                           TypedValue(1002, "}"),
                           TypedValue(1002, "}"),
                           TypedValue(1005, line.handle()),
                           TypedValue(1004, chunk127),
                           TypedValue(1004, BinaryChunk{1, 2, 3}),
                           TypedValue(1071, 70000),
                           TypedValue(1040, 0.11335),
                           TypedValue(1010, host::geom::Point3d(1, 2, 3))};
    ASSERT_TRUE(open().setXData(record).ok());
    ResultBuffer back = open().xData("TARVEX");
    EXPECT_EQ(back, record);
    // Counting from 0, group 7 is the handle, 8 the long chunk and 10 the value 70000.
    EXPECT_EQ(back[7].asHandle(), line.handle());
    EXPECT_EQ(back[8].asBinary(), chunk127);
    EXPECT_EQ(back[10].type(), ValueType::Int32);
    // The group code sets the integer's width: 1070 holds 16 bits and 1071 holds 32, though both
    // were given plain integers.
    EXPECT_EQ(TypedValue(1070, 12).type(), ValueType::Int16);
}
