#include "app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include "forms.h"
#include "locale_facts.h"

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
