/*
 * Passes a style's drawing on to a fresh copy of the application's style, and breaks up only the
 * scroll bars that are longer than a tile in some direction and drawn by Fusion without being
 * transient. For such a bar drawComplexControl first lays down the groove, copied in strips from
 * an image that groove() keeps between paints, then sends each remaining part through drawTiled.
 * That order matters, as the groove is opaque and would cover parts drawn earlier. The kept groove
 * belongs to the style object, so the bars painted through it share one image.
 */
#include "image/tiled_style.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

// The base style is a new instance made from the current style's name, because QProxyStyle takes
// ownership of the style it wraps. Its name is compared once here, and the answer decides every
// later paint.
TiledStyle::TiledStyle(QObject* parent)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(parent);
    fusion_ = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void TiledStyle::drawTiled(const QStyleOptionSlider& option, const QRect& area, QPainter* painter,
                           const QWidget* widget) const {
    // QRect's bottom() and right() are the last pixels inside, hence the <=. An area of 200 rows
    // from 0 gives tiles at 0, 95 and 190, the last cut to 10 rows by the intersection with the
    // area.
    for (int top = area.top(); top <= area.bottom(); top += kTile) {
        for (int left = area.left(); left <= area.right(); left += kTile) {
            const QRect tile = QRect(left, top, kTile, kTile) & area;
            painter->save();
            // Intersecting keeps whatever clip the caller had set, and restore() brings it back
            // before the next tile.
            painter->setClipRect(tile, Qt::IntersectClip);
            // The qualified call goes to the base style; an unqualified one would come back into
            // the override below.
            QProxyStyle::drawComplexControl(CC_ScrollBar, &option, painter, widget);
            painter->restore();
        }
    }
}

const QImage& TiledStyle::groove(const QStyleOptionSlider& option, QPainter* painter,
                                 const QWidget* widget) const {
    static const QImage none;
    const QPaintDevice* device =
        painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    // The kept image is copied pixel for pixel, so it serves only a plain image target that is
    // neither scaled nor rotated. The device type is tested before the cast below, which relies on
    // it.
    if (!fusion_ || !device || device->devType() != QInternal::Image ||
        painter->deviceTransform().type() > QTransform::TxTranslate ||
        device->devicePixelRatio() != 1) {
        return none;
    }
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    Groove& g = groove_;
    // The key holds what changes the groove's look, such as size, state and palette, but neither
    // the bar's position nor the slider's. A new key overwrites the one kept image, so the
    // returned reference is good only until the next call.
    if (g.image.isNull() || g.size != option.rect.size() || g.state != option.state ||
        g.active != option.activeSubControls || g.direction != option.direction ||
        g.palette != option.palette.cacheKey() || g.format != format) {
        g = Groove{option.rect.size(),
                   option.state,
                   option.activeSubControls,
                   option.direction,
                   option.palette.cacheKey(),
                   format,
                   QImage(option.rect.size(), format)};
        // An empty size or a failed allocation gives a null image. Its key is stored all the same,
        // but the isNull() test above makes the next call try again.
        if (g.image.isNull())
            return none;
        // Fusion fills the whole groove opaque before it draws its edges over it: what was in
        // the image before does not show. It sets a clip of its own for the edges, so the
        // groove is drawn whole, once.
        g.image.fill(Qt::black);
        // The image holds nothing but the groove, so the copy of the option is moved to the
        // origin; the caller adds the bar's position when copying.
        QStyleOptionSlider part = option;
        part.rect.moveTo(0, 0);
        part.subControls = SC_ScrollBarGroove;
        // This painter ends with the block, before the image is handed out to be drawn from.
        QPainter into(&g.image);
        QProxyStyle::drawComplexControl(CC_ScrollBar, &part, &into, widget);
    }
    return g.image;
}

void TiledStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const QRect rect = option->rect;
    // A bar that fits within one tile both ways gains nothing from being split.
    if (control != CC_ScrollBar || !bar || !painter ||
        (rect.width() <= kTile && rect.height() <= kTile)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (!fusion_ || styleHint(SH_ScrollBar_Transient, option, widget)) {
        // What other styles do with the painter's clip is not known here.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider part = *bar;
    if (bar->subControls & SC_ScrollBarGroove) {
        const QImage& image = groove(*bar, painter, widget);
        if (image.isNull()) {
            part.subControls = SC_ScrollBarGroove;
            QProxyStyle::drawComplexControl(CC_ScrollBar, &part, painter, widget);
        } else {
            // Only the rows are split: an image of 200 rows goes out in strips of 95, 95 and 10,
            // and a low horizontal bar in a single one.
            for (int top = 0; top < image.height(); top += kTile) {
                const int rows = std::min(kTile, image.height() - top);
                painter->drawImage(rect.topLeft() + QPoint(0, top), image,
                                   QRect(0, top, image.width(), rows));
            }
        }
    }
    // The parts Fusion draws over the groove, each over the tiles around its rectangle.
    for (const SubControl sc :
         {SC_ScrollBarSlider, SC_ScrollBarSubLine, SC_ScrollBarAddLine, SC_ScrollBarSubPage,
          SC_ScrollBarAddPage, SC_ScrollBarFirst, SC_ScrollBarLast}) {
        if (!(bar->subControls & sc))
            continue;
        // The margin of 2 pixels takes in edges drawn just outside the part's rectangle, and the
        // intersection keeps the area within the bar.
        const QRect area =
            subControlRect(CC_ScrollBar, bar, sc, widget).adjusted(-2, -2, 2, 2) & rect;
        if (area.isEmpty())
            continue;
        // With a single part set, the tiles do not draw the groove again over what is already
        // there.
        part.subControls = sc;
        drawTiled(part, area, painter, widget);
    }
}
