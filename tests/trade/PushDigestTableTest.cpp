// The push senders' per-connection table of digests, against a map that does the same: every store, find
// and erase agrees, also where runs of entries wrap around the end of the table and erasing shifts others
// back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "selvane/trade/PushDigestTable.h"

namespace {

using Model = std::unordered_map<INT64, std::uint64_t>;

// Compares in both directions: each entry of the model is found with its digest, and ForEach lists
// exactly the model's ids, each once. The ids from firstAbsent on must give 0, the answer for an
// id that isn't in the table.
void ExpectSame(const CPushDigestTable& table, const Model& model, INT64 firstAbsent, int absent) {
    ASSERT_EQ(table.Size(), model.size());
    for (const auto& [orderId, digest] : model) ASSERT_EQ(table.Find(orderId), digest) << "order " << orderId;
    for (int i = 0; i < absent; ++i) ASSERT_EQ(table.Find(firstAbsent + i), 0u);
    std::set<INT64> listed;
    table.ForEach([&](INT64 orderId) { EXPECT_TRUE(listed.insert(orderId).second) << "listed twice"; });
    std::set<INT64> expected;
    for (const auto& entry : model) expected.insert(entry.first);
    EXPECT_EQ(listed, expected);
}

// One mix of random operations. With eraseEvery at 5, about one step in five erases and the others
// store.
struct MixCase {
    std::string name;
    INT64 firstId;
    INT64 step;      // between the ids in play
    int ids;         // how many ids are in play
    int steps;       // random stores and erases
    int eraseEvery;  // one erase in so many steps
};

class PushDigestTableMix : public testing::TestWithParam<MixCase> {};

TEST_P(PushDigestTableMix, AgreesWithAMapAfterEveryStep) {
    const MixCase& mix = GetParam();
    CPushDigestTable table;
    Model model;
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(42);
    for (int step = 0; step < mix.steps; ++step) {
        const INT64 orderId = mix.firstId + mix.step * static_cast<INT64>(random() % mix.ids);
        if (static_cast<int>(random() % mix.eraseEvery) == 0) {
            // Both sides tell whether the id was present, so erasing an absent id is tested as
            // well.
            EXPECT_EQ(table.Erase(orderId), model.erase(orderId) == 1);
        } else {
            const std::uint64_t digest = random();
            // Looked up before the assignment below, which would insert the id and hide whether it
            // was new.
            const bool added = model.find(orderId) == model.end();
            // The table keeps a digest with this bit set, so the model has to set it too.
            model[orderId] = digest | CPushDigestTable::kUsedBit;
            EXPECT_EQ(table.Store(orderId, digest), added);
        }
        // The full comparison is slow, so it runs only every 97 steps. The absent ids start past
        // the last one in play: for ids 100 to 111 they are 113 to 120.
        if (step % 97 == 0) ExpectSame(table, model, mix.firstId + mix.step * mix.ids + 1, 8);
    }
    ExpectSame(table, model, mix.firstId + mix.step * mix.ids + 1, 64);
    // Walks a copy, because the loop erases from the model itself.
    for (const auto& entry : Model(model)) {
        ASSERT_TRUE(table.Erase(entry.first));
        model.erase(entry.first);
    }
    // Now that the table is empty, ids that were in play must be absent too.
    ExpectSame(table, model, mix.firstId, mix.ids);
}

INSTANTIATE_TEST_SUITE_P(Tables, PushDigestTableMix,
                         testing::Values(MixCase{"ConsecutiveIdsMostlyStored", 1, 1, 3000, 20000, 5},
                                         MixCase{"FewIdsStoredAndErasedInTurn", 100, 1, 12, 5000, 2},
                                         MixCase{"SparseLargeIdsOfADay", 202412160000000000, 7919, 5000,
                                                 30000, 3},
                                         MixCase{"NegativeAndZeroIds", -500, 1, 1000, 10000, 3}),
                         [](const testing::TestParamInfo<MixCase>& info) { return info.param.name; });

// Find answers 0 for an absent id, so a digest of 0 is told apart only by the used bit. The id is
// 0 as well, which shows that it isn't taken for an empty place. Storing again replaces the digest
// and returns false.
TEST(PushDigestTable, ADigestOfZeroIsStillKept) {
    CPushDigestTable table;
    EXPECT_TRUE(table.Store(0, 0));
    EXPECT_EQ(table.Find(0), CPushDigestTable::kUsedBit);
    EXPECT_FALSE(table.Store(0, 5));
    EXPECT_EQ(table.Find(0), 5 | CPushDigestTable::kUsedBit);
    EXPECT_TRUE(table.Erase(0));
    EXPECT_FALSE(table.Erase(0));
    EXPECT_EQ(table.Find(0), 0u);
}

}  // namespace
