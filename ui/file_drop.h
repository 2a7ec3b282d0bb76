#pragma once
// Picture files dropped on a window. A drag is taken only when its first URL is a local file, and
// then as a copy, so that the source never deletes its file; anything else (text, a remote URL) is
// refused by the drop cursor, also over the window's text fields, and changes nothing.

#include <QString>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

// The local path of the first URL that `data` carries, when there is one and it is a local file.
std::optional<QString> droppedLocalFile(const QMimeData* data);

// Makes `window` and every control in it that takes drops of its own pass dropped local files to
// `open`. `open` runs once the drop has been delivered, from the event loop, so that a message it
// shows does not keep the drag source waiting.
void acceptFileDrops(QWidget* window, std::function<void(const QString& path)> open);
