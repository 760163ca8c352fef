// Tests of the open-addressed table of values per object id that the connection runs look up.
#include "plantools/connect/engine/IdTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

using host::db::ObjectId;
using plantools::connect::IdTable;

TEST(IdTable, AnswersWhatAnOrderedMapAnswersThroughInsertsErasesAndClears)
{
    // Ids as a database hands them out, one slot after the other; entries made, changed and
    // taken out at random (the erases move later entries of a probe back), the null id among
    // them. Every id must then find exactly what the map holds.
    std::deque<host::db::detail::IdSlot> slots(3000);
    std::vector<ObjectId> ids{ObjectId()};
    for (auto& slot : slots)
        ids.emplace_back(&slot);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, ids.size() - 1);
    std::uniform_int_distribution<int> action(0, 8);
    IdTable<int> table;
    std::map<ObjectId, int> expected;
    for (int step = 0; step < 40000; ++step) {
        const ObjectId id = ids[pick(random)];
        const int what = action(random);
        if (what < 5) {
            const auto [value, made] = table.tryEmplace(id, step);
            const bool expectedMade = expected.emplace(id, step).second;
            ASSERT_EQ(made, expectedMade);
            ASSERT_EQ(*value, expected[id]);
        } else if (what < 8) {
            table.erase(id);
            expected.erase(id);
        } else {
            table[id] += 1;
            expected[id] += 1;
        }
        if (step % 5000 == 4999) {
            table.clear();
            expected.clear();
        }
        if (step % 997 == 0) {
            ASSERT_EQ(table.size(), expected.size());
            for (const ObjectId probe : ids) {
                const int* found = table.find(probe);
                const auto known = expected.find(probe);
                ASSERT_EQ(found != nullptr, known != expected.end());
                if (found) {
                    ASSERT_EQ(*found, known->second);
                }
            }
        }
    }
}
