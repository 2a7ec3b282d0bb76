#pragma once
// `lengthmeasure measure-all`: every FILE measured without a window by the Measure All it is
// given, on several workers (batch/), then the results written: the objects table (to --objects,
// or to stdout when no output is named) and the EcoTaxa archive (--ecotaxa). Progress, failures
// and the closing count go to stderr, one line each.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_runner.h"
#include "calibration/picture_resolution.h"
#include "files/object_row.h"

// The calibration the command line puts in force for every picture: a preset or --px-per-mm
// fix pxPerMm and its name for the calibration column; --ruler and --resolution leave them to
// each picture (kind tells which; pictureCalibration fills them in), none leaves sizes in pixels.
struct RunCalibration {
    MeasureAllOptions::Calibration kind = MeasureAllOptions::Calibration::None;
    std::optional<double> pxPerMm;
    QString text;  // "preset Flatbed 600 dpi", "px-per-mm", "ruler", "resolution"
};

// The calibration one picture is measured under: the run's own, or for --ruler the ruler found
// on `picture` (read with the help of the resolution its file states, if any) and for
// --resolution the resolution its file states (`resolution`). Throws Error with the reason the
// picture gives none ("no ruler found", "the picture states no resolution"), which fails that
// file alone.
RunCalibration pictureCalibration(const RunCalibration& run, const QImage& picture,
                                  const PictureResolution& resolution);

// Measure All on one full-size picture (RGB888, as loaded from `path`) under the run's options:
// one row per object found, numbered from 1 in reading order, with everything but `picture` and
// `date`, which the run fills in. Runs on a worker thread, several at once; throws Error for a
// picture it cannot measure (that file fails with the message).
using MeasureAllEngine = std::function<std::vector<ObjectRow>(
    const QImage& picture, const QString& path, const MeasureAllOptions& options,
    const RunCalibration& calibration)>;

// Where the run's text goes: a line for stderr (without its line end), bytes for stdout.
struct MeasureAllStreams {
    std::function<void(const QString& line)> errorLine;
    std::function<void(const QByteArray& bytes)> output;
};

// The calibration of `options`, the preset read from scanner.txt in its working directory; or
// the message why there is none to be had (no such file, no such preset, a preset of 0).
struct RunCalibrationResult {
    RunCalibration calibration;
    QString error;
    QString warning;  // a scanner.txt with a bad line, whose presets before it were read
};
RunCalibrationResult resolveRunCalibration(const MeasureAllOptions& options);

// Runs it all; returns the exit status: 0 when every file was measured and every output
// written, 1 when a file failed or an output could not be written (a path that cannot be
// written is found before anything is measured), 2 when the calibration cannot be had.
// `memory` is the memory the run may fill (BatchSettings::availableMemory).
int runMeasureAll(const MeasureAllOptions& options, const MeasureAllEngine& engine,
                  const MeasureAllStreams& streams,
                  const std::function<qint64()>& memory = availableMemoryBytes);
