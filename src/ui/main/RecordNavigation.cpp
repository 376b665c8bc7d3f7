/*
 * Gives the record scroll bar its keys and the window a go-to command. The constructor sets the
 * bar's steps, filters its arrow keys, adds the Ctrl+G and Ctrl+R actions and links chart clicks
 * to the bar's value. GoToRecord asks through the replaceable asker. GoTo resolves the answer with
 * RecordNamed against the selected channel's table, moves the bar and reports on the status line.
 */
#include "ui/main/RecordNavigation.h"

#include "ui/common/CoreText.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/RecordView.h"

#include <QAction>
#include <QDateTime>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace velkor::ui {
namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kTimeTemplate = "2000-01-01 00:00:00";

QDateTime ParseTime(const QString& text) {
    // Only the first 19 characters, the length of the format, are parsed, so a reception time with
    // anything after its seconds still reads.
    return QDateTime::fromString(text.left(19), kTimeFormat);
}

} // namespace

std::optional<QString> DialogRecordAsker::AskRecord(QWidget* parent) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, QStringLiteral("Go to record"),
        QStringLiteral("Record number, or reception time (YYYY-MM-DD HH:MM:SS, a beginning will do):"),
        QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

RecordNavigation::RecordNavigation(QWidget* window, QMenu* fileMenu, QAction* before,
                                   const TelemetryStore& store, const RecordView& view, QScrollBar* bar,
                                   ChannelChart* chart, StatusSink showStatus)
    : QObject(window)
    , window_(window)
    , store_(store)
    , view_(view)
    , bar_(bar)
    , showStatus_(std::move(showStatus))
    , asker_(std::make_unique<DialogRecordAsker>()) {
    // The keys: QScrollBar steps by singleStep and pageStep and goes to its ends with
    // Home and End once it has the focus.
    bar_->setSingleStep(1);
    bar_->setPageStep(kPageStep);
    // StrongFocus lets both Tab and a click give the bar the focus, which its keys need.
    bar_->setFocusPolicy(Qt::StrongFocus);
    // A scroll bar's controls are inverted for the wheel's sake, which also turns its arrow
    // keys around: Right and Left are taken here, the wheel stays as it is.
    bar_->installEventFilter(this);

    goTo_ = new QAction(QStringLiteral("Go to record..."), this);
    goTo_->setObjectName("GoToRecord");
    goTo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    fileMenu->insertAction(before, goTo_);
    connect(goTo_, &QAction::triggered, this, &RecordNavigation::GoToRecord);

    focusBar_ = new QAction(QStringLiteral("Record scroll bar"), this);
    focusBar_->setObjectName("FocusRecordScrollBar");
    focusBar_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    window_->addAction(focusBar_);
    // Ctrl+R only moves the focus; the bar's own keys then do the moving.
    connect(focusBar_, &QAction::triggered, this, [this] { bar_->setFocus(Qt::ShortcutFocusReason); });

    // The clicked record's number goes straight into the bar's value.
    connect(chart, &ChannelChart::RecordClicked, bar_, &QScrollBar::setValue);
}

bool RecordNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare or keypad arrow is taken; with any other modifier the key goes on to the
        // bar's own handling.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Right) {
                // triggerAction steps the value up whatever the inverted controls, so Right always
                // goes to the next record.
                bar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                return true;
            }
            if (key->key() == Qt::Key_Left) {
                bar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void RecordNavigation::GoToRecord() {
    if (const std::optional<QString> input = asker_->AskRecord(window_))
        GoTo(*input);
}

int RecordNavigation::RecordNamed(const RecordTable& table, const QString& input) {
    const int count = table.Count();
    const QString text = input.trimmed();
    if (count == 0 || text.isEmpty())
        return 0;
    // Example: "#42" or "42" names record 42; "900" in a table of 300 records gives 300, and "0"
    // gives 1. At most nine digits keep toInt within int.
    static const QRegularExpression number(QStringLiteral("^#?\\s*(\\d{1,9})$"));
    if (const QRegularExpressionMatch match = number.match(text); match.hasMatch())
        return std::clamp(match.captured(1).toInt(), 1, count);

    // A beginning of a time: the rest from the earliest moment it can mean.
    if (text.size() > 19)
        return 0;
    const QString templ = QString::fromLatin1(kTimeTemplate);
    // Fewer than four characters, not even a whole year, name nothing.
    if (text.size() < 4)
        return 0;
    // The missing tail comes from the template, so a year and month alone becomes the first day of
    // that month at midnight; a text that breaks the format gives an invalid time.
    const QDateTime wanted = ParseTime(text + templ.mid(text.size()));
    if (!wanted.isValid())
        return 0;
    int best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    // Records whose time does not parse are passed over; on an equal distance the earlier record
    // keeps its place, since only a smaller distance replaces it.
    for (int n = 1; n <= count; ++n) {
        const QDateTime received = ParseTime(Latin1Text(table.Record(n)->RxTime));
        if (!received.isValid())
            continue;
        const qint64 distance = std::abs(received.secsTo(wanted));
        if (distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    // Stays 0 when no record's time parses.
    return best;
}

bool RecordNavigation::GoTo(const QString& input) {
    // The table of the selected channel, the one whose records the bar moves through.
    const RecordTable& table = store_.TableOfChannel(view_.SelectedChannel());
    const int n = RecordNamed(table, input);
    if (n == 0) {
        showStatus_(table.Count() == 0
                        ? QStringLiteral("no records to go to")
                        : QStringLiteral("no record for \"%1\": give a record number (1 to %2) or a time "
                                         "YYYY-MM-DD HH:MM:SS")
                              .arg(input.trimmed().left(40))
                              .arg(table.Count()));
        return false;
    }
    bar_->setValue(n);
    const TelemetryRecord* record = table.Record(n);
    showStatus_(QStringLiteral("record %1 of %2, received %3")
                    .arg(n)
                    .arg(table.Count())
                    .arg(record->RxTime.empty() ? QStringLiteral("(no time)") : Latin1Text(record->RxTime)));
    return true;
}

} // namespace velkor::ui
