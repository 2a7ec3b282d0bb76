/*
 * Keeps the one program session that benchmarks share, and supplies run lengths, paired timings
 * and test records around it. A request for a picture ends in programWithFile, which starts the
 * session if there is none, loads the file only when it differs from the last one, and brings back
 * the reduced view. The session and the remembered file name are file-level state and must change
 * together, so stopProgram clears both and the next request starts and loads afresh.
 */
#include "bench/bench_support.h"

#include <QFile>
#include <algorithm>
#include <memory>

#include "image/tform2.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

std::unique_ptr<ProgramSession> running;
QString loadedFile;  // of the running program's last load

}  // namespace

void setDecodingRunLength(benchmark::internal::Benchmark* b, const ScanInput& input) {
    const long long pixels = static_cast<long long>(input.width) * input.height;
    // The scan of 9921 x 14031 has 139.2 million pixels and gets 2 iterations; a picture of 1024 x
    // 768 has 0.8 million and runs for the minimum time.
    if (pixels >= 100'000'000) {
        b->Iterations(2);
    } else if (pixels >= 10'000'000) {
        b->Iterations(5);
    } else {
        b->MinTime(0.5);
    }
    b->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

void setRunLength(benchmark::internal::Benchmark* b) {
    b->MinTime(0.5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

std::string floorName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return name + "_Floor";
    // The last slash counts: "ScannerFile/FormShow/10000_lines" becomes
    // "ScannerFile/FormShow_Floor/10000_lines".
    return name.substr(0, slash) + "_Floor" + name.substr(slash);
}

void registerWithFloor(const std::string& name, const BenchmarkFunction& timedCase,
                       const BenchmarkFunction& floorCase,
                       const std::function<void(benchmark::internal::Benchmark*)>& runLength) {
    runLength(benchmark::RegisterBenchmark(name.c_str(), timedCase));
    runLength(benchmark::RegisterBenchmark(floorName(name).c_str(), floorCase));
}

void PairedTimes::add(double time, double floor) {
    times.push_back(time);
    floors.push_back(floor);
    // Kept pair by pair, so that a slow spell of the machine that hits both halves of a pair
    // largely cancels out.
    ratios.push_back(time / floor);
}

void PairedTimes::publish(benchmark::State& state, const std::string& name) const {
    const std::string prefix = name.empty() ? "" : name + "_";
    if (!name.empty())
        state.counters[prefix + "ms"] = empty() ? -1 : median(times) * 1e3;
    state.counters[prefix + "floor_ms"] = empty() ? -1 : median(floors) * 1e3;
    state.counters[prefix + "x_floor"] = empty() ? -1 : median(ratios);
}

std::string benchName(const char* family, const ScanInput& input) {
    return std::string(family) + "/" + input.name;
}

ProgramSession& program() {
    if (!running)
        running = startProgram();
    return *running;
}

ProgramSession& programWith(const ScanInput& input) {
    return programWithFile(scanFile(input));
}

ProgramSession& programWithFile(const QString& file) {
    ProgramSession& session = program();
    if (loadedFile != file) {
        // Forgotten before the load: if loadOrThrow throws, the name stays empty and the next call
        // loads again instead of trusting a session in an unknown state.
        loadedFile.clear();
        loadOrThrow(session, file);
        loadedFile = file;
    }
    // With autoSize() on, the full-size picture is showing, and Scale() toggles back to the
    // reduced one.
    if (Form2->Image1->autoSize()) {
        Form1->Scale();
    }
    ProgramSession::settle();
    return session;
}

// The case must call SetIterationTime in its loop, as manual time replaces the library's own
// clock.
benchmark::internal::Benchmark* onceEachRepetition(benchmark::internal::Benchmark* b) {
    return b->Iterations(1)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    // For an even count this is the upper of the two middle values: of 1, 2, 3 and 4 it takes
    // index 2, the 3.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void clickAndRepaint(QPoint at) {
    Form2->Image1MouseDown(at.x(), at.y());
    ProgramSession::settle();
}

void stopProgram() {
    running.reset();
    loadedFile.clear();
}

std::unique_ptr<ProgramSession> startProgram(const QByteArray& scannerFile) {
    auto session = std::make_unique<ProgramSession>(scannerFile);
    session->expectNoMessages("start-up");
    return session;
}

void loadOrThrow(ProgramSession& session, const QString& file) {
    session.loadPicture(file);
    session.expectNoMessages("Load Picture");
}

std::vector<tanimal> benchRecords(int count) {
    std::vector<tanimal> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        tanimal& r = records[static_cast<std::size_t>(i)];
        r.number = 1;
        r.s_x = 100 + i % 800;
        r.s_y = 100 + i % 500;
        r.e_x = r.s_x + 150;
        r.e_y = r.s_y + 80;
        // The size below is worked out in whole numbers: 123 pixels give (12300 + 12) / 24 = 513,
        // so 5.13. The 12 is half of 24 and rounds to the nearest hundredth.
        r.length = 120 + i % 700;
        // Sizes as a calibration of 24 px/mm gives them: two decimals, some whole.
        r.size = static_cast<double>((r.length * 100 + 12) / 24) / 100;
        r.rep = QStringLiteral("R%1").arg(1 + i % 13);
    }
    return records;
}

void evictCaches() {
    static std::vector<unsigned char> buffer(std::size_t(64) << 20, 1);
    unsigned sum = 0;
    // One byte in 64 is enough to bring in a whole cache line of 64 bytes.
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        sum += buffer[i];
    benchmark::DoNotOptimize(sum);
}

long long statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    // /proc files claim a size of 0; readAll() reads to the end regardless.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // "VmRSS:   1234 kB" leaves "1234 kB" after the prefix and the spaces are cut, and
            // 1234 * 1024 gives 1263616.
            const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
            return parts.isEmpty() ? -1 : parts[0].toLongLong() * 1024;
        }
    }
    return -1;
}
