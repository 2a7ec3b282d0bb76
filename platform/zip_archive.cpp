/*
 * Builds a ZIP archive in memory through libzip. The constructor opens an empty archive over a
 * buffer source, add() registers entries, and finish() closes the archive, which is when libzip
 * writes it, then reads the buffer back as bytes. The libzip handles and the entries' data live in
 * State between these calls. A null archive handle marks the archive as finished, and add() and
 * finish() then throw.
 */
#include "platform/zip_archive.h"

#include <deque>

#include "platform/error.h"

#include <zip.h>

struct ZipArchive::State {
    zip_source_t* target = nullptr;  // the archive's bytes, kept past zip_close
    zip_t* archive = nullptr;
    // libzip reads the entries' data only when the archive is closed.
    std::deque<QByteArray> data;
};

namespace {

Error zipError(const QString& what, zip_error_t* error) {
    return Error(
        QStringLiteral("Cannot %1: %2").arg(what, QString::fromUtf8(zip_error_strerror(error))));
}

}  // namespace

ZipArchive::ZipArchive() : state_(std::make_unique<State>()) {
    zip_error_t error;
    zip_error_init(&error);
    state_->target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (state_->target) {
        state_->archive = zip_open_from_source(state_->target, ZIP_TRUNCATE, &error);
        if (!state_->archive) {
            // A failed open does not take over the source, so it is still ours to free.
            zip_source_free(state_->target);
            state_->target = nullptr;
        }
    }
    if (!state_->archive) {
        const Error failure = zipError(QStringLiteral("make a ZIP archive"), &error);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    // The open archive owns the first reference and zip_close drops it; this second one keeps the
    // buffer readable in finish() until the destructor releases it.
    zip_source_keep(state_->target);
}

ZipArchive::~ZipArchive() {
    if (state_->archive)
        zip_discard(state_->archive);
    if (state_->target)
        zip_source_free(state_->target);
}

void ZipArchive::add(const QString& name, const QByteArray& data, bool compress) {
    if (!state_->archive)
        throw Error(QStringLiteral("Cannot add \"%1\": the ZIP archive is finished").arg(name));
    // The source made below only points at these bytes (its last argument, 0, leaves them ours),
    // so they must stay put until zip_close; growing a deque at its end moves no element.
    const QByteArray& kept = state_->data.emplace_back(data);
    zip_source_t* source =
        zip_source_buffer(state_->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source) {
        state_->data.pop_back();
        throw zipError(QStringLiteral("add \"%1\" to the ZIP archive").arg(name),
                       zip_get_error(state_->archive));
    }
    const zip_int64_t index =
        zip_file_add(state_->archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Only a successful zip_file_add takes the source over; here it is freed before the bytes
        // it points at.
        zip_source_free(source);
        state_->data.pop_back();
        throw zipError(QStringLiteral("add \"%1\" to the ZIP archive").arg(name),
                       zip_get_error(state_->archive));
    }
    if (zip_set_file_compression(state_->archive, zip_uint64_t(index),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) < 0) {
        throw zipError(QStringLiteral("add \"%1\" to the ZIP archive").arg(name),
                       zip_get_error(state_->archive));
    }
}

QByteArray ZipArchive::finish() {
    if (!state_->archive)
        throw Error(QStringLiteral("Cannot finish the ZIP archive twice"));
    // A failed close leaves the archive open, so the handle stays set for the destructor to
    // discard.
    if (zip_close(state_->archive) < 0) {
        const Error failure =
            zipError(QStringLiteral("finish the ZIP archive"), zip_get_error(state_->archive));
        throw failure;
    }
    // zip_close has freed the handle; left set, it would be discarded again by the destructor.
    state_->archive = nullptr;
    state_->data.clear();
    zip_source_t* target = state_->target;
    // libzip deletes the target instead of writing an archive with no entries, so there is nothing
    // to open.
    if (zip_source_is_deleted(target))
        return {};  // an archive without entries
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) < 0 || zip_source_open(target) < 0)
        throw zipError(QStringLiteral("read the ZIP archive"), zip_source_error(target));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(target, bytes.data(), stat.size);
    zip_source_close(target);
    if (read < 0 || zip_uint64_t(read) != stat.size)
        throw zipError(QStringLiteral("read the ZIP archive"), zip_source_error(target));
    return bytes;
}
