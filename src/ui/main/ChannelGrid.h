#pragma once

#include "limits/ChannelLimit.h"
#include "model/ChannelCatalogue.h"
#include "model/RecordTable.h"
#include "ui/main/TelemetryTabs.h"

#include <QColor>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace velkor::ui {
class SelectionMark;
}

namespace velkor::ui {

// The content of the two telemetry pages: one cell per channel (option button Option1(c),
// value box Text1(c), unit label Label2(c)) in a grid of 3 columns and 14 rows per page,
// and under the grid the row of the three timestamp labels of the page's table.
class ChannelGrid {
public:
    // Where a channel's cell stands.
    struct Cell {
        TelemetryTabs::Page page;
        int row;
        int column;
    };
    static Cell CellOf(int channel);

    explicit ChannelGrid(TelemetryTabs& tabs);

    QRadioButton* Option(int channel) const { return options_.at(static_cast<std::size_t>(channel)); }
    QLineEdit* Value(int channel) const { return values_.at(static_cast<std::size_t>(channel)); }
    QLabel* Unit(int channel) const { return units_.at(static_cast<std::size_t>(channel)); }
    // The option buttons of both pages as one exclusive group; a button's id is its channel.
    QButtonGroup* Options() const { return group_; }

    // The EPS, COM and OBC timestamp labels of one table: Label4..Label6 for kind 0 (page
    // "Telemetry 0"), Label7..Label9 for kind 1 (page "Telemetry 1").
    QLabel* EpsTimestamp(RecordKind kind) const { return stamps_[Index(kind)][0]; }
    QLabel* ComTimestamp(RecordKind kind) const { return stamps_[Index(kind)][1]; }
    QLabel* ObcTimestamp(RecordKind kind) const { return stamps_[Index(kind)][2]; }

    // Option captions and unit texts from the channel catalogue.
    void InitChannelCaptions();
    void ClearValues();
    // The selected channel's box pale yellow, every other one white, unless out of limits;
    // the selected box framed in any case.
    void HighlightValue(int selectedChannel);
    const SelectionMark* Mark() const { return mark_; }
    // A value with its verdict: amber or red and bold when out of limits, the limit in the
    // tool tip. Only a box whose look changes is touched.
    void ShowValue(int channel, const QString& text, const LimitVerdict& verdict);
    LimitLevel Level(int channel) const { return levels_.at(static_cast<std::size_t>(channel)); }
    // Marks the tab of each telemetry page that has a channel in alarm.
    void MarkPages();

private:
    static std::size_t Index(RecordKind kind) { return kind == RecordKind::Kind0 ? 0 : 1; }
    void BuildCell(const TelemetryTabs& tabs, int channel);
    void BuildTimestampRow(const TelemetryTabs& tabs, RecordKind kind);
    void ApplyLook(int channel);

    TelemetryTabs& tabs_;
    std::array<QRadioButton*, kChannelCount> options_{};
    std::array<QLineEdit*, kChannelCount> values_{};
    std::array<QLabel*, kChannelCount> units_{};
    std::array<std::array<QLabel*, 3>, 2> stamps_{};
    std::array<TelemetryTabs::Page, kChannelCount> pageOf_{};
    std::array<LimitLevel, kChannelCount> levels_{};
    int selected_ = -1;
    QButtonGroup* group_ = nullptr;
    SelectionMark* mark_ = nullptr;
};

} // namespace velkor::ui
