// The depth sort: first-element-pivot quicksort with a crossing-index
// partition, run from an explicit stack of pending ranges. Ranges of two to
// four entries are put in order from tables that the same quicksort fills at
// compile time.
#include "render3d/sort.h"

#include <array>
#include <cstddef>
#include <utility>

namespace render3d {

namespace {

struct Range {
    std::int32_t lo, hi;
};

// Partitions a[lo..hi] around the key of its first entry and returns where
// the two scans crossed: entries lo..j keep keys >= p, i..hi keys <= p. Both
// scans stop on keys equal to the pivot and those entries are exchanged; that
// is what decides the drawing order of equal-depth faces.
template <typename Entry>
constexpr Range partition(Entry* a, Range r) {
    const std::int32_t pivot = a[r.lo].depthKey;
    std::int32_t i = r.lo;
    std::int32_t j = r.hi;
    // Neither scan can leave the range, so they test only keys: the left scan
    // stops at the pivot's own entry at the latest and the right scan there
    // too, and after each exchange each scan stops at the latest at the entry
    // the other one has just put in place (a key <= p at j, >= p at i).
    do {
        while (a[i].depthKey > pivot) ++i;
        while (a[j].depthKey < pivot) --j;
        if (i <= j) {
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

// Sorts a[whole] by partitioning pending ranges until none is left;
// sortedAtOnce(a, r) may take a range off the stack by sorting it itself
// (returning true), which must leave it as partitioning would.
template <typename Entry, typename SortedAtOnce>
constexpr void quicksort(Entry* a, Range whole, SortedAtOnce sortedAtOnce) {
    // Each pending range is disjoint from the others and holds at least two
    // entries, so there are never more of them than half the entries; and a
    // list in falling order, which would nest a recursion 3800 deep, keeps
    // this stack at one range.
    std::array<Range, maxFaces / 2 + 1> pending;
    std::size_t depth = 0;
    pending[depth++] = whole;
    while (depth > 0) {
        const Range r = pending[--depth];
        if (sortedAtOnce(a, r)) continue;
        const auto [i, j] = partition(a, r);
        // The two sub-ranges are disjoint, so the order they are sorted in
        // does not change the result.
        if (i < r.hi) pending[depth++] = {i, r.hi};
        if (j > r.lo) pending[depth++] = {r.lo, j};
    }
}

// The sort only compares keys, so where it leaves each entry of a range
// depends on nothing but how the keys compare, pair by pair: a pattern of one
// ternary digit per pair (0 equal, 1 first greater, 2 first less). For ranges
// of two to four entries, which are more than half the ranges a frame's sort
// partitions, each pattern's order is looked up instead, with no branch.
constexpr int tinyMost = 4;

constexpr int patternCount(int n) {
    int count = 1;
    for (int pair = 0; pair < n * (n - 1) / 2; ++pair) count *= 3;
    return count;
}

template <typename Entry>
constexpr int patternOf(const Entry* a, int n) {
    int pattern = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = x + 1; y < n; ++y) {
            const std::int32_t kx = a[x].depthKey, ky = a[y].depthKey;
            pattern = pattern * 3 + (kx > ky) + 2 * (kx < ky);
        }
    }
    return pattern;
}

// For each pattern of n entries, which entry ends up at each place: found by
// sorting every list of n keys from 0..n-1, which shows every pattern.
template <int n>
using TinyOrders = std::array<std::array<std::uint8_t, n>, patternCount(n)>;

template <int n>
constexpr TinyOrders<n> tinyOrders() {
    struct Tagged {
        std::uint8_t at;
        std::int32_t depthKey;
    };
    TinyOrders<n> orders{};
    int lists = 1;
    for (int k = 0; k < n; ++k) lists *= n;
    for (int list = 0; list < lists; ++list) {
        std::array<Tagged, n> entries{};
        for (int k = 0, digits = list; k < n; ++k, digits /= n) {
            entries[k] = {static_cast<std::uint8_t>(k), digits % n};
        }
        const int pattern = patternOf(entries.data(), n);
        quicksort(entries.data(), {0, n - 1}, [](Tagged*, Range) { return false; });
        for (int k = 0; k < n; ++k) orders[pattern][k] = entries[k].at;
    }
    return orders;
}

constexpr TinyOrders<2> ordersOf2 = tinyOrders<2>();
constexpr TinyOrders<3> ordersOf3 = tinyOrders<3>();
constexpr TinyOrders<4> ordersOf4 = tinyOrders<4>();

template <int n>
void sortTiny(SortEntry* a, const TinyOrders<n>& orders) {
    std::array<SortEntry, n> entries;
    for (int k = 0; k < n; ++k) entries[k] = a[k];
    const auto& order = orders[static_cast<std::size_t>(patternOf(entries.data(), n))];
    for (int k = 0; k < n; ++k) a[k] = entries[order[k]];
}

bool sortTinyRange(SortEntry* a, Range r) {
    switch (r.hi - r.lo + 1) {
        case 2:
            sortTiny<2>(a + r.lo, ordersOf2);
            return true;
        case 3:
            sortTiny<3>(a + r.lo, ordersOf3);
            return true;
        case tinyMost:
            sortTiny<4>(a + r.lo, ordersOf4);
            return true;
        default:
            return false;
    }
}

}  // namespace

void sortFaces(std::int16_t lo, std::int16_t hi) {
    if (lo >= hi) return;
    quicksort(sortList.data(), {lo, hi}, sortTinyRange);
}

}  // namespace render3d
