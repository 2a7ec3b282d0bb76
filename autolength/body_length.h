#pragma once
// The length of the object under a press: its midline from one end of the body to the other,
// found in the full-size picture at the picture's own precision, and what was found: its
// outline, area, largest caliper and box, and what was left out of its length.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class LoadedPixels;
struct BackgroundLevels;

// The midline of a body in the full-size picture's coordinates, in which pixel (x, y) has its
// centre at (x, y). A polyline from one end of the body to the other; both ends lie on its outline.
struct BodyMidline {
    std::vector<QPointF> points;  // at least two
    double length = 0;            // of the polyline, in full-size pixels
};

// What a measurement left out of the object found, or did to it (BodyLength::notes, as bits).
enum BodyNote : unsigned {
    // Appendages (legs, antennae, setae, a spine) are not part of the length.
    kAppendagesLeftOut = 1u << 0,
    // The object touched another at a narrow contact and was cut from it there.
    kSplitFromTouching = 1u << 1,
    // An appendage along the body's axis at an end (setae, a spine) counts in the length
    // (BodyOptions::countTailAppendages).
    kTailAppendageCounted = 1u << 2,
};

struct BodyLength {
    // The object's midline, or none when there is no object to measure under the press.
    std::optional<BodyMidline> midline;
    // Why there is no midline, for the user; empty when there is one (the k... texts below).
    QString reason;
    // The part of the picture read at full resolution (full-size pixels): the windows grown in
    // turn around the object, the largest of which sets the working memory. (A large object's
    // extent is found first on samples a few pixels apart.)
    QRect window;

    // With a midline, the object found: all of it, appendages included, and after a split its
    // own part only.
    // Its outline: a closed polygon (the last point joins the first) through the centres of its
    // outermost pixels, in full-size coordinates; simplified to within a pixel.
    std::vector<QPointF> outline;
    // Its pixels, holes filled.
    double area = 0;
    // Its largest caliper (Feret diameter): the greatest distance across it, in full-size pixels,
    // from the outer edge of one pixel to that of the other.
    double feret = 0;
    // The box of its pixels, to their outer edges (pixel (x, y) covers x - 0.5 to x + 0.5).
    QRectF bounds;
    // Its centre: of what the outline encloses, full-size coordinates.
    QPointF centroid;
    // BodyNote bits.
    unsigned notes = 0;
    // The notes for the read-out: kAppendagesLeftOutText, kSplitFromTouchingText.
    QStringList noteTexts() const;
};

// Why a press measures nothing.
inline constexpr char kNoObjectHere[] = "No object here";
inline constexpr char kObjectTooLarge[] = "Object too large";
inline constexpr char kObjectsCross[] = "objects cross: measure by clicks";
inline constexpr char kFaintOutline[] = "faint outline: raise the sensitivity";
inline constexpr char kCancelled[] = "Cancelled";
// What was left out, for the read-out.
inline constexpr char kAppendagesLeftOutText[] = "legs and antennae left out";
inline constexpr char kSplitFromTouchingText[] = "split from a touching object";

// How faint an outline still counts. 0 suits most sheets (what stands out by 16 grey levels and
// six times the paper's grain); 1 finds bodies that stand out by 6 levels and three times the
// grain (faint animals, translucent bodies around a dark gut), at the cost of taking shadows and
// stains for objects more often. Values in between scale between the two.
inline constexpr double kDefaultSensitivity = 0;
inline constexpr double kRaisedSensitivity = 1;

struct BodyOptions {
    // How far (full-size pixels) from the press an object may be when the press is on
    // background: the image window passes 5 screen pixels in full-size pixels.
    int reach = 0;
    // 0 to 1, see kDefaultSensitivity.
    double sensitivity = kDefaultSensitivity;
    // Appendages that carry the body on along its axis at an end (a copepod's caudal setae, a
    // daphnid's tail spine) count in the length; legs and antennae never do.
    bool countTailAppendages = false;
    // The picture's colours as loaded where marks were drawn into it since (Full Size): read in
    // their place, so that no mark is measured. None: the picture as it is.
    const LoadedPixels* asLoaded = nullptr;
    // Asked every millisecond of work or so; true ends the measurement at once, with no midline
    // and the reason kCancelled. For work on another thread that may be abandoned.
    std::function<bool()> cancelled;
    // The picture's background levels (backgroundLevels, autolength/picture_window.h, of this
    // picture read with this asLoaded) when the caller knows them already: Measure All finds them
    // once for all its presses. None: found by the press.
    const BackgroundLevels* pictureBackgrounds = nullptr;
};

// Measures the object under `press` (a pixel of `fullSize`): the connected region that stands
// out from its local background, darker or lighter, with its holes filled. A press on background
// takes the nearest object within `options.reach` full-size pixels of the press. Objects that
// touch others at a narrow contact (narrower than both) are cut from them there, and the one
// pressed is measured. The length runs along the body's midline, appendages left out: what is
// thin beside the part of the body it leaves (under a third of its width there) and ends free,
// as legs, antennae and setae; a body that narrows gradually is body.
//
// No midline, and `reason` says why: nothing stands out under the press or within reach
// (kNoObjectHere); the object has no background around it on the picture: it runs off two
// opposite edges, or no part of the picture is background (kObjectTooLarge); bodies cross or
// branch so that no one midline runs through them (kObjectsCross); at a sensitivity below 1,
// what was found is surrounded by a fainter outline of its own, as a translucent body round its
// gut (kFaintOutline); the caller cancelled (kCancelled).
//
// The background is what surrounds the object: the commonest grey level near the press among
// those the picture shows along two opposite edges (paper, a dark panel across the sheet, a
// dish's dark corners), or that half of the picture shows (a sheet inside a dark frame). Of two
// such levels near the press, an object that turns out to run off two opposite edges was the
// other background seen from this one. A press on a background is a press beside an object.

// Reads only a window around the object, grown as far as the object reaches, and never changes
// or copies `fullSize` (its pixels stay shared with any copy of it). Any format; RGB888, RGB32
// and Grayscale8 are read in place. Keeps no state between calls: calls from several threads at
// once are safe as long as nobody writes to the picture (or to options.asLoaded) meanwhile. On
// its first call it makes OpenCV work on the calling thread (cv::setNumThreads(1)): its windows
// are too small for OpenCV's threads to pay, and a caller that wants several cores measures
// several objects at once.
BodyLength measureBodyLength(const QImage& fullSize, QPoint press, const BodyOptions& options);
// The same with the default options and `reach`.
BodyLength measureBodyLength(const QImage& fullSize, QPoint press, int reach);
