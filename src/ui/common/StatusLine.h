#pragma once

#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <vector>

class QMenuBar;
class QPlainTextEdit;
class QDialog;

namespace velkor::ui {

// Text4: the status line. Its text is the whole message, or the short form of one too long
// for it; a message wider than the line shows its beginning with an ellipsis, and the whole
// of it in the tool tip. Every message of the session is kept, whole, with its time for
// View > Messages, except passing texts such as the frame counts of a live connection, which
// only update what the line shows.
class StatusLine : public QLineEdit {
    Q_OBJECT

public:
    struct Entry {
        QDateTime time;
        QString text;
    };

    explicit StatusLine(QWidget* parent);

    // A message whose whole text would not fit the line: the line shows shown, the tool tip
    // and View > Messages the whole.
    void ShowMessage(const QString& shown, const QString& whole);

    const std::vector<Entry>& History() const { return history_; }
    // One line per message: "HH:MM:SS  text".
    QStringList HistoryLines() const;
    // Whether the line shows an elided text.
    bool Elided() const;
    // Shows text without keeping it for View > Messages.
    void ShowPassing(const QString& text);

signals:
    // A message was kept.
    void recorded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Record(const QString& text);
    std::vector<Entry> history_;
    bool passing_ = false;
    QString whole_; // while ShowMessage sets the text
};

// View > Messages: the status messages of the session in a read-only, copyable list, which
// opens on its newest line, scrolled to the left edge where the times are.
class MessagesWindow : public QObject {
    Q_OBJECT

public:
    MessagesWindow(QWidget* window, QMenuBar* menuBar, const StatusLine* statusLine);
    QAction* Action() const { return action_; }
    void Open();
    // The window's list (nullptr before the first Open).
    QPlainTextEdit* List() const { return list_; }

private:
    void Refresh();
    void ShowNewest();
    QWidget* window_;
    const StatusLine* statusLine_;
    QAction* action_ = nullptr;
    QDialog* dialog_ = nullptr;
    QPlainTextEdit* list_ = nullptr;
};

} // namespace velkor::ui
