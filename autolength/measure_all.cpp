#include "autolength/measure_all.h"

#include <QLineF>
#include <QRectF>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "autolength/local_background.h"
#include "autolength/object_finder.h"
#include "autolength/object_seeds.h"
#include "autolength/parallel_jobs.h"
#include "autolength/picture_window.h"
#include "autolength/reading_order.h"

namespace {

// Presses on one object at most: its bodies, and pieces that turn out to be the same body.
constexpr int kMaxPresses = 12;
// More objects than this above the minimum size is no sheet of animals (a texture, noise).
constexpr std::size_t kMaxObjects = 50000;
// The shares of the work before the presses begin.
constexpr double kSampling = 0.04, kBands = 0.16;

// Memory for the objects being measured at once: a thread waits for its share while the others
// hold too much of it, so that a few large objects are not all read at the same time.
class MemoryBudget {
public:
    explicit MemoryBudget(std::int64_t limit) : limit_(limit) {}

    void take(std::int64_t bytes, const std::atomic<bool>* stop) {
        std::unique_lock lock(mutex_);
        while (inUse_ > 0 && inUse_ + bytes > limit_ && !(stop && stop->load()))
            freed_.wait_for(lock, std::chrono::milliseconds(5));
        inUse_ += bytes;
    }
    void give(std::int64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            inUse_ -= bytes;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t limit_;
    std::int64_t inUse_ = 0;
};

// The distance from `p` to the polyline through `points`.
double distanceTo(const std::vector<QPointF>& points, QPointF p) {
    double best = QLineF(points.front(), p).length();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        const QPointF ab = b - a;
        const double l2 = QPointF::dotProduct(ab, ab);
        const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, QLineF(a + t * ab, p).length());
    }
    return best;
}

// The share of the length of `a` (taken a pixel at a time) that lies within `tolerance` of `b`.
double shareAlong(const std::vector<QPointF>& a, const std::vector<QPointF>& b, double tolerance) {
    double along = 0, total = 0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const QLineF segment(a[i], a[i + 1]);
        const int steps = std::max(1, static_cast<int>(std::ceil(segment.length())));
        const double piece = segment.length() / steps;
        for (int s = 0; s < steps; ++s) {
            total += piece;
            if (distanceTo(b, segment.pointAt((s + 0.5) / steps)) <= tolerance)
                along += piece;
        }
    }
    return total > 0 ? along / total : 0;
}

QRectF boundsOf(const std::vector<QPointF>& points) {
    double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool onPictureEdge(const BodyMidline& midline, QSize picture) {
    // A body cut by the edge ends on it, half a pixel beyond the outermost pixels' centres.
    const auto atEdge = [&](QPointF p) {
        return p.x() < 0.25 || p.y() < 0.25 || p.x() > picture.width() - 1.25 ||
               p.y() > picture.height() - 1.25;
    };
    return atEdge(midline.points.front()) || atEdge(midline.points.back());
}

bool touchesEdge(const QRect& box, QSize picture) {
    return box.left() <= 0 || box.top() <= 0 || box.right() >= picture.width() - 1 ||
           box.bottom() >= picture.height() - 1;
}

// What the presses on one object found.
struct ObjectResult {
    std::vector<MeasureAllCandidate> found;
    std::vector<QString> refused;  // each reason once
    int sameObject = 0;
    double halfWidth = 0;
};

// Presses on `object` until each body in it is measured.
ObjectResult pressAll(const MeasurePress& press, const LocalBackground& background,
                      const FoundObject& object, double minimumSize,
                      const std::atomic<bool>* stop) {
    ObjectResult result;
    ObjectSeeds seeds(background, object, minimumSize);
    result.halfWidth = seeds.halfWidth();
    std::optional<QPoint> seed = seeds.first();
    for (int presses = 0; seed && presses < kMaxPresses; ++presses) {
        if (stop && stop->load())
            break;
        BodyLength body = press(*seed);
        if (!body.midline) {
            if (std::find(result.refused.begin(), result.refused.end(), body.reason) ==
                result.refused.end())
                result.refused.push_back(body.reason);
            // Refused where it is thickest: refused as a whole.
            if (presses == 0)
                break;
            seeds.pressed(*seed, {});
        } else {
            const bool found = std::any_of(
                result.found.begin(), result.found.end(), [&](const MeasureAllCandidate& c) {
                    return sameBody(*c.body.midline, *body.midline, result.halfWidth);
                });
            seeds.pressed(*seed, found ? std::vector<QPointF>() : body.midline->points);
            if (found) {
                ++result.sameObject;
            } else {
                MeasureAllCandidate candidate;
                candidate.press = *seed;
                candidate.dark = object.dark;
                candidate.body = std::move(body);
                result.found.push_back(std::move(candidate));
            }
        }
        seed = seeds.next();
    }
    // A body's own extent: the object's, or, where the object holds several, the part of it
    // along each midline.
    for (MeasureAllCandidate& c : result.found) {
        if (result.found.size() == 1) {
            c.box = object.box;
            continue;
        }
        const double h = result.halfWidth;
        const QRectF along = boundsOf(c.body.midline->points).adjusted(-h, -h, h, h);
        c.box = along.toAlignedRect() & object.box;
    }
    return result;
}

// Progress as the shares of the work done, reported no more often than asked.
class Progress {
public:
    explicit Progress(const std::function<void(double)>& report) : report_(report) {}
    void operator()(double done) {
        if (report_)
            report_(std::clamp(done, 0.0, 1.0));
    }

private:
    const std::function<void(double)>& report_;
};

}  // namespace

bool sameBody(const BodyMidline& a, const BodyMidline& b, double halfWidth) {
    if (a.points.size() < 2 || b.points.size() < 2)
        return false;
    const BodyMidline& shorter = a.length <= b.length ? a : b;
    const BodyMidline& longer = a.length <= b.length ? b : a;
    const double tolerance = std::min(2 + 0.02 * shorter.length, std::max(1.0, halfWidth));
    // Boxes of straight midlines have no height or width: compared as intervals.
    const QRectF ba = boundsOf(a.points), bb = boundsOf(b.points);
    if (ba.left() > bb.right() + tolerance || bb.left() > ba.right() + tolerance ||
        ba.top() > bb.bottom() + tolerance || bb.top() > ba.bottom() + tolerance)
        return false;
    return shareAlong(shorter.points, longer.points, tolerance) >= 0.5;
}

MeasureAllResult measureAll(const QImage& picture, const MeasureAllSettings& options) {
    // The picture's background levels are the same for every press: found once.
    const BackgroundLevels backgrounds = backgroundLevels(PicturePixels{picture, options.asLoaded});
    BodyOptions press;
    press.asLoaded = options.asLoaded;
    press.pictureBackgrounds = &backgrounds;
    return measureAll(picture, options, [&picture, &press](QPoint pixel) {
        return measureBodyLength(picture, pixel, press);
    });
}

MeasureAllResult measureAll(const QImage& picture, const MeasureAllSettings& options,
                            const MeasurePress& press) {
    MeasureAllResult result;
    if (picture.isNull()) {
        result.message = QString::fromLatin1(kNoPicture);
        return result;
    }
    const std::atomic<bool>* stop = options.cancel;
    const auto stopped = [&] { return stop && stop->load(); };
    const auto cancelled = [] {
        MeasureAllResult r;
        r.cancelled = true;
        return r;
    };
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const double minimumSize = std::max(1.0, options.minimumSize);
    // OpenCV's threads set aside before any of ours uses OpenCV (a press would otherwise do it
    // while the others are inside its parallel loops).
    workOnCallingThreads();
    Progress progress(options.progress);
    progress(0);

    // Jobs of one step, the progress going from `from` by `share` as they end.
    const auto step = [&](int jobs, const std::function<void(int)>& job, double from,
                          double share) {
        std::atomic<int> ended{0};
        runJobs(
            jobs, threads,
            [&](int i) {
                job(i);
                ++ended;
            },
            stop, [&] { progress(from + share * ended.load() / std::max(1, jobs)); });
    };

    // The ground, from samples of every tile; then the objects, band by band.
    LocalBackground background(picture, options.asLoaded);
    step(
        background.tileRows(), [&](int row) { background.sampleTileRow(row); }, 0, kSampling);
    if (stopped())
        return cancelled();
    background.finish();
    ObjectFinder finder(background, picture.size(), minimumSize);
    step(
        finder.bands(), [&](int band) { finder.searchBand(band); }, kSampling, kBands);
    if (stopped())
        return cancelled();
    std::vector<FoundObject> objects = finder.objects();
    MeasureAllCounts& counts = result.counts;
    counts.tooSmall = static_cast<int>(finder.smallCount());
    std::erase_if(objects, [&](const FoundObject& o) {
        const bool edge = touchesEdge(o.box, picture.size());
        counts.onEdge += edge ? 1 : 0;
        return edge;
    });
    if (objects.size() > kMaxObjects) {
        result.counts = MeasureAllCounts();
        result.message = QString::fromLatin1(kTooManyObjects);
        return result;
    }

    // The presses, the largest objects first so that no thread is left with one at the end.
    const auto cost = [&](const FoundObject& o) {
        return static_cast<std::int64_t>(o.box.width() + 192) * (o.box.height() + 192);
    };
    std::vector<int> order(objects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return cost(objects[a]) > cost(objects[b]); });
    std::int64_t totalCost = 0;
    for (const FoundObject& o : objects)
        totalCost += cost(o);
    std::atomic<std::int64_t> costDone{0};
    MemoryBudget budget(std::max<std::int64_t>(
        64ll << 20, static_cast<std::int64_t>(picture.width()) * picture.height() / 2));
    std::vector<ObjectResult> measured(objects.size());
    runJobs(
        static_cast<int>(order.size()), threads,
        [&](int k) {
            const FoundObject& object = objects[static_cast<std::size_t>(order[k])];
            // The seeds' own copies, and a press's windows (a few bytes a pixel).
            const std::int64_t bytes = ObjectSeeds::bytesFor(object) + 6 * cost(object);
            budget.take(bytes, stop);
            try {
                if (!stopped())
                    measured[static_cast<std::size_t>(order[k])] =
                        pressAll(press, background, object, minimumSize, stop);
            } catch (...) {
                budget.give(bytes);
                throw;
            }
            budget.give(bytes);
            costDone += cost(object);
        },
        stop,
        [&] {
            progress(kSampling + kBands +
                     (1 - kSampling - kBands) * static_cast<double>(costDone.load()) /
                         std::max<std::int64_t>(1, totalCost));
        });
    if (stopped())
        return cancelled();

    // Left out by their length or the edge; an object found from seeds in two objects once.
    std::vector<MeasureAllCandidate> candidates;
    std::vector<int> objectOf;
    std::vector<double> halfWidthOf(measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i) {
        ObjectResult& r = measured[i];
        halfWidthOf[i] = r.halfWidth;
        counts.sameObject += r.sameObject;
        for (const QString& reason : r.refused)
            ++counts.refused[reason];
        for (MeasureAllCandidate& c : r.found) {
            const double length = c.body.midline->length;
            if (length < minimumSize) {
                ++counts.tooSmall;
            } else if (options.maximumSize > 0 && length > options.maximumSize) {
                ++counts.tooLarge;
            } else if (onPictureEdge(*c.body.midline, picture.size())) {
                ++counts.onEdge;
            } else {
                candidates.push_back(std::move(c));
                objectOf.push_back(static_cast<int>(i));
            }
        }
        r = ObjectResult();
    }
    // Midlines, in the order of their left ends, are compared with those that begin before
    // they end.
    std::vector<char> duplicate(candidates.size(), 0);
    std::vector<QRectF> along(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        along[i] = boundsOf(candidates[i].body.midline->points);
    std::vector<int> byLeft(candidates.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(),
              [&](int a, int b) { return along[a].left() < along[b].left(); });
    for (std::size_t m = 0; m < byLeft.size(); ++m) {
        const int a = byLeft[m];
        const double reach = along[a].right() + 2 + 0.02 * candidates[a].body.midline->length;
        for (std::size_t n = m + 1; n < byLeft.size() && along[byLeft[n]].left() <= reach; ++n) {
            const int b = byLeft[n];
            if (duplicate[a] || duplicate[b] || objectOf[a] == objectOf[b])
                continue;
            const double halfWidth = std::min(halfWidthOf[objectOf[a]], halfWidthOf[objectOf[b]]);
            if (sameBody(*candidates[a].body.midline, *candidates[b].body.midline, halfWidth)) {
                // The one of the object met first in reading the picture stays.
                duplicate[objectOf[a] < objectOf[b] ? b : a] = 1;
                ++counts.sameObject;
            }
        }
    }
    std::vector<QRect> boxes;
    std::vector<MeasureAllCandidate> kept;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!duplicate[i]) {
            boxes.push_back(candidates[i].box);
            kept.push_back(std::move(candidates[i]));
        }
    }
    std::vector<int> rows;
    for (int i : readingOrder(boxes, &rows)) {
        kept[static_cast<std::size_t>(i)].row = rows[static_cast<std::size_t>(i)];
        result.candidates.push_back(std::move(kept[static_cast<std::size_t>(i)]));
    }
    if (result.candidates.empty())
        result.message = QString::fromLatin1(kNoObjectsFound);
    progress(1);
    return result;
}
