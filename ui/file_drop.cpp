#include "ui/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// A copy where the source offers one, else a link; never a move.
std::optional<Qt::DropAction> takingAction(Qt::DropActions offered) {
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return std::nullopt;
}

class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget* window, std::function<void(const QString& path)> open)
        : QObject(window), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString& path)> open_;
};

}  // namespace

std::optional<QString> droppedLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return std::nullopt;
    // file://server/... names a file on another machine; file://localhost/... is this one's.
    const QUrl& url = urls.constFirst();
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    const QString path = url.adjusted(QUrl::RemoveAuthority).toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return QObject::eventFilter(watched, event);
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> path = droppedLocalFile(drop->mimeData());
    const std::optional<Qt::DropAction> action = takingAction(drop->possibleActions());
    if (!path || !action) {
        // Refused here, before a text field could take the text of the drag.
        drop->ignore();
        return true;
    }
    drop->setDropAction(*action);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        QTimer::singleShot(0, this, [open = open_, file = *path] { open(file); });
    }
    return true;
}

void acceptFileDrops(QWidget* window, std::function<void(const QString& path)> open) {
    auto* filter = new FileDropFilter(window, std::move(open));
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    // Text fields and the text pane take drops themselves; they would otherwise insert the path.
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (control->acceptDrops())
            control->installEventFilter(filter);
    }
}
