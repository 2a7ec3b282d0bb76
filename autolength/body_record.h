#pragma once
// What a record keeps of a body a press measured (Auto Length, Measure All, the command line's
// Measure All): one function, so that an object measures the same however it was found.

#include <QPoint>

#include "autolength/body_length.h"
#include "measurement/record_detail.h"

// How `body` (with a midline) measured at the full-size pixel `press` is recorded: its midline,
// the press and the exact length in full-size pixels, method Auto, and the object found: its
// outline, area, largest caliper, box (its pixels) and centre of mass, for the objects export.
// The calibration is the recording measurement's to fill in.
RecordDetail bodyRecordDetail(const BodyLength& body, QPoint press);
