// Measure All on the 139 Mpx scan as "Load Picture" decodes it, with 2000 animals of known length
// drawn on its paper where nothing else lies: worms, insects, daphnids, ellipses, copepods and
// touching pairs, 0.85 to 6.4 mm long at 1200 dpi, with dust and fibres. Beside it, in the same
// run: OpenCV's threshold and connected components over the same picture (the floor) and the
// Python peer (bench/measure_all_peer.py), each with its accuracy against the true lengths.

#include "bench/measure_all_bench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "autolength/measure_all.h"
#include "bench/bench_support.h"
#include "bench/scan_inputs.h"
#include "bitmap/picture_file.h"
#include "support/body_sheet.h"
#include "support/jpeg_writer.h"

namespace {

// 0.25 mm at 1200 dpi.
constexpr double kMinimumSize = 12;

// The recipe adds up to 2000 animals: 4 x 380 = 1520, 180 copepods make 1700, and 150 touching
// pairs bring 300 more. At 1200 dpi the shortest, 40 pixels, is 0.85 mm and the longest, 300
// pixels, is 6.35 mm.
Scan2000 makeScan2000() {
    SheetRecipe recipe;
    recipe.worms = recipe.insects = recipe.daphnids = recipe.ellipses = 380;
    recipe.copepods = 180;
    recipe.touchingPairs = 150;
    recipe.shortest = 40;
    recipe.longest = 300;
    recipe.shortestWorm = 80;
    recipe.dust = 5000;
    recipe.fibres = 20;
    recipe.seed = 2000;
    Scan2000 scan{animalsOnScan(decodedScan("A4_1200dpi_9921x14031"), recipe), {}, {}, {}};
    for (std::size_t i = 0; i < scan.sheet.animals.size(); ++i) {
        // The partner is tested first, so a copepod in a touching pair counts as paired only. Each
        // animal lands in exactly one group, and the groups hold indices into sheet.animals.
        const SheetAnimal& a = scan.sheet.animals[i];
        (a.partner >= 0                  ? scan.paired
         : a.kind == AnimalKind::Copepod ? scan.copepods
                                         : scan.singles)
            .push_back(static_cast<int>(i));
    }
    return scan;
}

// The length measured of each animal (none where none was), and how many of a group came within
// their tolerance.
struct Accuracy {
    // Indexed like sheet.animals. It must have that size before any of the methods below is
    // called, since they look up group indices in it unchecked.
    std::vector<std::optional<double>> lengths;  // per animal

    double withinShare(const Scan2000& scan, const std::vector<int>& group) const {
        int within = 0;
        for (int i : group) {
            const SheetAnimal& a = scan.sheet.animals[static_cast<std::size_t>(i)];
            const auto& l = lengths[static_cast<std::size_t>(i)];
            // The condition reads as "measured, and the error within tolerance", so an animal that
            // was not measured counts as a miss and still stays in the divisor.
            within += l && std::abs(*l - a.length) <= a.tolerance() ? 1 : 0;
        }
        return group.empty() ? 0 : 100.0 * within / static_cast<double>(group.size());
    }
    // Counts any length, right or wrong, so for the same group withinShare can never be higher
    // than this.
    double foundShare(const std::vector<int>& group) const {
        int found = 0;
        for (int i : group)
            found += lengths[static_cast<std::size_t>(i)] ? 1 : 0;
        return group.empty() ? 0 : 100.0 * found / static_cast<double>(group.size());
    }
    // The median of the absolute errors of those found, in per cent.
    double medianError(const Scan2000& scan, const std::vector<int>& group) const {
        // Animals without a length are left out, so this figure has to be read beside the share
        // found. A true length of 200 measured as 190 gives 5; a group with nothing found gives 0,
        // as median does for no values.
        std::vector<double> errors;
        for (int i : group) {
            const SheetAnimal& a = scan.sheet.animals[static_cast<std::size_t>(i)];
            if (const auto& l = lengths[static_cast<std::size_t>(i)])
                errors.push_back(100 * std::abs(*l - a.length) / a.length);
        }
        return median(errors);
    }

    // measureScan and peerScan both report through here, so the engine and the peer carry the same
    // counters, worked out in the same way.
    void count(benchmark::State& state, const Scan2000& scan) const {
        state.counters["animals"] = static_cast<double>(scan.sheet.animals.size());
        state.counters["singles_found_pct"] = foundShare(scan.singles);
        state.counters["singles_within_pct"] = withinShare(scan, scan.singles);
        state.counters["singles_median_error_pct"] = medianError(scan, scan.singles);
        state.counters["copepods_within_pct"] = withinShare(scan, scan.copepods);
        state.counters["copepods_median_error_pct"] = medianError(scan, scan.copepods);
        state.counters["paired_within_pct"] = withinShare(scan, scan.paired);
    }
};

// The lengths measured where each object was pressed: of several on one animal, the one nearest
// its true length.
Accuracy accuracyOf(const Scan2000& scan, const std::vector<std::pair<QPointF, double>>& measured) {
    Accuracy accuracy;
    accuracy.lengths.resize(scan.sheet.animals.size());
    for (const auto& [press, length] : measured) {
        // A negative index means the press hit no animal, as on a speck of dust. Such objects are
        // dropped and do not lower any share.
        const int i = animalAt(scan.sheet, press);
        if (i < 0)
            continue;
        const double truth = scan.sheet.animals[static_cast<std::size_t>(i)].length;
        auto& l = accuracy.lengths[static_cast<std::size_t>(i)];
        // With a true length of 100, a first 90 is replaced by 104, as 4 is less than 10. A later
        // 96 is just as far off and changes nothing, because the comparison is strict.
        if (!l || std::abs(length - truth) < std::abs(*l - truth))
            l = length;
    }
    return accuracy;
}

// Reduces each candidate to its press point and midline length, the form that scan2000Accuracy
// also takes, so both are scored by the same rules.
Accuracy engineAccuracy(const Scan2000& scan, const MeasureAllResult& result) {
    std::vector<std::pair<QPointF, double>> measured;
    for (const MeasureAllCandidate& c : result.candidates)
        measured.emplace_back(QPointF(c.press), c.body.midline->length);
    return accuracyOf(scan, measured);
}

// The timed run, the cancel run and the memory probe share these settings and so do the same work.
// The specks are measured with the defaults instead.
MeasureAllSettings options() {
    MeasureAllSettings o;
    o.minimumSize = kMinimumSize;
    return o;
}

void measureScan(benchmark::State& state) {
    try {
        // The first call builds the sheet, which takes decoding and drawing. It stands before the
        // loop so that none of this is timed.
        const Scan2000& scan = scan2000();
        MeasureAllResult result;
        for (auto _ : state) {
            state.SetIterationTime(
                timed([&] { result = measureAll(scan.sheet.picture, options()); }));
        }
        // Scored after the loop, from the result of the last iteration, so the comparison with the
        // true lengths costs no measured time.
        engineAccuracy(scan, result).count(state, scan);
        state.counters["candidates"] = static_cast<double>(result.candidates.size());
        state.counters["too_small"] = result.counts.tooSmall;
        state.counters["on_edge"] = result.counts.onEdge;
        state.counters["refused"] = result.counts.refusedCount();
        state.counters["threads"] = static_cast<double>(std::thread::hardware_concurrency());
        state.counters["Mpx"] =
            scan.sheet.picture.width() * double(scan.sheet.picture.height()) / 1e6;
    } catch (const std::exception& e) {
        // An exception must not leave a benchmark's body, or it would end the whole run. This
        // marks the one case as failed and lets the others go on.
        state.SkipWithError(e.what());
    }
}

void floorScan(benchmark::State& state) {
    try {
        thresholdAndLabelFloor(state, scan2000().sheet.picture);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The peer's input: the picture's rows raw, and where the animals lie; written once.
struct PeerInput {
    QTemporaryDir dir;
    QString picture, points;
};

const PeerInput& peerInput() {
    // Removed with its folder when the benchmark ends.
    static PeerInput input;
    // The picture's path is set last, so it doubles as the sign that both files are written. A
    // throw halfway leaves it empty, and the next call writes them again.
    if (!input.picture.isEmpty())
        return input;
    if (!input.dir.isValid())
        throw std::runtime_error("no temporary folder for the peer's input");
    const QImage& picture = scan2000().sheet.picture;
    const QString rawPath = input.dir.filePath(QStringLiteral("sheet.rgb"));
    QFile raw(rawPath);
    if (!raw.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + rawPath.toStdString());
    // Written row by row because a QImage pads its rows to a multiple of 4 bytes: 9921 pixels take
    // 29763 bytes but a row occupies 29764. The file holds the pixels without that padding.
    for (int y = 0; y < picture.height(); ++y)
        raw.write(reinterpret_cast<const char*>(picture.constScanLine(y)), 3 * picture.width());
    raw.close();
    const QString pointsPath = input.dir.filePath(QStringLiteral("points.txt"));
    QFile points(pointsPath);
    if (!points.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("cannot write " + pointsPath.toStdString());
    QTextStream out(&points);
    // One line for each animal in the sheet's order, which matters because peerScan matches the
    // returned lengths to the animals by position alone.
    for (const SheetAnimal& a : scan2000().sheet.animals)
        out << qRound(a.inside.x()) << ' ' << qRound(a.inside.y()) << '\n';
    // Moves the text from the stream into the file object, which is closed on return, so the
    // points are on disk before runPeer starts the script.
    out.flush();
    input.points = pointsPath;
    input.picture = rawPath;
    return input;
}

QJsonObject runPeer() {
    const PeerInput& input = peerInput();
    const QImage& picture = scan2000().sheet.picture;
    // The arguments go in a fixed order: picture, width, height, points, smallest size. The single
    // quotes keep a path with spaces in one piece, and the size is passed as "12.000000".
    const std::string command = std::string("/usr/bin/python3 '") + LM_MEASURE_ALL_PEER + "' '" +
                                input.picture.toStdString() + "' " +
                                std::to_string(picture.width()) + ' ' +
                                std::to_string(picture.height()) + " '" +
                                input.points.toStdString() + "' " + std::to_string(kMinimumSize);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start the peer");
    QByteArray output;
    char buffer[65536];
    // Read to the end before pclose, which waits for the peer: with the pipe full and nobody
    // reading, the peer would block and never finish.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, static_cast<qsizetype>(n));
    // Anything but 0 counts as a failure, whether the script ended with an error code or was
    // stopped by a signal.
    if (pclose(pipe) != 0)
        throw std::runtime_error("the peer failed: " + command);
    const QJsonDocument json = QJsonDocument::fromJson(output);
    if (!json.isObject())
        throw std::runtime_error("the peer said no JSON");
    return json.object();
}

void peerScan(benchmark::State& state) {
    try {
        const Scan2000& scan = scan2000();
        QJsonObject peer;
        for (auto _ : state) {
            peer = runPeer();
            // The peer's own figure is used rather than the time of runPeer, which also covers
            // starting the process and reading its answer. If the key is missing, the time is 0.
            state.SetIterationTime(peer.value(QStringLiteral("seconds")).toDouble());
        }
        Accuracy accuracy;
        for (const QJsonValue& v : peer.value(QStringLiteral("lengths")).toArray())
            accuracy.lengths.push_back(v.isNull() ? std::nullopt : std::optional(v.toDouble()));
        // This has to come before count, whose methods index the lengths by animal number and
        // would read past the end of a shorter list.
        if (accuracy.lengths.size() != scan.sheet.animals.size())
            throw std::runtime_error("the peer measured another sheet");
        accuracy.count(state, scan);
        state.counters["objects"] = peer.value(QStringLiteral("objects")).toDouble();
        state.counters["labelling_ms"] =
            1e3 * peer.value(QStringLiteral("labelling_seconds")).toDouble();
        state.counters["skeleton_ms"] =
            1e3 * peer.value(QStringLiteral("skeleton_seconds")).toDouble();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// 100 000 specks of 2 x 2 pixels, 10 apart, on a sheet of 3200 x 3200.
const QImage& specks() {
    static const QImage made = [] {
        QImage picture = paperPicture(3200, 3200, QImage::Format_RGB888, Ground::Light);
        int count = 0;
        // Columns and rows both run from 5 to 3195 in steps of 10, which makes 320 x 320 = 102400
        // places. The count therefore ends the drawing early, halfway through row 313.
        for (int y = 5; y + 2 < 3200 && count < 100000; y += 10) {
            for (int x = 5; x + 2 < 3200 && count < 100000; x += 10, ++count) {
                for (int j = 0; j < 2; ++j)
                    std::fill_n(picture.scanLine(y + j) + 3 * x, 6, uchar(50));
            }
        }
        return picture;
    }();
    return made;
}

void measureSpecks(benchmark::State& state) {
    const QImage& picture = specks();
    MeasureAllResult result;
    for (auto _ : state)
        state.SetIterationTime(timed([&] { result = measureAll(picture); }));
    // Show how the specks were sorted, so that a change in speed can be told from a change in what
    // is thrown out.
    state.counters["too_small"] = result.counts.tooSmall;
    state.counters["candidates"] = static_cast<double>(result.candidates.size());
}

void floorSpecks(benchmark::State& state) {
    thresholdAndLabelFloor(state, specks());
}

// From the cancel flag set, once the presses are under way, to measureAll's return on its thread.
void cancelScan(benchmark::State& state) {
    try {
        const Scan2000& scan = scan2000();
        double slowest = 0;
        for (auto _ : state) {
            // Fresh for each iteration, and shared with the thread by reference. The join below
            // must come before the end of the loop body, where they are destroyed.
            std::atomic<bool> cancel{false};
            std::atomic<double> done{0};
            MeasureAllSettings o = options();
            o.cancel = &cancel;
            o.progress = [&](double d) { done = d; };
            bool cancelled = false;
            std::thread run([&] { cancelled = measureAll(scan.sheet.picture, o).cancelled; });
            // Waits for the progress that measureAll reports to reach 0.4, so that the flag is set
            // in the middle of the work and not during its first steps.
            while (done.load() < 0.4)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto from = std::chrono::steady_clock::now();
            cancel = true;
            // The join also makes the thread's write to `cancelled` visible here, which is why a
            // plain bool is enough.
            run.join();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
            state.SetIterationTime(seconds);
            slowest = std::max(slowest, seconds);
            // A run that finished by itself would give a short time that says nothing about
            // cancelling, so it fails the case.
            if (!cancelled)
                throw std::runtime_error("Measure All ended before the cancel");
        }
        state.counters["slowest_ms"] = 1e3 * slowest;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

QImage decodedScan(const char* input) {
    PictureFile file = readPictureFile(scanFile(scanInput(input)), [] { return qint64(-1); });
    if (!file.loaded || !file.bitmap)
        throw std::runtime_error(std::string("the scan ") + input + " did not decode");
    return std::move(*file.bitmap);
}

BodySheet animalsOnScan(QImage scan, const SheetRecipe& recipe) {
    // What the scan already shows is marked as taken before anything is placed, so that the new
    // animals lie on free paper and their true lengths stay measurable.
    SheetRoom room(scan.size());
    // Paper at the left margin, halfway down.
    room.takeDrawn(scan, QPoint(20, scan.height() / 2));
    // The scan is given away here, so `room` must have read it by now.
    return addToSheet(std::move(scan), room, recipe);
}

void writeSheetJpeg(const QString& path, const QImage& picture) {
    writeJpegFile(path, JpegWriting{picture.width(), picture.height()},
                  [&](int y, unsigned char* row) {
                      // Copies three bytes a pixel, so the picture has to be RGB888. The padding
                      // at the end of its rows is left out.
                      std::memcpy(row, picture.constScanLine(y),
                                  static_cast<std::size_t>(picture.width()) * 3);
                  });
}

// OpenCV's own threshold (Otsu's) and connected components with their boxes over the whole
// picture, from the grey levels: what any program that labels the picture pays.
int thresholdAndLabel(const QImage& picture) {
    // Borrows the picture's pixels without a copy, so the picture must outlive it. The row length
    // in bytes is passed because of the padding. The const_cast only satisfies the constructor, as
    // the matrix is just read from.
    const cv::Mat rgb(picture.height(), picture.width(), CV_8UC3,
                      const_cast<uchar*>(picture.constBits()),
                      static_cast<std::size_t>(picture.bytesPerLine()));
    cv::Mat grey, mask, labels, stats, centroids;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    // Otsu's method picks the level, so the 0 is ignored. The inverted form turns dark objects on
    // light paper into the 255 that the labelling takes as foreground.
    cv::threshold(grey, mask, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    // OpenCV counts the background as a label too, so three objects come back as 4 and the 1 is
    // taken off. With 8 neighbours, pixels that touch only at a corner belong to one object.
    return cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S) - 1;
}

void thresholdAndLabelFloor(benchmark::State& state, const QImage& picture) {
    // Made before the clock starts.
    benchmark::DoNotOptimize(picture.constBits());
    // On every core, as Measure All works: a press makes OpenCV work on its calling thread
    // (process-wide), which would leave the floor on one core once any press has run.
    const int threads = cv::getNumThreads();
    // hardware_concurrency may return 0 when the number is not known; the floor then runs on one
    // thread.
    cv::setNumThreads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    int components = 0;
    for (auto _ : state)
        state.SetIterationTime(timed([&] { components = thresholdAndLabel(picture); }));
    // Put back because the setting holds for the whole process and would change the benchmarks
    // that run after this one.
    cv::setNumThreads(threads);
    state.counters["components"] = components;
}

const Scan2000& scan2000() {
    // Built on the first call and kept until the process ends, so references to it stay valid. If
    // the making throws, nothing is kept and the next call tries again.
    static const Scan2000 made = makeScan2000();
    return made;
}

QString scan2000File() {
    const QString path =
        QDir(inputDirectory()).filePath(QStringLiteral("scan2000_9921x14031_q90_v1.jpg"));
    // An existing file is taken without a look inside, so a change to the recipe shows up here
    // only under a new file name or after the old file is deleted.
    if (QFileInfo::exists(path))
        return path;
    writeSheetJpeg(path, scan2000().sheet.picture);
    return path;
}

Scan2000Accuracy scan2000Accuracy(const std::vector<std::pair<QPointF, double>>& measured) {
    // The presses and lengths must be in pixels of the full-size sheet, since they are compared
    // with the positions and true lengths it was drawn with.
    const Scan2000& scan = scan2000();
    const Accuracy accuracy = accuracyOf(scan, measured);
    Scan2000Accuracy a;
    a.singlesFound = accuracy.foundShare(scan.singles);
    a.singlesWithin = accuracy.withinShare(scan, scan.singles);
    a.singlesMedianError = accuracy.medianError(scan, scan.singles);
    a.copepodsWithin = accuracy.withinShare(scan, scan.copepods);
    a.pairedWithin = accuracy.withinShare(scan, scan.paired);
    return a;
}

void registerMeasureAllBenchmarks() {
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll/Scan2000", measureScan));
    // The floors are registered by hand, under the names floorName would give them, so that they
    // pair with their timed cases.
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll_Floor/Scan2000", floorScan));
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll_Peer/Scan2000", peerScan));
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll/Specks100k", measureSpecks));
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll_Floor/Specks100k", floorSpecks));
    // Replaces the single iteration set by onceEachRepetition, so slowest_ms is the worst of five
    // cancels in a repetition.
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAll/CancelLatency", cancelScan))
        ->Iterations(5);
}

int runMeasureAllMemoryProbe() {
    try {
        const Scan2000& scan = scan2000();
        const QImage& picture = scan.sheet.picture;
        // The peak from here on: the kernel forgets the one of the sheet's making.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            throw std::runtime_error("cannot reset the peak resident size");
        // QFile buffers what is written, so the kernel may get the byte only on this close. It has
        // to happen before the first reading and the run below.
        clear.close();
        // The sheet is already in memory and part of this figure, so the peak less this value is
        // what measureAll added.
        const long long before = statusBytes("VmRSS");
        const double seconds = timed([&] {
            const MeasureAllResult r = measureAll(picture, options());
            if (r.candidates.empty())
                throw std::runtime_error("no candidates");
        });
        // The peak is still there after the result has been freed at the end of the lambda, so
        // reading it now is not too late.
        const long long peak = statusBytes("VmHWM");
        std::printf(
            "{\"pixels\": %lld, \"picture_bytes\": %lld, \"rss_before\": %lld, \"hwm_during\": "
            "%lld, \"seconds\": %.3f}\n",
            static_cast<long long>(picture.width()) * picture.height(),
            static_cast<long long>(picture.sizeInBytes()), before, peak, seconds);
        return 0;
    } catch (const std::exception& e) {
        // Errors go to stderr and the return value is 2, so stdout carries nothing but the one
        // JSON line of a successful run.
        std::fprintf(stderr, "measure all memory probe: %s\n", e.what());
        return 2;
    }
}
