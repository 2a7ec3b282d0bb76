/*
 * Shows the open and save dialogs through a replaceable presenter. FileDialog::Execute hands its
 * last path to whichever presenter is current and stores the answer; by default that is QtDialogs,
 * which runs a modal QFileDialog.
 */
#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Qt's own dialog everywhere: a desktop's native open dialog would refuse names that do not exist.
class QtDialogs : public FileDialogPresenter {
public:
    std::optional<QString> openPath(QWidget* parent, const QString& initialPath) override {
        QFileDialog dialog(parent, QStringLiteral("Open"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        return run(dialog, initialPath);
    }
    std::optional<QString> savePath(QWidget* parent, const QString& initialPath) override {
        QFileDialog dialog(parent, QStringLiteral("Save As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Both saves share the dialog and its path: a file is never replaced without asking.
        return run(dialog, initialPath);
    }

private:
    // Splits a remembered path so that "/data/a.txt" opens in /data with a.txt filled in; with no
    // path yet, the dialog starts in the working directory. Cancelling gives nullopt.
    static std::optional<QString> run(QFileDialog& dialog, const QString& initialPath) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (initialPath.isEmpty()) {
            dialog.setDirectory(QDir::currentPath());
        } else {
            const QFileInfo info(initialPath);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().constFirst();
    }
};

QtDialogs qtDialogs;
// Not owned: an installed presenter must outlive its use, or be taken out first with
// setFileDialogPresenter(nullptr).
FileDialogPresenter* current = &qtDialogs;

}  // namespace

void setFileDialogPresenter(FileDialogPresenter* presenter) {
    current = presenter ? presenter : &qtDialogs;
}

bool FileDialog::Execute(QWidget* parent) {
    const std::optional<QString> path = kind_ == Kind::Open ? current->openPath(parent, FileName)
                                                            : current->savePath(parent, FileName);
    if (!path)
        return false;
    // Reached only after a choice, so cancelling keeps the earlier path for the next run.
    FileName = *path;
    return true;
}
