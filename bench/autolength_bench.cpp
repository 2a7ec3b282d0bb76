// Auto Length on the 139 Mpx scan: the sheet as "Load Picture" decodes it, with bodies of known
// size drawn on its paper where nothing else lies (ellipses, worms, bodies with legs, copepods,
// copepods touching end to end, a spiral thread 670,000 pixels long); each benchmark presses on
// one of them (or beside it, on background, on an object too large) and times measureBodyLength.
// Beside each timing its floor in the same run (..._Floor): OpenCV's own grey conversion,
// threshold and connected components over the same window of the picture.

#include "bench/autolength_bench.h"

#include <QImage>
#include <QLineF>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/forms.h"
#include "autolength/body_length.h"
#include "bench/bench_support.h"
#include "bench/scan_inputs.h"
#include "bitmap/picture_file.h"
#include "bitmap/reduction.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/body_picture.h"
#include "support/program_session.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A body of known length at the origin, to be moved where there is room for it.
struct Body {
    std::string name;
    double length = 0;  // from the geometry
    BodyShape shape;    // centred on (0, 0)
    QPointF onBody;     // a point inside it
    QPointF beside;     // a point on the paper beside it, within reach
};

Body ellipseBody(double length) {
    // As slender as the sheet's own specimens, lying at 30 degrees. Beside it: off its side.
    const double width = length / 4;
    Body b{"Ellipse" + std::to_string(static_cast<int>(length)),
           length,
           BodyShape::ellipse({0, 0}, length, width, 30),
           {0, 0},
           pointAlong({0, 0}, width / 2 + 40, 120)};
    return b;
}

Body wormBody(double length) {
    // Along a third of a circle, its width a fifteenth of its length; round ends. Beside it: on
    // the inside of its bend.
    const double width = std::max(8.0, length / 15);
    const double span = 120;
    const double radius = (length - width) / (span * kPi / 180);
    const QPointF centre(0, radius * 0.75);
    Body b{"Worm" + std::to_string(static_cast<int>(length)), length,
           BodyShape::arc(centre, radius, 270 - span / 2, span, width),
           pointAlong(centre, radius, 270), pointAlong(centre, radius - width / 2 - 40, 270)};
    return b;
}

Body leggedBody(double length) {
    const double width = length / 3.5;
    const double legWidth = std::max(2.0, width / 7);
    // Beside it: above its back, between two legs.
    Body b{"Legs" + std::to_string(static_cast<int>(length)),
           length,
           BodyShape::ellipse({0, 0}, length, width, 0),
           {0, 0},
           QPointF(-0.125 * length, -width / 2 - 40)};
    for (int i = 0; i < 3; ++i) {
        const QPointF root((-0.25 + 0.25 * i) * length, 0);
        for (int side : {-1, 1})
            b.shape.add(
                BodyShape::stroke(root, pointAlong(root, 1.1 * width, side * 100), legWidth));
    }
    for (int side : {-1, 1}) {
        const QPointF root(0.38 * length, side * 0.15 * width);
        b.shape.add(BodyShape::stroke(root, pointAlong(root, 0.35 * length, side * 35), legWidth));
    }
    return b;
}

Body copepodBody(double length) {
    // A copepod 2 mm long at the scale that makes it `length` pixels: antennae, legs and setae
    // as wide as that scale makes them. Beside it: 25 pixels before its head.
    const Copepod c = copepod({0, 0}, length, 20, length / 2.0);
    return {"Copepod" + std::to_string(static_cast<int>(length)), length, c.whole, c.centre,
            pointAlong(c.front, 25, 20)};
}

Body pairBody(double length) {
    // Two such copepods end to end, `length` together, the head of the first (0.48 of it)
    // against the end of the second's urosome: the first one pressed, cut from the second at
    // their contact.
    const double first = 0.48 * length, second = 0.52 * length;
    const Copepod a = copepod({0, 0}, first, 0, first / 2.0);
    const QPointF away(1.5 * length, 0.04 * first);
    const Copepod far = copepod(away, second, 4, first / 2.0);
    const QPointF back = touchingOffset(a.body, far.body, {-1, 0}, 0.5, 3 * length);
    const Copepod b = copepod(away + back, second, 4, first / 2.0);
    BodyShape shape = a.whole;
    shape.add(b.whole);
    return {"PairEndToEnd" + std::to_string(static_cast<int>(length)), first, shape, a.centre,
            a.centre + QPointF(0, a.prosomeWidth / 2 + 40)};
}

// A thread 4 pixels wide wound as a spiral, its turns 8 pixels apart, 670,000 pixels long.
Body spiralBody() {
    const double b = 8 / (2 * kPi);
    std::vector<QPointF> points;
    double theta = 2 * kPi, along = 0;
    while (along < 670000) {
        const QPointF p = b * theta * QPointF(std::cos(theta), std::sin(theta));
        if (!points.empty())
            along += QLineF(points.back(), p).length();
        points.push_back(p);
        theta += 2.0 / (b * theta);
    }
    const QPointF on = points[points.size() / 2];
    return {"Spiral670000", along + 4, BodyShape::polyline(std::move(points), 4), on, on};
}

// Which blocks of the picture hold anything but paper, to find room for the bodies.
class Room {
public:
    static constexpr int kBlock = 32;

    explicit Room(const QImage& picture) {
        cols_ = (picture.width() + kBlock - 1) / kBlock;
        rows_ = (picture.height() + kBlock - 1) / kBlock;
        taken_.assign(static_cast<std::size_t>(cols_) * rows_, 0);
        const int paper = level(picture, picture.width() / 2, picture.height() / 2);
        for (int by = 0; by < rows_; ++by) {
            for (int bx = 0; bx < cols_; ++bx) {
                bool busy = false;
                for (int y = by * kBlock;
                     y < std::min(picture.height(), (by + 1) * kBlock) && !busy; y += 4) {
                    for (int x = bx * kBlock; x < std::min(picture.width(), (bx + 1) * kBlock);
                         x += 4) {
                        if (std::abs(level(picture, x, y) - paper) > 24) {
                            busy = true;
                            break;
                        }
                    }
                }
                taken_[static_cast<std::size_t>(by) * cols_ + bx] = busy ? 1 : 0;
            }
        }
    }

    // Where a box of `size` fits with `margin` around it on the paper alone, scanning from the
    // top left; marked as taken. Throws std::runtime_error when nowhere.
    QPoint place(QSizeF size, int margin) {
        const int w = static_cast<int>(std::ceil((size.width() + 2 * margin) / kBlock));
        const int h = static_cast<int>(std::ceil((size.height() + 2 * margin) / kBlock));
        for (int by = 0; by + h <= rows_; ++by) {
            for (int bx = 0; bx + w <= cols_; ++bx) {
                if (free(bx, by, w, h)) {
                    for (int y = by; y < by + h; ++y)
                        for (int x = bx; x < bx + w; ++x)
                            taken_[static_cast<std::size_t>(y) * cols_ + x] = 1;
                    return {(bx * kBlock) + (w * kBlock) / 2, (by * kBlock) + (h * kBlock) / 2};
                }
            }
        }
        throw std::runtime_error("no room on the sheet for a body");
    }

private:
    static int level(const QImage& picture, int x, int y) {
        const uchar* p = picture.constScanLine(y) + 3 * x;
        return (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
    }
    bool free(int bx, int by, int w, int h) const {
        for (int y = by; y < by + h; ++y)
            for (int x = bx; x < bx + w; ++x)
                if (taken_[static_cast<std::size_t>(y) * cols_ + x])
                    return false;
        return true;
    }

    int cols_ = 0, rows_ = 0;
    std::vector<char> taken_;
};

struct PlacedBody {
    Body body;
    QPoint onBody, beside;
};

// Where the sheet is made bare for the spiral (3200 x 3200 pixels from here).
constexpr QPoint kSpiralPaper(6400, 6000);

// The 139 Mpx scan with the bodies on it, made once.
struct Sheet {
    QImage picture;
    std::vector<PlacedBody> bodies;
    QPoint background;  // paper with nothing within reach
    QPoint tooLarge;    // on a shadow down the sheet's edge
    int reach = 0;      // 5 pixels of the reduced view, in full-size pixels
};

// The sheet as "Load Picture" decodes it, the bodies drawn on it.
Sheet makeSheet() {
    const ScanInput& input = scanInput("A4_1200dpi_9921x14031");
    PictureFile file = readPictureFile(scanFile(input), [] { return qint64(-1); });
    if (!file.loaded || !file.bitmap)
        throw std::runtime_error("the 139 Mpx scan did not decode");
    Sheet sheet;
    sheet.picture = std::move(*file.bitmap);
    const QSize reduced = reducedSize(sheet.picture.width(), sheet.picture.height());
    sheet.reach = static_cast<int>(std::ceil(5.0 * sheet.picture.width() / reduced.width()));
    // A shadow down the sheet's left edge from top to bottom: no background round it.
    const BodyShape shadow = BodyShape::rectangle({30, sheet.picture.height() / 2.0}, 100,
                                                  sheet.picture.height() + 200.0, 0);
    paintBody(sheet.picture, shadow, bodyColour(Ground::Light));
    sheet.tooLarge = QPoint(30, sheet.picture.height() / 2);
    // Bare paper for the spiral, which no gap between the sheet's own specimens holds.
    {
        const QImage paper = paperPicture(3200, 3200, QImage::Format_RGB888, Ground::Light, 5);
        for (int y = 0; y < paper.height(); ++y)
            std::memcpy(sheet.picture.scanLine(kSpiralPaper.y() + y) + 3 * kSpiralPaper.x(),
                        paper.constScanLine(y), 3 * static_cast<std::size_t>(paper.width()));
    }
    Room room(sheet.picture);
    std::vector<Body> bodies;
    for (double length : {100.0, 300.0, 1000.0, 2000.0}) {
        bodies.push_back(ellipseBody(length));
        bodies.push_back(wormBody(length));
        bodies.push_back(leggedBody(length));
    }
    for (double length : {300.0, 1000.0, 2000.0}) {
        bodies.push_back(copepodBody(length));
        bodies.push_back(pairBody(length));
    }
    bodies.push_back(spiralBody());
    // The largest first, while there is most room.
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const Body& a, const Body& b) { return a.length > b.length; });
    for (const Body& b : bodies) {
        const QRectF box = b.shape.bounds();
        QPointF placedAt;
        try {
            placedAt = QPointF(room.place(box.size(), 2 * sheet.reach));
        } catch (const std::runtime_error&) {
            throw std::runtime_error("no room on the sheet for " + b.name);
        }
        const QPointF shift = placedAt - box.center();
        paintBody(sheet.picture, b.shape.translated(shift), bodyColour(Ground::Light));
        sheet.bodies.push_back({b, (b.onBody + shift).toPoint(), (b.beside + shift).toPoint()});
    }

    sheet.background = room.place(QSizeF(1, 1), 2 * sheet.reach);
    return sheet;
}

// Made once, on first use (a second try if making it failed).
const Sheet& sheet() {
    static const Sheet made = makeSheet();
    return made;
}

enum class Press { OnBody, Beside };

void pressBody(benchmark::State& state, const PlacedBody* placed, Press press) {
    try {
        const Sheet& s = sheet();
        const QPoint at = press == Press::OnBody ? placed->onBody : placed->beside;
        BodyLength result;
        for (auto _ : state) {
            result = measureBodyLength(s.picture, at, s.reach);
            benchmark::DoNotOptimize(result.midline);
        }
        if (!result.midline)
            throw std::runtime_error(placed->body.name + ": " + result.reason.toStdString());
        const double length = result.midline->length;
        state.counters["expected_px"] = placed->body.length;
        state.counters["measured_px"] = length;
        state.counters["error_pct"] = 100 * (length - placed->body.length) / placed->body.length;
        state.counters["window_Mpx"] =
            static_cast<double>(result.window.width()) * result.window.height() / 1e6;
        state.counters["split"] = (result.notes & kSplitFromTouching) ? 1 : 0;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void pressNothing(benchmark::State& state, bool tooLarge) {
    try {
        const Sheet& s = sheet();
        const QPoint at = tooLarge ? s.tooLarge : s.background;
        BodyLength result;
        for (auto _ : state) {
            result = measureBodyLength(s.picture, at, s.reach);
            benchmark::DoNotOptimize(result.midline);
        }
        if (result.midline)
            throw std::runtime_error("a midline where there should be none");
        state.counters["window_Mpx"] =
            static_cast<double>(result.window.width()) * result.window.height() / 1e6;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor of a press: OpenCV's own grey conversion, threshold and connected components (one
// thread, as Auto Length runs it) over the window of `picture` that the press read.
void floorOver(benchmark::State& state, const QImage& picture, const QRect& window) {
    const cv::Mat rows(window.height(), window.width(), CV_8UC3,
                       const_cast<uchar*>(picture.constScanLine(window.top())) + 3 * window.left(),
                       static_cast<std::size_t>(picture.bytesPerLine()));
    cv::Mat grey, binary, labels;
    int count = 0;
    for (auto _ : state) {
        cv::cvtColor(rows, grey, cv::COLOR_RGB2GRAY);
        cv::threshold(grey, binary, 160, 255, cv::THRESH_BINARY_INV);
        count = cv::connectedComponents(binary, labels, 8, CV_32S);
        benchmark::DoNotOptimize(count);
    }
    state.counters["window_Mpx"] = static_cast<double>(window.width()) * window.height() / 1e6;
    state.counters["components"] = count;
}

void pressFloor(benchmark::State& state, const PlacedBody* placed, Press press) {
    try {
        const Sheet& s = sheet();
        const QPoint at = press == Press::OnBody ? placed->onBody : placed->beside;
        const BodyLength result = measureBodyLength(s.picture, at, s.reach);
        if (result.window.isEmpty())
            throw std::runtime_error(placed->body.name + ": no window read");
        floorOver(state, s.picture, result.window);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The program's own full-size picture, decoded from the same file as the sheet, with the same
// bodies drawn on it where the sheet has them (once per load).
void drawBodiesInTheProgram() {
    const Sheet& s = sheet();
    QImage& bitmap = Form1->Bitmap;
    if (bitmap.size() != s.picture.size())
        throw std::runtime_error("the program shows another picture");
    const QPoint probe = s.bodies.front().onBody;
    const uchar* p = bitmap.constScanLine(probe.y()) + 3 * probe.x();
    if ((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8 < 128)
        return;  // drawn already
    for (int y = 0; y < bitmap.height(); ++y) {
        std::memcpy(bitmap.scanLine(y), s.picture.constScanLine(y),
                    static_cast<std::size_t>(bitmap.width()) * 3);
    }
}

// From a press in Auto Length to the record drawn and repainted: the image window's press on the
// displayed picture, the body found in the full-size picture, the midline, cross-hairs and number
// drawn, the record and its table row, the event loop until idle. Each press is taken back
// (untimed) before the next, so that every one finds the same picture.
void pressInProgram(benchmark::State& state, const PlacedBody* placed, bool fullSizeView) {
    try {
        ProgramSession& session = programWith(scanInput("A4_1200dpi_9921x14031"));
        drawBodiesInTheProgram();
        if (fullSizeView) {
            Form1->Scale();
            ProgramSession::settle();
        }
        Form1->AutoLength1Click();
        const QPoint at = fullSizeView ? placed->onBody
                                       : reducedPixel(placed->onBody, Form1->Bitmap.size(),
                                                      Form1->bitmap_klein.size());
        Form2->ScrollBox->ensureVisible(at.x(), at.y());
        ProgramSession::settle();
        std::vector<double> presses;
        int recorded = 0;
        for (auto _ : state) {
            presses.push_back(timed([&] { clickAndRepaint(at); }));
            if (theMeasurement().number != 1)
                throw std::runtime_error(placed->body.name + ": nothing recorded");
            recorded = theMeasurement().animals[0].length;
            state.SetIterationTime(presses.back());
            Form1->undoClick();
            ProgramSession::settle();
        }
        state.counters["recorded_view_px"] = recorded;
        state.counters["true_px"] = placed->body.length;
        if (fullSizeView) {
            Form1->Scale();  // back to the reduced view, where the other benchmarks expect it
            ProgramSession::settle();
        }
        session.expectNoMessages("Auto Length");
        state.counters["press_ms"] = median(presses) * 1e3;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerAutoLengthBenchmarks() {
    // Names are known before the sheet is made (which decodes the scan): only when a benchmark
    // of this family runs does it cost anything.
    static std::vector<std::string> names;
    for (double length : {100.0, 300.0, 1000.0, 2000.0}) {
        for (const Body& b : {ellipseBody(length), wormBody(length), leggedBody(length)})
            names.push_back(b.name);
    }
    for (double length : {300.0, 1000.0, 2000.0}) {
        names.push_back("Copepod" + std::to_string(static_cast<int>(length)));
        names.push_back("PairEndToEnd" + std::to_string(static_cast<int>(length)));
    }
    names.push_back("Spiral670000");
    const auto finder = [](const std::string& name) {
        return [name]() -> const PlacedBody* {
            for (const PlacedBody& p : sheet().bodies)
                if (p.body.name == name)
                    return &p;
            throw std::runtime_error("no body " + name);
        };
    };
    for (const std::string& name : names) {
        const auto find = finder(name);
        for (const Press press : {Press::OnBody, Press::Beside}) {
            if (press == Press::Beside && name.rfind("Spiral", 0) == 0)
                continue;  // no paper beside it within reach but its next turn
            const std::string family = press == Press::OnBody ? "OnBody" : "Beside";
            setRunLength(benchmark::RegisterBenchmark(
                ("AutoLength/" + family + "/" + name).c_str(),
                [find, press](benchmark::State& state) { pressBody(state, find(), press); }));
            setRunLength(benchmark::RegisterBenchmark(
                ("AutoLength/" + family + "_Floor/" + name).c_str(),
                [find, press](benchmark::State& state) { pressFloor(state, find(), press); }));
        }
    }
    for (const char* name : {"Ellipse100", "Worm300", "Legs1000", "Worm2000", "Legs2000",
                             "Copepod2000", "PairEndToEnd2000"}) {
        const auto find = finder(name);
        for (const bool full : {false, true}) {
            const std::string family =
                std::string("AutoLength/Program/") + (full ? "FullSize" : "Reduced");
            benchmark::RegisterBenchmark(
                (family + "/" + name).c_str(),
                [find, full](benchmark::State& state) { pressInProgram(state, find(), full); })
                ->Iterations(10)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            // The window the program's press reads: with the reach of 5 screen pixels in either
            // view.
            benchmark::RegisterBenchmark((family + "_Floor/" + name).c_str(),
                                         [find, full](benchmark::State& state) {
                                             try {
                                                 const Sheet& s = sheet();
                                                 const BodyLength r = measureBodyLength(
                                                     s.picture, find()->onBody, full ? 5 : s.reach);
                                                 floorOver(state, s.picture, r.window);
                                             } catch (const std::exception& e) {
                                                 state.SkipWithError(e.what());
                                             }
                                         })
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
    setRunLength(
        benchmark::RegisterBenchmark("AutoLength/Nothing/Background",
                                     [](benchmark::State& state) { pressNothing(state, false); }));
    setRunLength(benchmark::RegisterBenchmark(
        "AutoLength/Nothing/TooLarge", [](benchmark::State& state) { pressNothing(state, true); }));
}

int runAutoLengthMemoryProbe() {
    try {
        const Sheet& s = sheet();
        const long long before = statusBytes("VmHWM");
        std::printf("{\"hwm_before\": %lld, \"picture_bytes\": %lld, \"presses\": [", before,
                    static_cast<long long>(s.picture.sizeInBytes()));
        const char* separator = "";
        // Smallest first: each peak then shows what the larger body adds.
        std::vector<const PlacedBody*> order;
        for (const PlacedBody& p : s.bodies)
            order.push_back(&p);
        std::stable_sort(order.begin(), order.end(), [](const PlacedBody* a, const PlacedBody* b) {
            return a->body.length < b->body.length;
        });
        for (const PlacedBody* placed : order) {
            const PlacedBody& p = *placed;
            const BodyLength r = measureBodyLength(s.picture, p.onBody, s.reach);
            std::printf("%s{\"body\": \"%s\", \"window_px\": %lld, \"hwm\": %lld}", separator,
                        p.body.name.c_str(),
                        static_cast<long long>(r.window.width()) * r.window.height(),
                        statusBytes("VmHWM"));
            separator = ", ";
        }
        std::printf("]}\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "autolength memory probe: %s\n", e.what());
        return 2;
    }
}
