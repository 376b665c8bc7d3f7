#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;

namespace velkor::ui {

// Takes files dropped onto the widgets it watches and hands them over as one list, so that
// recordings dragged from a file manager open as one open command. Drags that carry no
// local file pass on to the widget; while accepting() says no, drags of files are refused.
class RecordingDropFilter : public QObject {
    Q_OBJECT

public:
    using DropHandler = std::function<void(const QStringList& paths)>;

    RecordingDropFilter(QObject* parent, DropHandler onDrop, std::function<bool()> accepting = {});

    static QStringList LocalFiles(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropHandler onDrop_;
    std::function<bool()> accepting_;
};

} // namespace velkor::ui
