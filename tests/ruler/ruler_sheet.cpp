/*
 * Builds the test sheets in memory: paper first, then optional animals, then the rulers, and last
 * a pass through JPEG encoding and decoding. The finder therefore sees compression artefacts as in
 * a real scan, not clean drawn edges. Later painting covers earlier, so rulers lie over the
 * animals.
 */
#include "tests/ruler/ruler_sheet.h"

#include <cstring>
#include <stdexcept>

#include "bitmap/jpeg_image.h"
#include "support/body_picture.h"
#include "support/jpeg_writer.h"

QImage throughJpeg(const QImage& picture, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    JpegWriting w;
    w.width = rgb.width();
    w.height = rgb.height();
    w.quality = quality;
    const QByteArray bytes = encodeJpeg(w, [&](int y, unsigned char* row) {
        // Copies only the pixels, three bytes each: QImage pads its lines to multiples of four
        // bytes, so a width of 1601 has 4803 bytes to copy out of 4804.
        std::memcpy(row, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    });
    JpegImageResult decoded = decodeJpegImage(bytes, -1);
    if (decoded.outcome != JpegImageResult::Decoded)
        throw std::runtime_error("the sheet's JPEG did not decode");
    return decoded.image;
}

QImage drawRulerSheet(const RulerSheet& sheet) {
    const Ground ground = sheet.darkGround ? Ground::Dark : Ground::Light;
    QImage picture = paperPicture(sheet.width, sheet.height, QImage::Format_RGB888, ground, 3);
    if (sheet.animals) {
        // A worm, an oval body and a legged one in the upper left, away from the rulers' usual
        // places along the bottom and right edges.
        const double s = sheet.height / 900.0;
        // Positions and sizes follow the sheet's height alone: at 450 high, s is 0.5 and this arc
        // centres on (130, 165).
        paintBody(picture, BodyShape::arc({260 * s, 330 * s}, 150 * s, 200, 100, 22 * s),
                  bodyColour(ground));
        paintBody(picture, BodyShape::ellipse({620 * s, 200 * s}, 170 * s, 48 * s, 25),
                  bodyColour(ground));
        BodyShape legged = BodyShape::ellipse({420 * s, 560 * s}, 120 * s, 40 * s, -15);
        for (int i = -1; i <= 1; ++i)
            legged.add(BodyShape::stroke({(420 + 30 * i) * s, 560 * s},
                                         {(410 + 34 * i) * s, 615 * s}, 3 * s));
        paintBody(picture, legged, bodyColour(ground));
    }
    for (const RulerDrawing& r : sheet.rulers)
        paintRuler(picture, r);
    return throughJpeg(picture, sheet.quality);
}
