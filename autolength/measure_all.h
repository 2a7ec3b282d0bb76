#pragma once
// Measure All: every object of a full-size picture that stands out from its local background,
// each measured as a press on it measures it (measureBodyLength), in the order one reads a sheet.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "autolength/body_length.h"

// The smallest object worth measuring unless the user says otherwise: 0.25 mm with a calibration
// in force, else 20 pixels of the scan (smaller than any animal a lab measures on a sheet, larger
// than the dust on it).
inline constexpr double kDefaultMinimumMm = 0.25;
inline constexpr double kDefaultMinimumPixels = 20;

// What measureAll says instead of candidates.
inline constexpr char kNoPicture[] = "No picture";
inline constexpr char kNoObjectsFound[] = "No objects found";
inline constexpr char kTooManyObjects[] = "Too many objects: raise the minimum size";

struct MeasureAllSettings {
    // Objects shorter than this (full-size pixels, along the body as a press measures it) are left
    // out and counted; an object whose box has a smaller diagonal is not even measured (dust).
    double minimumSize = 20;
    // Objects longer than this (full-size pixels) are left out and counted; 0 for no maximum.
    double maximumSize = 0;
    // Threads to work on; 0 for one per core.
    int threads = 0;
    // The picture's colours as loaded where marks were drawn into it since (Full Size): the
    // ground, the objects and every press read them in their place, so that no mark is found or
    // measured (BodyOptions::asLoaded). None: the picture as it is. Nothing may write to it until
    // measureAll returns.
    const LoadedPixels* asLoaded = nullptr;
    // When set (from any thread), measureAll stops as soon as the presses under way have ended
    // and returns nothing but `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    // Told the share done, 0 to 1, about every 20 ms, on the thread that called measureAll.
    std::function<void(double done)> progress;
};

// One object found, as a press at `press` measured it.
struct MeasureAllCandidate {
    // What measureBodyLength returned for a press at `press` (no reach, the settings' asLoaded),
    // whole; its midline is set.
    BodyLength body;
    QPoint press;      // the full-size pixel pressed
    QRect box;         // the object's extent in full-size pixels
    bool dark = true;  // darker than its background, or lighter
    int row = 0;       // its row of the sheet, 0 at the top
};

// What was left out, each object counted once.
struct MeasureAllCounts {
    int tooSmall = 0;  // shorter than the minimum size, specks and dust included
    int tooLarge = 0;  // longer than the maximum size
    int onEdge = 0;    // cut by the picture's edge
    // Objects a press refused, by the reason it gave ("Object too large", ...): for an object
    // that holds several bodies, each reason once.
    std::map<QString, int> refused;
    // Presses that found a body found before (two seeds on one object, or a body reaching into a
    // neighbouring object): not candidates, and not left out either.
    int sameObject = 0;

    int refusedCount() const {
        int n = 0;
        for (const auto& [reason, count] : refused)
            n += count;
        return n;
    }
};

struct MeasureAllResult {
    // In reading order: rows of the sheet from the top, each row from the left.
    std::vector<MeasureAllCandidate> candidates;
    MeasureAllCounts counts;
    // kNoPicture, kNoObjectsFound or kTooManyObjects when there are no candidates; else empty.
    QString message;
    // Stopped by `cancel`: nothing else is set.
    bool cancelled = false;
};

// Finds every object of `fullSize` that stands out from its local background, darker or lighter,
// and presses on each (measureBodyLength at a pixel of it, reach 0) until every body in it is
// measured: touching objects a press tells apart become one candidate each, two presses that
// find the same body (sameBody) one. The picture is read in bands on several threads and only read:
// it may be shared with copies, and must not be written to until measureAll returns. Working
// memory: under a byte a pixel of the picture (0.63 on a sheet of 2000 animals at 139 Mpx), more
// only where one object covers much of the picture, which a press reads whole. Throws what a
// press throws, once its threads have ended.
MeasureAllResult measureAll(const QImage& fullSize, const MeasureAllSettings& options = {});

// A press on a pixel of the picture, as measureAll makes it: measureBodyLength(fullSize, pixel,
// options) with no reach and the settings' asLoaded.
using MeasurePress = std::function<BodyLength(QPoint pixel)>;
// The same with another press, which must be safe to call on several threads at once: for tests of
// what measureAll makes of what presses return.
MeasureAllResult measureAll(const QImage& fullSize, const MeasureAllSettings& options,
                            const MeasurePress& press);

// Whether two midlines (full-size coordinates) measure one body: at least half of the shorter lies
// within a few pixels of the longer (2 and 2 % of its length, no more than `halfWidth`, the
// body's half width, so that animals lying side by side stay two). Two presses on one object that
// measure it a little differently, or one of them part of it, measured one body.
bool sameBody(const BodyMidline& a, const BodyMidline& b,
              double halfWidth = std::numeric_limits<double>::infinity());
