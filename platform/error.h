#pragma once
// The program's one error type: a message for the user, thrown wherever an operation fails in a way
// that the default error handler reports (bad numbers, files that cannot be opened or written,
// floating-point faults).

#include <QString>
#include <exception>
#include <string>

class Error : public std::exception {
public:
    explicit Error(QString message);

    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// "Cannot open file "<full path>". <reason>" for a file that could not be opened for reading.
Error fileOpenError(const QString& path, const QString& reason);
// "Cannot create file "<full path>". <reason>" for a file that could not be created or written.
Error fileCreateError(const QString& path, const QString& reason);
