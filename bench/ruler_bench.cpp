// The ruler finder on the benchmark's scans (registered by registerRulerBenchmarks): each sheet has
// a millimetre ruler along its bottom edge, drawn at width / 210 pixels per millimetre (A4 across),
// as "Load Picture" decodes it. Its floor is OpenCV's own reduction of the same picture to the
// copy the ruler is looked for on: the one pass over every pixel the finder cannot do without.

#include <QImage>
#include <QSysInfo>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "bench/scan_inputs.h"
#include "bitmap/picture_file.h"
#include "ruler/reduced_grey.h"
#include "ruler/ruler_finder.h"

namespace {

// Decoded once per input, kept for the run.
const QImage& picture(const ScanInput& input) {
    static std::map<std::string, QImage> decoded;
    auto it = decoded.find(input.name);
    if (it == decoded.end()) {
        PictureFile file = readPictureFile(scanFile(input), [] { return qint64(-1); });
        if (!file.loaded || !file.bitmap)
            throw std::runtime_error(std::string(input.name) + " did not decode");
        it = decoded.emplace(input.name, std::move(*file.bitmap)).first;
    }
    return it->second;
}

void findIt(benchmark::State& state, const ScanInput* input) {
    try {
        const QImage& p = picture(*input);
        std::optional<Ruler> ruler;
        for (auto _ : state) {
            ruler = findRuler(p);
            benchmark::DoNotOptimize(ruler);
        }
        if (!ruler)
            throw std::runtime_error("no ruler found");
        const double truth = input->width / 210.0;
        state.counters["Mpx"] = double(input->width) * input->height / 1e6;
        state.counters["true_px_per_mm"] = truth;
        state.counters["found_px_per_mm"] = ruler->pixelsPerMm;
        state.counters["error_pct"] = 100 * (ruler->pixelsPerMm / truth - 1);
        state.counters["uncertainty_pct"] = 100 * ruler->uncertainty;
        state.counters["ticks"] = ruler->tickCount();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// cv::resize with INTER_AREA of the picture's rows in place to the reduced copy's size, and its
// luma: what reducedGrey asks of OpenCV, without the finder.
void reductionFloor(benchmark::State& state, const ScanInput* input) {
    try {
        const QImage& p = picture(*input);
        const int f = reductionFactor(p.size());
        const cv::Mat whole(p.height(), p.width(), CV_8UC3, const_cast<uchar*>(p.constBits()),
                            static_cast<std::size_t>(p.bytesPerLine()));
        const cv::Size reduced(p.width() / f, p.height() / f);
        const cv::Mat blocks = whole(cv::Rect(0, 0, reduced.width * f, reduced.height * f));
        for (auto _ : state) {
            cv::Mat small, grey;
            if (f > 1)
                cv::resize(blocks, small, reduced, 0, 0, cv::INTER_AREA);
            else
                small = blocks;
            cv::cvtColor(small, grey, cv::COLOR_RGB2GRAY);
            benchmark::DoNotOptimize(grey.data);
        }
        state.counters["factor"] = f;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerRulerBenchmarks() {
    for (const ScanInput& input : scanInputs()) {
        if (input.grey)
            continue;
        const ScanInput* in = &input;
        setRunLength(
            benchmark::RegisterBenchmark(benchName("FindRuler", input).c_str(), findIt, in));
        setRunLength(benchmark::RegisterBenchmark(benchName("FindRuler_Floor", input).c_str(),
                                                  reductionFloor, in));
    }
}
