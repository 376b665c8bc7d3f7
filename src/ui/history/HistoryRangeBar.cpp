/*
 * Builds the History window's range row from a preset list, a Follow hours box, two UTC time boxes
 * and a Show button, and turns what the user does into two signals: PresetChosen for a named
 * preset and CustomChosen with the span typed in the boxes. The setters SetPreset, ShowSpan and
 * SetFollowHours block the widget's signals, so the window can mirror its own state into the row
 * without its handlers running again. Each list item carries its preset's enum number as data,
 * which Preset and SetPreset map back and forth.
 */
#include "ui/history/HistoryRangeBar.h"

#include "ui/history/UtcTimeEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeZone>

namespace velkor::ui {
namespace {

// The order of the items in the list; each item's data is the enum number, so this order need not
// follow the enum's.
constexpr HistoryPreset kPresets[] = {
    HistoryPreset::LastPass, HistoryPreset::Last24Hours, HistoryPreset::Last7Days, HistoryPreset::Last30Days,
    HistoryPreset::All,      HistoryPreset::Follow,      HistoryPreset::Custom};
// A pass or two up to a week of them.
constexpr int kMostFollowHours = 7 * 24;
// The hours Follow shows before any stored setting replaces them.
constexpr int kFirstFollowHours = 6;

// A UtcTimeEdit handed back as a plain QDateTimeEdit; the object name lets each box be found by
// name.
QDateTimeEdit* MakeTimeBox(QWidget* parent, const char* name) {
    auto* box = new UtcTimeEdit(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

HistoryRangeBar::HistoryRangeBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName("HistoryRangeBar");
    presets_ = new QComboBox(this);
    presets_->setObjectName("HistoryPreset");
    for (const HistoryPreset preset : kPresets)
        presets_->addItem(PresetName(preset), static_cast<int>(preset));
    followHours_ = new QSpinBox(this);
    followHours_->setObjectName("HistoryFollowHours");
    // Follow can show from one hour up to 168 hours (seven days).
    followHours_->setRange(1, kMostFollowHours);
    followHours_->setValue(kFirstFollowHours);
    followHours_->setPrefix("last ");
    followHours_->setSuffix(" h");
    followHours_->setKeyboardTracking(false); // one drawing for "12", not one for "1" as well
    followHours_->setToolTip("The hours up to now that Follow shows");
    from_ = MakeTimeBox(this, "HistoryFrom");
    to_ = MakeTimeBox(this, "HistoryTo");
    show_ = new QPushButton("Show", this);
    show_->setObjectName("HistoryShowRange");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Range:", this));
    layout->addWidget(presets_);
    layout->addWidget(followHours_);
    layout->addSpacing(12);
    layout->addWidget(new QLabel("From (UTC):", this));
    layout->addWidget(from_);
    layout->addWidget(new QLabel("to:", this));
    layout->addWidget(to_);
    layout->addWidget(show_);
    layout->addStretch(1);

    // activated comes only from the user, so SetPreset's change of index never lands here;
    // choosing Custom in the list shows at once whatever the time boxes hold.
    connect(presets_, &QComboBox::activated, this, [this] {
        if (Preset() == HistoryPreset::Custom)
            emit CustomChosen(TypedSpan());
        else
            emit PresetChosen(Preset());
    });
    // Turning the hours switches the row to Follow whatever preset was on, so the new hours take
    // effect at once; SetFollowHours blocks this.
    connect(followHours_, &QSpinBox::valueChanged, this, [this] {
        SetPreset(HistoryPreset::Follow);
        emit PresetChosen(HistoryPreset::Follow);
    });
    // The preset becomes Custom before the signal goes out, so the list already says Custom when
    // the window handles the typed span.
    connect(show_, &QPushButton::clicked, this, [this] {
        SetPreset(HistoryPreset::Custom);
        emit CustomChosen(TypedSpan());
    });
}

// Custom leaves the switch for the shared return, as does any number the enum does not name.
QString HistoryRangeBar::PresetName(HistoryPreset preset) {
    switch (preset) {
    case HistoryPreset::Follow:
        return "Follow";
    case HistoryPreset::LastPass:
        return "Last pass";
    case HistoryPreset::Last24Hours:
        return "Last 24 h";
    case HistoryPreset::Last7Days:
        return "Last 7 days";
    case HistoryPreset::Last30Days:
        return "Last 30 days";
    case HistoryPreset::All:
        return "All";
    case HistoryPreset::Custom:
        break;
    }
    return "Custom";
}

HistoryPreset HistoryRangeBar::Preset() const {
    // The data is the int that addItem stored; with no current item toInt gives 0, which is
    // LastPass.
    return static_cast<HistoryPreset>(presets_->currentData().toInt());
}

void HistoryRangeBar::SetPreset(HistoryPreset preset) {
    const QSignalBlocker blocker(presets_);
    // findData gives -1 for a number with no item, and index -1 leaves the list with no selection.
    presets_->setCurrentIndex(presets_->findData(static_cast<int>(preset)));
}

void HistoryRangeBar::ShowSpan(const HistorySpan& span) {
    const QSignalBlocker fromBlocker(from_);
    const QSignalBlocker toBlocker(to_);
    // The boxes show the half-open end as it is: a span ending one second after the last beacon
    // shows that later second in the to box.
    from_->setDateTime(QDateTime::fromSecsSinceEpoch(span.from, QTimeZone::utc()));
    to_->setDateTime(QDateTime::fromSecsSinceEpoch(span.to, QTimeZone::utc()));
}

int HistoryRangeBar::FollowHours() const {
    return followHours_->value();
}

void HistoryRangeBar::SetFollowHours(int hours) {
    const QSignalBlocker blocker(followHours_);
    followHours_->setValue(hours);
}

HistorySpan HistoryRangeBar::TypedSpan() const {
    // The order of the two times is not checked here; the window refuses a span whose end is not
    // after its start.
    return {from_->dateTime().toSecsSinceEpoch(), to_->dateTime().toSecsSinceEpoch()};
}

} // namespace velkor::ui
