// The shared result type carries either a value or an error, never both.
#include "platform/Result.h"

#include <gtest/gtest.h>

TEST(Result, CarriesValueOrError)
{
    tvx::Result<int> good = 42;
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 42);

    auto bad = tvx::Result<int>::failure(3, "Datei nicht gefunden");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, 3);
    EXPECT_EQ(bad.error().message, "Datei nicht gefunden");

    EXPECT_TRUE(tvx::success().ok());
}
