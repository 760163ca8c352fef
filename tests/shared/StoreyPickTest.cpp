// Which object a pick by a point takes where storeys lie over one another in the plan: the cases
// of the rule on candidates as the pick box meets them.
#include "shared/storeys/StoreyPick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using shared::storeys::PickCandidate;

// Checks which object a pick takes when objects of several storeys overlap in the plan. Each case
// lists the objects met as candidates, each with storey name, plan distance, height range and
// whether its kind is wanted, and hands them to chooseCandidate with the current storey and pick
// height 0. The expected result is an index into that list.
PickCandidate candidate(const char* storey, double distance, double low, double high,
                        bool wanted = true)
{
    PickCandidate c;
    c.hit.distance = distance;
    c.storey = storey;
    c.low = low;
    c.high = high;
    c.wanted = wanted;
    return c;
}

TEST(StoreyPick, TheRuleTakesTheCurrentStoreysObjectWhereTheHostWouldTakeAnother)
{
    // Ground floor (EG) from 0 to 3000, basement (KG) from -2750 to 0; the pick at height 0.
    const struct {
        const char* what;
        // The order matters: at equal distance the host's pick is the last one, the topmost. The
        // first two cases hold the same objects in swapped order.
        std::vector<PickCandidate> met;
        // Empty for a drawing without storeys.
        const char* storey;
        // Counts unwanted candidates too, so a result of 1 can follow a skipped entry at 0;
        // nullopt means nothing was taken.
        std::optional<std::size_t> taken;
    } cases[] = {
        {"the host's pick, the topmost, on the current storey stands",
         {candidate("KG", 0, -2750, -1250), candidate("EG", 0, 0, 1500)},
         "EG",
         1},
        {"the current storey's object under another storey's drawn on top",
         {candidate("EG", 0, 0, 1500), candidate("KG", 0, -2750, -1250)},
         "EG",
         0},
        {"the current storey's object farther in the plan than another storey's",
         {candidate("EG", 2, 0, 1500), candidate("KG", 0, -2750, -1250)},
         "EG",
         0},
        {"of the current storey's objects the host's choice: the nearer",
         {candidate("EG", 1, 0, 1500), candidate("EG", 0, 0, 1500),
          candidate("KG", 0, -2750, -1250)},
         "EG",
         1},
        {"a current storey's object of a kind not asked for is passed over",
         {candidate("EG", 0, 0, 1500, false), candidate("KG", 0, -2750, -1250)},
         "EG",
         1},
        {"an object naming no storey, nothing of the current storey there: the host's pick",
         {candidate("KG", 0, -2750, -1250), candidate("", 0, -2750, -1250)},
         "EG",
         1},
        {"of objects naming no storey over one another, the one at the pick's height",
         {candidate("", 0, 0, 0), candidate("", 0, 2800, 2800), candidate("KG", 0, -2750, -1250)},
         "EG",
         0},
        {"of objects naming no storey, one a kind not asked for: the host's pick of the others",
         {candidate("", 0, 0, 0, false), candidate("", 0, 2800, 2800)},
         "EG",
         1},
        {"only another storey's objects there: the one nearest in height",
         {candidate("OG", 0, 3000, 4500), candidate("KG", 0, -200, 0),
          candidate("KG", 0, -2750, -1250)},
         "EG",
         1},
        {"a drawing without storeys: the one spanning the pick's height",
         {candidate("", 0, 0, 1500), candidate("", 0, -2750, -1250)},
         "",
         0},
        {"nothing under the pick box", {}, "EG", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The current storey outranks plan distance: its object at distance 2 beats another
        // storey's at 0. Without one, height can decide: OG starts 3000 above the pick, the lower
        // KG object ends 1250 below it, and the one from -200 to 0 touches it, so index 1 is taken
        // although index 2 was met last.
        EXPECT_EQ(shared::storeys::chooseCandidate(c.met, c.storey, 0.0), c.taken);
    }
}

} // namespace
