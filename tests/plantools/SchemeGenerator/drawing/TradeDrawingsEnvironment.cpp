// Test helper: every test of the program finds the trade factory lent to the scheme documents,
// as the module lends it when it is loaded.
#include "plantools/SchemeGenerator/drawing/SgTradeFactory.h"

#include <gtest/gtest.h>

namespace {

class TradeDrawingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { installTradeDrawings(); }
};

// Google Test owns the environment and sets it up before the first test.
[[maybe_unused]] ::testing::Environment* const tradeDrawingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TradeDrawingsEnvironment);

} // namespace
