#pragma once
// The program started in-process for each test (see ProgramSession), in the default locale
// facts, with the scanner presets the test asks for.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "app/forms.h"
#include "ausgabe/tform3.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/program_session.h"
#include "tests/support/printers.h"

// Keeps the rectangle of every paint event of the widgets it is installed on.
class PaintProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override;
    std::vector<QRect> rects;
};

// A 32-bit white picture.
QImage whitePicture(int width, int height);

class AppFixture : public ::testing::Test, public ProgramSession {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bytes of scanner.txt in the working directory at start-up; nullopt for no file.
    virtual std::optional<QByteArray> scannerFile() const { return QByteArray("Flatbed;24\r\n"); }

    // Objects of the given lengths measured in series mode, each by a click at (0, y) and one at
    // (length, y), a row of 3 pixels lower each.
    void series(std::initializer_list<int> lengths);
    // Activates `window` so that focus changes and shortcuts behave as on a desktop.
    static void activate(QWidget* window);
    // An RGB JPEG of the given size with a smooth colour gradient.
    static QByteArray gradientJpeg(int width, int height);
};
