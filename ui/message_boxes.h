#pragma once
// The program's two kinds of message: the simple box of its own checks ("unable to load file!",
// the calibration) and the default error handler's box for every other failure. Both are modal and
// captioned with the program's title. A test installs its own MessagePresenter to read them.

#include <QString>

QString programTitle();

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(const QString& text) = 0;  // no icon, one OK button
    virtual void showError(const QString& text) = 0;    // critical icon, one OK button
};

// nullptr puts the real message boxes back.
void setMessagePresenter(MessagePresenter* presenter);

void showMessage(const QString& text);

// The default error handler: shows `message` with a full stop added unless it already ends in a
// character whose code is that of the full stop or lower.
void reportError(const QString& message);
QString errorBoxText(const QString& message);
