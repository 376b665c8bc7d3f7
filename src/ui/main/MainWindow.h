#pragma once

#include "intake/FrameDispatcher.h"
#include "limits/LimitsFile.h"
#include "live/Clock.h"
#include "model/TelemetryStore.h"
#include "share/ShareSettings.h"
#include "ui/common/ConnectionPicker.h"
#include "ui/common/DesktopNotifier.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/ProcessLauncher.h"
#include "ui/common/RecordingPicker.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace velkor::ui {

class AlarmBoard;
class AlarmIndicator;
struct AlarmEntry;
class ArchiveImportCommand;
class BottomBar;
class ChannelChart;
class ChannelGrid;
class ChartFrame;
class DebugListingView;
class HistoryWindow;
class MessagesWindow;
class LiveAlarms;
class LiveArchiveFeed;
class LiveCommand;
class LiveMqttFeed;
struct SharingChoice;
class SharingFeed;
class SharingIndicator;
class OpenCommand;
class RecordNavigation;
class RecordView;
class SnapshotCommand;
class TelemetryTabs;

// Form1, the program's one working window: the channel grid on two tab pages and the debug
// listing on a third, the chart of the selected channel, the status line, the record
// counter and scroll bar. It owns the run's record tables and frame dispatcher; the
// building of its parts and the commands live in classes of their own.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kCaption = "Velkor24 Telemetry Decoder (MORVEK)";

    // What the window uses of the world; every empty entry takes the real thing.
    struct Services {
        QString programFolder;                              // where conf.ini is looked for
        std::unique_ptr<RecordingPicker> picker;            // the open command's file dialog
        std::unique_ptr<MessagePresenter> messages;         // message boxes
        std::unique_ptr<ProcessLauncher> launcher;          // starts the picture converter
        QString converterProgram;                           // the converter's name, "nconvert"
        std::unique_ptr<ConnectionPicker> connectionPicker; // the Live menu's connect dialog
        std::unique_ptr<DesktopNotifier> notifier;          // live alarms outside the window
        const Clock* clock = nullptr;                       // live mode's time; must outlive the window
        ShareTiming shareTiming;                            // the pace of sharing's deliveries
    };

    MainWindow();
    explicit MainWindow(Services services);
    ~MainWindow() override;

    // Commands, as the menus, the option buttons and the scroll bar run them.
    void OpenRecordings();
    void OpenPaths(const QStringList& paths);
    void SelectChannel(int channel);
    void HScroll1_Change();
    void WriteTlmReport();
    void WriteCsvTable();
    void TakeSnapshot();
    void ShowInfo();
    // Archive > Add Opened Recordings: what the last open command loaded, into the archive.
    void AddOpenedRecordings();
    // Archive > History...: opens the History window on the archive, or raises it.
    void ShowHistory();
    // Live > Sharing...: the dialog, then ApplySharing with what it chose.
    void EditSharing();
    // Takes the sharing and MQTT choice at once; the status line says what runs or why not.
    void ApplySharing(const SharingChoice& choice);
    // Live > Share Opened Recordings: the beacons of what the last open command loaded.
    void ShareOpenedRecordings();
    // Goes to the record of channel's table received at that UTC second, when the loaded file
    // holds one; else says so on the status line. What an alarm chosen in History asks.
    void GoToReceptionTime(int channel, qint64 utcSeconds);

    // What the exports and the snapshot read.
    QRadioButton* OptionButton(int channel) const;
    QLineEdit* ValueBox(int channel) const;
    QLabel* UnitLabel(int channel) const;
    QCheckBox* Check1() const;
    QPushButton* Command1() const;
    QLineEdit* StatusLine() const;
    const std::string& CurrentInputPath() const;
    const QString& ImageDirectory() const { return imageDirectory_; }
    const TelemetryStore& Store() const { return store_; }
    QWidget* ClientArea() const { return clientArea_; }
    QAction* WriteCSVFile() const { return writeCsvFile_; }
    QAction* WriteTLMFile() const { return writeTlmFile_; }
    QAction* MnuInfo() const { return mnuInfo_; }
    QAction* LiveConnect() const { return liveConnect_; }
    QAction* LiveDisconnect() const { return liveDisconnect_; }
    QAction* LiveSharing() const { return liveSharing_; }
    QAction* LiveShareOpened() const { return liveShareOpened_; }
    QAction* MenuArchiveAdd() const { return menuArchiveAdd_; }
    QAction* ArchiveHistory() const { return archiveHistory_; }
    // The archive's file (conf.ini's ARCHIVE, else the user's data folder), or the empty
    // text with the reason in error.
    std::string ArchivePath(std::string& error) const;

    // For the tests and the benchmark.
    RecordView& View() const { return *recordView_; }
    OpenCommand& Opener() const { return *openCommand_; }
    LiveCommand& Live() const { return *liveCommand_; }
    ArchiveImportCommand& ArchiveImport() const { return *archiveImport_; }
    LiveArchiveFeed& LiveArchive() const { return *liveArchive_; }
    LiveAlarms& Alarms() const { return *liveAlarms_; }
    SharingFeed& Sharing() const { return *sharing_; }
    LiveMqttFeed& Mqtt() const { return *mqtt_; }
    SharingIndicator* ShareIndicator() const { return sharingIndicator_; }
    // What waits to be acknowledged, and the menu bar's indicator of it.
    AlarmBoard& Board() const { return *alarmBoard_; }
    AlarmIndicator* Indicator() const { return alarmIndicator_; }
    // The channel limits read at start, and from where.
    const LoadedLimits& Limits() const { return limits_; }
    ChannelChart* Chart() const;
    DebugListingView* Listing() const { return listing_; }
    QScrollBar* RecordScrollBar() const;
    RecordNavigation& Navigation() const { return *navigation_; }
    MessagesWindow& Messages() const { return *messagesWindow_; }
    HistoryWindow* History() const { return history_; }
    const FrameDispatcher& Dispatcher() const { return dispatcher_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildClientArea();
    void BuildCommands();
    void WireEvents();
    void ApplyConfiguration(const QString& programFolder);
    void ReportLimits();
    void SizeCanvas();
    void AfterFile(const LoadResult& result);
    void BuildLive();
    void BuildAlarmPanel();
    void GoToAlarm(const AlarmEntry& entry);
    void AddStartUpProblem(const QString& problem);
    void BuildArchiveMenu();
    void BuildArchive();
    void BuildSharing();

    TelemetryStore store_;
    FrameDispatcher dispatcher_{store_};
    Services services_;
    LoadedLimits limits_;
    QString imageDirectory_;
    bool createImageDirectory_ = false; // the user's pictures folder, made when first needed
    QString archivePath_;               // conf.ini's ARCHIVE; empty for the default place
    bool archiveOnOpen_ = false;        // conf.ini's ARCHIVE_ON_OPEN
    // An import after a load that filled a table: its status waits until the line knows
    // whether the archive took everything.
    bool deferImportStatus_ = false;
    QString importStatus_;

    QWidget* clientArea_ = nullptr;
    TelemetryTabs* tabs_ = nullptr;
    std::unique_ptr<ChannelGrid> grid_;
    DebugListingView* listing_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label10_ = nullptr;
    std::unique_ptr<ChartFrame> chartFrame_;
    std::unique_ptr<BottomBar> bottomBar_;
    QLabel* picture2_ = nullptr;
    QListWidget* list3_ = nullptr;

    QAction* menuFileOpen_ = nullptr;
    QAction* menuFileExit_ = nullptr;
    QAction* writeCsvFile_ = nullptr;
    QAction* writeTlmFile_ = nullptr;
    QAction* mnuInfo_ = nullptr;
    QAction* liveConnect_ = nullptr;
    QAction* liveDisconnect_ = nullptr;
    QAction* liveSharing_ = nullptr;
    QAction* liveShareOpened_ = nullptr;
    QAction* menuArchiveAdd_ = nullptr;
    QAction* archiveHistory_ = nullptr;

    std::unique_ptr<RecordView> recordView_;
    std::unique_ptr<OpenCommand> openCommand_;
    std::unique_ptr<SnapshotCommand> snapshot_;
    RecordNavigation* navigation_ = nullptr;
    MessagesWindow* messagesWindow_ = nullptr;
    std::unique_ptr<ArchiveImportCommand> archiveImport_;
    std::unique_ptr<LiveArchiveFeed> liveArchive_; // outlives the live session it feeds
    HistoryWindow* history_ = nullptr;             // made by its first opening, a child window
    AlarmBoard* alarmBoard_ = nullptr;
    AlarmIndicator* alarmIndicator_ = nullptr;
    std::unique_ptr<LiveAlarms> liveAlarms_;
    std::unique_ptr<SharingFeed> sharing_; // outlives the live session it shares
    std::unique_ptr<LiveMqttFeed> mqtt_;
    SharingIndicator* sharingIndicator_ = nullptr;
    std::unique_ptr<LiveCommand> liveCommand_; // last: goes first, while the view is still there
    bool centred_ = false;
};

} // namespace velkor::ui
