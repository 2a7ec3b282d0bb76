#pragma once
// Stand-ins for the people in front of the windows: a message presenter that records what the
// program showed instead of waiting for OK, and file dialogs that answer from a script. Each puts
// itself in place while it lives.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"

class RecordingMessages : public MessagePresenter {
public:
    RecordingMessages() { setMessagePresenter(this); }
    ~RecordingMessages() override { setMessagePresenter(nullptr); }

    void showMessage(const QString& text) override {
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }
    void showError(const QString& text) override {
        errors.push_back(text);
        if (onError)
            onError(text);
    }

    std::vector<QString> messages;                  // simple boxes
    std::vector<QString> errors;                    // default error handler
    std::function<void(const QString&)> onMessage;  // runs while the box would be open
    std::function<void(const QString&)> onError;    // likewise
};

class ScriptedDialogs : public FileDialogPresenter {
public:
    ScriptedDialogs() { setFileDialogPresenter(this); }
    ~ScriptedDialogs() override { setFileDialogPresenter(nullptr); }

    std::optional<QString> openPath(QWidget*, const QString& initialPath) override {
        openedWith.push_back(initialPath);
        if (whileOpen)
            whileOpen();
        return next();
    }
    std::optional<QString> savePath(QWidget*, const QString& initialPath) override {
        savedWith.push_back(initialPath);
        if (whileOpen)
            whileOpen();
        return next();
    }

    // The next dialog returns `path`; nullopt cancels it.
    void answer(const std::optional<QString>& path) { answers.push_back(path.value_or(QString())); }
    // What every dialog returns once the scripted answers are used up; nullopt cancels.
    std::optional<QString> standing;

    std::vector<QString> openedWith, savedWith;  // the path each dialog opened with
    std::function<void()> whileOpen;             // runs while a dialog would wait for the user

private:
    std::optional<QString> next() {
        if (answers.empty())
            return standing;
        const QString a = answers.front();
        answers.pop_front();
        if (a.isNull())
            return std::nullopt;
        return a;
    }
    std::deque<QString> answers;  // a null string cancels
};
