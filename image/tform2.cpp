/*
 * Builds the image window and keeps it in step with the measurement: which tool takes presses,
 * what the read-outs say, and what is drawn over the picture. Mouse, key and paint callbacks from
 * the control and its scroll view go through one pointer, `tool_`, which is moved whenever the
 * mode asks for another tool. Each change of the measurement refreshes the tool, labels,
 * annotation and bars in one pass. The picture may be on display at full size or as a reduced
 * copy, so positions are converted between the two by the sizes the pictures really have. The
 * tools must be installed before the mode is first followed, as the lookup expects one for the
 * mode's kind.
 */
#include "image/tform2.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "bitmap/reduction.h"
#include "image/auto_length_bar.h"
#include "image/auto_length_tool.h"
#include "image/click_tool.h"
#include "image/measure_all_bar.h"
#include "image/measure_all_tool.h"
#include "image/segmented_line_tool.h"
#include "measurement/calibration_words.h"
#include "measurement/in_force.h"
#include "platform/convert.h"
#include "ui/guard.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(Measurement& measurement) : measurement_(measurement) {
    setWindowTitle(QStringLiteral("Image"));
    // An image window left open does not keep the application running once the last other window
    // is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(696, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new ImageControl;
    ScrollBox = new PictureView(Image1, this);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ScrollBox);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(line);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* lineLayout = new QHBoxLayout;
    lineLayout->setSpacing(24);
    rows->addLayout(lineLayout);
    ModeReadout = new QLabel(line);
    CalibrationReadout = new QLabel(line);
    ZoomReadout = new QLabel(line);
    for (QLabel* readout : {ModeReadout, CalibrationReadout, ZoomReadout}) {
        readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The texts never widen the window: a narrow one shows what fits.
        readout->setMinimumWidth(1);
        lineLayout->addWidget(readout);
    }
    lineLayout->addStretch(1);
    // Right under the mode's read-out, on a row of its own: beside it the line's texts would no
    // longer fit the window.
    AutoLengthLine = new AutoLengthBar(line);
    AutoLengthLine->hide();
    rows->addWidget(AutoLengthLine);
    NoticeLine = new QWidget(line);
    auto* noticeLayout = new QHBoxLayout(NoticeLine);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(24);
    NoticeReadout = new QLabel(NoticeLine);
    RoundingReadout = new QLabel(NoticeLine);
    // A warning: every size is off by more than the user would allow for.
    RoundingReadout->setStyleSheet(QStringLiteral("color: #a01010"));
    for (QLabel* readout : {NoticeReadout, RoundingReadout}) {
        readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
        readout->setMinimumWidth(1);
        noticeLayout->addWidget(readout);
    }
    noticeLayout->addStretch(1);
    NoticeLine->hide();
    rows->addWidget(NoticeLine);
    layout->addWidget(line);
    MeasureAllLine = new MeasureAllBar(this);
    MeasureAllLine->hide();
    layout->addWidget(MeasureAllLine);

    // One tool per kind of press; the mode in force picks the current one.
    installTool(ToolKind::Clicks, std::make_unique<ClickTool>(*this));
    installTool(ToolKind::AutoLength, std::make_unique<AutoLengthTool>(*this));
    installTool(ToolKind::SegmentedLine, std::make_unique<SegmentedLineTool>(*this));
    installTool(ToolKind::MeasureAll, std::make_unique<MeasureAllTool>(*this, *MeasureAllLine));

    connect(Image1, &ImageControl::mousePressed, this,
            [this](QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                   bool doubleClick) {
                pressed({pixel, button, modifiers, doubleClick});
            });
    connect(Image1, &ImageControl::mouseMoved, this,
            [this](QPoint pixel, Qt::MouseButtons buttons) {
                // `tool_` is read at each event, not captured, so a change of mode redirects the
                // mouse without reconnecting anything.
                guarded([&] { tool_->move(pixel, buttons); });
            });
    connect(Image1, &ImageControl::mouseReleased, this,
            [this](QPoint pixel, Qt::MouseButton button) {
                guarded([&] { tool_->release(pixel, button); });
            });
    ScrollBox->setKeys([this](int key, Qt::KeyboardModifiers modifiers) {
        // Stays false unless the tool returns an answer, so a key it did not take goes on to the
        // view's own keys.
        bool taken = false;
        guarded([&] { taken = tool_->key(key, modifiers); });
        return taken;
    });
    Image1->setOverlay([this](QPainter& painter, const QRect& exposed) {
        // What was read off the picture lies under what the tool is doing now.
        if (annotationShown_)
            paintAnnotation(painter, *annotation_, shownPerFull(), 1 / zoom().pictureScale());
        tool_->paintOverlay(painter, exposed, *Image1);
    });
    connect(Image1, &ImageControl::zoomChanged, this, [this] {
        showZoom();
        Q_EMIT zoomChanged();
    });
    connect(&measurement_, &Measurement::changed, this, &TForm2::showWhatIsInForce);
    followMode();
    showWhatIsInForce();
    showZoom();
}

// Members go before the QWidget base deletes the child widgets, so the tools are destroyed while
// the controls and bars they refer to still exist.
TForm2::~TForm2() = default;

// Replacing the current tool takes three steps in order: the old one leaves while it still exists,
// `tool_` is nulled so that followMode() does not call leave() on a destroyed object, and
// followMode() then picks up the new one. In the constructor the slots are empty, so nothing is
// current yet.
void TForm2::installTool(ToolKind kind, std::unique_ptr<ImageTool> tool) {
    std::unique_ptr<ImageTool>& slot = tools_[kind];
    const bool current = slot && slot.get() == tool_;
    if (current) {
        tool_->leave();
        tool_ = nullptr;
    }
    slot = std::move(tool);
    if (current)
        followMode();
}

// Returning early when the tool is unchanged matters: this runs on every change of the
// measurement, and leave() would throw away what is in progress, such as the points of a
// half-traced line.
void TForm2::followMode() {
    ImageTool* tool = tools_.at(modeRow(measurement_.mode()).tool).get();
    if (tool == tool_)
        return;
    if (tool_)
        tool_->leave();
    tool_ = tool;
    // Without tracking, Qt reports moves only while a button is down; a tool that draws on to the
    // mouse needs them all the time.
    Image1->setMouseTracking(tool_->tracksMouse());
    Image1->update();
}

// Connected to Measurement::changed, and called once by the constructor for the initial state. It
// also clears the last notice, so a command that changes the measurement has to call showNotice()
// after the change, not before.
void TForm2::showWhatIsInForce() {
    followMode();
    ModeReadout->setText(modeText(measurement_));
    CalibrationReadout->setText(calibrationText(measurement_));
    const PictureResolution& stated = resolution_;
    // Whether the resolution command is offered, for whoever looks here for the calibration.
    const QString withheld = resolutionWithheld(stated);
    // An empty `withheld` means the command is offered. The scale is rounded to three decimals:
    // 300 dots per inch are 11.81102 px/mm, shown as 11.811.
    CalibrationReadout->setToolTip(
        withheld.isEmpty() ? QStringLiteral("The picture states ") + resolutionText(stated) +
                                 QStringLiteral(": Measurement > Calibrate from Resolution puts ") +
                                 floatToStr(std::round(stated.pixelsPerMm() * 1000) / 1000) +
                                 QStringLiteral(" px/mm of the scan in force.")
                           : QStringLiteral("Measurement > Calibrate from Resolution is greyed: ") +
                                 withheld + QStringLiteral("."));
    const RoundingWarning warning = roundingWarning(measurement_, stated);
    RoundingReadout->setText(warning.warns()
                                 ? QStringLiteral("The calibration in force is ") + warning.text
                                 : QString());
    RoundingReadout->setToolTip(warning.detail);
    // A notice answers the command before; whatever changed since makes it old.
    NoticeReadout->clear();
    NoticeReadout->setToolTip({});
    showNoticeLine();
    followAnnotation();
    MeasureAllLine->setMillimetres(measurement_.std);
    MeasureAllLine->setVisible(measurement_.mode() == Mode::MeasureAll);
    AutoLengthLine->setVisible(measurement_.mode() == Mode::AutoLength);
}

void TForm2::showNotice(const QString& text, const QString& detail) {
    NoticeReadout->setText(text);
    NoticeReadout->setToolTip(detail);
    showNoticeLine();
}

void TForm2::showNoticeLine() {
    // An empty label would still take its place and the spacing after it.
    NoticeReadout->setVisible(!NoticeReadout->text().isEmpty());
    RoundingReadout->setVisible(!RoundingReadout->text().isEmpty());
    // isVisibleTo() asks whether a label would show if the line did. isVisible() is false for both
    // while the line is hidden, so the line could never come back.
    NoticeLine->setVisible(NoticeReadout->isVisibleTo(NoticeLine) ||
                           RoundingReadout->isVisibleTo(NoticeLine));
}

void TForm2::annotate(PictureAnnotation annotation) {
    clearAnnotation();
    annotation_ = std::move(annotation);
    followAnnotation();
}

// The repaint comes first because it needs the old annotation's bounds; after the reset the area
// to clean would be unknown.
void TForm2::clearAnnotation() {
    if (annotationShown_)
        repaintAnnotation();
    annotation_.reset();
    annotationShown_ = false;
}

// An annotation without a `stands` test counts as not standing. The repaint serves both
// directions, drawing lines that now stand and wiping those that no longer do.
void TForm2::followAnnotation() {
    const bool stands = annotation_ && annotation_->stands && annotation_->stands(measurement_);
    if (stands == annotationShown_)
        return;
    annotationShown_ = stands;
    repaintAnnotation();
}

// Below 1 for a reduced copy: a scan of 4000 x 3000 shown as 1000 x 750 gives 0.25 each way.
// Across and down are kept apart because rounded sizes need not give the same ratio. With no
// picture to compare, 1 avoids a division by zero.
QSizeF TForm2::shownPerFull() const {
    const QSize shown = Image1->pictureSize();
    if (!fullSize_ || fullSize_->isNull() || shown.isEmpty())
        return {1, 1};
    return {double(shown.width()) / fullSize_->width(),
            double(shown.height()) / fullSize_->height()};
}

// At 0.25, full-size bounds at (400, 200) of 80 x 40 become (100, 50) of 20 x 10, and with the
// margin (98, 48) of 24 x 14.
void TForm2::repaintAnnotation() {
    if (!annotation_)
        return;
    const QRectF full = annotation_->bounds();
    const QSizeF s = shownPerFull();
    const QRectF shown(full.left() * s.width(), full.top() * s.height(), full.width() * s.width(),
                       full.height() * s.height());
    // Antialiased lines reach into the pixels beside them.
    updateOverlay(shown.toAlignedRect().adjusted(-2, -2, 2, 2));
}

QString TForm2::zoomText() const {
    QString text = zoomCaption(zoom());
    if (zoom().step() > 0 && displayScale() > 1)
        text += QStringLiteral(", reduced view: Full Size shows the scan's pixels");
    return text;
}

void TForm2::showZoom() {
    ZoomReadout->setText(zoomText());
}

// The order counts. The tool leaves while the old picture is still there, the measurement learns
// the scale before showZoom(), whose text depends on displayScale(), and the signal comes last so
// that listeners find everything up to date.
void TForm2::showPicture(const QImage& image, double scale) {
    // What a tool shows belongs to the picture it was shown on.
    tool_->leave();
    Image1->setPicture(image);
    measurement_.pictureShown(scale);
    showZoom();
    Q_EMIT pictureShown();
}

QPoint TForm2::fullSizePixelOf(QPoint shown) const {
    const QSize displayed = Image1->pictureSize();
    if (!fullSize_ || fullSize_->size() == displayed)
        return shown;
    return fullSizePixel(shown, fullSize_->size(), displayed);
}

QPoint TForm2::shownPixelOf(QPoint full) const {
    const QSize displayed = Image1->pictureSize();
    if (!fullSize_ || fullSize_->size() == displayed)
        return full;
    return reducedPixel(full, fullSize_->size(), displayed);
}

// The point is carried across the change as a scan pixel, since displayed pixels mean something
// else afterwards. With a copy reduced four times, pixel (100, 50) stands for a scan pixel near
// (400, 200); once the full-size view is up, shownPixelOf() compares the new sizes and returns
// that pixel unchanged. When the mouse is not over the picture, nothing is scrolled.
void TForm2::keepingThePointLookedAt(const std::function<void()>& show) {
    // The point of the scan under the mouse, from what the displayed picture really is (a copy of
    // the full-size picture or of the reduced one), whatever the view state says.
    const std::optional<PictureView::Pointed> pointed = ScrollBox->pointed();
    const std::optional<QPoint> scan =
        pointed ? std::optional<QPoint>(fullSizePixelOf(pointed->pixel)) : std::nullopt;
    show();
    if (scan)
        ScrollBox->scrollPixelTo(shownPixelOf(*scan), pointed->at);
}

void TForm2::showNewPicture(const QImage& reduced, QSize fullSize, double scale) {
    // Taken anew for each new picture, from the records there are at this moment. Records without
    // a detail are skipped, so a null detail never matches later.
    earlierPictures_.clear();
    for (const tanimal& record : measurement_.animals) {
        if (record.detail)
            earlierPictures_.push_back(record.detail);
    }
    Image1->setAutoSize(false);
    Image1->setAreaSize(fullSize);
    showPicture(reduced, scale);
}

void TForm2::showFullSizeView(const QImage& fullSize) {
    keepingThePointLookedAt([&] {
        Image1->setAutoSize(true);
        showPicture(fullSize);
    });
}

void TForm2::showReducedView(const QImage& reduced, double scale) {
    keepingThePointLookedAt([&] {
        Image1->setAutoSize(false);
        Image1->setAreaSize(reduced.size());
        showPicture(reduced, scale);
    });
}

// Leaves auto-size alone, so fullSizeView() may say false while full-size pixels are on display;
// the conversions therefore compare sizes instead of asking it.
void TForm2::showFullSizeCopy(const QImage& fullSize) {
    showPicture(fullSize);
}

void TForm2::stamp(const QString& text) {
    Image1->Canvas().textOut(5, 5, text);
}

void TForm2::setPenColour(const QColor& colour) {
    Image1->Canvas().setPenColor(colour);
}

void TForm2::Image1MouseDown(int X, int Y) {
    pressed({QPoint(X, Y)});
    waitForPresses();
}

// Presses are dropped until a data window is bound.
void TForm2::pressed(const ToolPress& press) {
    guarded([&] {
        if (dataView_)
            tool_->press(press);
    });
}

void TForm2::updateOverlay(const QRect& pictureRect) {
    Image1->update(Image1->screenRect(pictureRect));
}

void TForm2::pictureWillChange() {
    tool_->pictureWillChange();
}

// Null when installTool() has put a tool of another class in this place, which is why callers test
// the result.
AutoLengthTool* TForm2::autoLengthTool() const {
    return dynamic_cast<AutoLengthTool*>(tools_.at(ToolKind::AutoLength).get());
}

// Both tools are asked whichever mode is in force, not just the current one.
bool TForm2::measuringPresses() const {
    const AutoLengthTool* single = autoLengthTool();
    const MeasureAllTool* all = measureAllTool();
    return (single && single->busy()) || (all && all->singlePress().busy());
}

void TForm2::waitForPresses() {
    if (AutoLengthTool* single = autoLengthTool())
        single->waitUntilIdle();
    if (MeasureAllTool* all = measureAllTool())
        all->singlePress().waitUntilIdle();
}

MeasureAllTool* TForm2::measureAllTool() const {
    return dynamic_cast<MeasureAllTool*>(tools_.at(ToolKind::MeasureAll).get());
}

// Compares detail pointers, not contents. The list shares ownership of the details, so an address
// in it cannot be reused by a later record.
bool TForm2::recordedOnAnEarlierPicture(const tanimal& record) const {
    return std::find(earlierPictures_.begin(), earlierPictures_.end(), record.detail) !=
           earlierPictures_.end();
}

void TForm2::findObjects() {
    if (MeasureAllTool* tool = measureAllTool())
        tool->findObjects();
}

// Only successive repeats are dropped, so a line that returns to an earlier pixel keeps it: points
// shown at (2, 2), (2, 2), (5, 2), (2, 2) give three. No points give an empty result.
std::vector<QPoint> TForm2::shownPolyline(const std::vector<QPointF>& full) const {
    std::vector<QPoint> shown;
    for (const QPointF& p : full) {
        const QPoint pixel = shownPixelOf(p.toPoint());
        if (shown.empty() || shown.back() != pixel)
            shown.push_back(pixel);
    }
    // A line shorter than one displayed pixel has shrunk to a single point; doubling it leaves a
    // segment of no length that can still be drawn as a polyline.
    if (shown.size() == 1)
        shown.push_back(shown.front());
    return shown;
}
