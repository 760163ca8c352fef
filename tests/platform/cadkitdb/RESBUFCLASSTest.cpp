// RESBUFCLASS: the cursor, value kinds of codes, and the database's group lists.
#include "platform/cadkitdb/RESBUFCLASS.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/XData.h"

#include <gtest/gtest.h>

#include <memory>

using cadkitdb::ResbufKind;

TEST(RESBUFCLASS, CodesCarryTheirValueKinds)
{
    struct Row {
        int code;
        ResbufKind kind;
    };
    const Row rows[] = {
        {1, ResbufKind::String},    {10, ResbufKind::Point},    {40, ResbufKind::Real},
        {62, ResbufKind::Short},    {90, ResbufKind::Long},     {290, ResbufKind::Short},
        {300, ResbufKind::String},  {310, ResbufKind::Binary},  {330, ResbufKind::String},
        {1000, ResbufKind::String}, {1004, ResbufKind::Binary}, {1005, ResbufKind::String},
        {1010, ResbufKind::Point},  {1040, ResbufKind::Real},   {1070, ResbufKind::Short},
        {1071, ResbufKind::Long},   {5001, ResbufKind::Real},   {5003, ResbufKind::Short},
        {5005, ResbufKind::String}, {5009, ResbufKind::Point},  {5010, ResbufKind::Long},
        {5016, ResbufKind::None},   {-3, ResbufKind::None},     {1072, ResbufKind::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(cadkitdb::resbufKindOfCode(row.code), row.kind);
    }
}

TEST(RESBUFCLASS, CursorStepsAndTestedStepsKeepTheirPlaceOnAMismatch)
{
    RESBUFCLASS list;
    EXPECT_EQ(list.GetInt(-1), -1);
    EXPECT_FALSE(list.Next());
    list.Add(5003, 0xFFFF); // a short holding 65535 reads back as -1, as the host's shorts do
    list.Add(1040, 2.5);
    list.Add(300, "Text");
    list.Add(5009, host::geom::Point3d{1, 2, 3});
    EXPECT_EQ(list.GetInt(), -1);
    EXPECT_FALSE(list.NextIf(300)); // the next item is the real
    EXPECT_EQ(list.CurrentCode(), 5003);
    EXPECT_TRUE(list.NextIf(1040));
    EXPECT_EQ(list.GetDouble(), 2.5);
    EXPECT_EQ(list.GetInt(7), 7); // a real is no integer
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.GetString(), "Text");
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.GetPoint(), (host::geom::Point3d{1, 2, 3}));
    EXPECT_FALSE(list.Next());
    EXPECT_TRUE(list.AtEnd());
    EXPECT_FALSE(list.Next());
    list.Rewind();
    EXPECT_EQ(list.CurrentCode(), 5003);
}

TEST(RESBUFCLASS, GroupListsOfTheDatabaseRoundTrip)
{
    RESBUFCLASS list;
    list.Add(1001, "TARVEX");
    list.Add(1002, "{");
    list.Add(1000, "Rohr");
    list.Add(1070, -2);
    list.Add(1071, 100000);
    list.Add(1040, 0.25);
    list.Add(1010, host::geom::Point3d{1, 2, 3});
    list.Add(1005, "2A");
    list.Add(1004, std::vector<std::uint8_t>{1, 2, 255});
    list.Add(1002, "}");
    host::db::ResultBuffer groups = list.ToResultBuffer();
    ASSERT_EQ(groups.size(), 10u);
    EXPECT_EQ(groups[7].asHandle(), host::db::Handle(0x2A));
    RESBUFCLASS back;
    back.FromResultBuffer(groups);
    EXPECT_EQ(back.Items(), list.Items());
}

// Lists are read by position: an empty handle text (the roof lists' last item, the drain
// record's link) and one that is no handle stay in their place as the null handle, and the
// items after them keep their positions.
TEST(RESBUFCLASS, AnEmptyOrUnreadableHandleKeepsItsPlace)
{
    for (const char* text : {"", "kein Handle"}) {
        SCOPED_TRACE(text);
        RESBUFCLASS list;
        list.Add(1001, "TARVEX");
        list.Add(1005, text);
        list.Add(1070, 0);
        const host::db::ResultBuffer groups = list.ToResultBuffer();
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[1].code(), 1005);
        EXPECT_TRUE(groups[1].asHandle().isNull());
        EXPECT_EQ(groups[2].code(), 1070);
        RESBUFCLASS back;
        back.FromResultBuffer(groups);
        ASSERT_EQ(back.GetCount(), 3);
        EXPECT_EQ(std::get<std::string>(back.Items()[1].value), "");
        EXPECT_EQ(std::get<int>(back.Items()[2].value), 0);
    }
}

TEST(RESBUFCLASS, ListStoredUnderATreeNodeReadsBackItemForItem)
{
    RESBUFCLASS list;
    list.Add(1001, "TARVEX_DRE");
    list.Add(1000, "Text: mit Trennern; ä");
    list.Add(1070, 12);
    list.Add(1071, -70000);
    list.Add(1040, 0.1);
    list.Add(1010, host::geom::Point3d(1.5, -2, 1e6));
    list.Add(1004, std::vector<std::uint8_t>{0x00, 0xAB, 0x7F});
    list.Add(1000, "");
    basekit::CNode node("xData");
    node.AddLeaf(CString("alt"), CString("replaced")); // leaves of the node before are dropped
    XData::SaveToNode(list, node);
    CString text;
    node.WriteToString(text);
    CNode* tree = CNode::ReadFromString(text);
    ASSERT_NE(tree, nullptr);
    std::unique_ptr<CNode> owned(tree);
    RESBUFCLASS back;
    ASSERT_TRUE(XData::LoadFromNode(*owned, back));
    EXPECT_EQ(back.Items(), list.Items());

    // A leaf that is no item of a list refuses the whole node; so does a whole number no int holds.
    const struct {
        const char* name;
        const char* value;
    } bad[] = {{"abc", "1"},     {"1070", "zwölf"}, {"1010", "1,2"}, {"1004", "ABC"}, {"", "x"},
               {"1071", "1e12"}, {"1071", "-3e9"},  {"1070", "nan"}, {"1071", "inf"}};
    for (const auto& c : bad) {
        basekit::CNode broken("xData");
        broken.AddLeaf(CString("1000"), CString("gut"));
        broken.AddLeaf(CString(c.name), CString(c.value));
        EXPECT_FALSE(XData::LoadFromNode(broken, back)) << c.name << "=" << c.value;
        EXPECT_TRUE(back.IsEmpty());
    }
}
