/*
 * Encodes pixel rows, asked for one at a time, into a JPEG with libjpeg, either in memory or into
 * an open file. Both entry points go through run, which checks the request, owns the row buffer
 * and the scan script, and passes plain pointers down to compressGuarded and compress. A libjpeg
 * error jumps back into compressGuarded, which returns false; run then releases the compressor and
 * throws. The vectors live in run because such a jump runs no destructors in the frames it leaves.
 */
#include "support/jpeg_writer.h"

#include <QFile>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/libjpeg_errors.h"

namespace {

int bytesPerPixel(JpegRows rows) {
    switch (rows) {
        case JpegRows::Grey:
            return 1;
        case JpegRows::Cmyk:
            return 4;
        case JpegRows::Rgb:
            break;
    }
    return 3;
}

J_COLOR_SPACE inputSpace(JpegRows rows) {
    switch (rows) {
        case JpegRows::Grey:
            return JCS_GRAYSCALE;
        case JpegRows::Cmyk:
            return JCS_CMYK;
        case JpegRows::Rgb:
            break;
    }
    return JCS_RGB;
}

// The storage must be one libjpeg can convert the rows to: Grey rows need Grey, Cmyk rows need
// Cmyk or Ycck, and Rgb rows go to YCbCr or Grey. Another pairing fails in jpeg_start_compress and
// comes out of run as a runtime_error.
J_COLOR_SPACE storedSpace(JpegStorage storage) {
    switch (storage) {
        case JpegStorage::Grey:
            return JCS_GRAYSCALE;
        case JpegStorage::Cmyk:
            return JCS_CMYK;
        case JpegStorage::Ycck:
            return JCS_YCCK;
        case JpegStorage::YCbCr:
            break;
    }
    return JCS_YCbCr;
}

// Where the compressed bytes go: memory, or an open file.
struct Destination {
    // Both memory pointers are null when a file is given; compress looks at the file first.
    unsigned char** memory;
    unsigned long* memorySize;
    std::FILE* file;
};

struct EncodeJob {
    const JpegWriting* writing;
    const JpegRowFill* fill;
    unsigned char* row;
    Destination destination;
    const std::vector<jpeg_scan_info>* script;  // empty for none of our own
};

// May be left at any libjpeg call by the error jump: trivially destructible locals only.
void compress(j_compress_ptr cinfo, const EncodeJob* job) {
    if (job->destination.file)
        jpeg_stdio_dest(cinfo, job->destination.file);
    else
        jpeg_mem_dest(cinfo, job->destination.memory, job->destination.memorySize);
    const JpegWriting& w = *job->writing;
    cinfo->image_width = static_cast<JDIMENSION>(w.width);
    cinfo->image_height = static_cast<JDIMENSION>(w.height);
    cinfo->input_components = bytesPerPixel(w.rows);
    cinfo->in_color_space = inputSpace(w.rows);
    // Needs in_color_space set already, and resets quality, density, coding and scans, so all the
    // choices below must come after it.
    jpeg_set_defaults(cinfo);
    jpeg_set_colorspace(cinfo, storedSpace(w.storage));
    // jpeg_set_colorspace has just turned the header on for YCbCr and grey and off for CMYK and
    // YCCK. Keeping its value means that jfif can suppress the marker but never force it into a
    // CMYK file.
    cinfo->write_JFIF_header = w.jfif ? cinfo->write_JFIF_header : FALSE;
    cinfo->density_unit = static_cast<UINT8>(w.densityUnit);
    cinfo->X_density = static_cast<UINT16>(w.xDensity);
    cinfo->Y_density = static_cast<UINT16>(w.yDensity);
    // TRUE limits the quantisation steps to 255, as baseline JPEG requires, even at very low
    // qualities.
    jpeg_set_quality(cinfo, w.quality, TRUE);
    cinfo->optimize_coding = w.optimize ? TRUE : FALSE;
    if (w.progressive)
        jpeg_simple_progression(cinfo);
    // Comes after the standard progression so that a script of the caller's own replaces it when
    // both are asked for.
    if (!job->script->empty()) {
        // libjpeg reads the script at jpeg_start_compress, which also validates it.
        cinfo->scan_info = job->script->data();
        cinfo->num_scans = static_cast<int>(job->script->size());
    }
    jpeg_start_compress(cinfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress, which writes the JFIF one,
    // and the first scanline.
    if (!w.app1.isEmpty())
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(w.app1.constData()),
                          static_cast<unsigned>(w.app1.size()));
    // jpeg_write_scanlines advances next_scanline, so the rows are asked for once each from the
    // top, and the one buffer is reused.
    while (cinfo->next_scanline < cinfo->image_height) {
        (*job->fill)(static_cast<int>(cinfo->next_scanline), job->row);
        JSAMPROW row = job->row;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

bool compressGuarded(j_compress_ptr cinfo, libjpeg::ErrorManager* err, const EncodeJob* job) {
    // The jump target must be in a frame that is still active when libjpeg fails, so creation and
    // compression are both called from here.
    if (setjmp(err->jump))
        return false;
    jpeg_create_compress(cinfo);
    compress(cinfo, job);
    return true;
}

// Runs the compression into `destination`; throws with libjpeg's message when it fails.
void run(const JpegWriting& writing, const JpegRowFill& fill, Destination destination) {
    if (writing.width <= 0 || writing.height <= 0)
        throw std::invalid_argument("a JPEG needs at least one pixel");
    std::vector<unsigned char> row(static_cast<std::size_t>(writing.width) *
                                   static_cast<std::size_t>(bytesPerPixel(writing.rows)));
    std::vector<jpeg_scan_info> script;
    for (const JpegScan& scan : writing.scans) {
        // Also keeps the loop below within component_index, which has MAX_COMPS_IN_SCAN entries.
        if (scan.components.empty() || scan.components.size() > MAX_COMPS_IN_SCAN)
            throw std::invalid_argument("a scan codes one to four components");
        jpeg_scan_info info{};
        info.comps_in_scan = static_cast<int>(scan.components.size());
        for (std::size_t i = 0; i < scan.components.size(); ++i)
            info.component_index[i] = scan.components[i];
        info.Ss = scan.Ss;
        info.Se = scan.Se;
        info.Ah = scan.Ah;
        info.Al = scan.Al;
        script.push_back(info);
    }
    const EncodeJob job{&writing, &fill, row.data(), destination, &script};
    // Zeroed, so that jpeg_destroy_compress finds no memory manager to release if creation itself
    // failed.
    jpeg_compress_struct cinfo{};
    libjpeg::ErrorManager err{};
    cinfo.err = libjpeg::jumpingErrors(err);
    const bool ok = compressGuarded(&cinfo, &err, &job);
    jpeg_destroy_compress(&cinfo);
    if (!ok)
        throw std::runtime_error(std::string("libjpeg could not encode: ") + err.message);
}

}  // namespace

QByteArray encodeJpeg(const JpegWriting& writing, const JpegRowFill& fill) {
    // Starting from null and zero makes jpeg_mem_dest allocate its own buffer with malloc, hence
    // the std::free once QByteArray has copied the bytes.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // On failure the memory destination may have moved its buffer without telling `out`: it is
    // left alone rather than freed.
    run(writing, fill, {&out, &size, nullptr});
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

void writeJpegFile(const QString& path, const JpegWriting& writing, const JpegRowFill& fill) {
    const QString partial = path + QStringLiteral(".part");
    std::FILE* out = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + partial.toStdString());
    try {
        run(writing, fill, {nullptr, nullptr, out});
    } catch (...) {
        // Closed before removal, since some platforms refuse to delete an open file.
        std::fclose(out);
        QFile::remove(partial);
        throw;
    }
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(out) != 0) {
        QFile::remove(partial);
        throw std::runtime_error("cannot write " + partial.toStdString());
    }
    // QFile::rename does not overwrite, so an existing file has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot rename " + partial.toStdString() + " into place");
}
