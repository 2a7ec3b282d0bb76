#pragma once
// The command line's Measure All: on each picture, the objects the window's Measure All finds,
// each as the window records it when the review accepts them all (the first replicate, numbered
// from 1 in reading order), as the rows of the objects table.

#include <QImage>
#include <QString>
#include <vector>

#include "app/command_line.h"
#include "app/measure_all.h"
#include "files/object_row.h"

// A MeasureAllEngine: --min-mm and --max-mm (or 0.25 mm and no maximum; 20 pixels without a
// calibration) in full-size pixels at the picture's calibration, the cores shared among the
// --jobs pictures measured at once. Throws Error when a size in millimetres is asked for and the
// picture has no calibration.
std::vector<ObjectRow> measureAllRows(const QImage& picture, const QString& path,
                                      const MeasureAllOptions& options,
                                      const RunCalibration& calibration);
