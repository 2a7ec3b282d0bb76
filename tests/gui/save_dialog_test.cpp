// The real save dialog, shared by "Save Measurement" and "Save Picture", asks before it replaces
// a file: No keeps the file byte for byte and the dialog open, Yes replaces it.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <functional>

#include "tests/gui/app_fixture.h"
#include "tests/support/test_files.h"
#include "ui/file_dialogs.h"

namespace {

// Answers the modal windows that open, one step each, in order. A step is given the modal window
// on top and says whether it was the one it waits for. A window nobody answers within 10 s is
// closed, so that a failing test ends.
class ModalAnswers {
public:
    using Step = std::function<bool(QWidget*)>;
    explicit ModalAnswers(std::deque<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !steps_.empty() && steps_.front()(modal)) {
                steps_.pop_front();
                clock_.restart();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal);
                       dialog && clock_.hasExpired(10000)) {
                dialog->reject();
            }
        });
        timer_.start();
    }
    bool allAnswered() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
};

ModalAnswers::Step chooseInDialog(const QString& path) {
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        // Typed as a user types it: the name field of Qt's own dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    };
}

ModalAnswers::Step answerReplace(QMessageBox::StandardButton answer, QString* asked) {
    return [answer, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        *asked = box->text();
        box->button(answer)->click();
        return true;
    };
}

ModalAnswers::Step cancelDialog() {
    return [](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        dialog->reject();
        return true;
    };
}

class SaveDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(300, 200)));
        Form1->Seriesmeasurment();
        series({40});
        setFileDialogPresenter(nullptr);  // the real dialogs from here on
    }
};

struct SaveCase {
    const char* name;
    void (TForm1::*save)();
};

class SaveOverAFile : public SaveDialog, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveOverAFile, AsksAndNoKeepsItByteForByte) {
    const QByteArray other("the other file, which must survive\r\n");
    const QString target = writeFile(QStringLiteral("picture.bmp"), other);
    QString asked;
    ModalAnswers answers(
        {chooseInDialog(target), answerReplace(QMessageBox::No, &asked), cancelDialog()});
    (Form1->*GetParam().save)();
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(asked, "picture.bmp already exists.\nDo you want to replace it?");
    EXPECT_EQ(readFile(target), other);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_P(SaveOverAFile, AsksAndYesReplacesIt) {
    const QString target = writeFile(QStringLiteral("picture.bmp"), "old");
    QString asked;
    ModalAnswers answers({chooseInDialog(target), answerReplace(QMessageBox::Yes, &asked)});
    (Form1->*GetParam().save)();
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_NE(readFile(target), "old");
    EXPECT_GT(readFile(target).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOverAFile,
                         ::testing::Values(SaveCase{"SaveMeasurement",
                                                    &TForm1::SaveMeasurement1Click},
                                           SaveCase{"SavePicture", &TForm1::Savepicture}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new file is written without a question.
TEST_F(SaveDialog, ANewFileIsWrittenWithoutAsking) {
    const QString target = path(QStringLiteral("new.csv"));
    ModalAnswers answers({chooseInDialog(target)});
    Form1->SaveMeasurement1Click();
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_TRUE(readFile(target).contains("Counts:;1"));
}

}  // namespace
