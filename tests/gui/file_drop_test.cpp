/*
 * Sends drag events to the program's windows and checks which drops load a picture and which are
 * refused. dragAndDrop plays a whole drag through enter, move and drop, then runs the event loop
 * once, because the loading is put off until the drop event has returned. The tests compare what
 * the windows, the measurement and the scripted dialogs and messages hold afterwards. The last
 * test calls droppedLocalFile directly, the function that picks the file out of the dragged data.
 */
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QWindow>
#include <functional>

#include "tests/gui/app_fixture.h"
#include "ui/file_drop.h"

namespace {

const QString kFailed = QStringLiteral("unable to load file!");

// The caller owns the returned data. The tests hold it in a unique_ptr that outlives the drag,
// since the events merely point to it.
QMimeData* urls(const QList<QUrl>& list) {
    auto* data = new QMimeData;
    data->setUrls(list);
    return data;
}

QMimeData* text(const QString& t) {
    auto* data = new QMimeData;
    data->setText(t);
    return data;
}

// A drag entering `target`'s window over the centre of `target` and, if the window takes it,
// dropped there: delivered through the window's QWindow as the platform delivers it, so that the
// control under the pointer is found as on a desktop. Returns whether the drag was taken; the
// loading, if any, has run on return. `afterDrop` runs as soon as the drop event has returned,
// before the event loop runs again: where the drag source would be let go.
struct DragOutcome {
    // True when both the enter and the move event were accepted; a control that refuses the move
    // alone also counts as a refusal.
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

DragOutcome dragAndDrop(QWidget* target, const QMimeData* data,
                        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                        const std::function<void()>& afterDrop = {}) {
    QWidget* window = target->window();
    // The events go to the window, so the widget's centre is converted to window coordinates; Qt
    // then finds the control under that point.
    const QPoint at = target->mapTo(window, target->rect().center());
    // This is null until the window has a native handle, so the target's window must have been
    // created on the platform first.
    QWindow* handle = window->windowHandle();
    DragOutcome outcome;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the event already holds the answer on the next line.
    QApplication::sendEvent(handle, &enter);
    outcome.entered = enter.isAccepted();
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    outcome.entered = outcome.entered && move.isAccepted();
    // A drop is sent even where the drag was refused: it must change nothing either.
    QDropEvent drop(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.action = drop.dropAction();
    if (afterDrop)
        afterDrop();
    // Runs the loading that the drop has queued; without it the tests would look at the windows
    // too early.
    QCoreApplication::processEvents();
    return outcome;
}

class FileDrop : public AppFixture {
protected:
    // What a drop must leave alone when it is refused.
    struct State {
        QString caption, replicate, dialogPath, cursorSize, memo;
        QSize bitmap;
        int mklick;
        // The defaulted comparison covers every member, so a field added to State is checked by
        // the refusal test without further work.
        bool operator==(const State&) const = default;
    };
    // The values are matched to the members by position. The first five are all strings, so a
    // swapped pair would still compile.
    static State state() {
        return {Form2->windowTitle(),   Form3->replicateText(),      Form1->OpenDialog1.FileName,
                Form1->Edit1->text(),   Form3->Memo1->toPlainText(), Form1->Bitmap.size(),
                theMeasurement().mklick};
    }
};

TEST_F(FileDrop, OnEachWindowAndItsControlsAFileLoadsAsFromTheOpenDialog) {
    Form3->PageControl1->setCurrentIndex(1);  // the text pane on top, a control that takes text
    struct Target {
        const char* name;
        QWidget* widget;
    };
    // Windows are listed beside controls inside them, among them text fields that could take a
    // drop for themselves and insert the path as text.
    const Target targets[] = {
        {"main window", Form1},      {"cursor-size field", Form1->Edit1},
        {"image window", Form2},     {"picture", Form2->Image1},
        {"data window", Form3},      {"replicate chooser", Form3->Combo_replikate},
        {"text pane", Form3->Memo1},
    };
    const QString pane = Form3->Memo1->toPlainText();
    ASSERT_TRUE(pane.startsWith("Flatbed;24"));
    // Each target gets a picture of its own width, 1100, 1110 and so on to 1160, so a picture left
    // from the round before cannot pass for the new one.
    int width = 1100;
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        // Set to values a load does not leave behind, so that the 1, true and R1 expected below
        // show that this load has reset them.
        theMeasurement().mklick = 0;
        theMeasurement().new_ = false;
        Form3->setReplicateText(QStringLiteral("R6"));
        const QString file =
            writeFile(QStringLiteral("scan%1.jpg").arg(width), gradientJpeg(width, 700));
        const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(file)}));
        const DragOutcome o = dragAndDrop(t.widget, data.get());
        EXPECT_TRUE(o.entered);
        EXPECT_TRUE(o.dropped);
        EXPECT_EQ(o.action, Qt::CopyAction) << "a move would let the source delete the file";

        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(Form1->Bitmap.size(), QSize(width, 700));
        EXPECT_EQ(shown().size(), Form1->bitmap_klein.size());
        EXPECT_EQ(Form2->windowTitle(), file);
        EXPECT_EQ(Form1->picture, file);
        EXPECT_EQ(Form1->OpenDialog1.FileName, file) << "the open dialog offers it next";
        EXPECT_EQ(Form3->replicateText(), "R1");
        EXPECT_EQ(theMeasurement().mklick, 1);
        EXPECT_TRUE(theMeasurement().new_);
        // The cursor size and the text pane are unchanged: no control took the dropped path as
        // text.
        EXPECT_EQ(Form1->Edit1->text(), "10");
        EXPECT_EQ(Form3->Memo1->toPlainText(), pane);
        width += 10;
    }
    EXPECT_TRUE(dialogs.openedWith.empty()) << "no dialog is opened for a drop";
}

TEST_F(FileDrop, OfSeveralFilesTheFirstIsLoaded) {
    const QString first = writeFile(QStringLiteral("first.jpg"), gradientJpeg(300, 200));
    const QString second = writeFile(QStringLiteral("second.jpg"), gradientJpeg(400, 300));
    // The two pictures differ in size, so the bitmap tells which one was loaded, and not just the
    // title.
    const std::unique_ptr<QMimeData> data(
        urls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    EXPECT_TRUE(dragAndDrop(Form2, data.get()).dropped);
    EXPECT_EQ(Form2->windowTitle(), first);
    EXPECT_EQ(Form1->Bitmap.size(), QSize(300, 200));
}

TEST_F(FileDrop, AFileThatIsNoPictureFailsAsInTheOpenDialog) {
    const QString notes = writeFile(QStringLiteral("notes.txt"), QByteArray("not a picture\n"));
    const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(notes)}));
    EXPECT_TRUE(dragAndDrop(Form3, data.get()).dropped);
    EXPECT_EQ(messages.messages, std::vector<QString>{kFailed});
    // The title names the file even though it failed to load, while the load flag is false.
    EXPECT_EQ(Form2->windowTitle(), notes);
    EXPECT_FALSE(Form1->load);
}

// The drag source (a file manager) waits until the drop event returns: neither the decoding nor
// a message box may happen inside it. A picture and a file that fails both load once it has.
TEST_F(FileDrop, TheFileLoadsOnlyAfterTheDropHasReturned) {
    const QString picture = writeFile(QStringLiteral("big.jpg"), gradientJpeg(1600, 1200));
    const QString notes = writeFile(QStringLiteral("notes.txt"), QByteArray("not a picture\n"));
    bool dropping = false;
    bool boxWhileDropping = false;
    // Latches: once a message has come up during a drop, the flag stays set for the checks that
    // follow.
    messages.onMessage = [&](const QString&) { boxWhileDropping = boxWhileDropping || dropping; };
    for (const QString& file : {picture, notes}) {
        SCOPED_TRACE(file.toStdString());
        const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(file)}));
        QString titleAtReturn;
        dropping = true;
        const DragOutcome o =
            dragAndDrop(Form2->Image1, data.get(), Qt::CopyAction | Qt::MoveAction, [&] {
                // Runs after the drop event has returned but before the event loop does, so the
                // title read here shows whether the file was loaded inside the drop.
                dropping = false;
                titleAtReturn = Form2->windowTitle();
            });
        EXPECT_TRUE(o.dropped);
        EXPECT_NE(titleAtReturn, file) << "loaded inside the drop";
        EXPECT_FALSE(boxWhileDropping) << "a message box inside the drop";
        settle();
        EXPECT_EQ(Form2->windowTitle(), file) << "loaded after it";
    }
    // The picture from the first round is still there after the second file failed, and only that
    // file gave a message.
    EXPECT_EQ(Form1->Bitmap.size(), QSize(1600, 1200));
    EXPECT_EQ(messages.messages, std::vector<QString>{kFailed});
}

// Some sources offer a file only to be linked to (a read-only place, a search result): it is
// taken as a link, and loads as a copied one does.
TEST_F(FileDrop, AFileOfferedOnlyAsALinkIsTaken) {
    const QString file = writeFile(QStringLiteral("linked.jpg"), gradientJpeg(300, 200));
    const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(file)}));
    // With nothing but a link on offer the drop has to answer with a link; where copying is
    // offered, the tests above expect a copy.
    const DragOutcome o = dragAndDrop(Form3, data.get(), Qt::LinkAction);
    EXPECT_TRUE(o.entered);
    EXPECT_TRUE(o.dropped);
    EXPECT_EQ(o.action, Qt::LinkAction);
    EXPECT_EQ(Form2->windowTitle(), file);
    EXPECT_EQ(Form1->Bitmap.size(), QSize(300, 200));
}

TEST_F(FileDrop, TextRemoteUrlsAndMovesAreRefusedAndChangeNothing) {
    Form3->PageControl1->setCurrentIndex(1);
    const QString good = writeFile(QStringLiteral("good.jpg"), gradientJpeg(300, 200));
    loadPicture(good);
    // As a load would set the click count to 1 and the replicate to R1, these values make an
    // unwanted load show up in the state.
    theMeasurement().mklick = 0;
    Form3->setReplicateText(QStringLiteral("R6"));
    const State before = state();
    // A real picture that would load if dropped as a local file to copy, so a refusal comes from
    // the way it is offered.
    const QString local = writeFile(QStringLiteral("other.jpg"), gradientJpeg(400, 300));

    struct Refused {
        const char* name;
        // A function rather than the data itself, because each drop gets a fresh object that is
        // deleted at the end of its round.
        std::function<QMimeData*()> data;
        Qt::DropActions offered;
    };
    const Refused refused[] = {
        {"text", [&] { return text(local); }, Qt::CopyAction},
        {"remote URL", [] { return urls({QUrl("https://example.org/scan.jpg")}); }, Qt::CopyAction},
        {"remote URL before a local file",
         [&] {
             // The first URL alone decides: a local file behind a remote one is not picked out.
             return urls({QUrl("sftp://host/scan.jpg"), QUrl::fromLocalFile(local)});
         },
         Qt::CopyAction},
        {"no URL at all", [] { return urls({}); }, Qt::CopyAction},
        {"a file offered only to be moved", [&] { return urls({QUrl::fromLocalFile(local)}); },
         Qt::MoveAction},
    };
    // Five kinds of data on five targets make 25 drops, all compared with the one state taken
    // before the first.
    for (const Refused& r : refused) {
        for (QWidget* target : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form1->Edit1),
                                static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3),
                                static_cast<QWidget*>(Form3->Memo1)}) {
            SCOPED_TRACE(std::string(r.name) + " on " + target->metaObject()->className());
            const std::unique_ptr<QMimeData> data(r.data());
            const DragOutcome o = dragAndDrop(target, data.get(), r.offered);
            EXPECT_FALSE(o.entered) << "the drop cursor refuses it";
            EXPECT_FALSE(o.dropped);
            EXPECT_TRUE(state() == before);
            EXPECT_EQ(Form2->windowTitle(), good);
        }
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
}

// Needs no windows, so it is a plain test without the fixture.
TEST(DroppedLocalFile, IsTheFirstUrlOnlyWhenItIsALocalFile) {
    EXPECT_EQ(droppedLocalFile(nullptr), std::nullopt);
    QMimeData data;
    EXPECT_EQ(droppedLocalFile(&data), std::nullopt);
    data.setText(QStringLiteral("/tmp/scan.jpg"));
    EXPECT_EQ(droppedLocalFile(&data), std::nullopt) << "a path as text is not a file";
    // The text set above is still in the data, and the URL now decides. The space in the name must
    // come back as a space, not in its encoded form.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a scan.jpg")),
                  QUrl(QStringLiteral("https://example.org/b.jpg"))});
    EXPECT_EQ(droppedLocalFile(&data), QStringLiteral("/tmp/a scan.jpg"));
    data.setUrls({QUrl(QStringLiteral("trash:/scan.jpg"))});
    EXPECT_EQ(droppedLocalFile(&data), std::nullopt) << "a file manager's own place, no file";
    // The host localhost means this machine, and the path comes back without it.
    data.setUrls({QUrl(QStringLiteral("file://localhost/tmp/scan.jpg"))});
    EXPECT_EQ(droppedLocalFile(&data), QStringLiteral("/tmp/scan.jpg"));
    // The scheme is file here too, so QUrl's isLocalFile would say yes; the host has to be looked
    // at as well.
    data.setUrls({QUrl(QStringLiteral("file://server/share/scan.jpg"))});
    EXPECT_EQ(droppedLocalFile(&data), std::nullopt) << "a file on another machine";
    // A file URL with an empty path names no file, and the result is nullopt rather than an empty
    // string.
    data.setUrls({QUrl(QStringLiteral("file:"))});
    EXPECT_EQ(droppedLocalFile(&data), std::nullopt);
}

}  // namespace
