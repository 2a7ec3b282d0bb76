/*
 * Starts and stops the program around each test and supplies what tests feed it or watch: click
 * pairs, pictures and painted rectangles.
 */
#include "tests/gui/app_fixture.h"

#include <QPaintEvent>
#include <QTest>

#include "platform/locale_facts.h"
#include "tests/support/jpeg_fixtures.h"

void AppFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // Set before the start, so that the program never runs with facts an earlier test left.
    setLocaleFacts(LocaleFacts{});
    start(scannerFile());
}

void AppFixture::TearDown() {
    stop();
}

void AppFixture::series(std::initializer_list<int> lengths) {
    int y = 0;
    for (int l : lengths) {
        click(0, y);
        click(l, y);
        y += 3;
    }
}

void AppFixture::activate(QWidget* window) {
    window->activateWindow();
    window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QByteArray AppFixture::gradientJpeg(int width, int height) {
    return encodeRgbJpeg(width, height, [=](int x, int y) {
        // Red grows to the right and green downwards, while blue stays at 128.
        return quint32(x * 255 / width) << 16 | quint32(y * 255 / height) << 8 | 0x80;
    });
}

QImage whitePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool PaintProbe::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Paint)
        rects.push_back(static_cast<QPaintEvent*>(e)->rect());
    // False lets the event go on, so the widget still paints.
    return false;
}
