#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkor::ui {

// The History window's channel list: the 84 channels under their beacon kind and subsystem
// (EPS, COM, OBC), each with a check box, and a filter box above that hides the channels
// whose number or caption does not hold its text. At most kMaxChannels are ticked at once.
class HistoryChannelPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 4;

    explicit HistoryChannelPicker(QWidget* parent = nullptr);

    // The ticked channels in the order they were ticked.
    const std::vector<int>& Channels() const { return channels_; }
    // Ticks these channels (the first kMaxChannels valid ones) and no other, without signals.
    void SetChannels(const std::vector<int>& channels);
    void SetFilter(const QString& text);
    // Whether a channel's row is shown under the filter.
    bool IsListed(int channel) const;

    // "EPS", "COM" or "OBC": the section of its beacon that carries the channel.
    static QString SubsystemOf(int channel);
    // "Battery Volt (mV)", as the main window captions its chart; the caption alone when the
    // unit is empty or blank.
    static QString Label(int channel);

    QLineEdit* FilterBox() const { return filter_; }
    QTreeWidget* Tree() const { return tree_; }

signals:
    void ChannelsChanged();
    // A tick that would have made one channel too many, in words for the status line.
    void Refused(const QString& reason);

private:
    void Build();
    void ItemChanged(QTreeWidgetItem* item);
    void ApplyFilter();

    QLineEdit* filter_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> items_; // by channel
    std::vector<int> channels_;
    bool updating_ = false;
};

} // namespace velkor::ui
