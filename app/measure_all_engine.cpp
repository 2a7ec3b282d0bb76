/*
 * Converts the size limits to pixels at the picture's calibration, runs the detector once, and
 * turns each candidate into a table row. Nothing is kept between calls, so every result depends
 * only on the arguments and the core count.
 */
#include "app/measure_all_engine.h"

#include <algorithm>
#include <thread>

#include "autolength/body_record.h"
#include "autolength/measure_all.h"
#include "batch/batch_runner.h"
#include "files/record_rows.h"
#include "measurement/data_view.h"
#include "platform/error.h"

std::vector<ObjectRow> measureAllRows(const QImage& picture, const QString&,
                                      const MeasureAllOptions& options,
                                      const RunCalibration& calibration) {
    const double pxPerMm = calibration.pxPerMm.value_or(0);
    // Without a scale, a limit in millimetres would be dropped silently: the minimum would become
    // the pixel default and the maximum 0.
    if ((options.minMm || options.maxMm) && !(pxPerMm > 0))
        throw Error(
            QStringLiteral("no calibration for this picture, so --min-mm and --max-mm "
                           "cannot be measured"));
    MeasureAllSettings settings;
    // At 40 pixels per mm, a minimum of 0.5 mm becomes 20 pixels.
    settings.minimumSize =
        pxPerMm > 0 ? options.minMm.value_or(kDefaultMinimumMm) * pxPerMm : kDefaultMinimumPixels;
    settings.maximumSize = options.maxMm ? *options.maxMm * pxPerMm : 0;
    // The pictures measured at once share the cores.
    const int jobs = std::min(options.jobs > 0 ? options.jobs : defaultJobs(),
                              std::max(1, static_cast<int>(options.paths.size())));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 cores and 3 jobs each picture gets 2 threads; a single file gets all 8, since jobs
    // never exceed the number of files.
    settings.threads = std::max(1, cores / std::max(1, jobs));

    const MeasureAllResult found = measureAll(picture, settings);
    std::vector<ObjectRow> rows;
    rows.reserve(found.candidates.size());
    for (const MeasureAllCandidate& c : found.candidates) {
        RecordDetail detail = bodyRecordDetail(c.body, c.press);
        detail.method = RecordDetail::Method::MeasureAll;
        if (pxPerMm > 0) {
            detail.pxPerMm = pxPerMm;
            detail.calibration = calibration.text;
        }
        rows.push_back(
            detailRow(detail, DataView::firstReplicateLabel(), static_cast<int>(rows.size()) + 1));
    }
    return rows;
}
