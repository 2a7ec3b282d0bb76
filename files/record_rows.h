#pragma once
// The rows of the results other programs read, made from the current measurement: one per
// completed record (animals[0, number)), in their order, then one per click counted, from how
// and where each was measured (RecordDetail) and the calibration it was measured under.

#include <QDate>
#include <QString>
#include <vector>

#include "files/object_row.h"
#include "measurement/measurement_state.h"

// The row of a record described by `d`, measured under `replicate`, numbered `number` (from 1);
// without the picture and the date, which the rows of a picture share. The command line's Measure
// All makes its rows with it from the records it would make in the window.
ObjectRow detailRow(const RecordDetail& d, const QString& replicate, int number);

// `picture` is the picture's file name as the rows show it; `date` the day of the export.
std::vector<ObjectRow> objectRows(const MeasurementState& measurement, const QString& picture,
                                  QDate date);
