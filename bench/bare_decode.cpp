/*
 * Decodes a JPEG with plain libjpeg, as a yardstick for other timings. Both public functions go
 * through bareDecode, which reads the file into memory first, then owns the libjpeg state and the
 * pixel buffer while decodeGuarded and decode work on them through a DecodeJob. A libjpeg error
 * jumps back to decodeGuarded, which reports it as false; bareDecode then frees the libjpeg state
 * and turns the error into an exception.
 */
#include "bench/bare_decode.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/libjpeg_errors.h"

namespace {

struct DecodeJob {
    const std::vector<unsigned char>* bytes;
    bool fullBuffer;
    BareDecodeResult* result;
    // Owned outside the jump's reach; filled in once the header gives the size.
    std::unique_ptr<unsigned char[]>* pixels;
};

// May be left at any libjpeg call by the error jump: trivially destructible locals only.
void decode(j_decompress_ptr cinfo, const DecodeJob* job) {
    jpeg_mem_src(cinfo, job->bytes->data(), static_cast<unsigned long>(job->bytes->size()));
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * 3;
    // An RGB row of a picture 4960 pixels wide takes 14880 bytes; with 7016 rows the full buffer
    // takes 104398080 bytes, the one-row buffer still 14880.
    const std::size_t rows = job->fullBuffer ? cinfo->output_height : 1;
    // new[] without () leaves the bytes untouched: libjpeg is the first to write them.
    job->pixels->reset(new unsigned char[stride * rows]);
    unsigned char* base = job->pixels->get();
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = base + (job->fullBuffer ? cinfo->output_scanline * stride : 0);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    job->result->width = static_cast<int>(cinfo->output_width);
    job->result->height = static_cast<int>(cinfo->output_height);
    // With one reused row only the last decoded row is left to sample: 14880 bytes give four
    // samples, at 0, 4099, 8198 and 12297.
    for (std::size_t i = 0; i < stride * rows; i += 4099)
        job->result->checksum += base[i];
    jpeg_finish_decompress(cinfo);
}

bool decodeGuarded(j_decompress_ptr cinfo, libjpeg::ErrorManager* err, const DecodeJob* job) {
    // setjmp returns 0 when called and nonzero when an error jumps back; this frame must still be
    // live then, so decode is called from within it.
    if (setjmp(err->jump))
        return false;
    decode(cinfo, job);
    return true;
}

std::vector<unsigned char> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), file.size()) != file.size())
        throw std::runtime_error("cannot read " + path.toStdString());
    return bytes;
}

BareDecodeResult bareDecode(const QString& path, bool fullBuffer) {
    const std::vector<unsigned char> bytes = readWholeFile(path);
    BareDecodeResult result;
    std::unique_ptr<unsigned char[]> pixels;
    jpeg_decompress_struct cinfo{};
    libjpeg::ErrorManager err{};
    cinfo.err = libjpeg::jumpingErrors(err);
    jpeg_create_decompress(&cinfo);
    const DecodeJob job{&bytes, fullBuffer, &result, &pixels};
    const bool ok = decodeGuarded(&cinfo, &err, &job);
    // Runs after success and failure alike, before the throw: the C struct has no destructor to
    // free what libjpeg allocated.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        throw std::runtime_error("cannot decode " + path.toStdString() + ": " + err.message);
    return result;
}

}  // namespace

BareDecodeResult decodeIntoFullBuffer(const QString& path) {
    return bareDecode(path, true);
}

BareDecodeResult decodeIntoOneRow(const QString& path) {
    return bareDecode(path, false);
}
