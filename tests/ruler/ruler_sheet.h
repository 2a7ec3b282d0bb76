#pragma once
// Sheets for the ruler finder's tests: paper with a few animals and the rulers asked for, passed
// through a JPEG of the quality asked for and decoded as "Load Picture" decodes it.

#include <QImage>
#include <vector>

#include "support/ruler_picture.h"

struct RulerSheet {
    int width = 1600;
    int height = 900;
    bool darkGround = false;
    int quality = 90;
    bool animals = true;
    std::vector<RulerDrawing> rulers;
};

// The sheet, decoded from its JPEG (RGB888).
QImage drawRulerSheet(const RulerSheet& sheet);

// The picture through a JPEG of `quality`, decoded again.
QImage throughJpeg(const QImage& picture, int quality);
