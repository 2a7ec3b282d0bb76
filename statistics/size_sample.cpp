/*
 * Keeps the records' readings in sorted arrays, one group per label, and brings them up to date
 * from each new record list. setRecords finds how many leading records are unchanged, then
 * exchanges the two readings, rebuilds the groups, or takes out and puts in the few records after
 * that point. Entries name their group by its index in groups_, so a group is emptied but not
 * erased. The const queries read the sorted groups and fill mutable caches on demand; changed()
 * marks those caches stale whenever a group's values move.
 */
#include "statistics/size_sample.h"

#include <algorithm>

namespace {

// The position of the first value of `values` not before `value`.
std::size_t lowerBound(const std::vector<double>& values, double value) {
    return static_cast<std::size_t>(
        std::lower_bound(values.begin(), values.end(), value, orderedBefore) - values.begin());
}

// The position after the last value equal to `value`: inserting there keeps the order and puts a
// newcomer behind its equals.
std::size_t upperBound(const std::vector<double>& values, double value) {
    return static_cast<std::size_t>(
        std::upper_bound(values.begin(), values.end(), value, orderedBefore) - values.begin());
}

void eraseAt(std::vector<double>& v, std::size_t at) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
}

void insertAt(std::vector<double>& v, std::size_t at, double value) {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), value);
}

}  // namespace

namespace {

// The same text: labels are a few characters, compared here rather than through a call per
// record.
bool sameLabel(const QString& a, const QString& b) {
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    // Copies of a QString share their characters until one is modified, so equal pointers at equal
    // lengths settle the matter without reading them.
    if (x == y)
        return true;
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

}  // namespace

// Both readings are compared, not just the one in use, so a record whose other reading changed
// counts as different too. `index` must be below entries_.size().
inline bool SizeSample::holds(std::size_t index, const tanimal& record) const {
    const Entry& e = entries_[index];
    return sameValue(e.length, static_cast<double>(record.length)) &&
           sameValue(e.size, record.size) &&
           sameLabel(groups_[static_cast<std::size_t>(e.group)].label, record.rep);
}

// The id is the group's index in groups_. Adding a group may move the vector's storage, so a Group
// reference or pointer must not be held across this call.
int SizeSample::groupOf(const QString& label) {
    const auto it = ids_.constFind(label);
    if (it != ids_.constEnd())
        return it.value();
    const int id = static_cast<int>(groups_.size());
    groups_.push_back(Group{label, 0, {}, {}, false, {}});
    ids_.insert(label, id);
    return id;
}

namespace {

// `slots` must be a power of two, as the mask slots - 1 stands in for a remainder. The
// multiplication spreads the low units of the key into the upper half of the product, where the
// slot is taken from.
std::size_t slotOf(std::uint64_t key, std::size_t slots) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

int SizeSample::groupOfShort(const QString& label) {
    const qsizetype length = label.size();
    if (length > 3)
        return groupOf(label);
    // The length in the top bits keeps "R" apart from "R\0"; never 0, the mark of a free slot.
    std::uint64_t key = std::uint64_t(length + 1) << 48;
    // Each unit takes 16 bits, the first one lowest: "R1" gives 0x0003000000310052, the 3 being
    // its length plus one.
    const QChar* units = label.constData();
    for (qsizetype i = 0; i < length; ++i)
        key |= std::uint64_t(units[i].unicode()) << (16 * i);
    // Runs before the search, so that a free slot is there to end every probe. The first call
    // makes 64 slots; a call that finds 32 labels stored in them goes to 128.
    if (2 * (shortIdCount_ + 1) > shortIds_.size()) {
        // Kept at most half full: made again twice as large.
        std::vector<std::pair<std::uint64_t, int>> old(
            std::max<std::size_t>(64, 2 * shortIds_.size()), {0, 0});
        old.swap(shortIds_);
        for (const auto& [k, id] : old) {
            if (k == 0)
                continue;
            // A slot depends on the table's size, so each key is placed anew. The old keys are all
            // different, so looking for a free slot is enough.
            std::size_t slot = slotOf(k, shortIds_.size());
            while (shortIds_[slot].first != 0)
                slot = (slot + 1) & (shortIds_.size() - 1);
            shortIds_[slot] = {k, id};
        }
    }
    std::size_t slot = slotOf(key, shortIds_.size());
    while (shortIds_[slot].first != 0) {
        if (shortIds_[slot].first == key)
            return shortIds_[slot].second;
        slot = (slot + 1) & (shortIds_.size() - 1);
    }
    // A label new to this table still gets its id from groupOf, which leaves shortIds_ alone, so
    // the free slot found above is still the right one.
    const int id = groupOf(label);
    shortIds_[slot] = {key, id};
    ++shortIdCount_;
    return id;
}

// Call this whenever a group's values change. The summaries of the other groups stay valid; only
// this one and the two results over all records are made again.
void SizeSample::changed(Group& g) {
    g.summaryValid = false;
    allValid_ = false;
    allSummaryValid_ = false;
}

// Takes the record out of its group only; the caller shortens entries_ afterwards. g.first needs
// no update because setRecords removes the whole tail: a group either keeps its first record or
// ends up empty, and insert then sets it anew.
void SizeSample::remove(std::size_t index) {
    const Entry e = entries_[index];
    Group& g = groups_[static_cast<std::size_t>(e.group)];
    const double value = valueOf(e);
    const double other = otherOf(e);
    // Of the equal values, the one whose other reading is the record's.
    std::size_t at = lowerBound(g.values, value);
    // With values 10, 10 and others 1.2, 1.3, removing the record (10, 1.3) moves `at` from 0 to
    // 1. Taking the wrong one would leave a removed record's reading to surface when the readings
    // are switched.
    for (std::size_t i = at; i < g.values.size() && sameValue(g.values[i], value); ++i) {
        if (sameValue(g.others[i], other)) {
            at = i;
            break;
        }
    }
    if (at < g.values.size()) {
        eraseAt(g.values, at);
        eraseAt(g.others, at);
    }
    changed(g);
}

// `index` must be entries_.size(), as the entry is appended. The group reference is taken after
// groupOfShort, which may add a group, and both arrays are filled at the same position to stay
// paired.
void SizeSample::insert(std::size_t index, const tanimal& record) {
    const int id = groupOfShort(record.rep);
    const Entry e{static_cast<double>(record.length), record.size, id};
    Group& g = groups_[static_cast<std::size_t>(id)];
    if (g.values.empty())
        g.first = index;
    const std::size_t at = upperBound(g.values, valueOf(e));
    insertAt(g.values, at, valueOf(e));
    insertAt(g.others, at, otherOf(e));
    changed(g);
    entries_.push_back(e);
}

// Gathers the pairs of readings per group, sorts each group once and writes it back as two
// parallel arrays. valueOf and otherOf read calibrated_, so it must be set before.
void SizeSample::rebuild(const std::vector<tanimal>& records, std::size_t count) {
    // The groups stay: a record whose label is that of the record it replaces keeps its group
    // without looking the label up (a calibration changes every value, no label).
    std::vector<Entry> old;
    old.swap(entries_);
    for (Group& g : groups_) {
        g.values.clear();
        g.others.clear();
        changed(g);
    }
    for (std::vector<ValuePair>& s : staged_)
        s.clear();
    entries_.reserve(count);
    int id = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const tanimal& r = records[i];
        if (i < old.size() &&
            sameLabel(groups_[static_cast<std::size_t>(old[i].group)].label, r.rep))
            id = old[i].group;
        else if (id < 0 || !sameLabel(groups_[static_cast<std::size_t>(id)].label, r.rep))
            id = groupOfShort(r.rep);  // records of one replicate mostly come one after another
        // groupOfShort may just have added a group. The list for its id must exist before it is
        // indexed, and the reference is taken only after the resize, which may move the lists.
        if (staged_.size() < groups_.size())
            staged_.resize(groups_.size());
        std::vector<ValuePair>& staged = staged_[static_cast<std::size_t>(id)];
        if (staged.empty())
            groups_[static_cast<std::size_t>(id)].first = i;
        const Entry e{static_cast<double>(r.length), r.size, id};
        entries_.push_back(e);
        staged.push_back(ValuePair{valueOf(e), otherOf(e)});
    }
    for (std::size_t gi = 0; gi < staged_.size(); ++gi) {
        std::vector<ValuePair>& staged = staged_[gi];
        if (staged.empty())
            continue;
        sortByValue(staged, scratch_);
        Group& g = groups_[gi];
        g.values.resize(staged.size());
        g.others.resize(staged.size());
        for (std::size_t i = 0; i < staged.size(); ++i) {
            g.values[i] = staged[i].value;
            g.others[i] = staged[i].other;
        }
    }
}

// Needs the same records as before: entries_ hold both readings and stay as they are. Only a sort
// of a whole group is reported, not the ordering of equal values.
bool SizeSample::switchReadings() {
    bool sorted = false;
    for (Group& g : groups_) {
        const std::size_t n = g.values.size();
        if (n == 0)
            continue;
        changed(g);
        // Equal values' other readings may come in any order (an equal size of two lengths):
        // put in order among themselves, they leave the order of the values as it is.
        for (std::size_t i = 0; i < n;) {
            // Values 5, 5, 7 with others 0.3, 0.2, 0.4: the run of fives has its others sorted to
            // 0.2, 0.3, and the whole array is then ascending. The pairs stay right because the
            // values of a run are equal.
            std::size_t j = i + 1;
            while (j < n && sameValue(g.values[j], g.values[i]))
                ++j;
            const auto from = g.others.begin() + static_cast<std::ptrdiff_t>(i);
            const auto to = g.others.begin() + static_cast<std::ptrdiff_t>(j);
            if (j - i > 1 && !std::is_sorted(from, to, orderedBefore))
                std::sort(from, to, orderedBefore);
            i = j;
        }
        if (std::is_sorted(g.others.begin(), g.others.end(), orderedBefore)) {
            g.values.swap(g.others);
            continue;
        }
        // The pairs take the two readings in exchanged roles. They occupy scratch_ here, so
        // sortByValue gets a separate second buffer.
        std::vector<ValuePair>& pairs = scratch_;
        std::vector<ValuePair> work;
        pairs.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            pairs[i] = ValuePair{g.others[i], g.values[i]};
        sortByValue(pairs, work);
        for (std::size_t i = 0; i < n; ++i) {
            g.values[i] = pairs[i].value;
            g.others[i] = pairs[i].other;
        }
        sorted = true;
    }
    return sorted;
}

bool SizeSample::setRecords(const std::vector<tanimal>& records, int count, bool calibrated) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number
    // and let in every record.
    const std::size_t n = std::min(records.size(), static_cast<std::size_t>(std::max(count, 0)));
    lastChange_ = {};
    // The records before the first one that differs keep their places.
    std::size_t same = 0;
    const std::size_t common = std::min(n, entries_.size());
    while (same < common && holds(same, records[same]))
        ++same;
    // A new setting counts as a change even for an empty sample. The readings can be exchanged
    // only if every record held matches and none was added or dropped; otherwise all is rebuilt.
    if (calibrated != calibrated_) {
        calibrated_ = calibrated;
        if (same == n && same == entries_.size()) {
            const bool sorted = switchReadings();
            lastChange_ = {0, 0, true, sorted};
        } else {
            rebuild(records, n);
            lastChange_ = {0, n, true, true};
        }
        return true;
    }
    // Holding A, B, C and given A, B, D, E: same is 2, one record is removed and two are inserted.
    // A change in the first of 100 records counts as 200 and leads to a rebuild.
    const std::size_t removed = entries_.size() - same;
    const std::size_t inserted = n - same;
    if (removed + inserted > kMostOneByOne) {
        rebuild(records, n);
        lastChange_ = {0, n, true, true};
        return true;
    }
    // Removal comes before the resize because remove reads the entry. After it, entries_ ends at
    // `same`, so each inserted record lands at its own index.
    for (std::size_t i = entries_.size(); i-- > same;)
        remove(i);
    entries_.resize(same);
    for (std::size_t i = same; i < n; ++i)
        insert(i, records[i]);
    lastChange_ = {removed, inserted, false, false};
    return removed + inserted > 0;
}

// No two groups present share a first record, so the order is unambiguous. The pointers lead into
// groups_ and hold until a group is added.
std::vector<const SizeSample::Group*> SizeSample::ordered() const {
    std::vector<const Group*> present;
    for (const Group& g : groups_) {
        if (!g.values.empty())
            present.push_back(&g);
    }
    std::sort(present.begin(), present.end(),
              [](const Group* a, const Group* b) { return a->first < b->first; });
    return present;
}

std::vector<QString> SizeSample::labels() const {
    std::vector<QString> out;
    for (const Group* g : ordered())
        out.push_back(g->label);
    return out;
}

// The spans look into the groups' own arrays, so they must be fetched again after setRecords has
// changed the sample.
std::vector<std::span<const double>> SizeSample::groups() const {
    std::vector<std::span<const double>> out;
    for (const Group* g : ordered())
        out.emplace_back(g->values);
    return out;
}

// The result is a view of the cache all_, which is refilled by the first call after a change;
// earlier spans must not be used after that.
std::span<const double> SizeSample::all() const {
    if (!allValid_) {
        all_.clear();
        all_.reserve(entries_.size());
        for (const Group& g : groups_)
            all_.insert(all_.end(), g.values.begin(), g.values.end());
        std::sort(all_.begin(), all_.end(), orderedBefore);
        allValid_ = true;
    }
    return all_;
}

std::vector<Summary> SizeSample::summaries() const {
    std::vector<Summary> rows;
    if (entries_.empty())
        return rows;
    const std::vector<const Group*> present = ordered();
    std::vector<std::span<const double>> groups;
    for (const Group* g : present) {
        // After a click in one replicate only that group's row and the row over all records are
        // computed again; the others come from their caches.
        if (!g->summaryValid) {
            g->summary = summarize(g->label, g->values);
            g->summaryValid = true;
        }
        rows.push_back(g->summary);
        groups.emplace_back(g->values);
    }
    if (!allSummaryValid_) {
        allSummary_ = summarize(allLabel(), SortedGroups(groups));
        allSummaryValid_ = true;
    }
    rows.push_back(allSummary_);
    return rows;
}
