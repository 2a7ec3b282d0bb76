#pragma once
// The rows of the results other programs read, made from the current measurement: one per
// completed record (animals[0, number)), in their order, then one per click counted, from how
// and where each was measured (RecordDetail) and the calibration it was measured under.

#include <QDate>
#include <QString>
#include <vector>

#include "files/object_row.h"
#include "measurement/measurement_state.h"

// `picture` is the picture's file name as the rows show it; `date` the day of the export.
std::vector<ObjectRow> objectRows(const MeasurementState& measurement, const QString& picture,
                                  QDate date);
