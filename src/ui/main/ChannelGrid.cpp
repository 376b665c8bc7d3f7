/*
 * Builds and updates the widgets of the two telemetry pages. Two fixed tables give each channel a
 * page, a row and a column, and the twip constants below turn those into places. The constructor
 * runs in a fixed order: it builds the cells, then both timestamp rows, then the captions, and
 * makes the selection mark last. After that, ShowValue records each channel's limit level in
 * levels_ and recolours its box through ApplyLook. HighlightValue moves selected_ and the frame,
 * and MarkPages reads levels_ and pageOf_ to flag each tab that has a channel in alarm.
 */
#include "ui/main/ChannelGrid.h"

#include "ui/common/CoreText.h"
#include "ui/common/LimitLook.h"
#include "ui/common/Twips.h"
#include "ui/common/ValueFit.h"
#include "ui/common/WindowLook.h"
#include "ui/main/SelectionMark.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace velkor::ui {
namespace {

// Each page table holds 14 × 3 = 42 slots. Between them the two tables hold every channel from 0
// to 83 exactly once.
constexpr int kRows = 14;
constexpr int kColumns = 3;
using PageTable = std::array<std::array<int, kColumns>, kRows>;

// Channel numbers by row and column. The page of a channel is a matter of layout only:
// six kind-1 channels stand on the first page.
constexpr PageTable kTelemetry0Page{{
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},
    {10, 11, 12},
    {14, 15, 16},
    {9, 13, 28},
    {25, 26, 27},
    {17, 18, 19},
    {20, 22, 24},
    {29, 21, 23},
    {36, 38, 40},
    {44, 37, 39},
    {30, 31, 32},
    {33, 34, 35},
}};

// The second page's rows are not in ascending order either: row 3 reads 52, 51, 50, so a cell's
// place can only be found by looking it up, not computed.
constexpr PageTable kTelemetry1Page{{
    {41, 42, 43},
    {45, 46, 47},
    {48, 49, 64},
    {52, 51, 50},
    {55, 54, 53},
    {58, 57, 56},
    {61, 60, 59},
    {62, 63, 65},
    {67, 66, 68},
    {70, 69, 71},
    {73, 72, 74},
    {76, 75, 77},
    {79, 78, 80},
    {82, 81, 83},
}};

// Places in twips, from the tab control's corner.
constexpr std::array<int, kColumns> kColumnLeft{120, 3600, 7080};
// Row r starts at 480 + 240·r twips. The last row, 13, starts at 3600, and the timestamp row at
// 3960 lies below it.
constexpr int kFirstRowTop = 480;
constexpr int kRowPitch = 240;
constexpr int kValueHeight = 285;
// Value and unit sit at fixed offsets from the column's left edge. With a value width of 735, the
// box ends at left + 2775, just short of the unit label at left + 2880.
constexpr int kValueOffset = 2040;
constexpr int kUnitOffset = 2880;
// Below the last row's cells, which start at 3600 and are 255 high.
constexpr int kTimestampTop = 3960;

// A horizontal span in twips for one timestamp label.
struct LabelPlace {
    int left;
    int width;
};
// One span each for the EPS, COM and OBC labels, in the order stamps_ stores them.
constexpr std::array<LabelPlace, 3> kTimestampPlaces{{{360, 3375}, {3840, 3255}, {7320, 3135}}};

} // namespace

// Searches the first page's table and then the second, row by row, and returns the first slot
// holding the channel.
ChannelGrid::Cell ChannelGrid::CellOf(int channel) {
    for (const auto& [table, page] : {std::pair{&kTelemetry0Page, TelemetryTabs::Telemetry0},
                                      std::pair{&kTelemetry1Page, TelemetryTabs::Telemetry1}}) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                // Compares every slot against the channel number, because no formula maps a
                // channel to a slot.
                if ((*table)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == channel)
                    return {page, row, column};
            }
        }
    }
    // A channel found in neither table comes back on the first page with row and column -1.
    return {TelemetryTabs::Telemetry0, -1, -1};
}

// The order matters: the group must exist before BuildCell adds buttons to it, and
// InitChannelCaptions needs the option buttons and unit labels that BuildCell stores.
ChannelGrid::ChannelGrid(TelemetryTabs& tabs)
    : tabs_(tabs)
    , group_(new QButtonGroup(tabs.PageWidget(TelemetryTabs::Telemetry0))) {
    // With an exclusive group, checking a button on either page unchecks the one checked before,
    // so only one channel is ever checked.
    group_->setExclusive(true);
    for (int channel = 0; channel < kChannelCount; ++channel)
        BuildCell(tabs, channel);
    BuildTimestampRow(tabs, RecordKind::Kind0);
    BuildTimestampRow(tabs, RecordKind::Kind1);
    InitChannelCaptions();
    mark_ = new SelectionMark(tabs.PageWidget(TelemetryTabs::Telemetry0));
}

// Example: channel 9 sits on the first page at row 5, column 0. That gives left 120 and top 480 +
// 1200 = 1680, the value box at 2160 and the unit label at 3000.
void ChannelGrid::BuildCell(const TelemetryTabs& tabs, int channel) {
    const Cell cell = CellOf(channel);
    const int left = kColumnLeft[static_cast<std::size_t>(cell.column)];
    const int top = kFirstRowTop + kRowPitch * cell.row;
    const auto index = static_cast<std::size_t>(channel);
    // MarkPages reads this entry later to learn which tab to flag.
    pageOf_[index] = cell.page;

    auto* option = new QRadioButton;
    option->setObjectName(QString("Option1(%1)").arg(channel));
    option->setFocusPolicy(Qt::TabFocus);
    tabs.Place(option, cell.page, TwipsRect(left, top, 1935, 255));
    // Each button's id is its channel number, so the group's id signals hand over the channel
    // directly.
    group_->addButton(option, channel);
    options_[index] = option;

    auto* value = new QLineEdit;
    value->setObjectName(QString("Text1(%1)").arg(channel));
    value->setReadOnly(true);
    // The box below covers this one's lowest 3 pixels (boxes are 19 pixels high on a
    // 16-pixel pitch): centre the text in the part that stays visible.
    value->setTextMargins(0, 0, 0, Px(kValueHeight - kRowPitch) + 1);
    // This grey start matches ApplyLook's rule for the time before anything is selected, so the
    // first ApplyLook on a normal box changes nothing.
    WindowLook::SetBackground(value, WindowLook::WindowGrey());
    tabs.Place(value, cell.page, TwipsRect(left + kValueOffset, top, 735, kValueHeight));
    values_[index] = value;

    auto* unit = new QLabel;
    unit->setTextFormat(Qt::PlainText);
    unit->setObjectName(QString("Label2(%1)").arg(channel));
    tabs.Place(unit, cell.page, TwipsRect(left + kUnitOffset, top, 375, 255));
    units_[index] = unit;
}

// For kind 0 this makes Label4 to Label6 on the first page; for kind 1, Label7 to Label9 on the
// second.
void ChannelGrid::BuildTimestampRow(const TelemetryTabs& tabs, RecordKind kind) {
    const int firstNumber = kind == RecordKind::Kind0 ? 4 : 7;
    const TelemetryTabs::Page page =
        kind == RecordKind::Kind0 ? TelemetryTabs::Telemetry0 : TelemetryTabs::Telemetry1;
    for (std::size_t i = 0; i < kTimestampPlaces.size(); ++i) {
        auto* label = new QLabel;
        // The clocks' texts come from the recording: shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QString("Label%1").arg(firstNumber + static_cast<int>(i)));
        tabs.Place(label, page,
                   TwipsRect(kTimestampPlaces[i].left, kTimestampTop, kTimestampPlaces[i].width, 255));
        // Slot 0 holds EPS, slot 1 COM and slot 2 OBC, the order the timestamp getters read back.
        stamps_[Index(kind)][i] = label;
    }
}

// Fills the cells made by BuildCell, so it must run after them. The catalogue's texts are decoded
// as Latin-1.
void ChannelGrid::InitChannelCaptions() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const std::string_view caption = ChannelCatalogue::Caption(channel);
        const std::string_view unit = ChannelCatalogue::Unit(channel);
        Option(channel)->setText(Latin1Text(caption));
        Unit(channel)->setText(Latin1Text(unit));
    }
}

// Each box gets empty text and the level of a default LimitVerdict. Because ShowValue itself never
// touches the tabs, MarkPages runs afterwards to bring the tab marks into line.
void ChannelGrid::ClearValues() {
    for (int channel = 0; channel < kChannelCount; ++channel)
        ShowValue(channel, QString(), LimitVerdict{});
    MarkPages();
}

// Only the old and new boxes need recolouring. On the first selection (before < 0), every box is
// recoloured, because the grey start-up rule in ApplyLook stops applying to all of them. Selecting
// the same channel again leads to a single ApplyLook, which changes nothing.
void ChannelGrid::HighlightValue(int selectedChannel) {
    const int before = std::exchange(selected_, selectedChannel);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (channel == before || channel == selectedChannel || before < 0)
            ApplyLook(channel);
    }
    // Each box but the last row's is covered at its foot by the box below: the frame goes
    // round the part in view.
    QLineEdit* box = Value(selectedChannel);
    // The frame height drops Px(285 − 240), the part of the box hidden under the box below it.
    mark_->Frame(box, box->height() - Px(kValueHeight - kRowPitch));
}

// The level must be stored before ApplyLook runs, because ApplyLook reads it back through
// Level(channel).
void ChannelGrid::ShowValue(int channel, const QString& text, const LimitVerdict& verdict) {
    levels_[static_cast<std::size_t>(channel)] = verdict.level;
    ApplyLook(channel);
    ValueFit::Show(Value(channel), text, Unit(channel)->text(), QString::fromStdString(verdict.limit),
                   LimitLook::Bold(verdict.level));
}

// Chooses the box's colours from its stored level and whether it is the selected channel.
void ChannelGrid::ApplyLook(int channel) {
    QLineEdit* box = Value(channel);
    const LimitLevel level = Level(channel);
    // Until the first selection the boxes keep the window's grey, as at start-up.
    const QColor background = level == LimitLevel::Normal && selected_ < 0
                                  ? WindowLook::WindowGrey()
                                  : LimitLook::Background(level, channel == selected_);
    // The text colour depends only on the level, never on the selection.
    const QColor text = LimitLook::Text(level);
    const QPalette& now = box->palette();
    // A palette change repaints and re-polishes the box: skip the boxes already right.
    if (now.color(QPalette::Base) == background && now.color(QPalette::Text) == text)
        return;
    // Copying the current palette keeps every other role. Base, Window and Button all get the same
    // colour, so the box looks alike whichever role the style paints its face with.
    QPalette palette = now;
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
}

// Both tabs are set every time, so a page whose last alarm has gone is unmarked. The flag array is
// indexed by each channel's page value.
void ChannelGrid::MarkPages() {
    std::array<bool, 2> alarm{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (Level(channel) == LimitLevel::Alarm)
            alarm[static_cast<std::size_t>(pageOf_[static_cast<std::size_t>(channel)])] = true;
    }
    tabs_.MarkAlarm(TelemetryTabs::Telemetry0, alarm[0]);
    tabs_.MarkAlarm(TelemetryTabs::Telemetry1, alarm[1]);
}

} // namespace velkor::ui
