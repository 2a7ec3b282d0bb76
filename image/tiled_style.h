#pragma once
// The application's style for the image window's scroll bars, drawing a long one a tile at a
// time. Qt's raster engine hands any drawing of 96 spans or more (a fill of 96 rows, a line of 96
// pixels) in pieces to its thread pool and waits for them; here waking those threads costs many
// times the drawing, on every repaint and zoom step. Each tile is drawn whole within its clip,
// so every pixel comes out as the style draws it.
//
// Only Fusion's scroll bars are drawn so (the application's style, unless the user asks for
// another): it paints the groove opaque first, with a clip of its own, and each other part over
// it within its own rectangle. The groove, which does not change as the bar moves, is drawn once
// into an image and copied from there; the other parts over the tiles around them only.

#include <QImage>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>

class QStyleOptionSlider;

class TiledStyle : public QProxyStyle {
    Q_OBJECT

public:
    // The side of a tile: under the 96 spans at which the raster engine starts its threads.
    static constexpr int kTile = 95;

    // Owned by `parent`, drawing as the application's style does.
    explicit TiledStyle(QObject* parent);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    // Draws the scroll bar's parts in `option` over `area` a tile at a time.
    void drawTiled(const QStyleOptionSlider& option, const QRect& area, QPainter* painter,
                   const QWidget* widget) const;
    // The groove of `option` as Fusion draws it, into an image of the format painted on; null
    // when it cannot be kept (another style, another kind of device).
    const QImage& groove(const QStyleOptionSlider& option, QPainter* painter,
                         const QWidget* widget) const;

    bool fusion_ = false;
    struct Groove {
        QSize size;
        QStyle::State state;
        QStyle::SubControls active;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        QImage::Format format = QImage::Format_Invalid;
        QImage image;
    };
    mutable Groove groove_;
};
