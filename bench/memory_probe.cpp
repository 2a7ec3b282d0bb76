/*
 * Drives the real program through one fixed sequence of loading, view changes, zooms and Auto
 * Length presses, and reads the process's memory figures between the steps. VmHWM is a high-water
 * mark that the kernel only raises unless it is reset, so each reading also covers the steps
 * before it and their order matters. The readings are printed together at the end, and two of them
 * decide the exit code.
 */
#include "bench/memory_probe.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "bench/bench_support.h"
#include "bench/scan_inputs.h"
#include "bitmap/reduction.h"
#include "image/tform2.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

// Everything besides the picture's 3 bytes a pixel: Qt, the windows, libjpeg, the reduced copy.
constexpr long long kAllowanceBytes = 60LL << 20;

}  // namespace

int runMemoryProbe(int argc, char** argv) {
    try {
        // argv[1] is the switch that selected this probe, so the input name can only be the third
        // argument.
        const char* name = argc >= 3 ? argv[2] : "A4_1200dpi_9921x14031";
        const ScanInput& input = scanInput(name);
        // Made (if need be) before anything is counted; this needs one row of memory only.
        const QString file = scanFile(input);
        const long long fileBytes = QFileInfo(file).size();
        const long long pixels = static_cast<long long>(input.width) * input.height;
        // For 9921 x 14031 pixels: 3 * 139,201,551 + 62,914,560 = 480,519,213 bytes. It bounds the
        // whole process, so the reading at start is not subtracted.
        const long long budget = 3 * pixels + kAllowanceBytes;

        // A count of 1 keeps the probe's own switch and input name from the application.
        int appArgc = 1;
        Application app(appArgc, argv);
        const std::unique_ptr<ProgramSession> program = startProgram();
        ProgramSession& session = *program;
        const long long started = statusBytes("VmHWM");
        loadOrThrow(session, file);
        ProgramSession::settle();
        const long long loaded = statusBytes("VmHWM");
        const long long residentLoaded = statusBytes("VmRSS");

        // Scale() toggles between the reduced and the full-size view, so each call depends on
        // those before it: dropping one swaps the views of all later steps.
        Form1->Scale();
        ProgramSession::settle();
        Form2->Image1MouseDown(100, 100);
        ProgramSession::settle();
        const long long marked = statusBytes("VmHWM");
        Form1->Scale();
        ProgramSession::settle();
        const long long back = statusBytes("VmHWM");

        // Every zoom painted, in the reduced and in the full-size view, and a click at 400 %.
        const auto everyZoom = [] {
            for (int step = Zoom::kMinStep; step <= Zoom::kMaxStep; ++step) {
                Form2->Image1->setZoom(Zoom::fromStep(step));
                // repaint() paints at once; update() would merge the requests and leave most zooms
                // unpainted.
                Form2->repaint();
            }
        };
        everyZoom();
        Form1->Scale();
        ProgramSession::settle();
        everyZoom();
        Form2->Image1->setZoom(Zoom::fromStep(2));
        session.click(400, 400);
        ProgramSession::settle();
        Form1->Scale();
        ProgramSession::settle();
        const long long zoomed = statusBytes("VmHWM");

        // Auto Length on the sheet's longest specimen, in the reduced view and in the full-size
        // view fitted in the window.
        const QPoint body = longestSpecimen(input);
        Form1->AutoLength1Click();
        // The specimen's position is in full-size pixels, so it is converted for the reduced view;
        // the press at full size below uses it as it is.
        const QPoint reduced = reducedPixel(body, Form1->Bitmap.size(), Form1->bitmap_klein.size());
        Form2->Image1MouseDown(reduced.x(), reduced.y());
        ProgramSession::settle();
        Form1->Scale();
        Form1->zoomFit();
        ProgramSession::settle();
        Form2->Image1MouseDown(body.x(), body.y());
        ProgramSession::settle();
        const long long pressed = statusBytes("VmHWM");
        session.expectNoMessages("the memory probe");

        std::printf(
            "{\"input\": \"%s\", \"file_bytes\": %lld, \"pixels\": %lld, \"budget_bytes\": %lld, "
            "\"hwm_started\": %lld, \"hwm_loaded\": %lld, \"rss_loaded\": %lld, "
            "\"hwm_full_size_clicked\": %lld, \"hwm_back_to_reduced\": %lld, "
            "\"hwm_zoomed\": %lld, \"hwm_autolength\": %lld}\n",
            input.name, fileBytes, pixels, budget, started, loaded, residentLoaded, marked, back,
            zoomed, pressed);
        // The peak after Auto Length is reported but not held to the budget.
        return loaded <= budget && zoomed <= budget ? 0 : 1;
    } catch (const std::exception& e) {
        // Goes to stderr, so stdout carries nothing but the JSON object.
        std::fprintf(stderr, "memory probe: %s\n", e.what());
        return 2;
    }
}
