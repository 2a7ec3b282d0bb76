// Auto Length's presses measured off the window's thread: long ones leave the window answering
// and are recorded in the order they were made; quick ones are recorded at once; whatever ends
// the picture or the mode drops those still under way; and the end of a midline dragged after a
// press. Pictures of drawn bodies whose lengths follow from their geometry.

#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

#include "image/auto_length_tool.h"
#include "measurement/midline_end.h"
#include "support/body_picture.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/jpeg_fixtures.h"
#include "ui/busy_cursor.h"

namespace {

// A thread 4 pixels wide wound as a spiral with turns 8 pixels apart, `length` long along its
// centre line, centred on `centre`; `on` is a point of it, halfway along.
struct Spiral {
    std::vector<QPointF> points;
    QPoint on;
    double length = 0;  // with its two round ends
};

Spiral spiralAt(QPointF centre, double length) {
    Spiral s;
    s.points = spiralLine(length, 8, &s.length);
    for (QPointF& p : s.points)
        p += centre;
    s.on = s.points[s.points.size() / 2].toPoint();
    s.length += 4;
    return s;
}

// Five spirals of 150,000 pixels, three in a row above two, and a small ellipse of 200 x 40
// pixels where the sixth would be, on a 3900 x 2600 sheet.
constexpr int kSpirals = 5;
constexpr double kSpiralLength = 150000;
constexpr double kSpiralPitch = 1300;
const QPointF kEllipse(3250, 1950);

struct Sheet {
    QByteArray jpeg;
    std::vector<Spiral> spirals;
};

const Sheet& spiralSheet() {
    static const Sheet sheet = [] {
        Sheet s;
        QImage picture = paperPicture(3900, 2600, QImage::Format_RGB888, Ground::Light, 5);
        // Stroked by QPainter, 4 pixels wide with round ends: the exact distance field of
        // paintBody takes seconds for threads this long.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(
            QPen(QColor(bodyColour(Ground::Light)), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 0; i < kSpirals; ++i) {
            s.spirals.push_back(spiralAt(
                {650 + (i % 3) * kSpiralPitch, 650 + (i / 3) * kSpiralPitch}, kSpiralLength));
            const std::vector<QPointF>& p = s.spirals.back().points;
            // Piece by piece: one polyline this long is stroked as a whole, far more slowly.
            for (std::size_t k = 1; k < p.size(); ++k)
                painter.drawLine(p[k - 1], p[k]);
        }
        painter.end();
        paintBody(picture, BodyShape::ellipse(kEllipse, 200, 40, 0), bodyColour(Ground::Light));
        s.jpeg = encodeRgbJpeg(picture.width(), picture.height(), [&](int x, int y) {
            const uchar* p = picture.constScanLine(y) + 3 * x;
            return quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
        });
        return s;
    }();
    return sheet;
}

class AutoLengthPresses : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("spirals.jpg"), spiralSheet().jpeg));
        Form1->Scale();  // the full-size view: a pixel pressed is a pixel of the scan
        ASSERT_TRUE(Form2->fullSizeView());
        Form1->AutoLength1Click();
    }
    void TearDown() override {
        if (Form2)
            Form2->waitForPresses();
        AppFixture::TearDown();
    }
    static void pressAt(QPoint pixel) { Form2->Image1->press(Form2->Image1->screenAt(pixel)); }
    static AutoLengthTool& tool() { return *Form2->autoLengthTool(); }
    // Runs the event loop until the presses are all recorded, counting the ticks of a 20 ms
    // timer that came while some were still being measured.
    static int ticksWhileMeasuring() {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (Form2->measuringPresses())
                ++ticks;
        });
        QEventLoop loop;
        QObject::connect(&tool(), &AutoLengthTool::idle, &loop, &QEventLoop::quit);
        // Only against a hang: no speed is asserted here.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        timer.start();
        if (Form2->measuringPresses())
            loop.exec();
        return ticks;
    }
};

TEST_F(AutoLengthPresses, FiveFastPressesOnLongThreadsAreRecordedInOrderWhileTheWindowAnswers) {
    const Sheet& sheet = spiralSheet();
    const int showingsBefore = busyCursorShowings();
    // In the order 2, 0, 4, 1, 3: the order of the records is the presses', not the picture's.
    const std::vector<int> order{2, 0, 4, 1, 3};
    for (int i : order)
        pressAt(sheet.spirals[static_cast<std::size_t>(i)].on);
    ASSERT_TRUE(Form2->measuringPresses()) << "a press on 150,000 pixels of thread takes longer "
                                              "than the window waits for one";
    EXPECT_GE(tool().waiting(), 1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(busyCursorShowings(), showingsBefore + 1) << "once for all five";

    EXPECT_GT(ticksWhileMeasuring(), 0) << "the event loop ran while the presses were measured";
    EXPECT_FALSE(Form2->measuringPresses());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ASSERT_EQ(theMeasurement().number, kSpirals);
    for (int k = 0; k < kSpirals; ++k) {
        const Spiral& s =
            sheet.spirals[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        const tanimal& r = theMeasurement().animals[static_cast<std::size_t>(k)];
        ASSERT_TRUE(r.detail);
        EXPECT_EQ(r.detail->press, QPointF(s.on)) << k;
        EXPECT_NEAR(r.detail->length, s.length, 0.005 * s.length) << k;
        EXPECT_EQ(Form3->tableCell(0, k + 1), QString::number(k + 1));
    }
    EXPECT_EQ(theMeasurement().anzahl_klicks, kSpirals);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthPresses, AQuickPressIsRecordedAtOnce) {
    const int showingsBefore = busyCursorShowings();
    pressAt(kEllipse.toPoint());
    Form2->waitForPresses();
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(theMeasurement().animals[0].detail->length, 200, 200 * 0.01 + 2);
    // A measurement that ends within the wait (whatever this build's speed, and however long a
    // loaded machine takes to start the worker): recorded before the press returns, without the
    // wait cursor.
    tool().setWait(60000);
    tool().setMeasure([](const QImage&, QPoint p, const BodyOptions&) {
        BodyLength body;
        body.midline = BodyMidline{{QPointF(p.x() - 50, p.y()), QPointF(p.x() + 50, p.y())}, 100};
        return body;
    });
    pressAt(QPoint(100, 2400));
    EXPECT_FALSE(Form2->measuringPresses());
    ASSERT_EQ(theMeasurement().number, 2);
    EXPECT_EQ(theMeasurement().animals[1].detail->length, 100);
    EXPECT_EQ(busyCursorShowings(), showingsBefore) << "no wait cursor for a quick press";
    // Off the picture, it says so at once too.
    pressAt(QPoint(-5, 10));
    EXPECT_FALSE(Form2->measuringPresses());
    EXPECT_EQ(Form3->Label3->text(), "No object here");
}

TEST_F(AutoLengthPresses, UndoWhileAPressIsMeasuredTakesBackTheStepBeforeIt) {
    const QImage before = shown().copy();
    pressAt(kEllipse.toPoint());
    Form2->waitForPresses();  // a loaded machine may take longer than the window waits
    ASSERT_EQ(theMeasurement().number, 1);
    pressAt(spiralSheet().spirals[0].on);
    ASSERT_TRUE(Form2->measuringPresses());
    Form1->undoClick();  // the ellipse
    EXPECT_EQ(theMeasurement().number, 0);
    Form2->waitForPresses();
    // The spiral, measured against the measurement as it is now: object 1.
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(theMeasurement().animals[0].detail->press, QPointF(spiralSheet().spirals[0].on));
    EXPECT_EQ(Form3->tableCell(0, 1), "1");
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Auto Length");
    EXPECT_FALSE(theMeasurement().canRedo()) << "the ellipse's step is gone for good";
    Form1->undoClick();
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(shown(), before);
}

// Whatever ends the picture or the mode while presses are under way drops them, records none,
// and says so; the window is idle at once.
struct Ending {
    const char* name;
    std::function<void()> end;
    friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }
};

class AutoLengthPressesEnded : public AutoLengthPresses,
                               public ::testing::WithParamInterface<Ending> {};

TEST_P(AutoLengthPressesEnded, DropsThePressesUnderWay) {
    pressAt(spiralSheet().spirals[0].on);
    pressAt(spiralSheet().spirals[1].on);
    ASSERT_TRUE(Form2->measuringPresses());
    GetParam().end();
    EXPECT_FALSE(Form2->measuringPresses());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    settle();
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(Form2->NoticeReadout->text(), "Auto Length stopped: 2 presses not measured");
    EXPECT_TRUE(Form2->NoticeReadout->isVisibleTo(Form2));
    EXPECT_TRUE(messages.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AutoLengthPressesEnded,
    ::testing::Values(Ending{"FullSize", [] { Form1->Scale(); }},
                      Ending{"SeriesMode", [] { Form1->Seriesmeasurment(); }},
                      Ending{"PictureWillChange", [] { Form2->pictureWillChange(); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(AutoLengthPresses, TheProgramEndingStopsThePressesFirst) {
    // The worker reads the main window's pictures, which go first: it is stopped before (the
    // sanitizer build sees a read after they went).
    pressAt(spiralSheet().spirals[0].on);
    pressAt(spiralSheet().spirals[1].on);
    ASSERT_TRUE(Form2->measuringPresses());
    stop();
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AutoLengthPresses, AStoppedPressSaysHowManyWentUnmeasured) {
    pressAt(spiralSheet().spirals[0].on);
    pressAt(spiralSheet().spirals[1].on);
    pressAt(spiralSheet().spirals[2].on);
    ASSERT_TRUE(Form2->measuringPresses());
    tool().pictureWillChange();
    settle();
    EXPECT_EQ(Form2->NoticeReadout->text(), "Auto Length stopped: 3 presses not measured");
    // Once; the next change of the measurement makes it old.
    Form1->AutoLength1Click();
    settle();
    EXPECT_EQ(Form2->NoticeReadout->text(), "");
}

// A bar of 600 x 30 pixels lying across a 900 x 400 picture from x = 100 to 700 at y = 200:
// Auto Length's midline runs along y = 200 from one round end to the other.
QByteArray barJpeg() {
    QImage sheet = paperPicture(900, 400, QImage::Format_RGB888, Ground::Light);
    paintBody(sheet, BodyShape::rectangle({400, 200}, 600, 30, 0), bodyColour(Ground::Light));
    return encodeRgbJpeg(sheet.width(), sheet.height(),
                         [&](int x, int y) { return sheet.pixel(x, y) & 0xFFFFFFu; });
}

class MidlineEnd : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("bar.jpg"), barJpeg()));
        ASSERT_EQ(Form1->Bitmap.size(), shown().size()) << "shown at full size";
        Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));  // 24 px/mm of the scan
        Form1->AutoLength1Click();
        before_ = shown().copy();
        Form2->Image1MouseDown(400, 200);
        Form2->waitForPresses();
        ASSERT_EQ(theMeasurement().number, 1);
        measured_ = record();
        pressed_ = shown().copy();
        ASSERT_NEAR(measured_.detail->length, 600, 3);
    }
    const tanimal& record() const { return theMeasurement().animals.back(); }
    QPointF end(int which) const {
        return which == 0 ? measured_.detail->path.front() : measured_.detail->path.back();
    }
    // The end nearer x = 700.
    int rightEnd() const { return end(1).x() > end(0).x() ? 1 : 0; }
    // Takes the end at `from` and lets it go at `to`, through `via`.
    static void drag(QPoint from, QPoint to, std::vector<QPoint> via = {}) {
        Form2->pressed({from});
        via.push_back(to);
        for (QPoint p : via)
            Form2->currentTool()->move(p, Qt::LeftButton);
        Form2->currentTool()->release(to, Qt::LeftButton);
    }
    tanimal measured_;
    QImage before_, pressed_;
};

TEST_F(MidlineEnd, DraggedAlongTheBodyShortensTheRecord) {
    const QPointF right = end(rightEnd());
    drag(right.toPoint(), QPoint(500, 203));
    ASSERT_EQ(theMeasurement().number, 1);
    const tanimal& r = record();
    // Cut where the midline comes nearest the mouse: at x = 500.
    EXPECT_NEAR(r.detail->length, measured_.detail->length - (right.x() - 500), 1);
    EXPECT_NEAR(std::max(r.detail->path.front().x(), r.detail->path.back().x()), 500, 1);
    EXPECT_EQ(std::min(r.detail->path.front().x(), r.detail->path.back().x()),
              std::min(end(0).x(), end(1).x()))
        << "the other end stays";
    EXPECT_EQ(r.length, static_cast<int>(r.detail->length));
    EXPECT_NEAR(r.size, r.detail->length / 24, 0.01);
    EXPECT_EQ(Form3->tableCell(2, 1), QString::number(r.length));
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Midline End");
    // The midline drawn anew: the old one's piece beyond x = 500 is gone from the picture.
    EXPECT_NE(shown().pixel(600, 200), pressed_.pixel(600, 200));
    EXPECT_EQ(shown().pixel(600, 200), before_.pixel(600, 200));
    // The outline drawn with the record is drawn again with it: across the bar at x = 300, away
    // from the midline, the picture is as the press left it, the outline's pixels among them.
    int outlinePixels = 0;
    for (int y = 170; y <= 230; ++y) {
        if (std::abs(y - 200) <= 4)
            continue;
        EXPECT_EQ(shown().pixel(300, y), pressed_.pixel(300, y)) << "y " << y;
        outlinePixels += pressed_.pixel(300, y) != before_.pixel(300, y);
    }
    EXPECT_GE(outlinePixels, 2) << "the outline's top and bottom";
}

TEST_F(MidlineEnd, DraggedOffTheBodyCarriesItOnStraight) {
    // Straight on, and off to the side: the length grows by the straight piece.
    struct Case {
        QPoint to;
    };
    for (const Case c : {Case{{800, 200}}, Case{{780, 260}}}) {
        const QPointF right = end(rightEnd());
        drag(right.toPoint(), c.to, {QPoint(750, 210)});
        EXPECT_NEAR(record().detail->length,
                    measured_.detail->length + QLineF(right, QPointF(c.to)).length(), 0.5)
            << c.to.x() << ',' << c.to.y();
        EXPECT_EQ(theMeasurement().number, 1);
        Form1->undoClick();
        EXPECT_EQ(record(), measured_);
        EXPECT_EQ(*record().detail, *measured_.detail);
    }
}

TEST_F(MidlineEnd, EitherEndCanBeDraggedAndEachDragIsOneStep) {
    const int left = 1 - rightEnd();
    drag(end(rightEnd()).toPoint(), QPoint(600, 200));
    const double once = record().detail->length;
    EXPECT_NEAR(once, measured_.detail->length - (end(rightEnd()).x() - 600), 1);
    const QImage dragged = shown().copy();
    // The other end, of the midline as it is now, pulled off the body to x = 50.
    const QPointF leftEnd = end(left);
    drag(leftEnd.toPoint(), QPoint(50, 200));
    EXPECT_NEAR(record().detail->length, once + (leftEnd.x() - 50), 1);
    EXPECT_NEAR(record().detail->length, 550, 1) << "from x = 50 to x = 600";
    EXPECT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1);

    Form1->undoClick();
    EXPECT_NEAR(record().detail->length, once, 1e-9);
    EXPECT_EQ(shown(), dragged);
    Form1->undoClick();
    EXPECT_EQ(record(), measured_);
    EXPECT_EQ(shown(), pressed_);
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Auto Length");
    Form1->undoClick();
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(shown(), before_);
    Form1->redoClick();
    Form1->redoClick();
    EXPECT_EQ(shown(), dragged);
    Form1->redoClick();
    EXPECT_NEAR(record().detail->length, 550, 1);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MidlineEnd, OnlyTheRecordOfTheLastStepCanBeCorrected) {
    ASSERT_NE(theMeasurement().correctableMidline(), nullptr);
    // A press on paper records nothing: the midline can still be dragged.
    Form2->Image1MouseDown(400, 50);
    ASSERT_NE(theMeasurement().correctableMidline(), nullptr);
    Form1->undoClick();
    EXPECT_EQ(theMeasurement().correctableMidline(), nullptr) << "no record left";
    Form1->redoClick();
    ASSERT_NE(theMeasurement().correctableMidline(), nullptr);
    // A step since that recorded nothing (a calibration): the record is no longer the last step's.
    theMeasurement().putExactCalibrationInForce(48, CalibrationKind::Resolution,
                                                QStringLiteral("from the picture's resolution"),
                                                QStringLiteral("Resolution Calibration"), *Form3);
    EXPECT_EQ(theMeasurement().correctableMidline(), nullptr);
    Form1->undoClick();
    ASSERT_NE(theMeasurement().correctableMidline(), nullptr);
    // Another measurement begun: the midline belongs to what can no longer be taken back, and a
    // press at its end is a press.
    Form1->AutoLength1Click();
    EXPECT_EQ(theMeasurement().correctableMidline(), nullptr);
    drag(end(rightEnd()).toPoint(), QPoint(500, 200));
    Form2->waitForPresses();
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Auto Length");
}

TEST_F(MidlineEnd, APressThatDoesNotMoveIsAPress) {
    // Taken at the end and let go there: measured as a press at that pixel.
    const QPoint at = end(rightEnd()).toPoint();
    Form2->pressed({at});
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1) << "nothing measured while the button is down";
    Form2->currentTool()->release(at, Qt::LeftButton);
    Form2->waitForPresses();
    EXPECT_EQ(record().detail->path, measured_.detail->path) << "no end moved";
    EXPECT_NE(Form1->UndoClick->text(), "Undo Midline End");
}

}  // namespace
