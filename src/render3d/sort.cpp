// The depth sort: first-element-pivot quicksort with a crossing-index
// partition, run from an explicit stack of pending ranges.
#include "render3d/sort.h"

#include <array>
#include <utility>

namespace render3d {

namespace {

struct Range {
    std::int32_t lo, hi;
};

// Partitions sortList[lo..hi] around the key of its first entry and returns
// where the two scans crossed: entries lo..j keep keys >= p, i..hi keys <= p.
// Both scans stop on keys equal to the pivot and those entries are exchanged;
// that is what decides the drawing order of equal-depth faces.
Range partition(Range r) {
    const std::int32_t pivot = sortList[r.lo].depthKey;
    std::int32_t i = r.lo;
    std::int32_t j = r.hi;
    // Neither scan can leave the range, so they test only keys: the left scan
    // stops at the pivot's own entry at the latest and the right scan there
    // too, and after each exchange each scan stops at the latest at the entry
    // the other one has just put in place (a key <= p at j, >= p at i).
    do {
        while (sortList[i].depthKey > pivot) ++i;
        while (sortList[j].depthKey < pivot) --j;
        if (i <= j) {
            std::swap(sortList[i], sortList[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

}  // namespace

void sortFaces(std::int16_t lo, std::int16_t hi) {
    if (lo >= hi) return;
    // Each pending range is disjoint from the others and holds at least two
    // entries, so there are never more of them than half the entries; and a
    // list in falling order, which would nest a recursion 3800 deep, keeps
    // this stack at one range.
    std::array<Range, maxFaces / 2 + 1> pending;
    std::size_t depth = 0;
    pending[depth++] = {lo, hi};
    while (depth > 0) {
        const Range r = pending[--depth];
        const auto [i, j] = partition(r);
        // The two sub-ranges are disjoint, so the order they are sorted in
        // does not change the result.
        if (i < r.hi) pending[depth++] = {i, r.hi};
        if (j > r.lo) pending[depth++] = {r.lo, j};
    }
}

}  // namespace render3d
