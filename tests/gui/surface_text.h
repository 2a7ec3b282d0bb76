#pragma once
// Text as the displayed picture's drawing surface must write it, drawn here with QPainter alone:
// the application's font at 8 points, in the palette's window-text colour, on an opaque white box
// as wide as the text and as high as the font's text cell, its top-left corner at the given point.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>

// A font and a window-text colour unlike Qt's defaults for as long as it lives, so that text in
// any other font, size or colour shows: DejaVu Serif at 12 points, dark teal.
class DistinctTextStyle {
public:
    DistinctTextStyle();
    ~DistinctTextStyle();
    DistinctTextStyle(const DistinctTextStyle&) = delete;
    DistinctTextStyle& operator=(const DistinctTextStyle&) = delete;

    static const QColor kWindowText;

private:
    QFont font_;
    QPalette palette_;
};

// The white box of `text` at `at` on `picture` (whose resolution sets the font's size in pixels).
QRect surfaceTextBox(const QImage& picture, QPoint at, const QString& text);

// `picture` with `text` written at `at`.
QImage withSurfaceText(QImage picture, QPoint at, const QString& text);

// "" when `actual` and `expected` agree within `area`, else where and how they first differ.
std::string differenceWithin(const QImage& actual, const QImage& expected, const QRect& area);
