// The C-style result-buffer and entity functions.
#include "platform/host/db/Ads.h"
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

using namespace host::db;
using host::geom::Point3d;

namespace {

// The functions under test take no database and work on the working one, so the fixture sets its
// own and adds one line with extended data. The destructor clears the setting before db itself is
// destroyed, so no pointer to a dead database remains.
class AdsTest : public ::testing::Test {
protected:
    AdsTest()
    {
        setWorkingDatabase(&db);
        db.registerApp("TARVEX");
        line = *db.appendToModelSpace(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
        // Group 1001 names the application that owns the values after it, and 1000 holds a string.
        ObjectPtr<Line>(line, OpenMode::ForWrite)
            ->setXData({TypedValue(1001, "TARVEX"), TypedValue(1000, "Rohr")});
    }
    ~AdsTest() override { setWorkingDatabase(nullptr); }

    // Returns the first buffer with the given code, or null if the list has none. The result
    // points into the list and is valid only until the list is released.
    static const resbuf* find(const resbuf* rb, int code)
    {
        for (; rb; rb = rb->rbnext)
            if (rb->restype == code)
                return rb;
        return nullptr;
    }

    Database db;
    ObjectId line;
};

} // namespace

TEST_F(AdsTest, BuildListRoundTrip)
{
    ads_point pt = {1.5, 2.5, 3.5};
    // The zero in the middle shows that the length is taken from clen and that the data is not
    // treated as a C string.
    char bytes[] = {1, 2, 3, 0, 5};
    ads_binary bin{5, bytes};
    ads_name ename;
    acdbGetAdsName(ename, line);
    // The arguments are pairs of code and value, except RTLB and RTLE, which take no value, and a
    // final 0 ends the list. That makes ten buffers, with the binary at index 6 and the handle at
    // index 9.
    resbuf* rb = acutBuildList(RTSTR, "abc", RTSHORT, 7, RTREAL, 2.25, RT3DPOINT, pt, RTLONG, 70000,
                               RTLB, 1004, &bin, RTENAME, ename, RTLE, 1005, "1A", 0);
    ASSERT_NE(rb, nullptr);
    ResultBuffer values = resbufToResultBuffer(rb);
    // The list is released before the values are read, so the converted values must hold their own
    // copies of strings and bytes.
    acutRelRb(rb);
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(values[0].asString(), "abc");
    EXPECT_EQ(values[1].asInt(), 7);
    EXPECT_DOUBLE_EQ(values[2].asDouble(), 2.25);
    EXPECT_EQ(values[3].asPoint(), Point3d(1.5, 2.5, 3.5));
    EXPECT_EQ(values[4].asInt(), 70000);
    EXPECT_EQ(values[5].code(), RTLB);
    EXPECT_EQ(values[6].asBinary(), (BinaryChunk{1, 2, 3, 0, 5}));
    // An entity name becomes the handle of the entity it stands for.
    EXPECT_EQ(values[7].asHandle(), line.handle());
    // Handles are written in hexadecimal, so "1A" is 26.
    EXPECT_EQ(values[9].asHandle(), Handle(0x1A));

    // Group 0 is written RTDXF0 in built lists, since 0 ends them.
    resbuf* filter = acutBuildList(RTDXF0, "INSERT", 2, "FIT_*", 0);
    ResultBuffer filterValues = resbufToResultBuffer(filter);
    acutRelRb(filter);
    EXPECT_EQ(filterValues, (ResultBuffer{TypedValue(0, "INSERT"), TypedValue(2, "FIT_*")}));

    // The way back must give the same entity name, both parts of it, and a binary chunk that keeps
    // its length.
    resbuf* again = resultBufferToResbuf(values);
    const resbuf* name = find(again, RTENAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->resval.rlname[0], ename[0]);
    EXPECT_EQ(name->resval.rlname[1], ename[1]);
    const resbuf* binary = find(again, 1004);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->resval.rbinary.clen, 5);
    EXPECT_EQ(std::memcmp(binary->resval.rbinary.buf, bytes, 5), 0);
    EXPECT_STREQ(find(again, 1005)->resval.rstring, "1A");
    acutRelRb(again);
}

TEST_F(AdsTest, EntGetAndEntModWithExtendedData)
{
    ads_name ename;
    ASSERT_EQ(acdbEntLast(ename), RTNORM);
    // Extended data is returned for the applications named in this list.
    resbuf* apps = acutBuildList(RTSTR, "TARVEX", 0);
    resbuf* list = acdbEntGetX(ename, apps);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(find(list, 0)->resval.rstring, "LINE");
    EXPECT_STREQ(find(list, 8)->resval.rstring, "0");
    EXPECT_DOUBLE_EQ(find(list, 11)->resval.rpoint[0], 10.0);
    // The -3 buffer marks where the extended data starts, after the ordinary groups.
    ASSERT_NE(find(list, -3), nullptr);
    EXPECT_STREQ(find(list, 1000)->resval.rstring, "Rohr");

    // Change the end point, the layer (made as the host does) and the extended data.
    resbuf* end = const_cast<resbuf*>(find(list, 11));
    end->resval.rpoint[1] = 4.0;
    resbuf* layer = const_cast<resbuf*>(find(list, 8));
    // The list owns its strings and acutRelRb releases them later. The old string is therefore
    // freed and the new one allocated with strdup, since a literal could not be freed.
    std::free(layer->resval.rstring);
    layer->resval.rstring = strdup("LEITUNG");
    resbuf* text = const_cast<resbuf*>(find(list, 1000));
    std::free(text->resval.rstring);
    text->resval.rstring = strdup("Kanal");
    ASSERT_EQ(acdbEntMod(list), RTNORM);
    acutRelRb(list);
    {
        // The block ends the life of this pointer before the next acdbEntMod has to open the same
        // line for writing.
        ObjectPtr<Line> open(line);
        EXPECT_EQ(open->end(), Point3d(10, 4, 0));
        EXPECT_EQ(open->layer(), "LEITUNG");
        // Index 0 is the application name and index 1 the text.
        EXPECT_EQ(open->xData("TARVEX")[1].asString(), "Kanal");
    }

    // Extended data of an unregistered application fails the whole change.
    ads_point moved = {99, 99, 0};
    resbuf* bad = acutBuildList(-1, ename, 10, moved, -3, 1001, "NOT_REGISTERED", 1000, "x", 0);
    // The new start point comes before the bad group in the list, yet the line must still start at
    // 0,0,0: a failed change is not applied in part.
    EXPECT_EQ(acdbEntMod(bad), RTERROR);
    acutRelRb(bad);
    EXPECT_EQ(ObjectPtr<Line>(line)->start(), Point3d(0, 0, 0));
    acutRelRb(apps);
}

TEST_F(AdsTest, NamesHandlesErasureAndTables)
{
    ads_name ename;
    ASSERT_EQ(acdbHandEnt(line.handle().toString().c_str(), ename), RTNORM);
    ObjectId id;
    // This function returns 0 on success, unlike the ones that return RTNORM.
    ASSERT_EQ(acdbGetObjectId(id, ename), 0);
    EXPECT_EQ(id, line);

    // acdbEntDel switches between erased and not erased, so the second call below brings the line
    // back. In between, the line can be reached neither by its name nor by its handle.
    ASSERT_EQ(acdbEntDel(ename), RTNORM);
    EXPECT_TRUE(line.isErased());
    EXPECT_EQ(acdbEntGet(ename), nullptr);
    EXPECT_EQ(acdbHandEnt(line.handle().toString().c_str(), ename), RTERROR);
    // The name is made again from the object id, as the failed handle lookup was given the same
    // variable to write to.
    acdbGetAdsName(ename, line);
    ASSERT_EQ(acdbEntDel(ename), RTNORM);
    EXPECT_FALSE(line.isErased());

    // A name from another drawing is refused.
    Database other;
    // This database is never made the working one, which is why names from it are refused.
    ObjectId foreign = *other.appendToModelSpace(std::make_unique<Line>());
    ads_name foreignName;
    acdbGetAdsName(foreignName, foreign);
    EXPECT_NE(acdbGetObjectId(id, foreignName), 0);
    EXPECT_EQ(acdbEntGet(foreignName), nullptr);

    // Table names are found whatever their case, and the record returned has the name as it was
    // registered.
    resbuf* app = acdbTblSearch("APPID", "tarvex", 0);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(find(app, 2)->resval.rstring, "TARVEX");
    acutRelRb(app);
    EXPECT_EQ(acdbTblSearch("LAYER", "NOPE", 0), nullptr);
    EXPECT_EQ(acdbRegApp("TVX_TW_BT"), RTNORM);
    // Registering a name a second time is reported as an error, so callers must expect it for an
    // application that is already known.
    EXPECT_EQ(acdbRegApp("TVX_TW_BT"), RTERROR);

    // The call returns the value it replaces. It is not 0 here, because the drawing has been
    // changed since it was made.
    int before = acdbSetDbmod(&db, 0);
    EXPECT_NE(before, 0);
    EXPECT_EQ(acdbGetDbmod(&db), 0);
}

TEST_F(AdsTest, EntNextWalksSubEntities)
{
    ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
    ObjectId block = *blocks->add(std::make_unique<BlockTableRecord>("B"));
    ObjectId ref = *db.appendToModelSpace(std::make_unique<BlockReference>(Point3d(), block));
    ObjectId att = *ObjectPtr<BlockReference>(ref, OpenMode::ForWrite)
                        ->appendAttribute(std::make_unique<Attribute>());
    // Read after the attribute is appended, so that the end of the sequence exists.
    ObjectId seqend = ObjectPtr<BlockReference>(ref)->sequenceEndId();

    std::vector<ObjectId> walked;
    // A name of two zeros asks for the first entity.
    ads_name current = {0, 0};
    ads_name next;
    while (acdbEntNext(current, next) == RTNORM) {
        ObjectId id;
        acdbGetObjectId(id, next);
        walked.push_back(id);
        // An ads_name is an array and can't be assigned as a whole, so both parts are copied.
        current[0] = next[0];
        current[1] = next[1];
    }
    // The walk goes into the block reference, to its attribute and the sequence end. acdbEntLast
    // below counts main entities only and so returns the reference.
    EXPECT_EQ(walked, (std::vector<ObjectId>{line, ref, att, seqend}));
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    ObjectId lastId;
    acdbGetObjectId(lastId, last);
    EXPECT_EQ(lastId, ref);
}

// A stored real read as a whole number: cut towards zero where a 64-bit number holds it, nothing
// (0) beyond that or for no number at all, as for a value of another kind.
TEST(TypedValueTest, ARealReadAsAWholeNumberIsRangeChecked)
{
    // The limits are chosen by what a double can hold: 9223372036854775808 is 2^63, one more than
    // the largest 64-bit number, and 9223372036854774784 is the next double below it. The lower
    // limit, -2^63, is itself a valid result.
    const struct {
        double real;
        std::int64_t whole;
    } cases[] = {
        {41.9, 41},
        {-41.9, -41},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {9223372036854774784.0, 9223372036854774784},
        {9223372036854775808.0, 0},
        {-9.3e18, 0},
        {1e300, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedValue(1040, c.real).asInt(), c.whole) << c.real;
}
