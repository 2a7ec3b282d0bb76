#pragma once
// The program started in-process as its entry point starts it: the three windows created in
// order and the main window shown, in a temporary working directory holding the scanner presets
// the test asks for. Message boxes and file dialogs are answered by fakes.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "app/forms.h"
#include "ausgabe/tform3.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "tests/support/gui_fakes.h"
#include "tests/support/printers.h"

// A 32-bit white picture.
QImage whitePicture(int width, int height);

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bytes of scanner.txt in the working directory at start-up; nullopt for no file.
    virtual std::optional<QByteArray> scannerFile() const { return QByteArray("Flatbed;24\r\n"); }

    // A press of `button` at pixel (x, y) of the image control.
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    // The displayed picture.
    const QImage& shown() const { return Form2->Image1->picture(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Activates `window` so that focus changes and shortcuts behave as on a desktop.
    static void activate(QWidget* window);

    // Writes `bytes` into the working directory and returns the file's path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // "Load Picture" with `file` chosen in the open dialog.
    void loadPicture(const QString& file);
    // An RGB JPEG of the given size with a smooth colour gradient.
    static QByteArray gradientJpeg(int width, int height);

    QTemporaryDir dir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;

private:
    QString oldCurrent_;
};
