// "Save Measurement" of many records beside writing its bytes, and the start-up reading of a long
// scanner presets file beside reading it without the windows.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>
#include <functional>
#include <stdexcept>

#include "app/forms.h"
#include "bench/bench_support.h"
#include "files/scanner_presets.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "platform/memo_text.h"
#include "support/program_session.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kPresetLines = 10'000;

// "Save Measurement" of kRecords records to the working directory's measurement.csv, as often as
// `times` calls the save it is given; the measurement's own records are put back after. Returns
// the file's path.
QString saveRecords(ProgramSession& session,
                    const std::function<void(const std::function<void()>&)>& times) {
    std::vector<tanimal>& animals = theMeasurement().animals;
    const std::vector<tanimal> kept = animals;
    animals = benchRecords(kRecords);
    const QString file = session.path(QStringLiteral("measurement.csv"));
    session.dialogs.standing = file;
    times([] {
        Form1->SaveMeasurement1Click();
        ProgramSession::settle();
    });
    animals = kept;
    session.expectNoMessages("Save Measurement");
    return file;
}

void saveMeasurement(benchmark::State& state) {
    try {
        const QString file = saveRecords(program(), [&](const std::function<void()>& save) {
            for (auto _ : state)
                save();
        });
        state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor of "Save Measurement": the same bytes written to a file of the same kind
// (QSaveFile, as the program's own file is), at once.
void saveMeasurementFloor(benchmark::State& state) {
    try {
        ProgramSession& session = program();
        QFile written(saveRecords(session, [](const std::function<void()>& save) { save(); }));
        if (!written.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + written.fileName().toStdString());
        const QByteArray bytes = written.readAll();
        const QString copy = session.path(QStringLiteral("floor.csv"));
        for (auto _ : state) {
            QSaveFile out(copy);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
                !out.commit()) {
                throw std::runtime_error("cannot write " + copy.toStdString());
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

QByteArray presetsFile() {
    QByteArray text;
    for (int i = 0; i < kPresetLines; ++i) {
        text += "Scanner " + QByteArray::number(i / 4) + " at " +
                QByteArray::number(300 * (1 + i % 4)) + " dpi;" +
                QByteArray::number(12 * (1 + i % 4)) + "\r\n";
    }
    return text;
}

// The last step of the main window's start-up, as it runs when the window is first shown.
void readScannerFile(benchmark::State& state) {
    try {
        // A program of its own: start-up leaves no picture loaded.
        stopProgram();
        const std::unique_ptr<ProgramSession> session = startProgram(presetsFile());
        for (auto _ : state) {
            state.PauseTiming();
            Form1->Combo_scanner->clear();
            ProgramSession::settle();
            state.ResumeTiming();
            Form1->FormShow();
            ProgramSession::settle();
        }
        if (Form1->Combo_scanner->count() != kPresetLines)
            throw std::runtime_error("the scanner chooser did not get every preset");
        session->expectNoMessages("reading scanner.txt");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor of the start-up step: the file alone, into the text pane's model and presets,
// without the windows.
void parseScannerFile(benchmark::State& state) {
    try {
        const QString file = QDir::temp().filePath(QStringLiteral("lm_bench_scanner.txt"));
        QFile out(file);
        const QByteArray bytes = presetsFile();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + file.toStdString());
        out.close();
        MemoText memo;
        std::vector<TScanner> scanners;
        for (auto _ : state) {
            readScannerPresets(file, memo, scanners, [](const QString&) {});
            benchmark::DoNotOptimize(scanners.data());
        }
        QFile::remove(file);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerFileBenchmarks() {
    registerWithFloor("SaveMeasurement/100000_records", saveMeasurement, saveMeasurementFloor,
                      setRunLength);
    registerWithFloor("ScannerFile/FormShow/10000_lines", readScannerFile, parseScannerFile,
                      setRunLength);
}
