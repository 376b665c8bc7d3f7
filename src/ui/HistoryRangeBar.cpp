/*
 * Builds the History window's range bar: a preset combo box, two UTC time boxes and a Show button.
 * Choosing a preset emits PresetChosen, or CustomChosen with the typed span when the choice is
 * Custom. Show switches the combo to Custom and emits CustomChosen. SetPreset and ShowSpan let the
 * window update the controls while the controls' signals are blocked.
 */
#include "ui/HistoryRangeBar.h"

#include "ui/UtcTimeEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeZone>

namespace velkor::ui {
namespace {

// The order here is the order of the combo box items. Each item stores its preset's enum value as
// data, which Preset and SetPreset look up.
constexpr HistoryPreset kPresets[] = {HistoryPreset::LastPass,  HistoryPreset::Last24Hours,
                                      HistoryPreset::Last7Days, HistoryPreset::Last30Days,
                                      HistoryPreset::All,       HistoryPreset::Custom};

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
    from_ = MakeTimeBox(this, "HistoryFrom");
    to_ = MakeTimeBox(this, "HistoryTo");
    show_ = new QPushButton("Show", this);
    show_->setObjectName("HistoryShowRange");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Range:", this));
    layout->addWidget(presets_);
    layout->addSpacing(12);
    layout->addWidget(new QLabel("From (UTC):", this));
    layout->addWidget(from_);
    layout->addWidget(new QLabel("to:", this));
    layout->addWidget(to_);
    layout->addWidget(show_);
    layout->addStretch(1);

    // Qt emits activated only for the user's choice, so SetPreset's changes never emit
    // PresetChosen or CustomChosen from here.
    connect(presets_, &QComboBox::activated, this, [this] {
        if (Preset() == HistoryPreset::Custom)
            emit CustomChosen(TypedSpan());
        else
            emit PresetChosen(Preset());
    });
    connect(show_, &QPushButton::clicked, this, [this] {
        // Pressing Show makes the typed range a custom one, so the combo shows Custom before the
        // span is emitted.
        SetPreset(HistoryPreset::Custom);
        emit CustomChosen(TypedSpan());
    });
}

QString HistoryRangeBar::PresetName(HistoryPreset preset) {
    switch (preset) {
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
    // Custom, and any value outside the enum, both fall through to this name.
    return "Custom";
}

HistoryPreset HistoryRangeBar::Preset() const {
    return static_cast<HistoryPreset>(presets_->currentData().toInt());
}

void HistoryRangeBar::SetPreset(HistoryPreset preset) {
    const QSignalBlocker blocker(presets_);
    // A preset missing from the list gives index -1, which leaves no item selected.
    presets_->setCurrentIndex(presets_->findData(static_cast<int>(preset)));
}

void HistoryRangeBar::ShowSpan(const HistorySpan& span) {
    const QSignalBlocker fromBlocker(from_);
    const QSignalBlocker toBlocker(to_);
    // Seconds are read as UTC: 86400 shows 1970-01-02 00:00:00.
    from_->setDateTime(QDateTime::fromSecsSinceEpoch(span.from, QTimeZone::utc()));
    to_->setDateTime(QDateTime::fromSecsSinceEpoch(span.to, QTimeZone::utc()));
}

HistorySpan HistoryRangeBar::TypedSpan() const {
    return {from_->dateTime().toSecsSinceEpoch(), to_->dateTime().toSecsSinceEpoch()};
}

} // namespace velkor::ui
