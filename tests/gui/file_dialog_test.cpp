// The real open and save dialogs (Qt's own, as the program shows them), not the scripted ones of
// the other tests: each opens in the folder of the file last chosen, with that file's name
// selected, and in the working folder before any. Looked at while open, from the event loop that
// runs them, then cancelled.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "tests/gui/app_fixture.h"
#include "ui/file_dialogs.h"

namespace {

class RealDialogs : public AppFixture {
protected:
    void TearDown() override {
        setFileDialogPresenter(&dialogs);
        AppFixture::TearDown();
    }

    // What the dialog `command` opens shows: its title, mode, folder and selected files.
    struct Shown {
        QString title;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QString folder;
        QStringList selected;
        bool asksBeforeOverwriting = true;
    };
    Shown shownBy(const std::function<void()>& command) {
        setFileDialogPresenter(nullptr);
        std::optional<Shown> shown;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, Form1, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            look.stop();
            shown = Shown{dialog->windowTitle(), dialog->acceptMode(),
                          dialog->directory().absolutePath(), dialog->selectedFiles(),
                          !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
            dialog->reject();
        });
        look.start();
        command();
        setFileDialogPresenter(&dialogs);
        EXPECT_TRUE(shown.has_value()) << "no file dialog was shown";
        return shown.value_or(Shown{});
    }
};

TEST_F(RealDialogs, OpenInTheWorkingFolderBeforeAnyFileIsChosen) {
    const Shown open = shownBy([] { Form1->loadpicture(); });
    EXPECT_EQ(open.title, "Open");
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(open.folder, QDir(dir.path()).canonicalPath());
    const Shown save = shownBy([] { Form1->SaveMeasurement1Click(); });
    EXPECT_EQ(save.title, "Save As");
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(save.folder, QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(save.asksBeforeOverwriting) << "a file is replaced only when the user says so";
}

TEST_F(RealDialogs, OpenInTheFolderOfTheLastFileWithItsNameSelected) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("scans/2026")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("results")));
    const QString scans = QDir(dir.path()).canonicalPath() + QStringLiteral("/scans/2026");
    const QString results = QDir(dir.path()).canonicalPath() + QStringLiteral("/results");
    const QString scan = scans + QStringLiteral("/Größe Scan.jpg");
    writeFile(QStringLiteral("scans/2026/Größe Scan.jpg"), gradientJpeg(300, 200));
    loadPicture(scan);
    saveMeasurement(QStringLiteral("results/animals.csv"));

    const Shown open = shownBy([] { Form1->loadpicture(); });
    EXPECT_EQ(open.folder, scans);
    EXPECT_EQ(open.selected, QStringList{scan});
    // Save Picture and Save Measurement share the one save dialog.
    for (const auto& save : {std::function<void()>([] { Form1->SaveMeasurement1Click(); }),
                             std::function<void()>([] { Form1->Savepicture(); })}) {
        const Shown shown = shownBy(save);
        EXPECT_EQ(shown.folder, results);
        EXPECT_EQ(shown.selected, QStringList{results + QStringLiteral("/animals.csv")});
    }
}

// A name typed into the open dialog that does not exist is offered again as it was typed.
TEST_F(RealDialogs, OfferTheLastNameAlsoWhenNoSuchFileExists) {
    const QString missing = QDir(dir.path()).canonicalPath() + QStringLiteral("/no such scan.jpg");
    loadPicture(missing);
    ASSERT_EQ(messages.messages.size(), 1u);
    const Shown open = shownBy([] { Form1->loadpicture(); });
    EXPECT_EQ(open.folder, QDir(dir.path()).canonicalPath());
    EXPECT_EQ(open.selected, QStringList{missing});
}

}  // namespace
