// Tests of the control models: list searching and editing, trees, progress bars.
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

namespace {

// Each test drives a control object directly, with no window or dialog around it, and checks both
// return values and the state left behind. The steps within a test build on each other, so an
// index or handle expected late depends on the edits before it. Searches here share one combo and
// leave its items unchanged, so the cases can run in any order.
TEST(ListControls, SearchesAreCaseBlindAndWrapAround)
{
    CComboBox combo;
    for (const char* s : {"Kupfer", "Stahl", "Kunststoff", "stahl verzinkt"})
        combo.AddString(s);
    struct Case {
        const char* name;
        int startAfter;
        const char* text;
        bool exact;
        int expected;
    };
    // The search begins at the item after startAfter, so -1 begins at index 0. The start item
    // itself is tried last: "stahl" after 1 passes over the longer item 3, wraps through 0 and
    // matches item 1.
    const Case cases[] = {
        {"prefix from the start", -1, "ku", false, 0},
        {"prefix after the first", 0, "ku", false, 2},
        {"prefix wraps around", 2, "ku", false, 0},
        {"prefix other case", -1, "STAHL", false, 1},
        {"exact skips longer items", 1, "stahl", true, 1},
        {"exact finds only whole", -1, "Stahl verzinkt", true, 3},
        {"exact no prefix", -1, "Kupf", true, CB_ERR},
        {"nothing", -1, "Messing", false, CB_ERR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exact ? combo.FindStringExact(c.startAfter, c.text)
                          : combo.FindString(c.startAfter, c.text),
                  c.expected);
    }
}

TEST(ListControls, SelectionFollowsInsertsAndDeletes)
{
    CListBox list;
    list.AddString("a");
    list.AddString("b");
    list.AddString("c");
    EXPECT_EQ(list.SetCurSel(1), 1);
    // Inserting above the selection moves its index from 1 to 2, so "b" stays selected.
    list.InsertString(0, "x");
    EXPECT_EQ(list.GetCurSel(), 2);
    list.DeleteString(0);
    EXPECT_EQ(list.GetCurSel(), 1);
    // This removes the selected "b" itself, which clears the selection instead of passing it to a
    // neighbour. "a" and "c" remain, so index 1 below is "c".
    list.DeleteString(1);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.SetCurSel(5), LB_ERR);
    EXPECT_EQ(list.SetItemData(1, 77), 0);
    EXPECT_EQ(list.GetItemData(1), 77u);
    EXPECT_EQ(list.SetItemData(9, 1), LB_ERR);
    CString text;
    list.GetText(1, text);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(list.DeleteString(9), LB_ERR);
}

TEST(TreeControl, KeepsSiblingOrderAndFindsByPath)
{
    CTreeCtrl tree;
    HTREEITEM heating = tree.InsertItem("Heizung");
    HTREEITEM water = tree.InsertItem("Trinkwasser");
    HTREEITEM flow = tree.InsertItem("Vorlauf", heating);
    HTREEITEM ret = tree.InsertItem("Rücklauf", heating);
    HTREEITEM first = tree.InsertItem("Anschluss", heating, TVI_FIRST);
    // An item handle as the third argument places the new item directly behind that sibling.
    HTREEITEM middle = tree.InsertItem("Mitte", heating, flow);
    HTREEITEM cold = tree.InsertItem("Vorlauf", water);
    tree.SetItemData(cold, 5);

    std::vector<std::string> children;
    for (HTREEITEM c = tree.GetChildItem(heating); c; c = tree.GetNextSiblingItem(c))
        children.push_back(tree.GetItemText(c).GetString());
    EXPECT_EQ(children, (std::vector<std::string>{"Anschluss", "Vorlauf", "Mitte", "Rücklauf"}));
    EXPECT_EQ(tree.GetRootItem(), heating);
    EXPECT_EQ(tree.GetNextSiblingItem(heating), water);
    EXPECT_EQ(tree.GetParentItem(ret), heating);

    // Two items bear this name; a bare name yields the one under the first root, while a path
    // picks the other.
    EXPECT_EQ(tree.findItem("Vorlauf"), flow);
    EXPECT_EQ(tree.findItem("Trinkwasser\\Vorlauf"), cold);
    EXPECT_EQ(tree.findItem("Heizung\\Mitte"), middle);
    EXPECT_EQ(tree.findItem("Trinkwasser\\Mitte"), nullptr);
    EXPECT_EQ(tree.findItem("Mitte\\Vorlauf"), nullptr);
    EXPECT_EQ(tree.GetItemData(cold), 5u);

    tree.SelectItem(flow);
    // Deleting a parent takes its four children along, leaving 2 of 7 items, and clears the
    // selection that lay among them.
    EXPECT_TRUE(tree.DeleteItem(heating));
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // The handle of a deleted item stays harmless to pass in: it reads as empty text and is
    // refused as a parent.
    EXPECT_EQ(tree.GetItemText(first), "");
    EXPECT_EQ(tree.InsertItem("x", first), nullptr);
}

TEST(ProgressControl, PositionStaysInRange)
{
    CProgressCtrl bar;
    bar.SetRange32(0, 50);
    // SetPos returns the previous position, here 0, while 70 is clamped to the upper bound 50.
    EXPECT_EQ(bar.SetPos(70), 0);
    EXPECT_EQ(bar.GetPos(), 50);
    bar.SetPos(-3);
    EXPECT_EQ(bar.GetPos(), 0);
}

} // namespace
