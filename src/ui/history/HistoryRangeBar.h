#pragma once

#include "ui/history/HistorySpan.h"

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QSpinBox;

namespace velkor::ui {

// The History window's range row: the presets (last pass, last 24 h, 7 days, 30 days, all,
// follow the last hours) with the hours that Follow shows, and a custom UTC from/to with a
// button to show it. The from/to boxes always show the range
// on view, so a zoom or pan can be refined by typing.
class HistoryRangeBar : public QWidget {
    Q_OBJECT

public:
    explicit HistoryRangeBar(QWidget* parent = nullptr);

    HistoryPreset Preset() const;
    // Selects a preset without signals.
    void SetPreset(HistoryPreset preset);
    // The range on view, into the from/to boxes, without signals.
    void ShowSpan(const HistorySpan& span);
    // What the from/to boxes hold.
    HistorySpan TypedSpan() const;
    // The hours that Follow shows; setting them sends no signal.
    int FollowHours() const;
    void SetFollowHours(int hours);
    static QString PresetName(HistoryPreset preset);

    QComboBox* Presets() const { return presets_; }
    QDateTimeEdit* FromBox() const { return from_; }
    QDateTimeEdit* ToBox() const { return to_; }
    QPushButton* ShowButton() const { return show_; }
    QSpinBox* FollowHoursBox() const { return followHours_; }

signals:
    void PresetChosen(HistoryPreset preset);
    void CustomChosen(const HistorySpan& span);

private:
    QComboBox* presets_ = nullptr;
    QSpinBox* followHours_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QPushButton* show_ = nullptr;
};

} // namespace velkor::ui
