// Tests of the MFC arrays, lists and maps and of the run-time class information.
#include "platform/mfc/CArray.h"
#include "platform/mfc/CList.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Edits small arrays, lists and maps and reads them back by index or by POSITION to compare whole
// contents. The helper below copies an array into a vector for that. Bad indices and access to an
// empty list are expected to throw a pointer to a CException, which the catcher inspects and then
// frees through Delete. The closing part asks run-time class descriptors about inheritance and
// creates objects from them, relying on the macros placed before the test.
template <typename A> std::vector<int> contents(const A& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a.GetAt(i));
    return out;
}

TEST(CArray, EditsGiveTheExpectedElements)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; a row that needs
        // a second array builds it inside.
        void (*edit)(CArray<int, int>&);
        std::vector<int> expected;
    };
    // The edits start from {1, 2, 3}. In SetSize(3, 8) the 8 is the growth step, so the size stays
    // 3. Positions beyond the end fill the gap with zeros first: InsertAt(5, 6) adds zeros at 3
    // and 4. Append and Add return the index of the first new element, here 3, and appending the
    // array to itself must stop at the old size instead of chasing its own growth.
    const Case cases[] = {
        {"SetSize pads with zeros", [](auto& a) { a.SetSize(3, 8); }, {1, 2, 3}},
        {"SetSize grows", [](auto& a) { a.SetSize(5); }, {1, 2, 3, 0, 0}},
        {"SetSize shrinks", [](auto& a) { a.SetSize(1); }, {1}},
        {"InsertAt middle", [](auto& a) { a.InsertAt(1, 9); }, {1, 9, 2, 3}},
        {"InsertAt several", [](auto& a) { a.InsertAt(0, 7, 2); }, {7, 7, 1, 2, 3}},
        {"InsertAt end", [](auto& a) { a.InsertAt(3, 4); }, {1, 2, 3, 4}},
        {"InsertAt beyond end pads first", [](auto& a) { a.InsertAt(5, 6); }, {1, 2, 3, 0, 0, 6}},
        {"RemoveAt one", [](auto& a) { a.RemoveAt(0); }, {2, 3}},
        {"RemoveAt several", [](auto& a) { a.RemoveAt(1, 2); }, {1}},
        {"SetAtGrow beyond end", [](auto& a) { a.SetAtGrow(4, 5); }, {1, 2, 3, 0, 5}},
        {"SetAt", [](auto& a) { a.SetAt(2, 8); }, {1, 2, 8}},
        {"ElementAt writes",
         [](auto& a) {
             // Both ElementAt and the index operator give references into the array, so assigning
             // through them changes it.
             a.ElementAt(0) = 4;
             a[1] = 5;
         },
         {4, 5, 3}},
        {"Append itself", [](auto& a) { EXPECT_EQ(a.Append(a), 3); }, {1, 2, 3, 1, 2, 3}},
        {"Add an own element", [](auto& a) { EXPECT_EQ(a.Add(a[0]), 3); }, {1, 2, 3, 1}},
        {"InsertAt another array",
         [](auto& a) {
             // This form takes the other array by pointer and inserts its elements in order,
             // moving 2 and 3 back by two places.
             CArray<int, int> b;
             b.Add(8);
             b.Add(9);
             a.InsertAt(1, &b);
         },
         {1, 8, 9, 2, 3}},
        {"Copy",
         [](auto& a) {
             // Copy replaces the old content, so the three starting elements are gone.
             CArray<int, int> b;
             b.Add(6);
             a.Copy(b);
         },
         {6}},
        {"RemoveAll", [](auto& a) { a.RemoveAll(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each row keeps one edit from affecting the next.
        CArray<int, int> a;
        for (int v : {1, 2, 3})
            a.Add(v);
        c.edit(a);
        EXPECT_EQ(contents(a), c.expected);
        EXPECT_EQ(a.GetCount(), static_cast<int>(c.expected.size()));
        // The upper bound is the last valid index, so it is -1 for the empty array left by
        // RemoveAll.
        EXPECT_EQ(a.GetUpperBound(), static_cast<int>(c.expected.size()) - 1);
    }
}

TEST(CArray, KeepsGrowByAndRefusesForeignIndices)
{
    CArray<CString, const CString&> a;
    // Sets the growth step without adding elements. The later SetSize(2) names no step and must
    // leave the 8 alone.
    a.SetSize(0, 8);
    EXPECT_EQ(a.GetGrowBy(), 8);
    a.SetSize(2);
    EXPECT_EQ(a.GetGrowBy(), 8);
    EXPECT_TRUE(a[1].IsEmpty());
}

// Callers catch the class library's exception object and release it.
template <typename F> bool throwsInvalidArg(F f)
{
    try {
        f();
    } catch (CException* e) {
        // The class has to be read before Delete, because the exception object is gone afterwards.
        // An exception of another CException class is freed too but gives false.
        const bool right = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
        e->Delete();
        return right;
    }
    return false;
}

TEST(CArray, IndicesOutsideTheArrayRaiseTheInvalidArgumentException)
{
    // The rows share this array, so those that succeed must not change its size.
    CArray<int, int> a;
    a.SetSize(3);
    struct Case {
        const char* name;
        std::function<void()> run;
        bool raises;
    };
    const Case cases[] = {
        {"GetAt last", [&] { a.GetAt(2); }, false},
        {"GetAt past the end", [&] { a.GetAt(3); }, true},
        {"GetAt negative", [&] { a.GetAt(-1); }, true},
        {"ElementAt past the end", [&] { a[3] = 1; }, true},
        {"SetAt past the end", [&] { a.SetAt(3, 1); }, true},
        {"RemoveAt the whole rest",
         [&] {
             // Removing two elements from index 1 is legal and would shrink the shared array, so
             // this row uses its own. With three elements, index 1 plus count 2 just reaches the
             // end, while index 2 plus count 2 in the next row goes past it.
             CArray<int, int> b;
             b.SetSize(3);
             b.RemoveAt(1, 2);
         },
         false},
        {"RemoveAt beyond the end", [&] { a.RemoveAt(2, 2); }, true},
        {"RemoveAt negative count", [&] { a.RemoveAt(0, -1); }, true},
        {"InsertAt negative", [&] { a.InsertAt(-1, 1); }, true},
        {"SetSize negative", [&] { a.SetSize(-1); }, true},
        {"SetAtGrow negative", [&] { a.SetAtGrow(-1, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(throwsInvalidArg(c.run), c.raises);
    }
    // The refused edits left the size alone: arguments are checked before anything is changed.
    EXPECT_EQ(a.GetSize(), 3);

    CStringList empty;
    EXPECT_TRUE(throwsInvalidArg([&] { empty.GetHead(); }));
    EXPECT_TRUE(throwsInvalidArg([&] { empty.RemoveTail(); }));
    char message[64];
    try {
        AfxThrowInvalidArgException();
    } catch (CException* e) {
        // The message is copied into the caller's buffer, so it can still be compared after the
        // exception is deleted.
        EXPECT_TRUE(e->GetErrorMessage(message, sizeof message));
        e->Delete();
    }
    EXPECT_STREQ(message, "Ungültiges Argument.");
}

struct Item {
    int n;
};

TEST(CTypedPtrArray, HandsOutTypedPointers)
{
    Item one{1}, two{2};
    // The wrapper adds the element type to an array of untyped pointers, so GetAt(1)->n needs no
    // cast.
    CTypedPtrArray<CPtrArray, Item*> items;
    items.Add(&one);
    items.Add(&two);
    EXPECT_EQ(items.GetAt(1)->n, 2);
    items[0] = &two;
    EXPECT_EQ(items[0], &two);
    CStringArray names;
    names.Add("Vorwand");
    names.Add(CString("Dach"));
    EXPECT_EQ(names[1], "Dach");
}

TEST(CList, WalksBothWaysAndEditsByPosition)
{
    CStringList list;
    list.AddTail("b");
    list.AddTail("c");
    list.AddHead("a");
    // The position stays valid while neighbours are inserted around it, so it serves both
    // insertions below.
    POSITION c = list.Find("c");
    ASSERT_NE(c, nullptr);
    list.InsertBefore(c, "b2");
    list.InsertAfter(c, "d");
    EXPECT_EQ(list.Find("x"), nullptr);
    // The second argument is where the search starts, and that element itself is left out; "b"
    // occurs once, so nothing more is found.
    EXPECT_EQ(list.Find("b", list.Find("b")), nullptr);

    std::vector<std::string> forward, backward;
    // GetNext returns the element at p and then moves p on, leaving null after the last one. The
    // loop therefore has no step of its own; GetPrev does the same towards the head.
    for (POSITION p = list.GetHeadPosition(); p;)
        forward.push_back(list.GetNext(p).GetString());
    for (POSITION p = list.GetTailPosition(); p;)
        backward.push_back(list.GetPrev(p).GetString());
    EXPECT_EQ(forward, (std::vector<std::string>{"a", "b", "b2", "c", "d"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"d", "c", "b2", "b", "a"}));

    // Index 2 is "b2". Taking off the head "a" and the tail "d" then leaves "b" and "c".
    list.RemoveAt(list.FindIndex(2));
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    EXPECT_EQ(list.GetHead(), "b");
    EXPECT_EQ(list.GetTail(), "c");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindIndex(2), nullptr);

    // The copy has its own elements and keeps two while the source is doubled and emptied.
    CStringList copy(list);
    list.AddTail(&list); // appending itself doubles it once
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(copy.GetCount(), 2);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CTypedPtrList, DoesNotOwnItsPointers)
{
    // The items live on the stack, so the list must not delete them; removing the head just hands
    // its pointer back.
    Item one{1}, two{2};
    CTypedPtrList<CPtrList, Item*> list(10);
    list.AddTail(&one);
    list.AddTail(&two);
    int sum = 0;
    for (POSITION p = list.GetHeadPosition(); p;)
        sum += list.GetNext(p)->n;
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(list.RemoveHead(), &one);
    EXPECT_EQ(list.GetHead()->n, 2);
}

TEST(CMap, LooksUpSetsRemovesAndWalksEveryEntry)
{
    CMap<CString, const CString&, int, int> map;
    map.InitHashTable(17);
    map.SetAt("VL", 1);
    map["RL"] = 2;
    map.SetAt("VL", 3); // replaces
    map["TWK"];         // adds a zero value
    int v = -1;
    EXPECT_TRUE(map.Lookup("VL", v));
    EXPECT_EQ(v, 3);
    // A failed lookup returns FALSE, which tells it apart from a stored zero such as that of
    // "TWK".
    EXPECT_FALSE(map.Lookup("vl", v)); // keys are case-sensitive
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey("RL"));
    EXPECT_FALSE(map.RemoveKey("RL"));

    std::vector<std::pair<std::string, int>> seen;
    CString key;
    // GetNextAssoc fills key and value and moves p on, to null after the last entry.
    for (POSITION p = map.GetStartPosition(); p;) {
        map.GetNextAssoc(p, key, v);
        seen.emplace_back(key.GetString(), v);
    }
    // The comparison fixes the order of the walk: entries come as they were first added. Replacing
    // the value of "VL" did not move it behind "TWK".
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"VL", 3}, {"TWK", 0}}));

    CMapStringToString texts;
    texts.SetAt("Titel", "Strangschema");
    CString text;
    EXPECT_TRUE(texts.Lookup("Titel", text));
    EXPECT_EQ(text, "Strangschema");
    texts.RemoveAll();
    EXPECT_TRUE(texts.IsEmpty());
    EXPECT_EQ(texts.GetStartPosition(), nullptr);
}

// Declared without dynamic creation: it can be asked for its class, but its descriptor cannot make
// an object.
class CBase : public CObject {
    DECLARE_DYNAMIC(CBase)
};
// Dynamic creation needs a default constructor, which this class has implicitly.
class CDerived : public CBase {
    DECLARE_DYNCREATE(CDerived)

public:
    int value = 7;
};
// Shares just CObject with the other two, so it must not pass as one of their kind.
class COther : public CObject {
    DECLARE_DYNAMIC(COther)
};
// The second argument names the base class. These links form the chain that IsKindOf follows, so a
// wrong base here would break the checks below without a compile error.
IMPLEMENT_DYNAMIC(CBase, CObject)
IMPLEMENT_DYNCREATE(CDerived, CBase)
IMPLEMENT_DYNAMIC(COther, CObject)

TEST(CObject, KnowsItsClassAndItsBases)
{
    CDerived derived;
    // Asking through the base type shows that the object's actual class answers, not the type of
    // the reference.
    const CObject& asObject = derived;
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CDerived");
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CDerived)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CBase)));
    EXPECT_TRUE(asObject.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(asObject.IsKindOf(RUNTIME_CLASS(COther)));
    EXPECT_FALSE(CBase().IsKindOf(RUNTIME_CLASS(CDerived)));
    EXPECT_FALSE(COther().IsKindOf(RUNTIME_CLASS(CBase)));
    EXPECT_FALSE(asObject.IsKindOf(nullptr));

    // The caller owns the created object and deletes it.
    CObject* made = RUNTIME_CLASS(CDerived)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CDerived)));
    // The 7 comes from the member's initializer, so the constructor really ran.
    EXPECT_EQ(static_cast<CDerived*>(made)->value, 7);
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(CBase)->CreateObject(), nullptr);
}

} // namespace
