// Tests of CArrayEx: growth, emptying in place, search in both directions, default comparisons.
#include "shared/CArrayEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pins down what callers may rely on in the array: its growth step, when the buffer is kept or
// released, which indices are valid, and how Find searches. Find returns an index, or -1 when
// nothing matches. A comparison function reports equality with 0.
TEST(CArrayEx, NewArrayGrowsByEight)
{
    CArrayEx<int, int> a;
    EXPECT_EQ(a.GetGrowBy(), 8);
    EXPECT_TRUE(a.IsEmpty());
}

// The same SetSize(0) acts differently on a filled and on an empty array: the first call drops the
// elements only, the second frees the memory.
TEST(CArrayEx, EmptyingKeepsBufferAndEmptyingAgainReleasesIt)
{
    CArrayEx<int, int> a;
    for (int i = 0; i < 5; ++i)
        a.Add(i);
    const int* buffer = a.GetData();
    a.SetSize(0);
    EXPECT_EQ(a.GetSize(), 0);
    for (int i = 0; i < 5; ++i)
        a.Add(10 + i);
    EXPECT_EQ(a.GetData(), buffer) << "refilling to the old size must reuse the buffer";
    EXPECT_EQ(a[4], 14);

    a.SetSize(0);
    EXPECT_EQ(a.GetData(), buffer);
    a.SetSize(0);
    EXPECT_EQ(a.GetData(), nullptr) << "emptying an empty array releases the buffer";
}

TEST(CArrayEx, FindForwardReverseAndInvalidStart)
{
    CArrayEx<int, int> a;
    for (int v : {4, 7, 4, 9, 4})
        a.Add(v);
    struct Row {
        const char* name;
        int value, start, reverse, expected;
    };
    // The value 4 sits at indices 0, 2 and 4. The start index itself is searched, and reverse
    // walks down to 0: from 3 it passes the 9 and stops at 2. A start outside 0 to 4 finds nothing
    // instead of being clamped.
    const Row rows[] = {
        {"first from 0", 4, 0, 0, 0},
        {"forward skips before start", 4, 1, 0, 2},
        {"forward from last", 4, 4, 0, 4},
        {"reverse from last finds last", 4, 4, 1, 4},
        {"reverse from 3", 4, 3, 1, 2},
        {"reverse reaches index 0", 4, 1, 1, 0},
        {"absent", 5, 0, 0, -1},
        {"9 not found going back from 2", 9, 2, 1, -1},
        {"start equal to size", 4, 5, 0, -1},
        {"negative start", 4, -1, 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A null comparison selects the default one for the element type.
        EXPECT_EQ(a.Find(r.value, nullptr, r.start, r.reverse), r.expected);
    }
}

TEST(CArrayEx, FindOnEmptyArrayComparesNothing)
{
    CArrayEx<int, int> a;
    static int calls = 0;
    // The counter is static because a lambda turned into a function pointer cannot capture; the
    // reset keeps repeated runs independent.
    calls = 0;
    auto counting = +[](const int&, const int&) {
        ++calls;
        return 0;
    };
    EXPECT_EQ(a.Find(1, counting, 0), -1);
    a.Add(1);
    // Start 1 equals the size, so the search ends before the comparison, which would have reported
    // a match.
    EXPECT_EQ(a.Find(1, counting, 1), -1);
    EXPECT_EQ(calls, 0);
}

TEST(CArrayEx, DefaultComparisonsByElementType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CArrayEx<double, double> d;
    for (double v : {1.5, nan, -0.0})
        d.Add(v);
    EXPECT_EQ(d.Find(1.5), 0);
    EXPECT_EQ(d.Find(nan), -1) << "a NaN equals nothing, not even itself";
    // The search passes the stored NaN at index 1 on its way, so NaN does not match 0.0 either.
    EXPECT_EQ(d.Find(0.0), 2) << "+0 and -0 are neither less nor greater";

    CArrayEx<CString> s;
    s.Add("Abc");
    s.Add("abc");
    EXPECT_EQ(s.Find(CString("abc")), 1) << "the text comparison is case-sensitive";

    int x = 0, y = 0;
    CArrayEx<int*, int*> p;
    p.Add(&x);
    p.Add(&y);
    // Both integers hold 0, so comparing the pointed-to values would give index 0; the addresses
    // decide.
    EXPECT_EQ(p.Find(&y), 1);
}

TEST(CArrayEx, CustomComparisonDecidesEquality)
{
    CArrayEx<int, int> a;
    for (int v : {10, 21, 32})
        a.Add(v);
    auto sameLastDigit = +[](const int& e, const int& v) { return e % 10 == v % 10 ? 0 : 1; };
    // 1 is not in the array, but 21 % 10 is 1, which makes index 1 the match.
    EXPECT_EQ(a.Find(1, sameLastDigit), 1);
}

TEST(CArrayEx, SwapOnlyValidIndices)
{
    CArrayEx<int, int> a;
    for (int v : {1, 2, 3})
        a.Add(v);
    a.Swap(0, 2);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[2], 1);
    // Index 3 is one past the end, so the call leaves the array as it was.
    a.Swap(0, 3);
    EXPECT_EQ(a[0], 3);
    EXPECT_TRUE(a.IsValidIndex(2));
    EXPECT_FALSE(a.IsValidIndex(3));
    EXPECT_FALSE(a.IsValidIndex(-1));
}

} // namespace
