#include "tests/gui/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include "app/forms.h"
#include "platform/locale_facts.h"
#include "tests/support/jpeg_fixtures.h"

void AppFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    oldCurrent_ = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (const std::optional<QByteArray> bytes = scannerFile()) {
        QFile f(dir.filePath(QStringLiteral("scanner.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
    }
    setLocaleFacts(LocaleFacts{});
    createForms();
    Form1->show();
    QCoreApplication::processEvents();
}

void AppFixture::TearDown() {
    destroyForms();
    QCoreApplication::processEvents();
    QDir::setCurrent(oldCurrent_);
}

void AppFixture::click(int x, int y, Qt::MouseButton button) {
    // Sent directly: QTest::mouseClick takes (0, 0) for "the widget's centre".
    QWidget* control = Form2->Image1;
    const QPointF at(x, y);
    const QPointF global = control->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(control, &release);
}

void AppFixture::activate(QWidget* window) {
    window->activateWindow();
    window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QString AppFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString file = dir.filePath(name);
    ::writeFile(file, bytes);
    return file;
}

void AppFixture::loadPicture(const QString& file) {
    dialogs.answer(file);
    Form1->loadpicture();
}

QByteArray AppFixture::gradientJpeg(int width, int height) {
    return encodeRgbJpeg(width, height, [=](int x, int y) {
        return quint32(x * 255 / width) << 16 | quint32(y * 255 / height) << 8 | 0x80;
    });
}

QImage whitePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
