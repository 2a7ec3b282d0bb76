// The application object as main() makes it, on the offscreen platform.

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>

#include "app/application.h"

namespace {

// The windows name the menu entry the build installs (the desktop's task bar and a Wayland
// compositor find the program's name and icon through it), and that entry starts this program.
TEST(Application, NamesTheInstalledMenuEntryAsItsDesktopFile) {
    const QString name = QGuiApplication::desktopFileName();
    ASSERT_FALSE(name.isEmpty());
    QFile entry(QStringLiteral(LM_APP_SOURCE_DIR "/") + name + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    EXPECT_TRUE(entry.readAll().contains("\nExec=lengthmeasure %f\n"));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
