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
    entries_.clear();
    groups_.clear();
    ids_.clear();
    all_.clear();
    entries_.reserve(count);
    all_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double value = valueOf(records[i], calibrated_);
        const int id = groupOf(records[i].rep);
        Group& g = groups_[static_cast<std::size_t>(id)];
        if (g.sorted.empty())
            g.first = i;
        g.sorted.push_back(value);
        all_.push_back(value);
        entries_.push_back(Entry{value, id});
    }
    for (Group& g : groups_)
        std::sort(g.sorted.begin(), g.sorted.end());
    std::sort(all_.begin(), all_.end());
}

void SizeSample::setRecords(const std::vector<tanimal>& records, int count, bool calibrated) {
    const std::size_t n = std::min(records.size(), static_cast<std::size_t>(std::max(count, 0)));
    lastChange_ = {};
    if (calibrated != calibrated_) {
        calibrated_ = calibrated;
        rebuild(records, n);
        lastChange_ = {0, n, true};
        return;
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
        return;
    }
    for (std::size_t i = entries_.size(); i-- > same;)
        remove(i);
    entries_.resize(same);
    for (std::size_t i = same; i < n; ++i)
        insert(i, valueOf(records[i], calibrated_), records[i].rep);
    lastChange_ = {removed, inserted, false};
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
