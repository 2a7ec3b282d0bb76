#pragma once
// The main window's open and save dialogs. Each remembers the path last chosen in it and opens
// with it; neither filters file types or adds an extension; the save dialog asks before it
// replaces a file that exists, and the open dialog also accepts the name of a file that does not
// exist. A test installs its own FileDialogPresenter to answer them.

#include <QString>
#include <optional>

class QWidget;

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // The chosen path, or nullopt when cancelled.
    virtual std::optional<QString> openPath(QWidget* parent, const QString& initialPath) = 0;
    virtual std::optional<QString> savePath(QWidget* parent, const QString& initialPath) = 0;
};

// nullptr puts the real dialogs back.
void setFileDialogPresenter(FileDialogPresenter* presenter);

class FileDialog {
public:
    enum class Kind { Open, Save };
    explicit FileDialog(Kind kind) : kind_(kind) {}

    // Runs the dialog; true when a path was chosen, which FileName then holds.
    bool Execute(QWidget* parent);

    QString FileName;

private:
    Kind kind_;
};
