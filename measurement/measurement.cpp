/*
 * Turns clicks, found midlines and segmented lines into records with lengths and sizes, and makes
 * such a change a step that undo() and redo() can swap. The work runs through keepStep(), which
 * notes the state on both sides of it, the drawing and the calls on the view; completeRecord()
 * fills the record. These paths share the fields: number counts completed records, new_ tells that
 * the next click starts a line, and mklick tells a series' starts from its ends. Changes of mode
 * or picture begin a new history instead of adding a step.
 */
#include "measurement/measurement.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

#include <QLineF>
#include <cmath>
#include "measurement/arithmetic.h"

#include "measurement/data_view.h"
#include "measurement/drawing_surface.h"
#include "measurement/in_force.h"
#include "measurement/midline_end.h"
#include "platform/convert.h"

namespace {

// Calls f(i) for every index of the click fields.
template <typename F, std::size_t... I>
void forEachFieldIndex(F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
}
// Built from the number of elements in ClickFields::fields(), so a field added to that tuple is
// compared and written by apply() without a change here.
constexpr auto kClickFieldIndices =
    std::make_index_sequence<std::tuple_size_v<decltype(ClickFields{}.fields())>>{};

// A surface for steps that draw nothing.
class NoDrawing : public DrawingSurface {
public:
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, const QString&) override {}
};

// Runs `work` and emits `changed` afterwards, also when `work` fails half way.
template <typename Work>
void thenChanged(Measurement& m, Work&& work) {
    try {
        work();
    } catch (...) {
        Q_EMIT m.changed();
        throw;
    }
    Q_EMIT m.changed();
}

// These names do more than stand in the menu: correctableMidline() compares the last step's name
// with them to tell whether that step recorded a midline.
const QString kAutoLengthStep = QStringLiteral("Auto Length");
const QString kMidlineEndStep = QStringLiteral("Midline End");

// A step's drawing that a later step took off to draw its own in its place: both steps reach it.
class SharedDrawing : public DrawingChange {
public:
    explicit SharedDrawing(std::shared_ptr<DrawingChange> drawing) : drawing_(std::move(drawing)) {}
    void takeOff() override { drawing_->takeOff(); }
    void putBack() override { drawing_->putBack(); }
    std::size_t bytes() const override { return sizeof(*this) + drawing_->bytes(); }
    const std::shared_ptr<DrawingChange>& drawing() const { return drawing_; }

private:
    std::shared_ptr<DrawingChange> drawing_;
};

// What a step drew in place of an earlier step's drawing (`replaced`, taken off first): taking it
// off puts the earlier one back, putting it back takes that off again.
class ReplacingDrawing : public DrawingChange {
public:
    ReplacingDrawing(std::shared_ptr<DrawingChange> replaced, std::shared_ptr<DrawingChange> own)
        : replaced_(std::move(replaced)), own_(std::move(own)) {}
    // The newer drawing goes first: it holds the colours left after the earlier one was taken off,
    // and giving those back last would wipe out pixels of the earlier one just drawn again.
    void takeOff() override {
        if (own_)
            own_->takeOff();
        replaced_->putBack();
    }
    void putBack() override {
        replaced_->takeOff();
        if (own_)
            own_->putBack();
    }
    // The replaced drawing is weighed with its own step.
    std::size_t bytes() const override { return sizeof(*this) + (own_ ? own_->bytes() : 0); }
    const std::shared_ptr<DrawingChange>& own() const { return own_; }

private:
    std::shared_ptr<DrawingChange> replaced_;
    std::shared_ptr<DrawingChange> own_;
};

// What `step` drew of its record, shared so that a later step can take it off and put it back.
std::shared_ptr<DrawingChange> shareRecordDrawing(Step& step) {
    // Just the step's own part, as the whole would also bring back the midline it replaced. With
    // step B in place of A and then C in place of B, C takes off B's own drawing; undoing C shows
    // B's again, undoing B shows A's.
    if (const auto* replacing = dynamic_cast<const ReplacingDrawing*>(step.drawing.get()))
        return replacing->own();
    if (const auto* shared = dynamic_cast<const SharedDrawing*>(step.drawing.get()))
        return shared->drawing();
    if (!step.drawing)
        return nullptr;
    std::shared_ptr<DrawingChange> drawing(std::move(step.drawing));
    step.drawing = std::make_unique<SharedDrawing>(drawing);
    return drawing;
}

}  // namespace

std::size_t ClickMoment::bytes() const {
    std::size_t total = sizeof(ClickMoment) + records.capacity() * sizeof(tanimal) +
                        counts.capacity() * sizeof(CountedClick);
    for (const CountedClick& c : counts)
        total += static_cast<std::size_t>(c.rep.capacity()) * sizeof(QChar);
    for (const tanimal& r : records) {
        total += static_cast<std::size_t>(r.rep.capacity()) * sizeof(QChar);
        if (r.detail) {
            total += sizeof(RecordDetail) +
                     (r.detail->path.capacity() + r.detail->outline.capacity()) * sizeof(QPointF);
        }
    }
    return total;
}

Mode Measurement::mode() const {
    return effectiveMode(*this);
}

ClickMoment Measurement::beforeStep() const {
    // A step completes records after the last one; only a calibration, possible while getstand is
    // set, starts a new measurement and drops every record but the first.
    const std::size_t first = getstand ? 0 : static_cast<std::size_t>(std::max(number, 0));
    // With number 2 and two records nothing is copied, and the moment after the step holds the one
    // it completed. Just after startmeasurement() number is 0 and one old record remains; the step
    // will overwrite it, so it is copied.
    return moment(std::min(first, animals.size()), getstand ? 0 : counted.size());
}

ClickMoment Measurement::moment(std::size_t firstRecord, std::size_t firstCounted) const {
    ClickMoment m;
    m.fields = static_cast<const ClickFields&>(*this);
    m.firstRecord = firstRecord;
    if (firstRecord < animals.size())
        m.records.assign(animals.begin() + static_cast<std::ptrdiff_t>(firstRecord), animals.end());
    m.firstCounted = firstCounted;
    if (firstCounted < counted.size())
        m.counts.assign(counted.begin() + static_cast<std::ptrdiff_t>(firstCounted), counted.end());
    return m;
}

void Measurement::apply(const ClickMoment& from, const ClickMoment& to) {
    auto now = fields();
    const auto was = from.fields.fields();
    const auto becomes = to.fields.fields();
    forEachFieldIndex(
        [&](auto i) {
            if (!(std::get<i>(was) == std::get<i>(becomes)))
                std::get<i>(now) = std::get<i>(becomes);
        },
        kClickFieldIndices);
    // Everything before firstRecord and firstCounted is taken as untouched by the step, so both
    // moments must start at the same indices, as keepStep() sees to. With firstRecord 2 and one
    // record in the later moment, undo cuts three records to two, and redo appends the third
    // again.
    animals.resize(to.firstRecord);
    animals.insert(animals.end(), to.records.begin(), to.records.end());
    counted.resize(to.firstCounted);
    counted.insert(counted.end(), to.counts.begin(), to.counts.end());
}

void Measurement::startmeasurement() {
    // The first record stays with its old contents, and completeRecord() fills that slot again
    // when number goes from 0 to 1; the record's own number goes on counting from its old value.
    animals.resize(1);
    counted.clear();
    number = 0;
    anzahl_klicks = 0;
    laenge = 0;
    exactLength = 0;
    mousex_old = 0;
    mousey_old = 0;
    new_ = true;
}

void Measurement::drawCrossHair(int X, int Y, DrawingSurface& surface) const {
    // Four arms that leave the centre pixel free.
    surface.moveTo(X - 1, Y);
    // lineTo() leaves out its last point, so with size 5 this arm colours X - 1 to X - 4, four
    // pixels.
    surface.lineTo(X - size, Y);
    surface.moveTo(X + 1, Y);
    surface.lineTo(X + size, Y);
    surface.moveTo(X, Y - 1);
    surface.lineTo(X, Y - size);
    surface.moveTo(X, Y + 1);
    surface.lineTo(X, Y + size);
}

void Measurement::showPress(int X, int Y, DataView& view) {
    view.showReadouts();
    view.setXReadout(QStringLiteral("x: ") + intToStr(X));
    view.setYReadout(QStringLiteral("y: ") + intToStr(Y));
}

void Measurement::Image1MouseDown(int X, int Y, DrawingSurface& surface, DataView& view) {
    mousex = X;
    mousey = Y;

    drawCrossHair(X, Y, surface);
    showPress(X, Y, view);

    anzahl_klicks = anzahl_klicks + 1;
    view.setCountReadout(intToStr(anzahl_klicks));

    // In a series the clicks come in pairs. pictureLoaded() leaves mklick at 1, so the first click
    // makes it 2, which is reset to 0 and starts a new line; the second makes it 1, and the record
    // is completed further down.
    if (messserie) {
        mklick = mklick + 1;
        if (mklick == 2) {
            new_ = true;
            mklick = 0;
            laenge = 0;
            exactLength = 0;
        }
    }

    // A counted click gets no line and no record. Its point is kept in full-size pixels, (50, 40)
    // at a displayScale of 2 as (100, 80), and the length fields stay as they are.
    if (counting) {
        counted.push_back({QPointF(X, Y) * displayScale, view.replicateText()});
        return;
    }

    if (!new_) {
        surface.moveTo(mousex_old, mousey_old);
        surface.lineTo(X, Y);
        if (messserie)
            surface.textOut(X + 5, Y + 5, intToStr(number + 1));
        laenge = laenge + segmentLength(X - mousex_old, Y - mousey_old);
        // The unrounded length beside the whole one in laenge: a segment of (3, 4) adds 5, one of
        // (1, 1) adds 1.414. clickDetail() makes the full-size length from it.
        exactLength = exactLength + std::hypot(double(X - mousex_old), double(Y - mousey_old));
    }

    new_ = false;
    view.setLengthReadout(intToStr(laenge));

    if (mklick == 1) {
        const QPoint start(mousex_old, mousey_old);
        completeRecord(start, QPoint(X, Y), clickDetail(start, QPoint(X, Y)), view,
                       [&] { return sizeOfViewPixels(laenge); });
    }

    mousex_old = X;
    mousey_old = Y;

    // Last, because a third reference makes this call startmeasurement(), and the assignments
    // above would overwrite what that resets.
    checkCalibration(view);
}

void Measurement::autoLengthClick(int X, int Y, const std::vector<QPoint>& midline,
                                  RecordDetail detail, DrawingSurface& surface, DataView& view) {
    autoLengthClick(MeasuredBody{QPoint(X, Y), midline, std::move(detail)}, {}, {}, surface, view);
}

void Measurement::autoLengthClick(const MeasuredBody& body, const std::vector<QPoint>& outline,
                                  const QStringList& notes, DrawingSurface& surface,
                                  DataView& view) {
    if (body.midline.empty())
        return;
    thenChanged(*this, [&] {
        keepStep(kAutoLengthStep, surface, view, [&](DrawingSurface& s, DataView& v) {
            // Under the midline and the number, which say more.
            drawPolygon(outline, s);
            recordBody(body.press.x(), body.press.y(), body.midline, body.detail,
                       RecordDetail::Method::Auto, s, v);
            // recordBody() has just written the plain length here. With laenge 110 and the notes a
            // and b the read-out becomes "110 (a, b)"; laenge itself is unchanged.
            if (!notes.isEmpty())
                v.setLengthReadout(intToStr(laenge) + QStringLiteral(" (") +
                                   notes.join(QStringLiteral(", ")) + QStringLiteral(")"));
        });
    });
}

void Measurement::drawPolygon(const std::vector<QPoint>& points, DrawingSurface& surface) {
    if (points.empty())
        return;
    surface.moveTo(points.front().x(), points.front().y());
    for (std::size_t i = 1; i < points.size(); ++i)
        surface.lineTo(points[i].x(), points[i].y());
    surface.lineTo(points.front().x(), points.front().y());
}

const RecordDetail* Measurement::correctableMidline() const {
    const Step* last = history_.lastDone();
    if (!last || (last->name != kAutoLengthStep && last->name != kMidlineEndStep))
        return nullptr;
    // The step ended with this record the last one, and nothing has changed since.
    if (number < 1 || animals.size() < static_cast<std::size_t>(number) ||
        last->after.fields.number != number)
        return nullptr;
    const tanimal& r = animals[static_cast<std::size_t>(number - 1)];
    if (!r.detail || r.detail->method != RecordDetail::Method::Auto || r.detail->path.size() < 2)
        return nullptr;
    return r.detail.get();
}

// Records the last midline again in its own slot instead of adding a record. The counters go back
// by one so that recordBody() raises them to where they were: with number 3, the label drawn is 3
// again and index 2 is refilled. `path` gives the full-size length, `midline` is what is drawn.
// The state before is taken from index number - 1 on, since beforeStep() would leave out the
// record that is overwritten.
void Measurement::moveMidlineEnd(const std::vector<QPointF>& path,
                                 const std::vector<QPoint>& midline,
                                 const std::vector<QPoint>& outline, DrawingSurface& surface,
                                 DataView& view) {
    const RecordDetail* current = correctableMidline();
    if (!current || midline.empty() || path.size() < 2)
        return;
    RecordDetail detail = *current;
    detail.path = path;
    detail.length = polylineLength(path);
    const std::shared_ptr<DrawingChange> replaced = shareRecordDrawing(*history_.lastDone());
    const std::size_t record = static_cast<std::size_t>(number - 1);
    const int X = mousex;
    const int Y = mousey;
    thenChanged(*this, [&] {
        keepStep(
            kMidlineEndStep, surface, view,
            [&](DrawingSurface& s, DataView& v) {
                // Taken off before anything is drawn: otherwise the new drawing would note the old
                // midline's colours as the ones to give back, and taking the old one off later
                // would cut into the new.
                if (replaced)
                    replaced->takeOff();
                // The record as it was before it was recorded, then recorded again along the
                // midline as it is now.
                animals[record].number -= 1;
                number -= 1;
                anzahl_klicks -= 1;
                drawPolygon(outline, s);
                recordBody(X, Y, midline, std::move(detail), RecordDetail::Method::Auto, s, v);
            },
            moment(record, counted.size()), replaced);
    });
}

void Measurement::measureAllAccepted(const std::vector<MeasuredBody>& bodies,
                                     DrawingSurface& surface, DataView& view) {
    // Bodies without a midline are left out first, so the step's name counts what is recorded:
    // three bodies, one of them without a midline, give "Measure All (2 objects)". All of them
    // form one step and are taken back together; with none left no step is kept.
    std::vector<const MeasuredBody*> drawable;
    for (const MeasuredBody& body : bodies) {
        if (!body.midline.empty())
            drawable.push_back(&body);
    }
    if (drawable.empty())
        return;
    thenChanged(*this, [&] {
        keepStep(measureAllStepName(drawable.size()), surface, view,
                 [&](DrawingSurface& s, DataView& v) {
                     for (const MeasuredBody* body : drawable) {
                         recordBody(body->press.x(), body->press.y(), body->midline, body->detail,
                                    RecordDetail::Method::MeasureAll, s, v);
                     }
                 });
    });
}

QString Measurement::measureAllStepName(std::size_t objects) {
    return QStringLiteral("Measure All (") + intToStr(static_cast<std::int64_t>(objects)) +
           (objects == 1 ? QStringLiteral(" object)") : QStringLiteral(" objects)"));
}

// Needs a midline of at least one point, which the callers check. The midline is in pixels of the
// view, detail in full-size pixels: a detail.length of 220 at a displayScale of 2 gives an
// exactLength of 110, while the size is computed from the 220 and not from the whole number in
// laenge.
void Measurement::recordBody(int X, int Y, const std::vector<QPoint>& midline, RecordDetail detail,
                             RecordDetail::Method method, DrawingSurface& surface, DataView& view) {
    const QPoint start = midline.front();
    const QPoint end = midline.back();
    mousex = X;
    mousey = Y;
    surface.moveTo(start.x(), start.y());
    for (std::size_t i = 1; i < midline.size(); ++i)
        surface.lineTo(midline[i].x(), midline[i].y());
    drawCrossHair(start.x(), start.y(), surface);
    drawCrossHair(end.x(), end.y(), surface);
    surface.textOut(end.x() + 5, end.y() + 5, intToStr(number + 1));

    showPress(X, Y, view);
    anzahl_klicks = anzahl_klicks + 1;
    view.setCountReadout(intToStr(anzahl_klicks));
    const double fullSizeLength = detail.length;
    laenge = viewPixels(fullSizeLength, displayScale);
    exactLength = fullSizeLength / displayScale;
    // A later click must start a line of its own, not go on from the end of this midline.
    new_ = true;
    view.setLengthReadout(intToStr(laenge));

    detail.method = method;
    completeRecord(start, end, std::move(detail), view,
                   [&] { return sizeOfScanPixels(fullSizeLength); });
    mousex_old = end.x();
    mousey_old = end.y();
}

void Measurement::autoLengthMissed(int X, int Y, const QString& reason, DataView& view) {
    showPress(X, Y, view);
    view.setLengthReadout(reason);
}

// The common end of the click, midline and segmented line paths; laenge must be set before. The
// size comes as a function because it is wanted only under a calibration and may throw. By then
// number, length and detail are in place, so keepStep() keeps that much as a step, but the table
// row is not written.
void Measurement::completeRecord(QPoint start, QPoint end, RecordDetail detail, DataView& view,
                                 const std::function<double()>& sizeInMillimetres) {
    number = number + 1;
    animals.resize(static_cast<std::size_t>(number));
    tanimal& r = animals[static_cast<std::size_t>(number - 1)];
    r.number = r.number + 1;
    r.length = laenge;
    if (std) {
        detail.pxPerMm = scanPixelsPerMm();
        detail.calibration = calibrationName();
    }
    r.detail = std::make_shared<const RecordDetail>(std::move(detail));
    if (std)
        r.size = sizeInMillimetres();  // throws for a calibration of 0
    r.e_x = end.x();
    r.e_y = end.y();
    r.s_x = start.x();
    r.s_y = start.y();
    r.rep = view.replicateText();
    showRecord(r, view);
}

double Measurement::scanPixelsPerMm() const {
    // The exact value is already per pixel of the scan. A whole number measured in a reduced view
    // is scaled up: 6 px/mm at a standardScale of 4 are 24 px/mm of the scan.
    return standardExact > 0 ? standardExact : standard.length * standardScale;
}

QString Measurement::calibrationName() const {
    switch (standardKind) {
        case CalibrationKind::Measured:
            return QStringLiteral("standard");
        case CalibrationKind::Preset:
            return QStringLiteral("preset ") + standardPreset;
        case CalibrationKind::Ruler:
            return QStringLiteral("ruler");
        case CalibrationKind::Resolution:
            return QStringLiteral("resolution");
    }
    return {};
}

double Measurement::sizeOfViewPixels(std::int32_t viewPixels) const {
    // An exact calibration holds for the scan, so pixels of the view are converted first: 100 at a
    // displayScale of 2 are passed as 200. The whole number needs both scales, as the standard may
    // have been measured in a view of another size.
    if (standardExact > 0)
        return sizeInMmAtExact(viewPixels * displayScale, standardExact);
    return sizeInMm(viewPixels, standard.length, displayScale, standardScale);
}

double Measurement::sizeOfScanPixels(double fullSizePixels) const {
    if (standardExact > 0)
        return sizeInMmAtExact(fullSizePixels, standardExact);
    return sizeInMmOfScan(fullSizePixels, standard.length, standardScale);
}

RecordDetail Measurement::clickDetail(QPoint start, QPoint end) const {
    // A pixel of the displayed picture stands for displayScale pixels of the full-size one.
    RecordDetail d;
    d.method = messserie ? RecordDetail::Method::Series : RecordDetail::Method::Click;
    d.path = {QPointF(start) * displayScale, QPointF(end) * displayScale};
    d.press = d.path.back();
    // From the unrounded sum: 70.7 at a displayScale of 2 gives 141.4, where a whole 71 would give
    // 142.
    d.length = exactLength * displayScale;
    return d;
}

void Measurement::showRecord(const tanimal& r, DataView& view) const {
    view.setTableRowCount(number + 1);
    view.setTableCell(0, number, intToStr(number));
    view.setTableCell(1, number, r.rep);
    view.setTableCell(2, number, intToStr(r.length));
    view.setTableCell(3, number, floatToStr(r.size));
}

void Measurement::checkCalibration(DataView& view) {
    if (number < 3 || !getstand)
        return;
    standard.length = calibrationFromReferences(animals);
    std = true;
    standardScale = displayScale;
    standardKind = CalibrationKind::Measured;
    standardPreset.clear();
    // A value above 0 left here would win over the new whole number in scanPixelsPerMm() and in
    // both size methods.
    standardExact = 0;
    standardNote.clear();
    // Taken while the references are still there; startmeasurement() below drops all but the
    // first.
    referenceMean = referencesMean(animals);
    view.showModalMessage(QStringLiteral("1 mm equals ") + intToStr(standard.length) +
                          QStringLiteral(" pixels"));
    getstand = false;
    startmeasurement();
}

void Measurement::click(int X, int Y, DrawingSurface& surface, DataView& view) {
    thenChanged(*this, [&] {
        keepStep(QStringLiteral("Click"), surface, view,
                 [&](DrawingSurface& s, DataView& v) { Image1MouseDown(X, Y, s, v); });
    });
}

void Measurement::keepStep(const QString& name, DrawingSurface& surface, DataView& view,
                           const Work& work) {
    keepStep(name, surface, view, work, beforeStep(), nullptr);
}

// `before` must be taken by the caller ahead of the work; `after` starts at the same indices, so
// that apply() can exchange the two. journaling writes into step.view, so the step must not be
// moved until the work is over. After a failure the drawing is still collected and the half-done
// step added, and then the failure goes on to the caller.
void Measurement::keepStep(const QString& name, DrawingSurface& surface, DataView& view,
                           const Work& work, ClickMoment before,
                           const std::shared_ptr<DrawingChange>& replaced) {
    Step step;
    step.name = name;
    step.before = std::move(before);
    JournalingView journaling(view, step.view);
    surface.startKeeping();
    std::exception_ptr failure;
    try {
        work(surface, journaling);
    } catch (...) {
        failure = std::current_exception();
    }
    step.after = moment(step.before.firstRecord, step.before.firstCounted);
    step.drawing = surface.takeKept();
    if (replaced)
        step.drawing = std::make_unique<ReplacingDrawing>(replaced, std::move(step.drawing));
    history_.add(std::move(step));
    if (failure)
        std::rethrow_exception(failure);
}

void Measurement::swapStep(Step& step, DataView& view) {
    // The journal tells which way the step goes, so undo() and redo() call this alike, after the
    // history has moved its border.
    const bool takingBack = step.view.done();
    if (step.drawing) {
        if (takingBack)
            step.drawing->takeOff();
        else
            step.drawing->putBack();
    }
    // What the step changed is as it was on the other side of it; what it left alone (a cursor
    // size or a calibration set since) stays as it is now.
    if (takingBack)
        apply(step.after, step.before);
    else
        apply(step.before, step.after);
    if (!takingBack) {
        // Everything but the view is as after the step: listeners may look before a message in
        // the view waits for the user.
        Q_EMIT changed();
    }
    step.view.swap(view);
}

void Measurement::undo(DataView& view) {
    Step* step = history_.takeBack();
    if (!step)
        return;
    thenChanged(*this, [&] { swapStep(*step, view); });
}

void Measurement::redo(DataView& view) {
    Step* step = history_.doAgain();
    if (!step)
        return;
    // No thenChanged() here: on the way forward swapStep() emits changed() itself.
    swapStep(*step, view);
}

void Measurement::pictureLoaded() {
    new_ = true;
    mklick = 1;
    // The flags just set belong to no click: what came before is not taken back past them.
    newHistory();
    Q_EMIT changed();
}

void Measurement::pictureShown(double scale) {
    // Kept steps hold positions and drawings in pixels of the view shown before, which do not fit
    // another scale. The records stay, as their details are in full-size pixels.
    displayScale = scale;
    newHistory();
    Q_EMIT changed();
}

void Measurement::pictureStamped() {
    newHistory();
    Q_EMIT changed();
}

// Not a step: undo() passes it by, and taking back an earlier step leaves it standing unless that
// step changed a calibration field itself. The scale is 1 because the number is one of scan
// pixels, and standardExact goes to 0 so that the whole number counts.
void Measurement::putCalibrationInForce(std::int32_t pixelsPerMm, const QString& preset) {
    standard.length = pixelsPerMm;
    std = true;
    standardScale = 1;
    standardKind = CalibrationKind::Preset;
    standardPreset = preset;
    standardExact = 0;
    standardNote.clear();
    referenceMean = 0;
    Q_EMIT changed();
}

void Measurement::putExactCalibrationInForce(double pixelsPerMm, CalibrationKind kind,
                                             const QString& note, const QString& stepName,
                                             DataView& view) {
    NoDrawing nothing;
    thenChanged(*this, [&] {
        keepStep(stepName, nothing, view, [&](DrawingSurface&, DataView&) {
            // The whole number is there for whatever reads one; sizes take the exact value.
            standard.length = static_cast<std::int32_t>(std::nearbyint(pixelsPerMm));
            std = true;
            standardScale = 1;
            standardKind = kind;
            standardPreset.clear();
            // 94.488 px/mm leaves 94 in standard.length, but scanPixelsPerMm() returns 94.488.
            standardExact = pixelsPerMm;
            standardNote = note;
            referenceMean = 0;
        });
    });
}

// Takes a whole line at once, in pixels of the view. For (0, 0), (30, 40), (30, 100) the segments
// are 50 and 60, so laenge is 110 and the click count rises by 3; at a displayScale of 2 the
// detail and the size use 220. Fewer than two points make no segment and keep no step.
void Measurement::segmentedLine(const std::vector<QPoint>& points, DrawingSurface& surface,
                                DataView& view) {
    if (points.size() < 2)
        return;
    thenChanged(*this, [&] {
        keepStep(QStringLiteral("Segmented Line"), surface, view,
                 [&](DrawingSurface& s, DataView& v) {
                     double exact = 0;
                     for (std::size_t i = 0; i < points.size(); ++i) {
                         drawCrossHair(points[i].x(), points[i].y(), s);
                         if (i > 0) {
                             s.moveTo(points[i - 1].x(), points[i - 1].y());
                             s.lineTo(points[i].x(), points[i].y());
                             exact += std::hypot(double(points[i].x() - points[i - 1].x()),
                                                 double(points[i].y() - points[i - 1].y()));
                         }
                     }
                     const QPoint start = points.front();
                     const QPoint end = points.back();
                     s.textOut(end.x() + 5, end.y() + 5, intToStr(number + 1));

                     mousex = end.x();
                     mousey = end.y();
                     showPress(end.x(), end.y(), v);
                     anzahl_klicks = anzahl_klicks + static_cast<std::int32_t>(points.size());
                     v.setCountReadout(intToStr(anzahl_klicks));
                     laenge = static_cast<std::int32_t>(std::nearbyint(exact));
                     exactLength = exact;
                     new_ = true;
                     v.setLengthReadout(intToStr(laenge));

                     RecordDetail detail;
                     detail.method = RecordDetail::Method::SegmentedLine;
                     for (const QPoint& p : points)
                         detail.path.push_back(QPointF(p) * displayScale);
                     detail.press = detail.path.back();
                     detail.length = exact * displayScale;
                     completeRecord(start, end, std::move(detail), v,
                                    [&] { return sizeOfScanPixels(exact * displayScale); });
                     mousex_old = end.x();
                     mousey_old = end.y();
                 });
    });
}

void Measurement::switchCalibrationOff() {
    std = false;
    Q_EMIT changed();
}

// Standard sets messserie as well as getstand, since a reference is measured by a pair of clicks
// like an object of a series. For the modes that set none of the three flags, chosenMode is what
// lets effectiveMode() tell them apart. Nothing is emitted here; the callers do that through
// thenChanged().
void Measurement::switchMode(Mode mode) {
    newHistory();
    startmeasurement();
    messserie = mode == Mode::Series || mode == Mode::Standard;
    counting = mode == Mode::Counting;
    getstand = mode == Mode::Standard;
    chosenMode = mode;
}

void Measurement::singleMeasurement(bool load, const std::function<void()>& showFullSizePicture,
                                    DataView& view) {
    thenChanged(*this, [&] {
        switchMode(Mode::Single);
        // An empty function is passed over, as calling one would throw std::bad_function_call. The
        // read-outs are written afterwards and show the fields as they are then.
        if (load && showFullSizePicture)
            showFullSizePicture();
        view.setCountReadout(intToStr(anzahl_klicks));
        view.setLengthReadout(intToStr(laenge));
    });
}

void Measurement::seriesMeasurement(DataView& view) {
    beginSeriesLike(Mode::Series, view);
}

void Measurement::beginSeriesLike(Mode mode, DataView& view) {
    thenChanged(*this, [&] {
        view.resetReplicateText();
        switchMode(mode);
        view.setCountReadout(intToStr(anzahl_klicks));
        view.setLengthReadout(intToStr(laenge));
    });
}

void Measurement::standardMeasurement() {
    thenChanged(*this, [&] { switchMode(Mode::Standard); });
}

void Measurement::countingMeasurement(DataView& view) {
    thenChanged(*this, [&] {
        view.resetReplicateText();
        switchMode(Mode::Counting);
        view.setCountReadout(intToStr(anzahl_klicks));
    });
}

void Measurement::autoLengthMeasurement(DataView& view) {
    beginSeriesLike(Mode::AutoLength, view);
}

void Measurement::segmentedLineMeasurement(DataView& view) {
    beginSeriesLike(Mode::SegmentedLine, view);
}

void Measurement::measureAllMeasurement(DataView& view) {
    // Choosing the mode again while it is in force keeps the records and the history, where
    // beginSeriesLike() would start over.
    if (mode() != Mode::MeasureAll)
        beginSeriesLike(Mode::MeasureAll, view);
}
