#pragma once
// A picture whose pixels all differ from their neighbours, so that a pixel taken from the wrong
// place, or put back wrong, shows. The same on every run.

#include <QImage>

inline QImage noisePicture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            row[x] = 0xff000000u | (state & 0xffffffu);
        }
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}
