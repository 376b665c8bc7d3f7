/*
 * Builds the program's fixed-size main window and ties its commands together. It holds the menus,
 * a client area placed in twips, and the open, live, archive, sharing, alarm, snapshot and report
 * commands, which share one dispatcher and record store. The constructor gives each service the
 * caller left empty a default, then builds in an order the code depends on: widgets before the
 * commands that hold them, commands before the signals wired to them, and the alarm board before
 * any start-up problem is reported. Commands report back through hook lambdas that set the status
 * line, refresh the debug listing and record view, and change the title. Closing cancels loads and
 * imports, ends live reception and sharing, then quits.
 */
#include "ui/main/MainWindow.h"

#include "archive/ArchivePath.h"
#include "limits/LimitsFile.h"
#include "model/DateTimeText.h"
#include "share/OutboxPlace.h"
#include "ui/archive/ArchiveImportCommand.h"
#include "ui/common/AlarmBoard.h"
#include "ui/common/Configuration.h"
#include "ui/common/CoreText.h"
#include "ui/common/DBusDesktopNotifier.h"
#include "ui/common/FileDialogPicker.h"
#include "ui/common/ProgramIcon.h"
#include "ui/common/StatusLine.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLook.h"
#include "ui/history/HistoryWindow.h"
#include "ui/live/DialogConnectionPicker.h"
#include "ui/live/LiveAlarms.h"
#include "ui/live/LiveArchiveFeed.h"
#include "ui/live/LiveCommand.h"
#include "ui/live/LiveMqttFeed.h"
#include "ui/live/SharingChoice.h"
#include "ui/live/SharingDialog.h"
#include "ui/live/SharingFeed.h"
#include "ui/live/SharingIndicator.h"
#include "ui/main/AlarmIndicator.h"
#include "ui/main/BottomBar.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/ChannelGrid.h"
#include "ui/main/ChartFrame.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/ExportCommands.h"
#include "ui/main/InfoWindow.h"
#include "ui/main/OpenCommand.h"
#include "ui/main/RecordNavigation.h"
#include "ui/main/RecordView.h"
#include "ui/main/RecordingDropFilter.h"
#include "ui/main/SnapshotCommand.h"
#include "ui/main/TelemetryTabs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace velkor::ui {
namespace {

constexpr int kClientWidth = 10800; // twips
constexpr int kClientHeight = 10185;

// The label is created as a child of parent, so Qt deletes it with that widget.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new QLabel(parent);
    // What the labels show comes from the recording: text as it is, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

} // namespace

// Delegates with empty Services, so every service below takes its default.
MainWindow::MainWindow()
    : MainWindow(Services{}) {}

MainWindow::MainWindow(Services services)
    : services_(std::move(services)) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon::Make());
    // A fixed single border: a close box, but no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowLook::DefaultFont());
    WindowLook::ApplyWindowPalette(this);

    // Each service the caller supplied is kept; only empty ones get the program's default, before
    // anything built below uses them.
    if (services_.programFolder.isEmpty())
        services_.programFolder = QCoreApplication::applicationDirPath();
    if (!services_.picker)
        services_.picker = std::make_unique<FileDialogPicker>(this);
    if (!services_.messages)
        services_.messages = std::make_unique<QtMessagePresenter>(this);
    if (!services_.launcher)
        services_.launcher = std::make_unique<QtProcessLauncher>();
    if (services_.converterProgram.isEmpty())
        services_.converterProgram = QString::fromLatin1(SnapshotCommand::kConverterProgram);
    if (!services_.connectionPicker)
        services_.connectionPicker = std::make_unique<DialogConnectionPicker>(this);
    if (!services_.notifier)
        services_.notifier = std::make_unique<DBusDesktopNotifier>();
    // The clock is held by pointer; when none is given, the process-wide system clock is used.
    if (services_.clock == nullptr)
        services_.clock = &SystemClock::Instance();
    // Beside conf.ini, the user's copy winning; read once, as conf.ini is.
    limits_ = LoadLimits(PathBytes(services_.programFolder));

    // The order matters: BuildCommands hands out the widgets built before it, and WireEvents
    // connects actions to commands that must already exist. ApplyConfiguration and ReportLimits
    // call openCommand_ and the alarm board, so they come last.
    BuildMenus();
    BuildClientArea();
    BuildCommands();
    WireEvents();
    ApplyConfiguration(services_.programFolder);
    ReportLimits();
    // Done after the client area has its fixed size, since the hidden canvas takes that rectangle.
    SizeCanvas();

    // The window's size is the client area's plus the menu bar's, and the user cannot
    // change it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    bottomBar_->Counter()->setFocus();
}

MainWindow::~MainWindow() {
    // The listing view outlives the dispatcher by a moment: the base class deletes it.
    listing_->SetListing(nullptr);
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu("File");
    // BuildCommands finds this menu by this object name to give it to RecordNavigation, so the two
    // must stay the same.
    file->setObjectName("MnuFile");
    menuFileOpen_ = file->addAction("Open KISS File");
    menuFileOpen_->setObjectName("MenuFileOpen");
    menuFileOpen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    menuFileExit_ = file->addAction("Exit");
    menuFileExit_->setObjectName("MenuFileExit");

    QMenu* settings = menuBar()->addMenu("TLM File");
    settings->setObjectName("MnuSettings");
    writeCsvFile_ = settings->addAction("Write CSV File");
    writeCsvFile_->setObjectName("WriteCSVFile");
    writeTlmFile_ = settings->addAction("Write TLM File");
    writeTlmFile_->setObjectName("WriteTLMFile");

    // Info is an action on the menu bar itself, with no menu under it.
    mnuInfo_ = menuBar()->addAction("Info");
    mnuInfo_->setObjectName("MnuInfo");

    QMenu* live = menuBar()->addMenu("Live");
    live->setObjectName("MnuLive");
    liveConnect_ = live->addAction("Connect to TNC...");
    liveConnect_->setObjectName("LiveConnect");
    liveDisconnect_ = live->addAction("Disconnect");
    liveDisconnect_->setObjectName("LiveDisconnect");
    live->addSeparator();
    liveSharing_ = live->addAction("Sharing...");
    liveSharing_->setObjectName("LiveSharing");
    liveShareOpened_ = live->addAction("Share Opened Recordings");
    liveShareOpened_->setObjectName("LiveShareOpened");

    BuildArchiveMenu();
}

void MainWindow::BuildArchiveMenu() {
    QMenu* archive = menuBar()->addMenu("Archive");
    archive->setObjectName("MnuArchive");
    menuArchiveAdd_ = archive->addAction("Add Opened Recordings");
    menuArchiveAdd_->setObjectName("MenuArchiveAdd");
    archiveHistory_ = archive->addAction("History...");
    archiveHistory_->setObjectName("MenuArchiveHistory");
}

void MainWindow::BuildClientArea() {
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    // The client area cannot grow or shrink; together with the fixed-size layout constraint set in
    // the constructor, this fixes the window's size.
    clientArea_->setFixedSize(TwipsSize(kClientWidth, kClientHeight));
    WindowLook::ApplyWindowPalette(clientArea_);
    setCentralWidget(clientArea_);

    tabs_ = new TelemetryTabs(clientArea_);
    grid_ = std::make_unique<ChannelGrid>(*tabs_);
    listing_ = new DebugListingView;
    // The view reads the dispatcher's listing directly; when a live session clears that listing,
    // BuildLive's prepare hook points the view at it again.
    listing_->SetListing(&dispatcher_.Listing());
    // The layout makes the box taller than the page, so that the tab control's lower edge
    // would cut off its horizontal scroll bar and the last lines: it ends above the page's
    // lower edge instead, with the margin the box keeps on its left.
    QRect listingPlace = TwipsRect(120, 480, 10335, 5055);
    // std::min keeps the layout's own bottom when it already ends higher than the page's bottom
    // less the margin.
    listingPlace.setBottom(std::min(listingPlace.bottom(), tabs_->PageArea().bottom() - Px(120)));
    tabs_->Place(listing_, TelemetryTabs::Debug, listingPlace);

    label3_ = MakeLabel(clientArea_, "Label3", TwipsRect(120, 4560, 5535, 255));
    label3_->setFont(WindowLook::BoldFont());
    label10_ = MakeLabel(clientArea_, "Label10", TwipsRect(7440, 4560, 3135, 255));

    chartFrame_ = std::make_unique<ChartFrame>(clientArea_);
    bottomBar_ = std::make_unique<BottomBar>(clientArea_);

    // The snapshot canvas and the list of chosen files are never seen.
    picture2_ = new QLabel(clientArea_);
    picture2_->setTextFormat(Qt::PlainText);
    picture2_->setObjectName("Picture2");
    picture2_->hide();
    list3_ = new QListWidget(clientArea_);
    list3_->setObjectName("List3");
    // Placed below the client area's height and hidden, so it never shows; the open command is
    // given it as the list of chosen files.
    list3_->setGeometry(0, TwipsSize(kClientWidth, kClientHeight).height() + 1, 120, 40);
    list3_->hide();
}

void MainWindow::BuildCommands() {
    // The record view comes first because the navigation built below takes it by reference; it
    // drives the grid, bottom bar, chart frame and both labels.
    recordView_ = std::make_unique<RecordView>(
        store_, limits_.limits,
        RecordView::Controls{grid_.get(), bottomBar_.get(), chartFrame_.get(), label3_, label10_});
    OpenCommand::Hooks hooks;
    // The hooks run only during a load, and by then BuildLive and BuildArchive have created the
    // liveCommand_ and archiveImport_ they use.
    hooks.prepare = [this] {
        liveCommand_->Disconnect(); // a load ends live reception
        grid_->InitChannelCaptions();
        grid_->ClearValues();
    };
    hooks.showStatus = [this](const QString& text) {
        bottomBar_->StatusLine()->setText(text);
    };
    hooks.showMessage = [this](const QString& shown, const QString& whole) {
        bottomBar_->StatusLine()->ShowMessage(shown, whole);
    };
    hooks.afterFile = [this](const LoadResult& result) {
        AfterFile(result);
    };
    hooks.afterLoad = [this](const std::vector<std::string>& loaded, const QString& problems) {
        if (!archiveOnOpen_)
            return;
        // Without a full table, the import reports its own status directly.
        const std::optional<TableFullMessage>& full = openCommand_->TableFull();
        if (!full) {
            archiveImport_->Import(loaded, problems);
            return;
        }
        // A full table's short form, that the archive holds everything, stays in the line
        // once the archive took every recording; the import's report joins its whole.
        deferImportStatus_ = true;
        const bool tookAll = archiveImport_->Import(loaded, problems);
        deferImportStatus_ = false;
        // If every recording went in, the short form of the table-full message stays and the whole
        // message adds the import's report; otherwise the import's report replaces it.
        if (tookAll)
            bottomBar_->StatusLine()->ShowMessage(full->Shown(), importStatus_ + "; " +
                                                                     TableFullMessage::ArchiveHoldsAll() +
                                                                     " of the recordings");
        else
            StatusLine()->setText(importStatus_);
    };
    openCommand_ = std::make_unique<OpenCommand>(dispatcher_, store_, *services_.picker, *services_.messages,
                                                 list3_, this, std::move(hooks));
    snapshot_ = std::make_unique<SnapshotCommand>(*services_.launcher, *services_.messages,
                                                  services_.converterProgram);
    // The navigation gets the File menu and its Exit action, the record view, scroll bar and
    // chart, plus a callback that writes the status line.
    navigation_ = new RecordNavigation(this, findChild<QMenu*>("MnuFile"), menuFileExit_, store_,
                                       *recordView_, bottomBar_->RecordScrollBar(), chartFrame_->Chart(),
                                       [this](const QString& text) { StatusLine()->setText(text); });
    messagesWindow_ = new MessagesWindow(this, menuBar(), bottomBar_->StatusLine());
    // BuildAlarmPanel precedes BuildSharing, which adds to its menu-bar corner and reports
    // start-up problems to its board. BuildArchive and BuildSharing precede BuildLive, which hands
    // their feeds to the live command.
    BuildAlarmPanel();
    BuildArchive();
    BuildSharing();
    BuildLive();
}

void MainWindow::BuildArchive() {
    // ArchivePath is asked at each call, so an archive path set later by ApplyConfiguration still
    // reaches both users of this lambda.
    const auto path = [this](std::string& error) {
        return ArchivePath(error);
    };
    archiveImport_ = std::make_unique<ArchiveImportCommand>(this, path, [this](const QString& text) {
        if (deferImportStatus_)
            importStatus_ = text;
        else
            StatusLine()->setText(text);
    });
    liveArchive_ = std::make_unique<LiveArchiveFeed>(path);
}

std::string MainWindow::ArchivePath(std::string& error) const {
    // A configured path wins; otherwise the default is used. On failure the result is an empty
    // string with the reason in error, which callers test for.
    if (!archivePath_.isEmpty())
        return PathBytes(archivePath_);
    const ArchiveResult<std::string> path = DefaultArchivePath();
    if (!path) {
        error = path.Error().Message();
        return {};
    }
    return *path;
}

void MainWindow::BuildLive() {
    LiveCommand::Hooks hooks;
    hooks.prepare = [this] {
        openCommand_->Prepare();
        // A session's listing is its own, as its tables are.
        dispatcher_.ClearListing();
        listing_->SetListing(&dispatcher_.Listing());
    };
    hooks.showStatus = [this](const QString& text) {
        StatusLine()->setText(text);
    };
    hooks.showPassing = [this](const QString& text) {
        bottomBar_->StatusLine()->ShowPassing(text);
    };
    hooks.showMessage = [this](const QString& shown, const QString& whole) {
        bottomBar_->StatusLine()->ShowMessage(shown, whole);
    };
    // Each refresh shows the listing's new lines and lets the record view follow new records, as
    // AfterFile does after a file.
    hooks.refresh = [this] {
        listing_->ShowNewLines();
        recordView_->FollowNewRecords();
    };
    hooks.showLiveSuffix = [this](const QString& suffix) {
        // The title is always the caption plus the latest suffix, so an empty suffix restores the
        // plain caption.
        setWindowTitle(kCaption + suffix);
    };
    liveCommand_ = std::make_unique<LiveCommand>(dispatcher_, *services_.connectionPicker, std::move(hooks),
                                                 *services_.clock);
    liveCommand_->SetArchive(liveArchive_.get());
    liveCommand_->SetSharing(sharing_.get());
    // The MQTT feed and the alarms each watch only for the length of a session, started and
    // stopped by its signals.
    connect(liveCommand_.get(), &LiveCommand::sessionStarted, mqtt_.get(), &LiveMqttFeed::Watch);
    connect(liveCommand_.get(), &LiveCommand::sessionEnded, mqtt_.get(), &LiveMqttFeed::Stop);
    // Status from the MQTT feed becomes a note of the live command.
    connect(mqtt_.get(), &LiveMqttFeed::statusChanged, liveCommand_.get(),
            [this](const QString& note) { liveCommand_->AddNote(note); });
    liveAlarms_ = std::make_unique<LiveAlarms>(store_, limits_.limits, *services_.notifier, *services_.clock,
                                               *alarmBoard_);
    connect(liveCommand_.get(), &LiveCommand::sessionStarted, liveAlarms_.get(), &LiveAlarms::Watch);
    connect(liveCommand_.get(), &LiveCommand::sessionEnded, liveAlarms_.get(), &LiveAlarms::Stop);
    connect(liveAlarms_.get(), &LiveAlarms::alarmRaised, liveCommand_.get(),
            [this](const QString& note) { liveCommand_->AddNote(note); });
    // Something to disconnect only while a session connects, receives or waits to reconnect.
    liveDisconnect_->setEnabled(false);
    // Every state but Disconnected enables the item.
    connect(liveCommand_.get(), &LiveCommand::stateChanged, this,
            [this](LiveState state) { liveDisconnect_->setEnabled(state != LiveState::Disconnected); });
}

// The indicator sits at the right end of the menu bar, where it moves none of the window's
// controls and stays in sight of the title's live state.
void MainWindow::BuildAlarmPanel() {
    // The board has no parent when created and is then given this window as parent, so Qt deletes
    // it with the window.
    alarmBoard_ = new AlarmBoard;
    alarmBoard_->setParent(this);
    // The corner holds a zero-margin row so that BuildSharing can insert its indicator to the left
    // of the alarms.
    auto* corner = new QWidget(menuBar());
    corner->setObjectName("MenuBarCorner");
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    alarmIndicator_ = new AlarmIndicator(
        *alarmBoard_, [this](const AlarmEntry& entry) { GoToAlarm(entry); }, corner);
    row->addWidget(alarmIndicator_);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

// Sharing starts at once when it was on at the last run: what the outbox kept then goes out
// now. Its indicator sits in the menu bar's corner beside the alarms, left of them.
void MainWindow::BuildSharing() {
    sharing_ = std::make_unique<SharingFeed>([](std::string& error) {
        // With no outbox path, the callback returns an empty string and sets error.
        const std::optional<std::string> path = DefaultOutboxPath();
        if (!path)
            error = "no place for the outbox: neither XDG_DATA_HOME nor HOME is set";
        return path.value_or(std::string());
    });
    sharing_->SetTiming(services_.shareTiming);
    mqtt_ = std::make_unique<LiveMqttFeed>(store_, limits_.limits);
    // The corner and its horizontal row come from BuildAlarmPanel, which must run first; the cast
    // below relies on that layout.
    QWidget* corner = menuBar()->cornerWidget(Qt::TopRightCorner);
    sharingIndicator_ = new SharingIndicator(*sharing_, corner);
    static_cast<QHBoxLayout*>(corner->layout())->insertWidget(0, sharingIndicator_);
    // The corner stays as wide as the alarms alone were: they give the counts their room.
    // The menu bar lays its corner out again only when the corner is set, shown or hidden,
    // not when what is inside it changes.
    const auto fitCorner = [this, corner] {
        // With the indicator hidden, the alarms get AlarmIndicator::kMaxWidth. With it shown at
        // width w, they get kMaxWidth − w, so the two together keep the alarms' former width.
        const int counts = sharingIndicator_->isHidden() ? 0 : sharingIndicator_->sizeHint().width();
        alarmIndicator_->SetMaxWidth(AlarmIndicator::kMaxWidth - counts);
        corner->adjustSize();
        menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    };
    // Refit whenever the counts, the running state or the alarm board change.
    connect(sharing_.get(), &SharingFeed::countsChanged, this, fitCorner);
    connect(sharing_.get(), &SharingFeed::runningChanged, this, fitCorner);
    connect(alarmBoard_, &AlarmBoard::changed, this, fitCorner);
    // While live, the live command shows them as notes between its status lines.
    connect(sharing_.get(), &SharingFeed::message, this, [this](const QString& text) {
        if (!liveCommand_ || !liveCommand_->IsLive())
            StatusLine()->setText(text);
    });
    // The last saved choice is applied to the MQTT feed and the sharing feed, and sharing's
    // problems become start-up problems on the alarm board.
    const SharingChoice choice = SharingChoice::Recall();
    mqtt_->Apply(choice);
    for (const QString& problem : sharing_->Apply(choice))
        AddStartUpProblem(QStringLiteral("sharing: ") + problem);
}

void MainWindow::EditSharing() {
    // The dialog starts from the current choice and the stored MQTT password; a cancel, or a
    // dialog that gives no choice, leaves everything unchanged.
    SharingDialog dialog(sharing_->Choice(), mqtt_->Password(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<SharingChoice> choice = dialog.Choice();
    if (!choice)
        return;
    choice->Remember();
    // The password is stored before ApplySharing applies the choice to the MQTT feed.
    mqtt_->SetPassword(dialog.Password());
    ApplySharing(*choice);
}

void MainWindow::ApplySharing(const SharingChoice& choice) {
    QStringList said;
    for (const QString& problem : sharing_->Apply(choice))
        said << QStringLiteral("sharing: ") + problem;
    if (const QString problem = mqtt_->Apply(choice); !problem.isEmpty())
        said << problem;
    // With no problems, a summary is shown instead: sharing with 1 server reads "with 1 server",
    // and with 2 reads "with 2 servers". MQTT adds its broker, and all parts join with "; ".
    if (said.isEmpty()) {
        const int servers = static_cast<int>(sharing_->Counts().size());
        said << (choice.share ? QStringLiteral("Sharing as %1 with %2 server%3")
                                    .arg(choice.callsign)
                                    .arg(servers)
                                    .arg(servers == 1 ? "" : "s")
                              : QStringLiteral("Sharing off"));
        if (choice.mqtt)
            said << QStringLiteral("MQTT to %1 while live").arg(choice.mqttBroker);
    }
    StatusLine()->setText(said.join("; "));
}

void MainWindow::ShareOpenedRecordings() {
    // Nothing is shared while a load runs.
    if (!openCommand_->IsRunning())
        StatusLine()->setText(sharing_->ShareRecordings(openCommand_->ChosenPaths()));
}

// The alarm's channel, then its record: by number while the table still holds that beacon
// there, else by its reception time (a full table has moved its records up since).
void MainWindow::GoToAlarm(const AlarmEntry& entry) {
    SelectChannel(entry.channelNumber);
    const RecordTable& table = store_.Table(entry.kind);
    const TelemetryRecord* record = table.Record(entry.record);
    // A record counts as still there only if one exists at that number and its reception time
    // equals the alarm's.
    const bool there = record != nullptr && Latin1Text(record->RxTime) == entry.rxTime;
    // An alarm without a reception time goes by number.
    navigation_->GoTo(there || entry.rxTime.isEmpty() ? QString::number(entry.record) : entry.rxTime);
}

void MainWindow::AddStartUpProblem(const QString& problem) {
    // The status line shows the latest problem, and the board keeps each one as a StartUp alarm
    // stamped with the clock's time.
    StatusLine()->setText(problem);
    AlarmEntry entry;
    entry.cause = AlarmEntry::Cause::StartUp;
    entry.timeMs = services_.clock->NowMs();
    entry.channel = QStringLiteral("start-up");
    entry.value = problem;
    entry.message = problem;
    alarmBoard_->Add(std::move(entry));
}

void MainWindow::WireEvents() {
    connect(menuFileOpen_, &QAction::triggered, this, &MainWindow::OpenRecordings);
    // Queued, so quit runs from the event loop after the action's handler returns.
    connect(menuFileExit_, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(grid_->Options(), &QButtonGroup::idClicked, this, &MainWindow::SelectChannel);
    QScrollBar* bar = bottomBar_->RecordScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int n) { recordView_->ScrollTo(n); });
    // sliderMoved is connected as well, so a drag moves the view even when tracking is off and
    // valueChanged comes only on release.
    connect(bar, &QScrollBar::sliderMoved, this, [this](int n) { recordView_->ScrollTo(n); });
    connect(chartFrame_->BarsCheckBox(), &QCheckBox::clicked, this, [this] { recordView_->Check1_Click(); });
    connect(writeTlmFile_, &QAction::triggered, this, &MainWindow::WriteTlmReport);
    connect(writeCsvFile_, &QAction::triggered, this, &MainWindow::WriteCsvTable);
    connect(mnuInfo_, &QAction::triggered, this, &MainWindow::ShowInfo);
    // liveCommand_ exists by now, created in BuildCommands through BuildLive.
    connect(liveConnect_, &QAction::triggered, liveCommand_.get(), &LiveCommand::Connect);
    connect(liveDisconnect_, &QAction::triggered, liveCommand_.get(), &LiveCommand::Disconnect);
    connect(liveSharing_, &QAction::triggered, this, &MainWindow::EditSharing);
    connect(liveShareOpened_, &QAction::triggered, this, &MainWindow::ShareOpenedRecordings);
    connect(archiveHistory_, &QAction::triggered, this, &MainWindow::ShowHistory);
    connect(bottomBar_->SnapshotButton(), &QPushButton::clicked, this, &MainWindow::TakeSnapshot);
    connect(menuArchiveAdd_, &QAction::triggered, this, &MainWindow::AddOpenedRecordings);

    setAcceptDrops(true);
    // While a load runs, nothing is taken: the open command would not start a second one.
    auto* drops = new RecordingDropFilter(
        this, [this](const QStringList& paths) { OpenPaths(paths); },
        [this] { return !openCommand_->IsRunning(); });
    installEventFilter(drops);
    // The listing's viewport gets the same filter, so files dropped on the debug listing open too.
    listing_->viewport()->installEventFilter(drops);
}

void MainWindow::ApplyConfiguration(const QString& programFolder) {
    const Configuration configuration = Configuration::ReadConfiguration(programFolder);
    imageDirectory_ = configuration.imageDirectory;
    createImageDirectory_ = configuration.createImageDirectory;
    archivePath_ = configuration.archivePath;
    archiveOnOpen_ = configuration.archiveOnOpen;
    // The open command gets the flag too, and the afterLoad hook also tests archiveOnOpen_.
    openCommand_->SetArchiveOnOpen(archiveOnOpen_);
    if (!configuration.screenshotShown)
        bottomBar_->SnapshotButton()->hide();
    // A conf.ini that was not read says why at start-up.
    if (!configuration.ignoredBecause.isEmpty())
        AddStartUpProblem(configuration.ignoredBecause);
}

// Each skipped line or passed-over file has its message; the last one is in the status line,
// View > Messages keeps them all, and the alarm indicator shows them until acknowledged.
void MainWindow::ReportLimits() {
    // Notes come before problems, and each becomes an alarm entry, so the status line ends on the
    // last one.
    for (const std::string& note : limits_.notes)
        AddStartUpProblem(PathText(note));
    for (const LimitProblem& problem : limits_.problems)
        AddStartUpProblem(PathText(problem.message));
}

void MainWindow::SizeCanvas() {
    // The hidden canvas covers the whole client area; resizeEvent calls this again.
    picture2_->setGeometry(clientArea_->rect());
}

void MainWindow::AfterFile(const LoadResult&) {
    // Called by the afterFile hook: the listing shows its new lines, then the record view updates.
    listing_->ShowNewLines();
    recordView_->AfterFile();
}

void MainWindow::OpenRecordings() {
    openCommand_->OpenRecordings();
}

void MainWindow::OpenPaths(const QStringList& paths) {
    // Each path is turned into its byte form by PathBytes before the open command sees it.
    std::vector<std::string> encoded;
    encoded.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        encoded.push_back(PathBytes(path));
    openCommand_->OpenPaths(std::move(encoded));
}

void MainWindow::SelectChannel(int channel) {
    recordView_->SelectChannel(channel);
}

void MainWindow::HScroll1_Change() {
    recordView_->HScroll1_Change();
}

void MainWindow::WriteTlmReport() {
    // The report describes the record on view exactly as the cells show it.
    std::vector<ChannelCellWidgets> cells;
    cells.reserve(kChannelCount);
    // One entry per channel, in channel order from 0, each holding the option button, value box
    // and unit label the report reads.
    for (int channel = 0; channel < kChannelCount; ++channel)
        cells.push_back({OptionButton(channel), ValueBox(channel), UnitLabel(channel)});
    StatusLine()->setText(
        ui::WriteTlmReport(CurrentInputPath(), ReportLinesAsShown(cells), openCommand_->ChosenPaths()));
}

void MainWindow::WriteCsvTable() {
    // The CSV holds the Kind0Records table, written with the record view's decimal separator.
    StatusLine()->setText(ui::WriteCsvTable(CurrentInputPath(), store_.Kind0Records,
                                            RecordView::DecimalSeparator(), openCommand_->ChosenPaths()));
}

void MainWindow::TakeSnapshot() {
    // The image folder is created first only when the configuration asks for it.
    if (createImageDirectory_)
        QDir().mkpath(imageDirectory_);
    snapshot_->TakeSnapshot(
        {clientArea_, QRect(), Check1(), Command1()}, PathBytes(imageDirectory_), CurrentInputPath(),
        [this](const QString& text) { StatusLine()->setText(text); }, openCommand_->ChosenPaths());
}

void MainWindow::ShowInfo() {
    InfoWindow::Open();
}

void MainWindow::AddOpenedRecordings() {
    if (!openCommand_->IsRunning())
        archiveImport_->Import(openCommand_->ChosenPaths());
}

// These accessors reach widgets held by the grid, chart frame and bottom bar, and the path held by
// the open command.
QRadioButton* MainWindow::OptionButton(int channel) const {
    return grid_->Option(channel);
}
QLineEdit* MainWindow::ValueBox(int channel) const {
    return grid_->Value(channel);
}
QLabel* MainWindow::UnitLabel(int channel) const {
    return grid_->Unit(channel);
}
QCheckBox* MainWindow::Check1() const {
    return chartFrame_->BarsCheckBox();
}
QPushButton* MainWindow::Command1() const {
    return bottomBar_->SnapshotButton();
}
QLineEdit* MainWindow::StatusLine() const {
    return bottomBar_->StatusLine();
}
const std::string& MainWindow::CurrentInputPath() const {
    return openCommand_->CurrentInputPath();
}
ChannelChart* MainWindow::Chart() const {
    return chartFrame_->Chart();
}
QScrollBar* MainWindow::RecordScrollBar() const {
    return bottomBar_->RecordScrollBar();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show centres the window; later shows keep its position.
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - frameGeometry().center() + pos());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The canvas is kept at the client area's size.
    SizeCanvas();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, and any other window of it with it; a load
    // still running ends at its next block.
    openCommand_->Cancel();
    archiveImport_->Cancel();
    liveCommand_->Disconnect();
    // Deliveries end with the window; what waits is told, and goes out at the next start.
    if (const QString waiting = sharing_->Close(); !waiting.isEmpty())
        services_.messages->ShowMessage(kCaption, waiting, QMessageBox::Information);
    // Only an accepted close ends the program.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void MainWindow::ShowHistory() {
    // Made once, on first use. A failing archive path shows its reason and creates no window, and
    // later calls show and raise the same window.
    if (!history_) {
        std::string error;
        const std::string path = ArchivePath(error);
        if (path.empty()) {
            StatusLine()->setText(QString::fromStdString(error));
            return;
        }
        history_ = new HistoryWindow(PathText(path), limits_.limits, nullptr, this, services_.clock);
        // A time chosen in the history goes to that record in the main window.
        connect(history_, &HistoryWindow::RecordTimeChosen, this, &MainWindow::GoToReceptionTime);
    }
    history_->show();
    history_->raise();
    history_->activateWindow();
}

void MainWindow::GoToReceptionTime(int channel, qint64 utcSeconds) {
    // The UTC time is turned into the text that records are looked up by, then searched for in the
    // channel's table.
    const QString time = QString::fromStdString(UtcDateTimeText(utcSeconds));
    const RecordTable& table = store_.TableOfChannel(channel);
    // The nearest record is not good enough: the one of that second, or none.
    const int n = RecordNavigation::RecordNamed(table, time);
    // A result of 0 is taken as no record; otherwise the record's reception time must begin with
    // that second's text.
    if (n == 0 || !Latin1Text(table.Record(n)->RxTime).startsWith(time)) {
        StatusLine()->setText("No record received at " + time + " UTC in the loaded file");
        return;
    }
    // The channel changes only once the record is found, so a miss leaves the view as it was.
    SelectChannel(channel);
    navigation_->GoTo(time);
}

} // namespace velkor::ui
