/*
 * Builds the error messages, with file paths made absolute.
 */
#include "platform/error.h"

#include <QFileInfo>

// message_ is declared before utf8_ and so initialised first; the UTF-8 copy must read message_,
// since the parameter has been moved from.
Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

static QString fullPath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

Error fileOpenError(const QString& path, const QString& reason) {
    return Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason));
}

Error fileCreateError(const QString& path, const QString& reason) {
    return Error(QStringLiteral("Cannot create file \"%1\". %2").arg(fullPath(path), reason));
}
