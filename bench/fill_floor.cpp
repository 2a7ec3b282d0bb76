/*
 * Takes a snapshot of what the image window shows from the live forms, then paints the same view
 * into a plain image. The snapshot is a step of its own, so a caller can keep it out of the timed
 * part. The fill works out the picture column for each window column once and reuses that table
 * for every row.
 */
#include "bench/fill_floor.h"

#include <QScrollBar>
#include <vector>

#include "image/tform2.h"
#include "picture/tform1.h"

FillWindow shownWindow() {
    const PictureView* view = Form2->ScrollBox;
    const QWidget* viewport = view->viewport();
    FillWindow window;
    window.picture = Form2->Image1->autoSize() ? Form1->Bitmap : Form1->bitmap_klein;
    window.zoom = Form2->Image1->zoom();
    // The viewport's corner in the image's own coordinates: scrolled 300 pixels to the right gives
    // x = 300, while a picture set 40 pixels in from the edge gives -40, and those columns become
    // background.
    window.origin = Form2->Image1->mapFrom(viewport, QPoint(0, 0));
    window.size = viewport->size();
    window.background = viewport->palette().color(viewport->backgroundRole()).rgb();
    return window;
}

QRgb fillWindow(const FillWindow& window, QImage& out) {
    // A caller that passes the same image again pays for its memory only when the window's size
    // changes.
    if (out.size() != window.size || out.format() != QImage::Format_RGB32)
        out = QImage(window.size, QImage::Format_RGB32);
    const QImage& picture = window.picture;
    const Zoom zoom = window.zoom;
    const int width = window.size.width();
    const int shownWidth = zoom.screenLength(picture.width());
    const int shownHeight = zoom.screenLength(picture.height());
    // The picture's column under each column of the window, -1 beyond the picture.
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int screen = window.origin.x() + x;
        columns[static_cast<std::size_t>(x)] =
            screen >= 0 && screen < shownWidth ? zoom.pictureAt(screen) : -1;
    }
    const bool rgb888 = picture.format() == QImage::Format_RGB888;
    for (int y = 0; y < window.size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int screen = window.origin.y() + y;
        if (screen < 0 || screen >= shownHeight) {
            for (int x = 0; x < width; ++x)
                row[x] = window.background;
            continue;
        }
        const uchar* source = picture.constScanLine(zoom.pictureAt(screen));
        for (int x = 0; x < width; ++x) {
            const int column = columns[static_cast<std::size_t>(x)];
            if (column < 0) {
                row[x] = window.background;
            } else if (rgb888) {
                const uchar* p = source + 3 * column;
                row[x] = qRgb(p[0], p[1], p[2]);
            } else {
                // Whatever is not RGB888 is read as four bytes a pixel, so the picture has to be
                // in one of these two layouts. The OR makes the pixel opaque.
                row[x] = reinterpret_cast<const QRgb*>(source)[column] | 0xff000000u;
            }
        }
    }
    const int h = window.size.height();
    return out.pixel(0, 0) ^ out.pixel(width - 1, h - 1) ^ out.pixel(width / 2, h / 2);
}
