/*
 * Carries a measure-all run from its options to the exit status. What can stop the whole run is
 * settled first: the calibration, then whether the outputs can be written. After that runBatch
 * gets a callback that calibrates one picture, passes it to the engine and labels the rows, and
 * the results are joined into the CSV table and the archive. A picture that fails is counted and
 * adds no rows, while messages and progress go through errorLine, so the table is the only thing
 * sent to streams.output.
 */
#include "app/measure_all.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "autolength/opencv_threads.h"
#include "bitmap/vignette.h"
#include "files/ecotaxa_archive.h"
#include "files/objects_table.h"
#include "files/scanner_presets.h"
#include "measurement/calibration_words.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/memo_text.h"
#include "platform/program_version.h"
#include "ruler/ruler_finder.h"

namespace {

const QString kPrefix = QStringLiteral("lengthmeasure measure-all: ");

// An output that cannot be written is found before hours of measuring: a file is begun beside
// it and thrown away (a previous file stays as it is).
QString unwritable(const QString& path) {
    try {
        AtomicFile probe(path);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Gives lines such as "lengthmeasure: [3/12] a.jpg: 1 object (2.4 s)". The file name is filled in
// last and the rest is appended with +, so a % sign in a name or reason is not taken for a
// placeholder.
QString progressLine(int done, int total, const QString& file, const BatchFileResult& r) {
    const QString head =
        QStringLiteral("lengthmeasure: [%1/%2] %3: ").arg(done).arg(total).arg(file);
    if (!r.measured)
        return head + QStringLiteral("failed: ") + r.reason;
    const std::size_t n = r.objects.rows.size();
    return head + QStringLiteral("%1 %2 (%3 s)")
                      .arg(n)
                      .arg(n == 1 ? QStringLiteral("object") : QStringLiteral("objects"))
                      .arg(r.seconds, 0, 'f', 1);
}

}  // namespace

// Settles what is the same for the whole run. Ruler and Resolution leave with the scale unset,
// because pictureCalibration finds it on each picture. A set error means that the run cannot
// start; a warning alone lets it go on.
RunCalibrationResult resolveRunCalibration(const MeasureAllOptions& options) {
    RunCalibrationResult result;
    result.calibration.kind = options.calibration;
    switch (options.calibration) {
        case MeasureAllOptions::Calibration::None:
        case MeasureAllOptions::Calibration::Ruler:
        case MeasureAllOptions::Calibration::Resolution:
            return result;
        case MeasureAllOptions::Calibration::PxPerMm:
            result.calibration.pxPerMm = options.pxPerMm;
            result.calibration.text = QStringLiteral("px-per-mm");
            return result;
        case MeasureAllOptions::Calibration::Preset:
            break;
    }
    const QString file =
        QDir(options.workingDirectory).absoluteFilePath(QStringLiteral("scanner.txt"));
    MemoText memo;
    std::vector<TScanner> scanners;
    try {
        readScannerPresets(file, memo, scanners, [](const QString&) {});
    } catch (const Error& e) {
        // As at start-up: the presets before a bad line are there all the same.
        if (scanners.empty()) {
            result.error = e.message();
            return result;
        }
        // If the preset asked for stood after the bad line, the lookup below fails as well; the
        // warning, printed first, then tells why.
        result.warning = e.message();
    }
    const std::optional<std::int32_t> perMm = presetCalibration(scanners, options.preset);
    if (!perMm) {
        // The two-argument arg() fills both places at once, so a preset name containing %2 is
        // shown as it is.
        result.error =
            QStringLiteral("There is no preset named \"%1\" in \"%2\".").arg(options.preset, file);
    } else if (*perMm <= 0) {
        result.error =
            QStringLiteral(
                "The preset \"%1\" has %2 pixels per millimetre: no sizes can be computed.")
                .arg(options.preset)
                .arg(*perMm);
    } else {
        result.calibration.pxPerMm = double(*perMm);
        result.calibration.text = QStringLiteral("preset ") + options.preset;
    }
    return result;
}

// Works on a copy, so the run's calibration stays the same for the other pictures. Throws Error
// when the ruler or the resolution gives no scale, which keeps a picture from being measured in
// pixels where millimetres were asked for.
RunCalibration pictureCalibration(const RunCalibration& run, const QImage& picture,
                                  const PictureResolution& resolution) {
    RunCalibration own = run;
    if (run.kind == MeasureAllOptions::Calibration::Ruler) {
        const std::optional<double> stated =
            resolution.offered() ? std::optional(resolution.pixelsPerMm()) : std::nullopt;
        const std::optional<Ruler> ruler = findRuler(picture, stated);
        if (!ruler)
            throw Error(QStringLiteral("no ruler found"));
        own.pxPerMm = ruler->pixelsPerMm;
        own.text = QStringLiteral("ruler");
    } else if (run.kind == MeasureAllOptions::Calibration::Resolution) {
        const QString withheld = resolutionWithheld(resolution);
        if (!withheld.isEmpty())
            throw Error(withheld);
        own.pxPerMm = resolution.pixelsPerMm();
        own.text = QStringLiteral("resolution");
    }
    return own;
}

int runMeasureAll(const MeasureAllOptions& options, const MeasureAllEngine& engine,
                  const MeasureAllStreams& streams, const std::function<qint64()>& memory) {
    // OpenCV's threads set once, before the workers: one file's ruler search may be inside one of
    // its parallel loops while another file's Measure All begins.
    workOnCallingThreads();
    const RunCalibrationResult calibration = resolveRunCalibration(options);
    if (!calibration.warning.isEmpty())
        streams.errorLine(kPrefix + calibration.warning);
    if (!calibration.error.isEmpty()) {
        streams.errorLine(kPrefix + calibration.error);
        // Status 2, as for a usage error: the calibration asked for cannot be used, and no picture
        // has been touched.
        return 2;
    }
    for (const QString& path : {options.objectsPath, options.ecotaxaPath}) {
        if (path.isEmpty())
            continue;
        const QString why = unwritable(path);
        if (!why.isEmpty()) {
            streams.errorLine(kPrefix + why + QStringLiteral(" Nothing was measured."));
            return 1;
        }
    }

    // Taken once, so all rows carry the same date even if the run passes midnight.
    const QDate today = QDate::currentDate();
    const bool vignettes = !options.ecotaxaPath.isEmpty();
    const MeasurePicture measure = [&](const QString& path, const QImage& picture,
                                       const PictureResolution& resolution) {
        PictureObjects objects;
        // The calibration is an argument of the call and so is worked out first: a picture without
        // a ruler fails before the engine starts on it.
        objects.rows = engine(picture, path, options,
                              pictureCalibration(calibration.calibration, picture, resolution));
        const QString name = QFileInfo(path).fileName();
        for (ObjectRow& row : objects.rows) {
            row.picture = name;
            row.date = today;
            if (vignettes) {
                // A row without an outline gets an empty entry, so vignettes[i] belongs to rows[i]
                // when the two are joined after the batch.
                objects.vignettes.push_back(
                    row.outline ? pngBytes(makeVignette(picture, row.outline->bbox, row.pxPerMm))
                                : QByteArray());
            }
        }
        return objects;
    };
    BatchSettings settings;
    settings.jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    settings.availableMemory = memory;
    // Each file is reported by the name it was given.
    QHash<QString, QString> given;
    for (qsizetype i = 0; i < options.paths.size(); ++i)
        given.insert(options.paths[i], options.files.value(i, options.paths[i]));
    const std::vector<BatchFileResult> results = runBatch(
        options.paths, measure, settings, [&](int done, int total, const BatchFileResult& r) {
            streams.errorLine(progressLine(done, total, given.value(r.file, r.file), r));
        });

    std::vector<ObjectRow> rows;
    std::vector<EcoTaxaObject> objects;
    int failed = 0;
    for (const BatchFileResult& r : results) {
        if (!r.measured) {
            ++failed;
            continue;
        }
        for (std::size_t i = 0; i < r.objects.rows.size(); ++i) {
            rows.push_back(r.objects.rows[i]);
            if (vignettes)
                objects.push_back({r.objects.rows[i], r.objects.vignettes[i]});
        }
    }

    bool written = true;
    // With --objects the table goes to the file, with neither output to streams.output, and with
    // --ecotaxa alone nowhere.
    if (!options.objectsPath.isEmpty()) {
        try {
            // Also without rows: a run's table, header alone, still concatenates with others.
            AtomicFile file(options.objectsPath);
            file.write(objectsTableCsv(rows));
            file.commit();
        } catch (const Error& e) {
            streams.errorLine(kPrefix + e.message());
            written = false;
        }
    } else if (options.ecotaxaPath.isEmpty()) {
        streams.output(objectsTableCsv(rows));
    }
    if (vignettes) {
        // Tried even if the table could not be written, so one failed output does not cost the
        // other.
        try {
            writeEcoTaxaArchive(options.ecotaxaPath, objects, softwareName());
        } catch (const Error& e) {
            streams.errorLine(kPrefix + e.message());
            written = false;
        }
    }
    streams.errorLine(QStringLiteral("lengthmeasure: %1 of %2 files measured, %3 objects%4")
                          .arg(int(results.size()) - failed)
                          .arg(results.size())
                          .arg(rows.size())
                          .arg(failed > 0 ? QStringLiteral("; %1 failed").arg(failed) : QString()));
    // A run that finds no objects still ends with 0; one failed file or output is enough for 1.
    return failed == 0 && written ? 0 : 1;
}
