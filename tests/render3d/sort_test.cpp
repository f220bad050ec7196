// The depth sort: falling keys, the exact order of equal keys that its
// partitioning produces, and lists as long as the buffer.
#include "render3d/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render3d/geometry.h"
#include "render3d_support.h"

namespace {

using namespace render3d;

// The partition step written out as plain recursion, as slow and obvious as it gets.
void referenceSort(std::vector<SortEntry>& list, int lo, int hi) {
    // The key is copied because the swaps below can move the entry it came from. The range must
    // hold at least one entry.
    const std::int32_t p = list[lo].depthKey;
    int i = lo, j = hi;
    // In the first round i stops at lo, whose key is the pivot, and j cannot pass below it, so a
    // swap happens and both indices move. Both recursive ranges are therefore shorter than this
    // one, and the recursion ends.
    do {
        while (i <= hi && list[i].depthKey > p) ++i;
        while (j >= lo && list[j].depthKey < p) --j;
        // The scans stop at keys equal to the pivot, so ties are swapped too. Faces 1 to 4, all
        // with key 5, become 4, 3, 2, 1 in the first pass, and sorting each half then gives 3, 4,
        // 1, 2.
        if (i <= j) std::swap(list[i++], list[j--]);
    } while (i <= j);
    if (i < hi) referenceSort(list, i, hi);
    if (j > lo) referenceSort(list, lo, j);
}

// Writes faces 1..n with the given keys, sorts them, returns the face order.
std::vector<int> sortedFaces(const std::vector<std::int32_t>& keys) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        sortList[k] = {static_cast<std::uint16_t>(k + 1), keys[k]};
    }
    sortFaces(0, static_cast<std::int16_t>(keys.size() - 1));
    std::vector<int> faces;
    for (std::size_t k = 0; k < keys.size(); ++k) faces.push_back(sortList[k].face);
    return faces;
}

TEST(SortFaces, OrderCases) {
    struct Case {
        std::vector<std::int32_t> keys;
        std::vector<int> faces;
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, {3, 4, 1, 2}},
        {{1, 2, 3}, {3, 2, 1}},
        {{9, 7, 5}, {1, 2, 3}},
        {{3, 7, 3, 9, 7}, {4, 2, 5, 1, 3}},
        {{2, 2, 1, 2}, {4, 2, 1, 3}},
        {{42}, {1}},
        // Keys compare as signed numbers.
        {{-1, INT32_MIN, INT32_MAX, 0}, {3, 4, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedFaces(c.keys), c.faces) << ::testing::PrintToString(c.keys);
}

TEST(SortFaces, EmptyRangeChangesNothing) {
    // The keys rise, so sorting these two entries would swap them. A range that ends before it
    // starts must leave them as they are.
    sortList[0] = {7, 1};
    sortList[1] = {8, 2};
    sortFaces(0, -1);
    sortFaces(1, 0);
    EXPECT_EQ(sortList[0].face, 7);
    EXPECT_EQ(sortList[1].face, 8);
}

TEST(SortFaces, SortsOnlyTheRangeGiven) {
    const std::int32_t keys[] = {1, 2, 3, 4, 5};
    for (int k = 0; k < 5; ++k) sortList[k] = {static_cast<std::uint16_t>(k + 1), keys[k]};
    // Both bounds are included: keys 2, 3, 4 are reversed, while faces 1 and 5 stay at the ends,
    // where a sort of the full list would not leave them.
    sortFaces(1, 3);
    std::vector<int> faces;
    faces.reserve(5);
    for (int k = 0; k < 5; ++k) faces.push_back(sortList[k].face);
    EXPECT_EQ(faces, (std::vector<int>{1, 4, 3, 2, 5}));
}

TEST(SortFaces, MatchesThePlainRecursionOnRandomLists) {
    render3d_test::Random random(4);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = random.between(1, 400);
        // Few distinct keys in some lists, so that ties are common.
        const int spread = trial % 3 == 0 ? 4 : 100000;
        std::vector<SortEntry> list;
        list.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            list.push_back({static_cast<std::uint16_t>(k + 1), random.between(-spread, spread)});
        }
        std::copy(list.begin(), list.end(), sortList.begin());
        referenceSort(list, 0, n - 1);
        sortFaces(0, static_cast<std::int16_t>(n - 1));
        for (int k = 0; k < n; ++k) {
            // Keys alone cannot show how ties were ordered, so the face numbers are compared as
            // well.
            ASSERT_EQ(sortList[k].face, list[k].face) << "trial " << trial << " entry " << k;
            ASSERT_EQ(sortList[k].depthKey, list[k].depthKey);
        }
    }
}

TEST(SortFaces, MatchesThePlainRecursionOnEveryShortList) {
    // Every list of n keys from 0..n-1 shows every way n keys can compare,
    // so this covers each order the short ranges are put in.
    for (int n = 2; n <= 6; ++n) {
        int lists = 1;
        for (int k = 0; k < n; ++k) lists *= n;
        for (int list = 0; list < lists; ++list) {
            std::vector<SortEntry> entries;
            // The list number is read in base n, lowest digit first: for n = 3, list 5 gives the
            // keys 2, 1, 0. There are n to the power n lists, 46656 for n = 6.
            for (int k = 0, digits = list; k < n; ++k, digits /= n) {
                entries.push_back({static_cast<std::uint16_t>(k + 1), digits % n});
            }
            std::copy(entries.begin(), entries.end(), sortList.begin());
            referenceSort(entries, 0, n - 1);
            sortFaces(0, static_cast<std::int16_t>(n - 1));
            for (int k = 0; k < n; ++k) {
                ASSERT_EQ(sortList[k].face, entries[k].face) << "n " << n << " list " << list;
            }
        }
    }
}

TEST(SortFaces, HandlesAFullListInEveryWorstOrder) {
    // The last index is passed as an int16_t, so maxFaces may be at most 32768 here.
    const int n = static_cast<int>(maxFaces);
    struct Case {
        const char* what;
        std::int32_t (*key)(int);
    };
    const Case cases[] = {
        {"falling", [](int k) { return -k; }},
        {"rising", [](int k) { return k; }},
        {"all equal", [](int) { return 5; }},
        {"zigzag", [](int k) { return k % 2 ? k : -k; }},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < n; ++k) sortList[k] = {static_cast<std::uint16_t>(k + 1), c.key(k)};
        sortFaces(0, static_cast<std::int16_t>(n - 1));
        // The comparison is strict, so equal neighbours count as sorted.
        EXPECT_TRUE(std::is_sorted(
            sortList.begin(), sortList.begin() + n,
            [](const SortEntry& a, const SortEntry& b) { return a.depthKey > b.depthKey; }))
            << c.what;
        // Falling keys would also be found if one entry were lost and another doubled. Faces run
        // from 1 to n, so slot 0 stays unused, and n marks in the other n slots mean that each
        // face is there once.
        std::vector<bool> seen(n + 1, false);
        for (int k = 0; k < n; ++k) seen[sortList[k].face] = true;
        EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), n) << c.what;
    }
}

}  // namespace
