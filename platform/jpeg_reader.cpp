#include "platform/jpeg_reader.h"

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <cstring>

#include "platform/libjpeg_errors.h"

#include <jerror.h>

namespace {

// libjpeg asks its progress monitor before each row of input it takes in, and so at the start of
// every scan, once the scan's header is read and its geometry set up: the place to charge each
// scan's blocks before any of them is decoded.
struct WorkMonitor {
    jpeg_progress_mgr pub;
    qint64 budget;  // negative: no limit
    int passLimit;  // negative: no limit
    qint64 spent;
    int scansCharged;
};

// The blocks of all components: what one scan over the whole picture visits, padding aside.
qint64 pictureBlocks(const jpeg_decompress_struct* cinfo) {
    qint64 blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        blocks +=
            qint64(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks;
    return blocks;
}

// A scan visits MCUs_per_row x MCU_rows_in_scan MCUs of blocks_in_MCU blocks; for a scan of one
// component libjpeg sets these to its blocks across, its blocks down and 1.
qint64 scanBlocks(const jpeg_decompress_struct* cinfo) {
    return qint64(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
}

void chargeEachScan(j_common_ptr common) {
    auto* monitor = reinterpret_cast<WorkMonitor*>(common->progress);
    const auto* cinfo = reinterpret_cast<const jpeg_decompress_struct*>(common);
    if (cinfo->input_scan_number == monitor->scansCharged)
        return;
    monitor->scansCharged = cinfo->input_scan_number;
    monitor->spent += scanBlocks(cinfo);
    auto* err = reinterpret_cast<libjpeg::ErrorManager*>(common->err);
    if (monitor->budget >= 0 && monitor->spent > monitor->budget) {
        std::snprintf(err->message, sizeof err->message,
                      "The JPEG data needs more decoding than %lld blocks (scan %d)",
                      static_cast<long long>(monitor->budget), cinfo->input_scan_number);
        std::longjmp(err->jump, 1);
    }
    if (monitor->passLimit >= 0 && monitor->spent > monitor->passLimit * pictureBlocks(cinfo)) {
        std::snprintf(err->message, sizeof err->message,
                      "The JPEG data needs more than %d passes over its picture (scan %d)",
                      monitor->passLimit, cinfo->input_scan_number);
        std::longjmp(err->jump, 1);
    }
}

// libjpeg's source reading an open device in blocks, as the stdio source does a FILE: the end
// of the data (or of the bytes allowed) becomes an end marker, which libjpeg takes for a
// truncated file, and a device without any byte is an empty input. A read error fails at once.
struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice* device;
    qint64 remaining;  // bytes that may still be read; negative: up to the device's end
    qint64 bytesRead;
    bool failed;
    JOCTET buffer[JpegReader::kReadBlockBytes];
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    qint64 wanted = JpegReader::kReadBlockBytes;
    if (src->remaining >= 0)
        wanted = std::min(wanted, src->remaining);
    const qint64 got =
        wanted > 0 ? src->device->read(reinterpret_cast<char*>(src->buffer), wanted) : 0;
    if (got < 0) {
        src->failed = true;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (got == 0) {
        if (src->bytesRead == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->bytesRead += got;
    if (src->remaining >= 0)
        src->remaining -= got;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    // Read through rather than seek: the same reads, errors and end as for the data itself.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void useDeviceSource(j_decompress_ptr cinfo, DeviceSource* src) {
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    cinfo->src = &src->pub;
}

// The first EXIF block of the file, kept by our APP1 processor while libjpeg reads the header:
// one marker's data at most, in a buffer of its own, so that a file of many APP1 markers costs no
// memory beyond it.
struct ExifCapture {
    static constexpr int kMaxBytes = 65535 - 2;  // a marker's data, its length word aside
    int size = -1;                               // -1: none kept yet
    JOCTET data[kMaxBytes];
};

// The next `count` bytes of the marker into `out` (or past them when out is null). Neither source
// suspends: at the end of the data they hand out an end marker, which only means garbage here.
void takeMarkerBytes(j_decompress_ptr cinfo, JOCTET* out, long count) {
    jpeg_source_mgr* src = cinfo->src;
    while (count > 0) {
        if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo))
            ERREXIT(cinfo, JERR_CANT_SUSPEND);
        const long n = std::min(count, static_cast<long>(src->bytes_in_buffer));
        if (out) {
            std::memcpy(out, src->next_input_byte, static_cast<std::size_t>(n));
            out += n;
        }
        src->next_input_byte += n;
        src->bytes_in_buffer -= static_cast<std::size_t>(n);
        count -= n;
    }
}

boolean keepFirstExif(j_decompress_ptr cinfo) {
    JOCTET word[2];
    takeMarkerBytes(cinfo, word, 2);
    // The length counts its own two bytes; a length below that leaves nothing to read.
    long length = ((long(word[0]) << 8) | word[1]) - 2;
    auto* exif = static_cast<ExifCapture*>(cinfo->client_data);
    static const JOCTET kSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (exif->size < 0 && length >= long(sizeof kSignature)) {
        JOCTET signature[sizeof kSignature];
        takeMarkerBytes(cinfo, signature, sizeof signature);
        length -= long(sizeof signature);
        if (std::memcmp(signature, kSignature, sizeof signature) == 0) {
            takeMarkerBytes(cinfo, exif->data, length);
            exif->size = static_cast<int>(length);
            return TRUE;
        }
    }
    if (length > 0)
        (*cinfo->src->skip_input_data)(cinfo, length);
    return TRUE;
}

using RowFn = unsigned char* (*)(void* context, int y);

bool isCmyk(const jpeg_decompress_struct* cinfo) {
    return cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
}

void cmykToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width) {
    for (JDIMENSION i = 0; i < width; ++i, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3];
        rgb[0] = static_cast<unsigned char>(cmyk[0] * k / 255);
        rgb[1] = static_cast<unsigned char>(cmyk[1] * k / 255);
        rgb[2] = static_cast<unsigned char>(cmyk[2] * k / 255);
    }
}

// The whole decode. It may be left at any libjpeg call by the error jump, so it keeps only
// trivially destructible locals.
bool decodeRows(j_decompress_ptr cinfo, libjpeg::ErrorManager* err, long memoryLimit, RowFn rowAt,
                void* context) {
    // libjpeg's memory manager weighs its large buffers against this when decompression starts;
    // without a backing store, more than that is a fatal error rather than an allocation.
    cinfo->mem->max_memory_to_use = memoryLimit;
    const bool cmyk = isCmyk(cinfo);
    // libjpeg converts no CMYK to RGB; YCCK it does turn into CMYK.
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(cinfo);

    const JDIMENSION width = cinfo->output_width;
    // Freed with the decompressor's image pool, however the decode ends.
    JSAMPROW cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                          JPOOL_IMAGE, width * 4, 1)[0]
                            : nullptr;
    while (cinfo->output_scanline < cinfo->output_height) {
        unsigned char* row = rowAt(context, static_cast<int>(cinfo->output_scanline));
        JSAMPROW target = cmyk ? cmykRow : row;
        // Neither source suspends, so no row means something is badly wrong; asking again would
        // hand out the same row twice.
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
            std::snprintf(err->message, sizeof err->message, "libjpeg delivered no row %u",
                          cinfo->output_scanline);
            return false;
        }
        if (cmyk) {
            cmykToRgb(cmykRow, row, width);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool readHeaderGuarded(j_decompress_ptr cinfo, libjpeg::ErrorManager* err,
                       const unsigned char* bytes, unsigned long size, DeviceSource* device,
                       ExifCapture* exif) {
    if (setjmp(err->jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->client_data = exif;
    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, keepFirstExif);
    if (device)
        useDeviceSource(cinfo, device);
    else
        jpeg_mem_src(cinfo, bytes, size);
    return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

bool decodeGuarded(j_decompress_ptr cinfo, libjpeg::ErrorManager* err, long memoryLimit,
                   RowFn rowAt, void* context) {
    if (setjmp(err->jump)) {
        return false;
    }
    return decodeRows(cinfo, err, memoryLimit, rowAt, context);
}

unsigned char* callRowFunction(void* context, int y) {
    return (*static_cast<const std::function<unsigned char*(int)>*>(context))(y);
}

}  // namespace

struct JpegReader::State {
    enum class Stage { Fresh, HeaderRead, Failed, Decoded };

    const unsigned char* bytes = nullptr;
    unsigned long size = 0;
    std::unique_ptr<DeviceSource> device;  // null for data in memory
    std::unique_ptr<ExifCapture> exif = std::make_unique<ExifCapture>();
    jpeg_decompress_struct cinfo{};
    libjpeg::ErrorManager err{};
    bool created = false;
    Stage stage = Stage::Fresh;
    int width = 0;
    int height = 0;
    JpegColor color = JpegColor::Rgb;
    JpegDensity density;
    long memoryLimit = 0;
    WorkMonitor work{};
    QString errorText;

    State() {
        cinfo.err = libjpeg::jumpingErrors(err);
        work.pub.progress_monitor = chargeEachScan;
        work.budget = kWorkBudget;
        work.passLimit = kMaxPasses;
    }

    void fail() {
        stage = Stage::Failed;
        errorText = QString::fromLatin1(err.message);
    }
};

JpegReader::JpegReader(const QByteArray& data) : state_(std::make_unique<State>()) {
    state_->bytes = reinterpret_cast<const unsigned char*>(data.constData());
    state_->size = static_cast<unsigned long>(data.size());
}

JpegReader::JpegReader(QIODevice& device, qint64 maxBytes) : state_(std::make_unique<State>()) {
    // Zeroed: libjpeg's part of it is filled in when the source is installed.
    state_->device.reset(new DeviceSource{});
    state_->device->device = &device;
    state_->device->remaining = maxBytes < 0 ? -1 : maxBytes;
}

JpegReader::~JpegReader() {
    // Safe also when creation itself failed: the struct starts zeroed, so libjpeg sees no pools.
    if (state_->created) {
        jpeg_destroy_decompress(&state_->cinfo);
    }
}

bool JpegReader::readHeader() {
    State& s = *state_;
    if (s.stage != State::Stage::Fresh) {
        return s.stage == State::Stage::HeaderRead;
    }
    s.created = true;
    if (!readHeaderGuarded(&s.cinfo, &s.err, s.bytes, s.size, s.device.get(), s.exif.get())) {
        if (s.err.message[0] == '\0') {
            std::snprintf(s.err.message, sizeof s.err.message, "No image in the JPEG data");
        }
        s.fail();
        return false;
    }
    s.width = static_cast<int>(s.cinfo.image_width);
    s.height = static_cast<int>(s.cinfo.image_height);
    switch (s.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            s.color = JpegColor::Grey;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            s.color = JpegColor::Cmyk;
            break;
        default:
            s.color = JpegColor::Rgb;
            break;
    }
    if (s.cinfo.saw_JFIF_marker)
        s.density = {true, s.cinfo.density_unit, s.cinfo.X_density, s.cinfo.Y_density};
    s.stage = State::Stage::HeaderRead;
    return true;
}

int JpegReader::width() const {
    return state_->width;
}

int JpegReader::height() const {
    return state_->height;
}

JpegColor JpegReader::color() const {
    return state_->color;
}

JpegDensity JpegReader::density() const {
    return state_->density;
}

QByteArray JpegReader::exifTiff() const {
    const ExifCapture& exif = *state_->exif;
    if (state_->stage == State::Stage::Fresh || exif.size <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(exif.data), exif.size);
}

void JpegReader::setMemoryLimit(qint64 bytes) {
    state_->memoryLimit = static_cast<long>(std::clamp<qint64>(bytes, 0, LONG_MAX));
}

void JpegReader::setWorkBudget(qint64 blocks) {
    state_->work.budget = blocks < 0 ? -1 : blocks;
}

void JpegReader::setPassLimit(int passes) {
    state_->work.passLimit = passes < 0 ? -1 : passes;
}

qint64 JpegReader::work() const {
    return state_->work.spent;
}

bool JpegReader::decodeRgb(const std::function<unsigned char*(int y)>& rowAt) {
    State& s = *state_;
    if (s.stage == State::Stage::Fresh && !readHeader()) {
        return false;
    }
    if (s.stage != State::Stage::HeaderRead) {
        if (s.stage == State::Stage::Decoded) {
            s.errorText = QStringLiteral("The JPEG data has already been decoded");
        }
        return false;
    }
    // One pass only: libjpeg's source is used up after it, whatever the outcome.
    s.stage = State::Stage::Decoded;
    // Set only now: creating the decompressor clears the field.
    s.cinfo.progress = &s.work.pub;
    if (!decodeGuarded(&s.cinfo, &s.err, s.memoryLimit, callRowFunction,
                       const_cast<void*>(static_cast<const void*>(&rowAt)))) {
        s.fail();
        return false;
    }
    return true;
}

QString JpegReader::errorText() const {
    return state_->errorText;
}

bool JpegReader::sourceWasEmpty() const {
    const State& s = *state_;
    if (s.device)
        return s.stage != State::Stage::Fresh && s.device->bytesRead == 0 && !s.device->failed;
    return s.size == 0;
}

bool JpegReader::readFailed() const {
    return state_->device && state_->device->failed;
}

bool JpegReader::dataEndedEarly() const {
    return state_->err.dataEndedEarly;
}

qint64 JpegReader::bytesRead() const {
    const State& s = *state_;
    if (s.device)
        return s.device->bytesRead;
    // libjpeg's memory source hands out everything at once.
    return s.stage == State::Stage::Fresh ? 0 : qint64(s.size);
}
