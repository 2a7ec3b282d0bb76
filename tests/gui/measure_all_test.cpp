// Measure All in the windows: the command searches the full-size picture on a worker, the review
// draws the candidates over the picture and takes presses, rectangles, Enter and Escape, and the
// objects accepted become records of one step. Expected values from the animals drawn: where
// each lies and how long it is.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "autolength/measure_all.h"
#include "files/recovery_file.h"
#include "image/measure_all_bar.h"
#include "image/measure_all_tool.h"
#include "support/body_sheet.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

using State = MeasureAllTool::State;

QByteArray jpegOf(const QImage& picture) {
    return encodeRgbJpeg(picture.width(), picture.height(),
                         [&](int x, int y) { return picture.pixel(x, y) & 0xFFFFFFu; });
}

// A 3000 x 1950 sheet, reduced exactly 3 times to 1000 x 650, with 14 animals of four kinds.
const BodySheet& sheet() {
    static const BodySheet made = [] {
        SheetRecipe recipe;
        recipe.worms = recipe.insects = recipe.ellipses = 4;
        recipe.daphnids = 2;
        recipe.shortest = 90;
        recipe.longest = 300;
        recipe.shortestWorm = 120;
        recipe.seed = 28;
        return makeBodySheet({3000, 1950}, recipe);
    }();
    return made;
}

const QByteArray& sheetJpeg() {
    static const QByteArray bytes = jpegOf(sheet().picture);
    return bytes;
}

class MeasureAllWindows : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("sheet.jpg"), sheetJpeg()));
        ASSERT_EQ(Form1->bitmap_klein.size(), QSize(1000, 650));
        Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));  // 24 px/mm of the scan
    }
    static MeasureAllTool& tool() { return *Form2->measureAllTool(); }
    static MeasureAllBar& bar() { return *Form2->MeasureAllLine; }
    // Ctrl+6, and the search waited for.
    void runMeasureAll() {
        Form1->modeAction(Mode::MeasureAll)->trigger();
        tool().waitForSearch();
        settle();
    }
    // The candidate pressed on each animal of the sheet, -1 for none.
    static std::vector<int> candidateOfEachAnimal() {
        std::vector<int> of(sheet().animals.size(), -1);
        const auto& candidates = tool().candidates();
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const int a = animalAt(sheet(), candidates[k].detail.press);
            if (a >= 0)
                of[static_cast<std::size_t>(a)] = static_cast<int>(k);
        }
        return of;
    }
    // Where animal `a` lies in the displayed picture.
    static QPoint shownInside(int a) {
        return Form2->shownPixelOf(sheet().animals[static_cast<std::size_t>(a)].inside.toPoint());
    }
    static QImage overlay() { return Form2->Image1->grab().toImage(); }
    // Pixels of `image` within `radius` of `at` whose colour is near `colour`.
    static int pixelsNear(const QImage& image, QPoint at, int radius, QColor colour) {
        int n = 0;
        for (int y = at.y() - radius; y <= at.y() + radius; ++y) {
            for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
                if (!image.rect().contains(x, y))
                    continue;
                const QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                 std::abs(c.blue() - colour.blue()) <
                             90
                         ? 1
                         : 0;
            }
        }
        return n;
    }
};

TEST_F(MeasureAllWindows, TheCommandFindsEveryAnimalForReviewWithoutDrawingIntoThePicture) {
    const QImage before = shown().copy();
    runMeasureAll();
    EXPECT_EQ(theMeasurement().mode(), Mode::MeasureAll);
    EXPECT_TRUE(bar().isVisible());
    ASSERT_EQ(tool().state(), State::Reviewing);
    const std::vector<int> of = candidateOfEachAnimal();
    const int found =
        static_cast<int>(std::count_if(of.begin(), of.end(), [](int k) { return k >= 0; }));
    EXPECT_EQ(found, 14) << "every animal, each once";
    EXPECT_EQ(tool().candidates().size(), 14u) << "and nothing else";
    // In the order the engine gives on the full-size picture: reading order.
    MeasureAllSettings settings;
    settings.minimumSize = 0.25 * 24;
    const MeasureAllResult direct = ::measureAll(Form1->Bitmap, settings);
    ASSERT_EQ(direct.candidates.size(), tool().candidates().size());
    for (std::size_t k = 0; k < direct.candidates.size(); ++k)
        EXPECT_EQ(tool().candidates()[k].detail.press, QPointF(direct.candidates[k].press)) << k;
    EXPECT_EQ(bar().readout(), "14 objects");
    EXPECT_TRUE(bar().Accept->isEnabled());
    EXPECT_EQ(theMeasurement().number, 0) << "nothing recorded before the review ends";
    EXPECT_EQ(shown(), before) << "the candidates are drawn over the picture, not into it";
    // Over it: the candidate's colour on every animal's midline, in the image control.
    const QImage drawn = overlay();
    for (std::size_t a = 0; a < of.size(); ++a) {
        const auto& path = tool().candidates()[static_cast<std::size_t>(of[a])].detail.path;
        const QPointF middle = (path.front() + path.back()) / 2;
        const QPoint at = Form2->shownPixelOf(path[path.size() / 2].toPoint());
        EXPECT_GT(pixelsNear(drawn, at, 2, QColor(0, 150, 255)), 0)
            << "animal " << a << " at " << middle.x() << ", " << middle.y();
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MeasureAllWindows, APressRejectsACandidateAndAnotherTakesItBack) {
    runMeasureAll();
    const std::vector<int> of = candidateOfEachAnimal();
    const QPoint on = shownInside(0);
    click(on.x(), on.y());
    settle();
    EXPECT_TRUE(tool().candidates()[static_cast<std::size_t>(of[0])].rejected);
    EXPECT_EQ(std::count_if(tool().candidates().begin(), tool().candidates().end(),
                            [](const auto& c) { return c.rejected; }),
              1);
    EXPECT_EQ(bar().readout(), "13 objects, 1 rejected");
    EXPECT_GT(pixelsNear(overlay(), on, 12, QColor(220, 30, 30)), 0) << "crossed out";
    click(on.x(), on.y());
    EXPECT_FALSE(tool().candidates()[static_cast<std::size_t>(of[0])].rejected);
    EXPECT_EQ(bar().readout(), "14 objects");
    // A press on the paper, far from every animal, changes nothing.
    QPoint paper;
    for (int y = 5; y < 650 && paper.isNull(); y += 7) {
        for (int x = 5; x < 1000; x += 7) {
            const QPointF full(x * 3 + 1, y * 3 + 1);
            const bool far = std::all_of(
                sheet().animals.begin(), sheet().animals.end(), [&](const SheetAnimal& a) {
                    return !a.shape.bounds().adjusted(-60, -60, 60, 60).contains(full);
                });
            if (far) {
                paper = QPoint(x, y);
                break;
            }
        }
    }
    ASSERT_FALSE(paper.isNull());
    click(paper.x(), paper.y());
    EXPECT_EQ(bar().readout(), "14 objects");
    EXPECT_EQ(theMeasurement().number, 0);
}

TEST_F(MeasureAllWindows, ARectangleRejectsEveryCandidateInsideIt) {
    runMeasureAll();
    // Dragged over the left half of the reduced view: full-size x from 0 to 1500.
    QWidget* control = Form2->Image1;
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(control, QPoint(200, 300));
    QTest::mouseMove(control, QPoint(499, 648));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(499, 648));
    settle();
    const std::vector<int> of = candidateOfEachAnimal();
    int inside = 0, outside = 0;
    for (std::size_t a = 0; a < of.size(); ++a) {
        const QRectF bounds = sheet().animals[a].shape.bounds();
        const bool rejected = tool().candidates()[static_cast<std::size_t>(of[a])].rejected;
        if (bounds.right() < 1490 && bounds.bottom() < 1940) {
            EXPECT_TRUE(rejected) << "animal " << a << " lies inside";
            ++inside;
        } else if (bounds.left() > 1510) {
            EXPECT_FALSE(rejected) << "animal " << a << " lies outside";
            ++outside;
        }
    }
    EXPECT_GT(inside, 2);
    EXPECT_GT(outside, 2);
    EXPECT_EQ(theMeasurement().number, 0);

    // A rectangle over half of an animal leaves it alone: the longest of those outside, from
    // beyond its box's top-left corner to its middle.
    std::size_t longest = of.size();
    for (std::size_t a = 0; a < of.size(); ++a) {
        if (!tool().candidates()[static_cast<std::size_t>(of[a])].rejected &&
            (longest == of.size() || sheet().animals[a].length > sheet().animals[longest].length))
            longest = a;
    }
    ASSERT_LT(longest, of.size());
    const QRectF bounds = sheet().animals[longest].shape.bounds();
    const QPoint from = Form2->shownPixelOf((bounds.topLeft() - QPointF(6, 6)).toPoint());
    const QPoint to = Form2->shownPixelOf(bounds.center().toPoint());
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    QTest::mouseMove(control, (from + to) / 2);
    QTest::mouseMove(control, to);
    QTest::mouseRelease(control, Qt::LeftButton, {}, to);
    EXPECT_FALSE(tool().candidates()[static_cast<std::size_t>(of[longest])].rejected)
        << "half of it is outside the rectangle";
}

TEST_F(MeasureAllWindows, EnterRecordsTheAcceptedAsOneStepThatUndoTakesBackWhole) {
    const QImage before = shown().copy();
    runMeasureAll();
    const std::vector<int> of = candidateOfEachAnimal();
    click(shownInside(3).x(), shownInside(3).y());
    Form3->Combo_replikate->setEditText(QStringLiteral("R7"));
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    settle();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(bar().readout(), "13 objects recorded, 1 rejected");
    ASSERT_EQ(theMeasurement().number, 13);
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Measure All (13 objects)");
    // In reading order, the rejected one left out, each with its size at 24 px/mm of the scan.
    std::size_t r = 0;
    for (std::size_t k = 0; k < 14; ++k) {
        if (static_cast<int>(k) == of[3])
            continue;
        const tanimal& a = theMeasurement().animals[r];
        ASSERT_TRUE(a.detail);
        EXPECT_EQ(a.detail->method, RecordDetail::Method::MeasureAll);
        EXPECT_EQ(a.rep, "R7");
        EXPECT_EQ(a.number, 1);
        const int animal = animalAt(sheet(), a.detail->press);
        ASSERT_GE(animal, 0);
        const SheetAnimal& truth = sheet().animals[static_cast<std::size_t>(animal)];
        EXPECT_NEAR(a.detail->length, truth.length, truth.tolerance()) << "record " << r + 1;
        EXPECT_NEAR(a.size, truth.length / 24, truth.tolerance() / 24 + 0.005);
        EXPECT_EQ(a.length, static_cast<int>(a.detail->length / 3)) << "pixels of the view";
        EXPECT_EQ(Form3->tableCell(0, static_cast<int>(r) + 1), QString::number(r + 1));
        EXPECT_EQ(Form3->tableCell(1, static_cast<int>(r) + 1), "R7");
        ++r;
    }
    EXPECT_EQ(r, 13u);
    // Drawn as Auto Length draws a record: into the displayed picture.
    EXPECT_NE(shown(), before);
    const QPoint middle =
        Form2->shownPixelOf(theMeasurement()
                                .animals[0]
                                .detail->path[theMeasurement().animals[0].detail->path.size() / 2]
                                .toPoint());
    EXPECT_GT(pixelsNear(shown(), middle, 1, QColor(Qt::black)), 0);
    // Ordinary records: the statistics count them, the recovery file holds them.
    const QAbstractItemModel* statistics = Form3->Statistics->Table->model();
    ASSERT_GE(statistics->rowCount(), 1);
    EXPECT_EQ(statistics->index(0, 0).data().toString(), "R7");
    EXPECT_EQ(statistics->index(0, 1).data().toString(), "13");
    theRecoveryFile().flush();
    const QStringList kept = QDir(recoveryFolder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile recovery(QDir(recoveryFolder()).filePath(kept.first()));
    ASSERT_TRUE(recovery.open(QIODevice::ReadOnly));
    EXPECT_TRUE(recovery.readAll().contains("Counts:;13\r\n"));
    const QImage after = shown().copy();
    Form1->undoClick();
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(shown(), before);
    Form1->redoClick();
    EXPECT_EQ(theMeasurement().number, 13);
    EXPECT_EQ(shown(), after);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MeasureAllWindows, EscapeAndDiscardDropEveryCandidateAndAcceptRecordsThem) {
    const QImage drawnBefore = overlay();
    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    EXPECT_NE(overlay(), drawnBefore);
    fprintf(stderr, "DBG active %s focus %s popup %p modal %p\n",
            QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none",
            QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none",
            (void*)QApplication::activePopupWidget(), (void*)QApplication::activeModalWidget());
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    settle();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_TRUE(tool().candidates().empty());
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_FALSE(bar().Accept->isEnabled());
    EXPECT_EQ(overlay(), drawnBefore) << "nothing over the picture any more";

    runMeasureAll();
    bar().Discard->click();
    settle();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(theMeasurement().number, 0);

    runMeasureAll();
    bar().Accept->click();
    settle();
    EXPECT_EQ(theMeasurement().number, 14);
    EXPECT_EQ(bar().readout(), "14 objects recorded");
}

// A search long enough for its progress bar leaves the review's keys to the image window: the
// bar's dialog, shown and gone, answers no Escape of the review's, even where the window system
// makes it the active window only after it went (the bar shown at once here, the search waited
// for before any event is handled).
TEST_F(MeasureAllWindows, AfterTheProgressWasShownEscapeAndEnterAreTheReviews) {
    tool().setProgressAfter(0);
    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    settle();
    EXPECT_EQ(tool().state(), State::Idle) << "Escape dropped the review";
    EXPECT_TRUE(tool().candidates().empty());

    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    settle();
    EXPECT_EQ(theMeasurement().number, 14) << "Enter recorded the review";
}

TEST_F(MeasureAllWindows, TheNextPictureSearchedIsNumberedOn) {
    runMeasureAll();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    loadPicture(path(QStringLiteral("sheet.jpg")));
    EXPECT_EQ(theMeasurement().mode(), Mode::MeasureAll) << "a load keeps the mode";
    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    EXPECT_EQ(theMeasurement().number, 28);
    EXPECT_EQ(Form3->tableCell(0, 15), "15");
    EXPECT_EQ(theMeasurement().animals[14].detail->press,
              theMeasurement().animals[0].detail->press);
}

TEST_F(MeasureAllWindows, ThePressOfAnAnimalAndItsCandidateGiveTheSameRecord) {
    // A user's press in the middle of each animal in the reduced view, 5 screen pixels of reach:
    // the body of its candidate within half a per cent.
    runMeasureAll();
    ASSERT_EQ(tool().candidates().size(), 14u);
    const std::vector<MeasureAllTool::Candidate> candidates = tool().candidates();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    Form1->AutoLength1Click();
    for (std::size_t i = 0; i < 14; ++i) {
        const QPoint at = shownInside(animalAt(sheet(), candidates[i].detail.press));
        Form2->Image1MouseDown(at.x(), at.y());
        ASSERT_EQ(theMeasurement().number, static_cast<int>(i) + 1);
        EXPECT_NEAR(theMeasurement().animals[i].detail->length, candidates[i].detail.length,
                    0.005 * candidates[i].detail.length)
            << i;
    }

    // In the full-size view a press is the very pixel the search pressed: the same record.
    // (Marks of the reduced view stay out of the full-size picture.)
    Form1->Scale();
    Form1->modeAction(Mode::MeasureAll)->trigger();
    tool().waitForSearch();
    ASSERT_EQ(tool().candidates().size(), 14u);
    std::vector<QPoint> presses;
    for (const auto& c : tool().candidates())
        presses.push_back(c.detail.press.toPoint());
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    const std::vector<tanimal> found(theMeasurement().animals.begin(),
                                     theMeasurement().animals.begin() + 14);
    Form1->AutoLength1Click();
    for (const QPoint p : presses)
        Form2->Image1MouseDown(p.x(), p.y());
    ASSERT_EQ(theMeasurement().number, 14);
    for (std::size_t i = 0; i < 14; ++i) {
        tanimal pressed = theMeasurement().animals[i];
        // The first record of a measurement is filled again by the next: its count goes on.
        if (i == 0)
            pressed.number = found[i].number;
        EXPECT_EQ(pressed, found[i]) << i;
        RecordDetail expected = *pressed.detail;
        expected.method = RecordDetail::Method::MeasureAll;
        EXPECT_EQ(*found[i].detail, expected) << i;
    }
}

TEST_F(MeasureAllWindows, MarksFullSizeDrewIntoThePictureChangeNoCandidate) {
    runMeasureAll();
    ASSERT_EQ(tool().candidates().size(), 14u);
    const std::vector<MeasureAllTool::Candidate> before = tool().candidates();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    // Click lines across every animal and their cross-hairs, drawn in the full-size view and put
    // into the full-size picture by Full Size.
    Form1->Scale();
    ASSERT_TRUE(Form2->Image1->autoSize());
    Form1->Seriesmeasurment();
    for (const SheetAnimal& a : sheet().animals) {
        const QPoint at = a.inside.toPoint();
        Form2->Image1MouseDown(at.x() - 25, at.y() - 25);
        Form2->Image1MouseDown(at.x() + 25, at.y() + 25);
    }
    const QImage unmarked = Form1->Bitmap.copy();
    Form1->Scale();
    ASSERT_NE(Form1->Bitmap, unmarked) << "the marks are in the full-size picture";
    ASSERT_FALSE(Form1->bitmapAsLoaded.empty());

    runMeasureAll();
    const std::vector<MeasureAllTool::Candidate>& after = tool().candidates();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].detail, before[i].detail) << i;
        EXPECT_EQ(after[i].object, before[i].object) << i;
    }
    // Read as they are, the marks would have been found and measured.
    MeasureAllSettings settings = tool().lastSettings();
    EXPECT_EQ(settings.asLoaded, &Form1->bitmapAsLoaded);
    settings.asLoaded = nullptr;
    const MeasureAllResult asDrawn = ::measureAll(Form1->Bitmap, settings);
    int changed = std::abs(static_cast<int>(asDrawn.candidates.size()) - 14);
    for (std::size_t i = 0; i < std::min<std::size_t>(14, asDrawn.candidates.size()); ++i)
        changed += asDrawn.candidates[i].body.midline->points != before[i].detail.path ? 1 : 0;
    EXPECT_GT(changed, 3);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MeasureAllWindows, OutsideAReviewAPressMeasuresTheObjectUnderIt) {
    Form1->modeAction(Mode::MeasureAll)->trigger();
    tool().waitForSearch();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    const QPoint at = shownInside(5);
    Form2->Image1MouseDown(at.x(), at.y());
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(theMeasurement().animals[0].detail->method, RecordDetail::Method::Auto);
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Auto Length");
    EXPECT_EQ(animalAt(sheet(), theMeasurement().animals[0].detail->press), 5);
}

// The sizes are millimetres of the calibration in force, else pixels of the scan, and reach the
// search as full-size pixels.
TEST_F(MeasureAllWindows, TheSizeFieldsAreInTheUnitInForceAndReachTheSearchAsPixels) {
    Form1->modeAction(Mode::MeasureAll)->trigger();
    tool().waitForSearch();
    tool().discard();  // what Escape does; the keys have tests of their own
    ASSERT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(bar().MinimumUnit->text(), "mm");
    EXPECT_EQ(bar().Minimum->text(), "0.25");
    EXPECT_EQ(tool().lastSettings().minimumSize, 6) << "0.25 mm at 24 px/mm";
    EXPECT_EQ(tool().lastSettings().maximumSize, 0) << "no maximum";
    bar().Minimum->setText(QStringLiteral("4.5"));
    bar().Maximum->setText(QStringLiteral("10"));
    runMeasureAll();
    EXPECT_EQ(tool().lastSettings().minimumSize, 108);
    EXPECT_EQ(tool().lastSettings().maximumSize, 240);
    // Animals shorter than 4.5 mm (108 px) or longer than 10 mm (240 px) are left out, counted.
    int within = 0;
    for (const SheetAnimal& a : sheet().animals)
        within += a.length > 112 && a.length < 236 ? 1 : 0;
    EXPECT_GE(static_cast<int>(tool().candidates().size()), within);
    EXPECT_LT(tool().candidates().size(), 14u);
    EXPECT_GT(tool().counts().tooSmall + tool().counts().tooLarge, 0);
    EXPECT_TRUE(bar().readout().contains(QRegularExpression("\\d+ too (small|large)")))
        << bar().readout().toStdString();
    tool().discard();  // what Escape does; the keys have tests of their own
    ASSERT_EQ(tool().state(), State::Idle);

    // Without a calibration: pixels of the scan, their own texts.
    Form1->Combo_scanner->setEditText(QStringLiteral(" "));
    EXPECT_EQ(bar().MinimumUnit->text(), "px");
    EXPECT_EQ(bar().MaximumUnit->text(), "px");
    EXPECT_EQ(bar().Minimum->text(), "20");
    EXPECT_EQ(bar().Maximum->text(), "");
    runMeasureAll();
    EXPECT_EQ(tool().lastSettings().minimumSize, 20);
    EXPECT_EQ(tool().candidates().size(), 14u);
    tool().discard();  // what Escape does; the keys have tests of their own
    ASSERT_EQ(tool().state(), State::Idle);
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    EXPECT_EQ(bar().Minimum->text(), "4.5") << "the millimetres typed come back";

    // A field that holds no size: said so, nothing searched.
    bar().Minimum->setText(QStringLiteral("small"));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(bar().readout(), "The minimum size \"small\" is no size in mm");
    bar().Minimum->setText(QStringLiteral("2"));
    bar().Maximum->setText(QStringLiteral("1"));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(bar().readout(), "The maximum size is smaller than the minimum");
    EXPECT_TRUE(messages.errors.empty());
}

// The read-out counts what the review holds and what the search left out; candidates of one
// object are split ones.
TEST_F(MeasureAllWindows, TheReadoutCountsTheReviewAndWhatWasLeftOut) {
    tool().setSearch([](const QImage&, const MeasureAllSettings&) {
        MeasureAllResult r;
        for (int i = 0; i < 5; ++i) {
            MeasureAllCandidate c;
            c.body.midline =
                BodyMidline{{QPointF(100 + 300 * i, 100), QPointF(160 + 300 * i, 100)}, 60};
            c.press = QPoint(130 + 300 * i, 100);
            // The last two lie in one object.
            c.box = i < 3 ? QRect(95 + 300 * i, 90, 70, 20) : QRect(995, 90, 370, 20);
            r.candidates.push_back(c);
        }
        r.counts.onEdge = 2;
        r.counts.tooSmall = 7;
        r.counts.tooLarge = 1;
        r.counts.refused[QStringLiteral("Object too large")] = 1;
        r.counts.refused[QStringLiteral("No object here")] = 3;  // specks too small for a press
        return r;
    });
    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    EXPECT_EQ(bar().readout(),
              "5 objects, 2 on the edge left out, 2 split, 10 too small, 1 too "
              "large, 1 not measured (Object too large)");
    click(130 / 3, 100 / 3);
    EXPECT_EQ(bar().readout(),
              "4 objects, 1 rejected, 2 on the edge left out, 2 split, 10 too "
              "small, 1 too large, 1 not measured (Object too large)");
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    EXPECT_EQ(theMeasurement().number, 4);
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Measure All (4 objects)");
    EXPECT_EQ(bar().readout(), "4 objects recorded, 1 rejected");
}

TEST_F(MeasureAllWindows, MeasureAllDuringAReviewAsksForTheReviewFirst) {
    runMeasureAll();
    click(shownInside(2).x(), shownInside(2).y());
    Form1->modeAction(Mode::MeasureAll)->trigger();
    EXPECT_EQ(tool().state(), State::Reviewing);
    EXPECT_EQ(tool().candidates().size(), 14u);
    EXPECT_EQ(bar().readout(),
              "13 objects, 1 rejected \u2014 review them first: Enter or Accept "
              "records them, Escape or Discard drops them");
    EXPECT_EQ(theMeasurement().number, 0);
}

// A load, Full Size or another mode during a review, or while the search runs, ends it and
// records nothing.
struct Ending {
    const char* name;
    void (*command)(MeasureAllWindows& test);
};

class ReviewEnds : public MeasureAllWindows, public ::testing::WithParamInterface<Ending> {};

TEST_P(ReviewEnds, WithoutRecording) {
    runMeasureAll();
    ASSERT_EQ(tool().state(), State::Reviewing);
    GetParam().command(*this);
    settle();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_TRUE(tool().candidates().empty());
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_TRUE(messages.errors.empty());

    // While the search runs: a search that waits for its cancel.
    std::atomic<bool> stopped{false};
    tool().setSearch([&](const QImage&, const MeasureAllSettings& settings) {
        while (!settings.cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = true;
        MeasureAllResult r;
        r.cancelled = true;
        return r;
    });
    Form1->modeAction(Mode::MeasureAll)->trigger();
    ASSERT_EQ(tool().state(), State::Searching);
    GetParam().command(*this);
    EXPECT_TRUE(stopped) << "the worker has ended when the command goes on";
    settle();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(tool().progress(), nullptr);
    EXPECT_EQ(theMeasurement().number, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReviewEnds,
    ::testing::Values(
        Ending{"LoadPicture",
               [](MeasureAllWindows& t) { t.loadPicture(t.path(QStringLiteral("sheet.jpg"))); }},
        Ending{"FullSize", [](MeasureAllWindows&) { Form1->Scale(); }},
        Ending{"SeriesMeasurement", [](MeasureAllWindows&) { Form1->Seriesmeasurment(); }},
        Ending{"AutoLength", [](MeasureAllWindows&) { Form1->AutoLength1Click(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Full Size back to the reduced view writes the marks into the full-size picture: the search
// that reads it has ended and let go of its pixels first, so they are written in place and not
// copied whole.
TEST_F(MeasureAllWindows, FullSizeWritesThePictureOnlyOnceTheSearchHasLetGoOfIt) {
    Form1->Scale();
    runMeasureAll();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);  // marks on the full-size view
    ASSERT_EQ(theMeasurement().number, 14);
    tool().setSearch([](const QImage&, const MeasureAllSettings& settings) {
        while (!settings.cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MeasureAllResult r;
        r.cancelled = true;
        return r;
    });
    Form1->modeAction(Mode::MeasureAll)->trigger();
    ASSERT_EQ(tool().state(), State::Searching);
    const uchar* pixels = Form1->Bitmap.constBits();
    Form1->Scale();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(Form1->Bitmap.constBits(), pixels) << "written in place, not copied";
    EXPECT_NE(Form1->Bitmap, QImage::fromData(sheetJpeg()).convertToFormat(QImage::Format_RGB888))
        << "the marks are in it";
}

TEST_F(MeasureAllWindows, CancelLeavesNothingBehind) {
    Form1->modeAction(Mode::MeasureAll)->trigger();
    tool().waitForSearch();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    std::atomic<bool> running{false};
    tool().setSearch([&](const QImage&, const MeasureAllSettings& settings) {
        running = true;
        while (!settings.cancel->load()) {
            settings.progress(0.3);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        running = false;
        MeasureAllResult r;
        r.cancelled = true;
        return r;
    });
    Form1->modeAction(Mode::MeasureAll)->trigger();
    ASSERT_EQ(tool().state(), State::Searching);
    QProgressDialog* progress = tool().progress();
    ASSERT_NE(progress, nullptr);
    settle();
    EXPECT_FALSE(progress->isVisible()) << "not within the first half second";
    QTest::qWait(700);
    EXPECT_TRUE(progress->isVisible()) << "after half a second";
    EXPECT_EQ(progress->value(), 300);
    EXPECT_TRUE(Form2->isEnabled()) << "the windows go on";
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    const auto from = std::chrono::steady_clock::now();
    cancel->click();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    std::printf("From Cancel to the search ended: %.1f ms\n", ms);
    EXPECT_FALSE(running) << "the worker has ended";
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(tool().progress(), nullptr);
    settle();
    EXPECT_EQ(bar().readout(), "Measure All cancelled: nothing recorded");
    EXPECT_TRUE(tool().candidates().empty());
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_FALSE(Form1->UndoClick->isEnabled());
}

// What the search says instead of candidates is the read-out: a texture of more objects than a
// sheet holds.
TEST_F(MeasureAllWindows, TooManyObjectsAreSaidSoAndNothingIsReviewed) {
    tool().setSearch([](const QImage&, const MeasureAllSettings&) {
        MeasureAllResult r;
        r.message = QString::fromLatin1(kTooManyObjects);
        return r;
    });
    runMeasureAll();
    EXPECT_EQ(tool().state(), State::Idle);
    EXPECT_EQ(bar().readout(), "Too many objects: raise the minimum size");
    EXPECT_FALSE(bar().Accept->isEnabled());
    EXPECT_EQ(theMeasurement().number, 0);
}

TEST_F(MeasureAllWindows, AFailureOfTheSearchIsReportedAndRecordsNothing) {
    tool().setSearch([](const QImage&, const MeasureAllSettings&) -> MeasureAllResult {
        throw std::bad_alloc();
    });
    runMeasureAll();
    EXPECT_EQ(tool().state(), State::Idle);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "Out of memory.");
    EXPECT_EQ(bar().readout(), "Measure All failed: nothing recorded");
    EXPECT_EQ(theMeasurement().number, 0);
}

// A picture with nothing to measure: all paper, or all object.
class NothingToMeasure : public AppFixture,
                         public ::testing::WithParamInterface<std::pair<const char*, QRgb>> {};

TEST_P(NothingToMeasure, SaysNoObjectsFoundAndRecordsNothing) {
    QImage plain = paperPicture(1200, 900, QImage::Format_RGB888, Ground::Light);
    if (GetParam().second != 0)
        plain.fill(GetParam().second);
    loadPicture(writeFile(QStringLiteral("plain.jpg"), jpegOf(plain)));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    Form2->measureAllTool()->waitForSearch();
    EXPECT_EQ(Form2->measureAllTool()->state(), State::Idle);
    EXPECT_EQ(Form2->MeasureAllLine->readout(), "No objects found");
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_TRUE(messages.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, NothingToMeasure,
                         ::testing::Values(std::pair<const char*, QRgb>{"AllPaper", 0},
                                           std::pair<const char*, QRgb>{"AllObject",
                                                                        qRgb(60, 40, 30)}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(MeasureAllWithoutAPicture, SaysSoAndDoesNothing) {
    ProgramSession session(QByteArray("Flatbed;24\r\n"));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    EXPECT_EQ(theMeasurement().mode(), Mode::MeasureAll);
    EXPECT_EQ(Form2->measureAllTool()->state(), State::Idle);
    EXPECT_EQ(Form2->MeasureAllLine->readout(), "No picture");
    EXPECT_EQ(Form2->measureAllTool()->progress(), nullptr);
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_TRUE(session.messages.errors.empty());
    EXPECT_TRUE(session.messages.messages.empty());
}

}  // namespace

namespace {

// The engine's sheet of 500 animals, 60 copepods, 30 touching pairs, 2000 specks, a ruler and 12
// fibres (5200 x 5200, a quarter of A4 at 1200 dpi) loaded as a JPEG and measured through the
// window: its records against the animals drawn, at 12 pixels the minimum (0.25 mm at 1200 dpi).
TEST(MeasureAllSheetThroughTheWindow, RecordsTheAnimalsWithinAutoLengthsTolerance) {
    const BodySheet big = measureAllTestSheet();
    ProgramSession session(QByteArray("Flatbed;24\r\n"));
    session.loadPicture(session.writeFile(QStringLiteral("sheet.jpg"), jpegOf(big.picture)));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    Form2->measureAllTool()->waitForSearch();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Escape);
    Form2->MeasureAllLine->Minimum->setText(QStringLiteral("12"));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    Form2->measureAllTool()->waitForSearch();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    const Measurement& m = theMeasurement();
    ASSERT_GT(m.number, 500);

    struct Tally {
        int animals = 0, found = 0, within = 0, twice = 0;
    };
    std::map<std::string, Tally> tally;
    std::vector<int> records(big.animals.size(), 0);
    std::vector<bool> within(big.animals.size(), false);
    int onNothing = 0;
    for (int i = 0; i < m.number; ++i) {
        const RecordDetail& d = *m.animals[static_cast<std::size_t>(i)].detail;
        EXPECT_EQ(d.method, RecordDetail::Method::MeasureAll);
        for (const QRectF& speck : big.dust)
            EXPECT_FALSE(speck.adjusted(-2, -2, 2, 2).contains(d.press)) << "a speck recorded";
        const int a = animalAt(big, d.press);
        if (a < 0) {
            ++onNothing;
            continue;
        }
        ++records[static_cast<std::size_t>(a)];
        const SheetAnimal& truth = big.animals[static_cast<std::size_t>(a)];
        within[static_cast<std::size_t>(a)] =
            within[static_cast<std::size_t>(a)] ||
            std::abs(d.length - truth.length) <= truth.tolerance();
    }
    for (std::size_t a = 0; a < big.animals.size(); ++a) {
        const SheetAnimal& animal = big.animals[a];
        Tally& t =
            tally[animal.partner >= 0 ? "animal of a touching pair" : animalName(animal.kind)];
        ++t.animals;
        t.found += records[a] > 0 ? 1 : 0;
        t.within += within[a] ? 1 : 0;
        t.twice += records[a] > 1 ? 1 : 0;
    }
    std::printf("| Animal | On the sheet | Recorded | Within tolerance | Recorded twice |\n");
    int animals = 0, found = 0, inTolerance = 0;
    for (const auto& [kind, t] : tally) {
        std::printf("| %s | %d | %d | %d | %d |\n", kind.c_str(), t.animals, t.found, t.within,
                    t.twice);
        if (kind == "worm" || kind == "insect" || kind == "daphnid" || kind == "ellipse") {
            animals += t.animals;
            found += t.found;
            inTolerance += t.within;
            EXPECT_EQ(t.twice, 0) << kind;
        }
    }
    std::printf("%d records, %d on no animal (the fibres and the ruler)\n", m.number, onNothing);
    EXPECT_GE(found, 0.99 * animals);
    EXPECT_GE(inTolerance, 0.99 * animals);
    // The ruler lies whole on the sheet, paper all round it: a press measures it.
    EXPECT_LE(onNothing, 12 + 1) << "the fibres and the ruler, for the review to reject";
}

// The bundled scan's objects as the window exports them after a Measure All whose review accepts
// them all: what `lengthmeasure measure-all` must write for it (tests/batch/bundled_scan_test.py
// compares the two; LM_WINDOW_OBJECTS names where it wants the window's table).
class MeasureAllExport : public AppFixture {
protected:
    std::optional<QByteArray> scannerFile() const override {
        return QByteArray("Flatbed 300 dpi;12\r\n");
    }
};

TEST_F(MeasureAllExport, TheBundledScansObjectsAreExportedAsMeasureAllRows) {
    loadPicture(QStringLiteral(LM_EXAMPLE_SCAN));
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed 300 dpi"));
    Form1->modeAction(Mode::MeasureAll)->trigger();
    Form2->measureAllTool()->waitForSearch();
    const std::size_t found = Form2->measureAllTool()->candidates().size();
    EXPECT_GE(found, 6u) << "the six animals and what else stands out (the ruler's digits)";
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    ASSERT_EQ(theMeasurement().number, static_cast<int>(found));
    const QString wanted = qEnvironmentVariable("LM_WINDOW_OBJECTS");
    const QString out = wanted.isEmpty() ? path(QStringLiteral("objects.csv")) : wanted;
    dialogs.answer(out);
    Form1->exportObjects();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(found) + 2) << "header, rows, the last line end";
    EXPECT_TRUE(lines[1].startsWith("sample_scan.jpg,R1,1,measure-all,"));
    // Each object with what its outline gives: area, largest caliper and box, as Auto Length's.
    const QList<QByteArray> header = lines[0].trimmed().split(',');
    for (std::size_t i = 0; i < found; ++i) {
        const QList<QByteArray> fields = lines[static_cast<qsizetype>(i) + 1].trimmed().split(',');
        ASSERT_EQ(fields.size(), header.size()) << "row " << i + 1;
        for (const char* column : {"area_mm2", "feret_mm", "bbox_x", "bbox_width", "bbox_height"})
            EXPECT_FALSE(fields[header.indexOf(column)].isEmpty()) << column << ", row " << i + 1;
        const RecordDetail& d = *theMeasurement().animals[i].detail;
        EXPECT_TRUE(d.bounds.contains(d.press.toPoint())) << "row " << i + 1;
        EXPECT_GT(d.area, 0);
        EXPECT_GE(d.outline.size(), 3u);
    }
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
