/*
 * Checks that the wait cursor, Qt's override cursor for the whole program, is up while the program
 * works and gone while a dialog or message box is open. Samples of overrideShape() are taken from
 * inside the work: by signal handlers on the caption and the memo, by an event filter on the image
 * control, and by callbacks of the recorded dialogs and messages. A test then compares the
 * collected samples with the expected ones. busyCursorShowings() is read before and after an
 * action, so only the difference counts.
 */
#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <optional>
#include <stdexcept>

#include "tests/gui/app_fixture.h"
#include "tests/support/test_files.h"
#include "ui/busy_cursor.h"

namespace {

// What a failed load must show, compared word for word; the message box test only borrows it as
// sample text.
const QString kFailed = QStringLiteral("unable to load file!");

// The cursor Qt puts over every window of the program, if any.
std::optional<Qt::CursorShape> overrideShape() {
    // Qt returns a null pointer when no override cursor is set, so nullopt stands for the normal
    // cursor in the expectations.
    if (const QCursor* c = QApplication::overrideCursor())
        return c->shape();
    return std::nullopt;
}

// Records the override cursor each time the image control is resized: the loads and "Full Size"
// resize it in the middle of their work.
class ResizeWatch : public QObject {
public:
    // The widget does not own the watch. Qt drops the filter when the watch is destroyed, so one
    // declared in a test body needs no removal.
    explicit ResizeWatch(QWidget* w) { w->installEventFilter(this); }
    std::vector<std::optional<Qt::CursorShape>> seen;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            seen.push_back(overrideShape());
        // False lets the event go on to the control; true would swallow the resize and change what
        // is being tested.
        return false;
    }
};

using Seen = std::vector<std::optional<Qt::CursorShape>>;

// Seen at least once, and the wait cursor each time.
::testing::AssertionResult allWait(const Seen& seen) {
    // Without this, an empty list would pass the loop, and a test in which nothing was resized
    // would succeed.
    if (seen.empty())
        return ::testing::AssertionFailure() << "never seen";
    for (const auto& s : seen) {
        // An empty optional is unequal to a shape, so a sample of the normal cursor fails here
        // too.
        if (s != Qt::WaitCursor)
            return ::testing::AssertionFailure() << "not the wait cursor at one point";
    }
    return ::testing::AssertionSuccess();
}
// Compared as a whole list: two samples fail even if both are the wait cursor.
const Seen kWaitOnce{Qt::WaitCursor};
const Seen kNormalOnce{std::nullopt};

TEST(BusyCursorScopes, PutTheWaitCursorUpOnceAndTakeItDownWhenTheLastEnds) {
    ASSERT_EQ(overrideShape(), std::nullopt);
    const int before = busyCursorShowings();
    {
        const BusyCursor outer;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
        {
            const BusyCursor inner;
            EXPECT_EQ(overrideShape(), Qt::WaitCursor);
            {
                const NormalCursor box;
                EXPECT_EQ(overrideShape(), std::nullopt) << "a message box gets the normal cursor";
                // Work begun under a NormalCursor must not bring the wait cursor back. Scopes end
                // in reverse order, so this one is gone before the box's own.
                const BusyCursor workDuringTheBox;
                EXPECT_EQ(overrideShape(), std::nullopt);
            }
            EXPECT_EQ(overrideShape(), Qt::WaitCursor) << "back once the box is closed";
        }
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideShape(), std::nullopt);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "nothing left on Qt's stack";
    // Once per stretch of work, however deep the scopes: the box took it down and put it back.
    EXPECT_EQ(busyCursorShowings() - before, 2);

    // Unwinding destroys the scope before the handler runs, so an exception must take the cursor
    // down as a normal exit does.
    try {
        const BusyCursor failing;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyCursorScopes, BothMessageBoxesShowTheNormalCursorInTheMiddleOfWork) {
    RecordingMessages messages;
    Seen seen;
    messages.onMessage = [&](const QString&) { seen.push_back(overrideShape()); };
    messages.onError = [&](const QString&) { seen.push_back(overrideShape()); };
    const BusyCursor busy;
    showMessage(kFailed);
    reportError(QStringLiteral("Cannot create file /nowhere/x.bmp"));
    EXPECT_EQ(seen, (Seen{std::nullopt, std::nullopt}));
    // busy is still alive here, so the wait cursor has to be back after the second box.
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
}

class BusyCommands : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        dialogs.whileOpen = [this] { inDialogs.push_back(overrideShape()); };
        messages.onMessage = [this](const QString&) { inBoxes.push_back(overrideShape()); };
        messages.onError = [this](const QString&) { inBoxes.push_back(overrideShape()); };
    }
    // GoogleTest builds a new fixture object for each test, so both lists start empty, but they
    // add up over the commands within one test.
    Seen inDialogs, inBoxes;
};

TEST_F(BusyCommands, LoadPictureWaitsWhileItLoadsNotWhileTheDialogIsOpen) {
    Seen atCaption;
    QObject::connect(Form2, &QWidget::windowTitleChanged, Form2,
                     [&] { atCaption.push_back(overrideShape()); });
    ResizeWatch resized(Form2->Image1);
    const int before = busyCursorShowings();
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(1500, 1300)));
    ASSERT_TRUE(messages.messages.empty());
    EXPECT_EQ(inDialogs, kNormalOnce);
    EXPECT_EQ(atCaption, kWaitOnce);
    EXPECT_TRUE(allWait(resized.seen));
    // The dialog is closed before the cursor goes up, and the whole load is a single stretch.
    EXPECT_EQ(busyCursorShowings() - before, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCommands, AFailedLoadShowsItsMessageWithTheNormalCursorAndRestoresIt) {
    Seen atCaption;
    QObject::connect(Form2, &QWidget::windowTitleChanged, Form2,
                     [&] { atCaption.push_back(overrideShape()); });
    loadPicture(writeFile(QStringLiteral("notes.txt"), QByteArray("no picture")));
    ASSERT_EQ(messages.messages, std::vector<QString>{kFailed});
    EXPECT_EQ(atCaption, kWaitOnce);
    EXPECT_EQ(inBoxes, kNormalOnce);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The same through a drop's way in, without a dialog.
    Form1->loadPicturePath(path(QStringLiteral("missing.jpg")));
    // The list still holds the first failure's sample; the second entry is from this load.
    EXPECT_EQ(inBoxes, (Seen{std::nullopt, std::nullopt}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCommands, FullSizeWaitsWhileItSwitches) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2400, 1600)));
    // Installed after the load, so that the load's own resizes are not recorded.
    ResizeWatch resized(Form2->Image1);
    const int before = busyCursorShowings();
    Form1->Scale();  // to the full-size view: the area already has the full size
    Form1->Scale();  // back: the area shrinks to the reduced picture
    EXPECT_EQ(busyCursorShowings() - before, 2);
    // The first switch may leave the size alone, so the number of samples is left open and only
    // their shape is checked.
    EXPECT_TRUE(allWait(resized.seen));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCommands, SavePictureWaitsOnlyWhileItWritesAndRestoresAfterAFailure) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(300, 200)));
    // Drops the sample from the load's dialog, leaving only the save's to compare.
    inDialogs.clear();
    int before = busyCursorShowings();
    dialogs.answer(path(QStringLiteral("marked.bmp")));
    Form1->Savepicture();
    // A BMP file begins with these two bytes, so a picture was really written.
    EXPECT_EQ(readFile(path(QStringLiteral("marked.bmp"))).left(2), "BM");
    EXPECT_EQ(inDialogs, kNormalOnce);
    EXPECT_EQ(busyCursorShowings() - before, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    before = busyCursorShowings();
    dialogs.answer(path(QStringLiteral("no such folder/marked.bmp")));
    Form1->Savepicture();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(inBoxes, kNormalOnce) << "the default error handler's box";
    // A box opened in the middle of work would make this 2, as in the first test: the wait cursor
    // would go up again after it.
    EXPECT_EQ(busyCursorShowings() - before, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCommands, SaveMeasurementWaitsWhileItAssemblesAndWritesNotInTheDialog) {
    Seen atPane;
    QObject::connect(Form3->Memo1, &QPlainTextEdit::textChanged, Form3,
                     [&] { atPane.push_back(overrideShape()); });
    int before = busyCursorShowings();
    dialogs.answer(path(QStringLiteral("m.csv")));
    Form1->SaveMeasurement1Click();
    EXPECT_TRUE(readFile(path(QStringLiteral("m.csv"))).contains("Counts:;"));
    EXPECT_EQ(atPane, kWaitOnce);
    EXPECT_EQ(inDialogs, kNormalOnce);
    // The dialog lies between the two stretches and separates them, so the cursor goes up twice.
    EXPECT_EQ(busyCursorShowings() - before, 2) << "assembling, then writing";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    before = busyCursorShowings();
    dialogs.answer(std::nullopt);
    Form1->SaveMeasurement1Click();
    EXPECT_EQ(busyCursorShowings() - before, 1) << "a cancelled dialog: nothing is written";

    dialogs.answer(path(QStringLiteral("no such folder/m.csv")));
    Form1->SaveMeasurement1Click();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(inBoxes, kNormalOnce);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
