/*
 * Decodes a JPEG held in memory with libjpeg and gathers header facts, pixels, warnings and the
 * fatal message in one result. The outermost function owns the decompressor and the result, the
 * middle one sets the jump target, and the innermost makes the libjpeg calls in their required
 * order. Fields filled before a failure keep their values.
 */
#include "tests/jpeg/libjpeg_probe.h"

#include <csetjmp>

#include "platform/libjpeg_errors.h"

namespace {

// Left by the error jump at any libjpeg call: trivially destructible locals only. The pixel
// buffer is sized by the caller's `grow` before any row is read.
void run(j_decompress_ptr cinfo, LibjpegProbe* probe, bool decode, J_COLOR_SPACE output,
         unsigned char* (*grow)(LibjpegProbe*, std::size_t)) {
    jpeg_read_header(cinfo, TRUE);
    probe->headerRead = true;
    probe->width = static_cast<int>(cinfo->image_width);
    probe->height = static_cast<int>(cinfo->image_height);
    probe->components = cinfo->num_components;
    probe->colorSpace = cinfo->jpeg_color_space;
    probe->progressive = cinfo->progressive_mode != 0;
    probe->adobeMarker = cinfo->saw_Adobe_marker != 0;
    if (!decode) {
        return;
    }
    if (output != JCS_UNKNOWN) {
        // Must follow jpeg_read_header, which sets the default output space, and precede
        // jpeg_start_decompress, which acts on it.
        cinfo->out_color_space = output;
    }
    jpeg_start_decompress(cinfo);
    probe->outputComponents = cinfo->output_components;
    // Widened before multiplying, so the product is not computed in int. Five RGB pixels give 15
    // bytes, so row 1 starts at offset 15.
    const std::size_t rowBytes = std::size_t(cinfo->output_width) * cinfo->output_components;
    unsigned char* pixels = grow(probe, rowBytes * cinfo->output_height);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    probe->decoded = true;
}

bool guarded(j_decompress_ptr cinfo, libjpeg::ErrorManager* err, const QByteArray* jpeg,
             LibjpegProbe* probe, bool decode, J_COLOR_SPACE output,
             unsigned char* (*grow)(LibjpegProbe*, std::size_t)) {
    // This frame must stay active while libjpeg runs, since an error jumps back here.
    if (setjmp(err->jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(jpeg->constData()),
                 static_cast<unsigned long>(jpeg->size()));
    run(cinfo, probe, decode, output, grow);
    return true;
}

unsigned char* growPixels(LibjpegProbe* probe, std::size_t bytes) {
    probe->pixels.resize(bytes);
    return probe->pixels.data();
}

}  // namespace

LibjpegProbe probeJpeg(const QByteArray& jpeg, bool decode, J_COLOR_SPACE output) {
    LibjpegProbe probe;
    jpeg_decompress_struct cinfo{};
    libjpeg::ErrorManager err{};
    cinfo.err = libjpeg::jumpingErrors(err);
    if (!guarded(&cinfo, &err, &jpeg, &probe, decode, output, growPixels)) {
        probe.error = err.message;
    }
    probe.warnings = err.pub.num_warnings;
    // Needed on both paths: a jump leaves libjpeg's memory allocated. The zeroed cinfo makes this
    // harmless even if creation failed early.
    jpeg_destroy_decompress(&cinfo);
    return probe;
}
