// The storey items of the desktop are locked while the guard lives, on every way out.
#include "plantools/app/CStoreyItemsLock.h"

#include "platform/deskshell/CDesktopManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Puts three buttons on the shared desktop and checks which of them a living lock disables. The
// two storey items must be disabled, while the third shows that other items are left alone. This
// empty handler serves the buttons, and its address also tells TearDown which module's controls to
// remove.
void noHandler(CString) {}

class CStoreyItemsLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"SelectGeschossHoehe", "Geschosse", "bnAndere"})
            ASSERT_EQ(
                desktop().AddButton(name, nullptr, _PlacementInfo(), name, nullptr, &noHandler), 1);
    }
    void TearDown() override
    {
        desktop().RemoveControls(win::moduleFromAddress(reinterpret_cast<const void*>(&noHandler)));
    }
    static CDesktopManager& desktop() { return *CDesktopManager::GetDesktopManager(); }
    static bool enabled(const char* name)
    {
        // Pending events are run first, so that a change of state still waiting in the loop has
        // arrived before the flag is read.
        host::app::eventLoop().runUntilIdle();
        return desktop().findItem(name)->enabled;
    }
};

} // namespace

TEST_F(CStoreyItemsLockTest, StoreyItemsAreDisabledWhileTheLockLives)
{
    {
        plantools::app::CStoreyItemsLock lock;
        EXPECT_FALSE(enabled("SelectGeschossHoehe"));
        EXPECT_FALSE(enabled("Geschosse"));
        EXPECT_TRUE(enabled("bnAndere"));
    }
    EXPECT_TRUE(enabled("SelectGeschossHoehe"));
    EXPECT_TRUE(enabled("Geschosse"));
}

TEST_F(CStoreyItemsLockTest, AnExceptionLeavingTheScopeEnablesThemAgain)
{
    try {
        plantools::app::CStoreyItemsLock lock;
        // The lock is released by its destructor during unwinding; no statement in the block does
        // it.
        throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(enabled("SelectGeschossHoehe"));
    EXPECT_TRUE(enabled("Geschosse"));
}
