/*
 * Fills a combo box with named colours and reads the choice back. Each item carries its QColor as
 * item data, so selectedColour() needs no table, while selectName() searches the item texts.
 */
#include "picture/colour_box.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour {
    const char* name;
    int r, g, b;
};

constexpr NamedColour standardColours[] = {
    {"clBlack", 0, 0, 0},       {"clMaroon", 128, 0, 0},    {"clGreen", 0, 128, 0},
    {"clOlive", 128, 128, 0},   {"clNavy", 0, 0, 128},      {"clPurple", 128, 0, 128},
    {"clTeal", 0, 128, 128},    {"clGray", 128, 128, 128},  {"clSilver", 192, 192, 192},
    {"clRed", 255, 0, 0},       {"clLime", 0, 255, 0},      {"clYellow", 255, 255, 0},
    {"clBlue", 0, 0, 255},      {"clFuchsia", 255, 0, 255}, {"clAqua", 0, 255, 255},
    {"clWhite", 255, 255, 255},
};

QIcon swatch(const QColor& colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // drawRect() reaches one pixel beyond the width and height given, hence the minus 1 to keep
    // the frame inside.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

}  // namespace

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(16, 12));
    for (const NamedColour& c : standardColours) {
        const QColor colour(c.r, c.g, c.b);
        addItem(swatch(colour), QString::fromLatin1(c.name), colour);
    }
}

QColor ColourBox::selectedColour() const {
    // With nothing selected the data is empty and the result is an invalid QColor.
    return currentData().value<QColor>();
}

bool ColourBox::selectName(const QString& name) {
    const int index = findText(name, Qt::MatchExactly);
    // An unknown name leaves the selection as it was.
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}
