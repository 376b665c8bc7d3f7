/*
 * Filters drag and drop events on the widgets it watches. Drag enter and move events that carry at
 * least one local file are accepted or ignored according to the accepting callback, and a drop of
 * local files hands all their paths to the drop handler in one call. Events without local files
 * fall through to QObject::eventFilter, so the widget handles them itself.
 */
#include "ui/main/RecordingDropFilter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace velkor::ui {

RecordingDropFilter::RecordingDropFilter(QObject* parent, DropHandler onDrop, std::function<bool()> accepting)
    : QObject(parent)
    , onDrop_(std::move(onDrop))
    , accepting_(std::move(accepting)) {}

QStringList RecordingDropFilter::LocalFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool RecordingDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags with no local file leave the switch and reach the base filter untouched.
        if (LocalFiles(drag->mimeData()).isEmpty())
            break;
        if (accepting_ && !accepting_())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalFiles(drop->mimeData());
        if (paths.isEmpty())
            break;
        // A refused drop still returns true, so the widget never sees the files either.
        if (accepting_ && !accepting_()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (onDrop_)
            onDrop_(paths);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velkor::ui
