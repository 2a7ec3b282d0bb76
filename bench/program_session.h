#pragma once
// The program started in-process as its entry point starts it: the three windows created in
// order and the main window shown, in a temporary working directory with a scanner presets file.
// File dialogs answer with the path the benchmark names; message boxes are counted, never shown,
// so nothing waits for a person.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"

class AnsweringDialogs : public FileDialogPresenter {
public:
    AnsweringDialogs() { setFileDialogPresenter(this); }
    ~AnsweringDialogs() override { setFileDialogPresenter(nullptr); }
    AnsweringDialogs(const AnsweringDialogs&) = delete;
    AnsweringDialogs& operator=(const AnsweringDialogs&) = delete;

    std::optional<QString> openPath(QWidget*, const QString&) override { return answer; }
    std::optional<QString> savePath(QWidget*, const QString&) override { return answer; }

    std::optional<QString> answer;  // what every dialog returns; nullopt cancels
};

class CountingMessages : public MessagePresenter {
public:
    CountingMessages() { setMessagePresenter(this); }
    ~CountingMessages() override { setMessagePresenter(nullptr); }
    CountingMessages(const CountingMessages&) = delete;
    CountingMessages& operator=(const CountingMessages&) = delete;

    void showMessage(const QString& text) override { shown.push_back(text); }
    void showError(const QString& text) override { shown.push_back(text); }

    std::vector<QString> shown;  // every box the program would have shown, in order
};

class ProgramSession {
public:
    // Starts the program with `scannerFile` as scanner.txt in a fresh working directory.
    explicit ProgramSession(const QByteArray& scannerFile = QByteArray("Flatbed 600 dpi;24\r\n"));
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // "Load Picture" with `file` chosen in the open dialog. Throws std::runtime_error when the
    // program reports anything, so that a benchmark never measures a failed load.
    void loadPicture(const QString& file);

    // The file of the last load, empty before one.
    const QString& loadedFile() const { return loadedFile_; }

    // Lets the event loop deliver what the last command set off, deferred layouts and repaints
    // included, until nothing is left to do.
    static void settle();

    // A path in the working directory.
    QString path(const QString& name) const;

    // Throws std::runtime_error naming the first box the program showed, if any.
    void expectNoMessages(const char* what) const;

    AnsweringDialogs dialogs;
    CountingMessages messages;

private:
    QTemporaryDir dir_;
    QString oldCurrent_;
    QString loadedFile_;
};
