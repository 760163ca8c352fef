// Tests of CMemPtr: one owner, deletion through the virtual destructor, arrays of owners.
#include "shared/CMemPtr.h"
#include "shared/CArrayEx.h"

#include <gtest/gtest.h>

namespace {

// Counts destructor runs to show that an owned object is deleted exactly once, through a pointer
// to its base. The counter lives outside the objects, so it can still be read after they are gone.
struct Base {
    virtual ~Base() = default;
};
struct Counted : Base {
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(CMemPtr, DeletesThroughVirtualDestructorOnce)
{
    int deaths = 0;
    {
        CMemPtr<Base> p(new Counted(&deaths));
        // The move empties p, so only q deletes when the scope ends.
        CMemPtr<Base> q(std::move(p));
        EXPECT_FALSE(p);
        EXPECT_TRUE(q);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(CMemPtr, AssignmentDeletesTheOldObject)
{
    int deaths = 0;
    CMemPtr<Base> p(new Counted(&deaths));
    p = CMemPtr<Base>(new Counted(&deaths));
    EXPECT_EQ(deaths, 1);
    p.reset();
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(p);
}

TEST(CMemPtr, ArrayOfOwnersDeletesRemovedElementsAndKeepsTheRest)
{
    int deaths = 0;
    CArrayEx<CMemPtr<Base>> a;
    for (int i = 0; i < 3; ++i)
        a.Add(CMemPtr<Base>(new Counted(&deaths)));
    // Finding this address at index 1 later shows that the owner moved down with its object
    // intact.
    Base* last = a[2].get();
    a.RemoveAt(0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a[1].get(), last);
    a.SetSize(0);
    // One death came from RemoveAt; emptying adds the remaining two at once.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(a.GetSize(), 0);
}

} // namespace
