#include "bench/bench_support.h"

#include <memory>

#include "bench/program_session.h"
#include "image/tform2.h"
#include "picture/tform1.h"

namespace {

constexpr int kRepetitions = 5;

std::unique_ptr<ProgramSession> running;

}  // namespace

void setDecodingRunLength(benchmark::internal::Benchmark* b, const ScanInput& input) {
    const long long pixels = static_cast<long long>(input.width) * input.height;
    if (pixels >= 100'000'000) {
        b->Iterations(2);
    } else if (pixels >= 10'000'000) {
        b->Iterations(5);
    } else {
        b->MinTime(0.5);
    }
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

void setRunLength(benchmark::internal::Benchmark* b) {
    b->MinTime(0.5)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    b->Unit(benchmark::kMillisecond);
}

std::string benchName(const char* family, const ScanInput& input) {
    return std::string(family) + "/" + input.name;
}

ProgramSession& program() {
    if (!running)
        running = std::make_unique<ProgramSession>();
    return *running;
}

ProgramSession& programWith(const ScanInput& input) {
    ProgramSession& session = program();
    const QString file = scanFile(input);
    if (session.loadedFile() != file)
        session.loadPicture(file);
    if (Form2->Image1->autoSize()) {
        Form1->Scale();
    }
    ProgramSession::settle();
    return session;
}

void stopProgram() {
    running.reset();
}
