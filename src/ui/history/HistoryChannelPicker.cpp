/*
 * A checkable tree of channels, grouped by beacon kind and subsystem, under a filter box. Build
 * creates every group and channel row once and keeps each channel row in items_ at its channel
 * number. SetChannels and ItemChanged keep channels_, the tick order, in step with the check
 * boxes, and updating_ stops check changes made by the code from being taken as the user's ticks.
 * ApplyFilter only hides and shows rows; it never changes what is ticked.
 */
#include "ui/history/HistoryChannelPicker.h"

#include "model/ChannelCatalogue.h"
#include "ui/common/CoreText.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velkor::ui {
namespace {

// The three sections of each beacon kind, by their first channel.
struct Section {
    // Both bounds are inclusive.
    int first;
    int last;
    const char* subsystem;
};
// The ranges run from 0 to 83 with no gap or overlap, so each channel gets exactly one row and one
// section.
constexpr Section kSections[] = {
    {0, 22, "EPS"}, {23, 27, "COM"}, {28, 35, "OBC"}, {36, 60, "EPS"}, {61, 72, "COM"}, {73, 83, "OBC"},
};

} // namespace

HistoryChannelPicker::HistoryChannelPicker(QWidget* parent)
    : QWidget(parent) {
    setObjectName("HistoryChannelPicker");
    Build();
}

QString HistoryChannelPicker::SubsystemOf(int channel) {
    // A channel outside every range gives an empty string.
    for (const Section& section : kSections) {
        if (channel >= section.first && channel <= section.last)
            return QString::fromLatin1(section.subsystem);
    }
    return {};
}

QString HistoryChannelPicker::Label(int channel) {
    const QString caption = Latin1Text(ChannelCatalogue::Caption(channel));
    const QString unit = Latin1Text(ChannelCatalogue::Unit(channel)).trimmed();
    // A caption "Battery Volt" with the unit " mV " gives "Battery Volt (mV)".
    return unit.isEmpty() ? caption : caption + " (" + unit + ")";
}

void HistoryChannelPicker::Build() {
    filter_ = new QLineEdit(this);
    filter_->setObjectName("HistoryFilter");
    filter_->setPlaceholderText("Filter channels");
    filter_->setClearButtonEnabled(true);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("HistoryChannels");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setUniformRowHeights(true);

    // SetChannels and IsListed dereference items_[channel] for valid channels, so the loop below
    // must set each slot.
    items_.assign(kChannelCount, nullptr);
    for (const Section& section : kSections) {
        // A group's kind number comes from the table of its first channel.
        const int kind = static_cast<int>(ChannelCatalogue::TableOf(section.first));
        auto* group = new QTreeWidgetItem(
            tree_, {QString("Kind %1 - %2").arg(kind).arg(QString::fromLatin1(section.subsystem))});
        // Groups are enabled but neither checkable nor selectable, so clicking one ticks nothing.
        group->setFlags(Qt::ItemIsEnabled);
        for (int channel = section.first; channel <= section.last; ++channel) {
            // The number is padded to two characters, so " 7" and "42" line up.
            auto* item = new QTreeWidgetItem(group, {QString("%1  %2").arg(channel, 2).arg(Label(channel))});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(0, Qt::Unchecked);
            // Only channel rows carry UserRole data; ItemChanged uses its absence to ignore group
            // rows.
            item->setData(0, Qt::UserRole, channel);
            items_[static_cast<std::size_t>(channel)] = item;
        }
        group->setExpanded(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filter_);
    layout->addWidget(tree_);
    connect(filter_, &QLineEdit::textChanged, this, &HistoryChannelPicker::ApplyFilter);
    connect(tree_, &QTreeWidget::itemChanged, this, &HistoryChannelPicker::ItemChanged);
}

void HistoryChannelPicker::SetChannels(const std::vector<int>& channels) {
    // While updating_ is set, the itemChanged signals caused by the setCheckState calls below are
    // ignored, so no ChannelsChanged is emitted.
    updating_ = true;
    channels_.clear();
    for (const int channel : channels) {
        // Invalid channels, repeats and those past the limit are dropped: {5, 5, 1, 2, 3, 4} gives
        // {5, 1, 2, 3}.
        if (ChannelCatalogue::IsValid(channel) && static_cast<int>(channels_.size()) < kMaxChannels &&
            std::find(channels_.begin(), channels_.end(), channel) == channels_.end())
            channels_.push_back(channel);
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const bool ticked = std::find(channels_.begin(), channels_.end(), channel) != channels_.end();
        items_[static_cast<std::size_t>(channel)]->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    updating_ = false;
}

void HistoryChannelPicker::ItemChanged(QTreeWidgetItem* item) {
    // itemChanged also fires for text and other data changes, so the check state is compared with
    // channels_ and a row already listed is not added twice.
    if (updating_ || !item->data(0, Qt::UserRole).isValid())
        return;
    const int channel = item->data(0, Qt::UserRole).toInt();
    const auto place = std::find(channels_.begin(), channels_.end(), channel);
    if (item->checkState(0) == Qt::Checked) {
        if (place != channels_.end())
            return;
        // A fifth tick is undone under updating_, so the itemChanged this raises returns at once
        // instead of being handled as an untick.
        if (static_cast<int>(channels_.size()) >= kMaxChannels) {
            updating_ = true;
            item->setCheckState(0, Qt::Unchecked);
            updating_ = false;
            emit Refused(QString("At most %1 channels at once: untick one before adding %2")
                             .arg(kMaxChannels)
                             .arg(Label(channel)));
            return;
        }
        channels_.push_back(channel);
    } else {
        if (place == channels_.end())
            return;
        channels_.erase(place);
    }
    // Emitted only when channels_ has actually gained or lost a channel.
    emit ChannelsChanged();
}

void HistoryChannelPicker::SetFilter(const QString& text) {
    // setText raises textChanged, and so runs ApplyFilter, only when the text differs from what
    // the box holds.
    filter_->setText(text);
}

bool HistoryChannelPicker::IsListed(int channel) const {
    return ChannelCatalogue::IsValid(channel) && !items_[static_cast<std::size_t>(channel)]->isHidden();
}

void HistoryChannelPicker::ApplyFilter() {
    const QString text = filter_->text().trimmed();
    for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree_->topLevelItem(g);
        // The group's own name counts too: "OBC" or "Kind 1" lists a whole section.
        const bool groupMatches = group->text(0).contains(text, Qt::CaseInsensitive);
        int shown = 0;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            const bool match =
                text.isEmpty() || groupMatches || item->text(0).contains(text, Qt::CaseInsensitive);
            item->setHidden(!match);
            shown += match ? 1 : 0;
        }
        // A group with no matching row is hidden as a whole, e.g. for the text "xyz".
        group->setHidden(shown == 0);
    }
}

} // namespace velkor::ui
