#pragma once
// Plain libjpeg, used by the tests to check fixtures and the values the decoder delivers without
// going through the program's own reader.

#include <QByteArray>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <string>
#include <vector>

#include <jpeglib.h>

struct LibjpegProbe {
    bool headerRead = false;
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
    bool adobeMarker = false;
    bool decoded = false;
    long warnings = 0;
    std::string error;  // libjpeg's message for a fatal error
    int outputComponents = 0;
    std::vector<unsigned char> pixels;  // rows top to bottom, outputComponents bytes a pixel

    const unsigned char* pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * outputComponents;
    }
};

// Reads the header of `jpeg` and, if `decode`, decodes it into `output` (JCS_UNKNOWN: the colour
// space libjpeg picks by default).
LibjpegProbe probeJpeg(const QByteArray& jpeg, bool decode = true,
                       J_COLOR_SPACE output = JCS_UNKNOWN);
