#include "journal/sync_merge.h"

#include <algorithm>
#include <unordered_map>

namespace journal {
namespace {

using Hashes = std::span<const RecordHash>;

struct HashKey {
    size_t operator()(const RecordHash& hash) const {
        size_t key = 0;
        for (size_t i = 0; i < sizeof key; ++i) key = key << 8 | hash.bytes[i];
        return key;
    }
};

// Beyond this many records added and removed between two copies, the shortest edit is not looked for
// (its cost grows with the square of that number): records that stand once in each copy pair them.
constexpr int32_t kMostEdits = 1000;

// Pairs records a[i] with equal records of b, in order: for the middle a[a0, a1) against b[b0, b1), the
// pairs of a shortest edit between the two (Myers' greedy walk), into `pairs` (pairs[i] = j).
bool pairShortest(Hashes a, Hashes b, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                  std::vector<int32_t>& pairs) {
    const int32_t n = a1 - a0;
    const int32_t m = b1 - b0;
    // trace[d] holds, for diagonals -d-1 to d+1, the furthest x reached after d - 1 edits.
    std::vector<std::vector<int32_t>> trace;
    std::vector<int32_t> v(3, 0);  // diagonals -1 to 1
    int32_t found = -1;
    for (int32_t d = 0; d <= std::min(n + m, kMostEdits) && found < 0; ++d) {
        trace.push_back(v);
        const std::vector<int32_t>& before = trace.back();
        std::vector<int32_t> next(static_cast<size_t>(2 * d + 5), 0);  // diagonals -d-2 to d+2
        const auto at = [d](int32_t k) { return static_cast<size_t>(k + d + 1); };
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x;
            if (k == -d || (k != d && before[at(k - 1)] < before[at(k + 1)]))
                x = before[at(k + 1)];
            else
                x = before[at(k - 1)] + 1;
            int32_t y = x - k;
            while (x < n && y < m && a[static_cast<size_t>(a0 + x)] == b[static_cast<size_t>(b0 + y)]) {
                ++x;
                ++y;
            }
            next[static_cast<size_t>(k + d + 2)] = x;
            if (x >= n && y >= m) found = d;
        }
        v = std::move(next);
    }
    if (found < 0) return false;
    int32_t x = n;
    int32_t y = m;
    for (int32_t d = found; d >= 0; --d) {
        const std::vector<int32_t>& before = trace[static_cast<size_t>(d)];
        const auto at = [d](int32_t k) { return static_cast<size_t>(k + d + 1); };
        const int32_t k = x - y;
        int32_t prevX = 0;
        int32_t prevY = 0;
        if (d > 0) {
            const int32_t prevK =
                (k == -d || (k != d && before[at(k - 1)] < before[at(k + 1)])) ? k + 1 : k - 1;
            prevX = before[at(prevK)];
            prevY = prevX - prevK;
        }
        while (x > prevX && y > prevY) {
            --x;
            --y;
            pairs[static_cast<size_t>(a0 + x)] = b0 + y;
        }
        x = prevX;
        y = prevY;
    }
    return true;
}

// For copies too far apart for the shortest edit: a record that stands once in each of the middles is
// paired with its like, in order.
void pairUnique(Hashes a, Hashes b, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                std::vector<int32_t>& pairs) {
    std::unordered_map<RecordHash, std::pair<int32_t, int32_t>, HashKey> seen;  // count in a, place in b
    for (int32_t i = a0; i < a1; ++i) ++seen[a[static_cast<size_t>(i)]].first;
    std::unordered_map<RecordHash, int32_t, HashKey> inB;  // count in b
    for (int32_t j = b0; j < b1; ++j) {
        const RecordHash& hash = b[static_cast<size_t>(j)];
        ++inB[hash];
        seen[hash].second = j;
    }
    int32_t last = b0 - 1;
    for (int32_t i = a0; i < a1; ++i) {
        const RecordHash& hash = a[static_cast<size_t>(i)];
        const auto& [count, place] = seen[hash];
        if (count == 1 && inB[hash] == 1 && place > last) {
            pairs[static_cast<size_t>(i)] = place;
            last = place;
        }
    }
}

// pairs[i]: the record of b that a[i] stands for, unchanged, or -1. The pairs keep their order.
std::vector<int32_t> pairRecords(Hashes a, Hashes b) {
    std::vector<int32_t> pairs(a.size(), -1);
    int32_t a0 = 0;
    int32_t b0 = 0;
    auto a1 = static_cast<int32_t>(a.size());
    auto b1 = static_cast<int32_t>(b.size());
    while (a0 < a1 && b0 < b1 && a[static_cast<size_t>(a0)] == b[static_cast<size_t>(b0)])
        pairs[static_cast<size_t>(a0++)] = b0++;
    while (a0 < a1 && b0 < b1 && a[static_cast<size_t>(a1 - 1)] == b[static_cast<size_t>(b1 - 1)])
        pairs[static_cast<size_t>(--a1)] = --b1;
    if (a0 < a1 && b0 < b1 && !pairShortest(a, b, a0, a1, b0, b1, pairs))
        pairUnique(a, b, a0, a1, b0, b1, pairs);
    return pairs;
}

// What one side made of a base record inside a stretch where the sides disagree.
struct Version {
    enum Kind { Same, Changed, Gone } kind = Gone;
    int32_t index = -1;  // the side's record (from 0), for Same and Changed
};

class Merger {
public:
    Merger(Hashes journal, Hashes other, MergePlan& plan) : journal_(journal), other_(other), plan_(plan) {}

    void emit(MergeSide side, int32_t index, bool keptBoth = false) {
        plan_.records.push_back({side, index + 1, keptBoth});
    }

    // A stretch of the base where the journal kept every record: the other side's version of it.
    void takeOther(int32_t o0, int32_t o1, int32_t gone, int32_t fresh) {
        for (int32_t o = o0; o < o1; ++o) emit(MergeSide::Other, o);
        const int32_t changed = std::min(gone, fresh);
        plan_.taken += changed;
        plan_.added += fresh - changed;
        plan_.removed += gone - changed;
    }

    // The versions of base records b0..b1 on one side (records s0..s1 of it), from the pairs: a record
    // paired is the same; the side's unpaired records stand, in order, for its unpaired base records
    // (changed), and what is left of them is added. Gives the added ones.
    static std::vector<int32_t> versions(const std::vector<int32_t>& pairs, int32_t b0, int32_t b1,
                                         int32_t s0, int32_t s1, std::vector<Version>& out) {
        std::vector<bool> paired(static_cast<size_t>(s1 - s0), false);
        for (int32_t b = b0; b < b1; ++b)
            if (pairs[static_cast<size_t>(b)] >= 0)
                paired[static_cast<size_t>(pairs[static_cast<size_t>(b)] - s0)] = true;
        std::vector<int32_t> fresh;
        for (int32_t s = s0; s < s1; ++s)
            if (!paired[static_cast<size_t>(s - s0)]) fresh.push_back(s);
        out.assign(static_cast<size_t>(b1 - b0), {});
        size_t next = 0;
        for (int32_t b = b0; b < b1; ++b) {
            Version& version = out[static_cast<size_t>(b - b0)];
            const int32_t paired = pairs[static_cast<size_t>(b)];
            if (paired >= 0)
                version = {Version::Same, paired};
            else if (next < fresh.size())
                version = {Version::Changed, fresh[next++]};
        }
        fresh.erase(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(next));
        return fresh;
    }

    Hashes journal_;
    Hashes other_;
    MergePlan& plan_;
};

bool sameStretch(Hashes a, int32_t a0, int32_t a1, Hashes b, int32_t b0, int32_t b1) {
    return a1 - a0 == b1 - b0 && std::equal(a.begin() + a0, a.begin() + a1, b.begin() + b0);
}

MergePlan mergeWithoutBase(Hashes journal, Hashes other) {
    MergePlan plan;
    Merger merger(journal, other, plan);
    const std::vector<int32_t> pairs = pairRecords(journal, other);
    const auto nJ = static_cast<int32_t>(journal.size());
    const auto nO = static_cast<int32_t>(other.size());
    int32_t j = 0;
    int32_t o = 0;
    while (j < nJ || o < nO) {
        int32_t js = j;
        while (js < nJ && pairs[static_cast<size_t>(js)] < 0) ++js;
        const int32_t os = js < nJ ? pairs[static_cast<size_t>(js)] : nO;
        // Nothing tells which side changed what: both are kept, each of the other's right after the
        // journal's record in its place.
        for (int32_t i = 0; j + i < js || o + i < os; ++i) {
            if (j + i < js) merger.emit(MergeSide::Journal, j + i);
            if (o + i < os) {
                merger.emit(MergeSide::Other, o + i, true);
                if (j + i < js)
                    ++plan.keptBoth;
                else
                    ++plan.added;
            }
        }
        if (js == nJ) break;
        merger.emit(MergeSide::Journal, js);
        j = js + 1;
        o = os + 1;
    }
    return plan;
}

}  // namespace

MergePlan SyncMerge(const std::vector<RecordHash>* base, std::span<const RecordHash> journal,
                    std::span<const RecordHash> other) {
    if (base == nullptr) return mergeWithoutBase(journal, other);
    const Hashes b(*base);
    MergePlan plan;
    Merger merger(journal, other, plan);
    const std::vector<int32_t> inJournal = pairRecords(b, journal);
    const std::vector<int32_t> inOther = pairRecords(b, other);
    const auto nB = static_cast<int32_t>(b.size());
    int32_t i = 0;
    int32_t j = 0;
    int32_t o = 0;
    std::vector<Version> versionsJ;
    std::vector<Version> versionsO;
    while (true) {
        // The next base record both sides hold unchanged closes the stretch where they may differ.
        int32_t s = i;
        while (s < nB && (inJournal[static_cast<size_t>(s)] < 0 || inOther[static_cast<size_t>(s)] < 0)) ++s;
        const int32_t js = s < nB ? inJournal[static_cast<size_t>(s)] : static_cast<int32_t>(journal.size());
        const int32_t os = s < nB ? inOther[static_cast<size_t>(s)] : static_cast<int32_t>(other.size());
        const bool journalKept = sameStretch(b, i, s, journal, j, js);
        const bool otherKept = sameStretch(b, i, s, other, o, os);
        if (journalKept && !otherKept) {
            int32_t gone = 0;
            for (int32_t k = i; k < s; ++k) gone += inOther[static_cast<size_t>(k)] < 0;
            const int32_t fresh = (os - o) - ((s - i) - gone);
            merger.takeOther(o, os, gone, fresh);
        } else if (otherKept || sameStretch(journal, j, js, other, o, os)) {
            for (int32_t k = j; k < js; ++k) merger.emit(MergeSide::Journal, k);
        } else {
            // Both sides changed this stretch: record by record, in the base's order.
            const std::vector<int32_t> addedJ = Merger::versions(inJournal, i, s, j, js, versionsJ);
            const std::vector<int32_t> addedO = Merger::versions(inOther, i, s, o, os, versionsO);
            for (size_t k = 0; k < versionsJ.size(); ++k) {
                const Version vj = versionsJ[k];
                const Version vo = versionsO[k];
                if (vj.kind == Version::Same) {
                    // Unchanged in the journal: the other side's change or deletion holds.
                    if (vo.kind == Version::Same) {
                        merger.emit(MergeSide::Journal, vj.index);
                    } else if (vo.kind == Version::Changed) {
                        merger.emit(MergeSide::Other, vo.index);
                        ++plan.taken;
                    } else {
                        ++plan.removed;
                    }
                } else if (vj.kind == Version::Changed) {
                    merger.emit(MergeSide::Journal, vj.index);
                    if (vo.kind == Version::Changed &&
                        other[static_cast<size_t>(vo.index)] != journal[static_cast<size_t>(vj.index)]) {
                        merger.emit(MergeSide::Other, vo.index, true);
                        ++plan.keptBoth;
                    }
                } else if (vo.kind == Version::Changed) {
                    // Deleted in the journal, changed on the other side: the change is not lost.
                    merger.emit(MergeSide::Other, vo.index);
                    ++plan.taken;
                }
            }
            for (const int32_t k : addedJ) merger.emit(MergeSide::Journal, k);
            for (const int32_t k : addedO) {
                const bool alsoInJournal = std::any_of(addedJ.begin(), addedJ.end(), [&](int32_t a) {
                    return journal[static_cast<size_t>(a)] == other[static_cast<size_t>(k)];
                });
                if (alsoInJournal) continue;
                merger.emit(MergeSide::Other, k);
                ++plan.added;
            }
        }
        if (s == nB) break;
        merger.emit(MergeSide::Journal, js);
        i = s + 1;
        j = js + 1;
        o = os + 1;
    }
    return plan;
}

}  // namespace journal
