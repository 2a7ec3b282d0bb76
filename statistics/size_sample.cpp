#include "statistics/size_sample.h"

#include <algorithm>

namespace {

double valueOf(const tanimal& record, bool calibrated) {
    return calibrated ? record.size : static_cast<double>(record.length);
}

void eraseOne(std::vector<double>& sorted, double value) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
    if (at != sorted.end() && *at == value)
        sorted.erase(at);
}

void insertOne(std::vector<double>& sorted, double value) {
    sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), value), value);
}

}  // namespace

int SizeSample::groupOf(const QString& label) {
    const auto it = ids_.constFind(label);
    if (it != ids_.constEnd())
        return it.value();
    const int id = static_cast<int>(groups_.size());
    groups_.push_back(Group{label, 0, {}, false, {}});
    ids_.insert(label, id);
    return id;
}

void SizeSample::remove(std::size_t index) {
    const Entry e = entries_[index];
    Group& g = groups_[static_cast<std::size_t>(e.group)];
    eraseOne(g.sorted, e.value);
    g.summaryValid = false;
    eraseOne(all_, e.value);
}

void SizeSample::insert(std::size_t index, double value, const QString& label) {
    const int id = groupOf(label);
    Group& g = groups_[static_cast<std::size_t>(id)];
    if (g.sorted.empty())
        g.first = index;
    insertOne(g.sorted, value);
    g.summaryValid = false;
    insertOne(all_, value);
    entries_.push_back(Entry{value, id});
}

void SizeSample::rebuild(const std::vector<tanimal>& records, std::size_t count) {
    // The groups stay: a record whose label is that of the record it replaces keeps its group
    // without looking the label up (a calibration changes every value, no label).
    std::vector<Entry> old;
    old.swap(entries_);
    for (Group& g : groups_) {
        g.sorted.clear();
        g.summaryValid = false;
    }
    all_.clear();
    entries_.reserve(count);
    int id = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const tanimal& r = records[i];
        if (i < old.size() && groups_[static_cast<std::size_t>(old[i].group)].label == r.rep)
            id = old[i].group;
        else if (id < 0 || groups_[static_cast<std::size_t>(id)].label != r.rep)
            id = groupOf(r.rep);  // records of one replicate mostly come one after another
        Group& g = groups_[static_cast<std::size_t>(id)];
        if (g.sorted.empty())
            g.first = i;
        const double value = valueOf(r, calibrated_);
        g.sorted.push_back(value);
        entries_.push_back(Entry{value, id});
    }
    // Each group sorted, then merged into all: cheaper than sorting all of them a second time.
    all_.reserve(count);
    for (Group& g : groups_) {
        std::sort(g.sorted.begin(), g.sorted.end());
        const auto middle = static_cast<std::ptrdiff_t>(all_.size());
        all_.insert(all_.end(), g.sorted.begin(), g.sorted.end());
        std::inplace_merge(all_.begin(), all_.begin() + middle, all_.end());
    }
}

bool SizeSample::setRecords(const std::vector<tanimal>& records, int count, bool calibrated) {
    const std::size_t n = std::min(records.size(), static_cast<std::size_t>(std::max(count, 0)));
    lastChange_ = {};
    if (calibrated != calibrated_) {
        calibrated_ = calibrated;
        rebuild(records, n);
        lastChange_ = {0, n, true};
        return true;
    }
    // The records before the first one that differs keep their places.
    std::size_t same = 0;
    const std::size_t common = std::min(n, entries_.size());
    while (same < common) {
        const Entry& e = entries_[same];
        const tanimal& r = records[same];
        if (e.value != valueOf(r, calibrated_) ||
            groups_[static_cast<std::size_t>(e.group)].label != r.rep)
            break;
        ++same;
    }
    const std::size_t removed = entries_.size() - same;
    const std::size_t inserted = n - same;
    if (removed + inserted > kMostOneByOne) {
        rebuild(records, n);
        lastChange_ = {0, n, true};
        return true;
    }
    for (std::size_t i = entries_.size(); i-- > same;)
        remove(i);
    entries_.resize(same);
    for (std::size_t i = same; i < n; ++i)
        insert(i, valueOf(records[i], calibrated_), records[i].rep);
    lastChange_ = {removed, inserted, false};
    return removed + inserted > 0;
}

std::vector<const SizeSample::Group*> SizeSample::ordered() const {
    std::vector<const Group*> present;
    for (const Group& g : groups_) {
        if (!g.sorted.empty())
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

std::vector<std::span<const double>> SizeSample::groups() const {
    std::vector<std::span<const double>> out;
    for (const Group* g : ordered())
        out.emplace_back(g->sorted);
    return out;
}

std::vector<Summary> SizeSample::summaries() const {
    std::vector<Summary> rows;
    if (all_.empty())
        return rows;
    for (const Group* g : ordered()) {
        if (!g->summaryValid) {
            g->summary = summarize(g->label, g->sorted);
            g->summaryValid = true;
        }
        rows.push_back(g->summary);
    }
    rows.push_back(summarize(allLabel(), all_));
    return rows;
}
