/*
 * Builds the Sharing dialog from a SharingChoice and reads its widgets back into a new one, with
 * the password kept apart. Show fills the widgets before the constructor connects their signals.
 * After that, every keystroke, group box toggle and tick reruns Check, which shows what Problems
 * finds and keeps OK disabled while there is any. Problems joins the dialog's own reading of the
 * typed numbers (Typed) with SharingChoice::Problems. The public server's row is always listed and
 * cannot be removed, and ticking it asks confirmPublic_ until the operator has agreed once.
 */
#include "ui/live/SharingDialog.h"

#include "share/MqttSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace velkor::ui {
namespace {

// Each row keeps its URL under this role, apart from its shown text, which for the public server
// reads "SatNOGS DB (url)"; every lookup and Typed compare the role, never the text.
constexpr int kUrlRole = Qt::UserRole;

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& hint = {}) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    return box;
}

// The libraries write their problems as parts of a sentence; the dialog shows each as one.
QString Sentence(QString problem) {
    // An empty problem is returned as it is; only the first character is raised, so "x is empty"
    // becomes "X is empty".
    if (!problem.isEmpty())
        problem[0] = problem[0].toUpper();
    return problem;
}

// Degrees as typed: a dot for the decimals whatever the desktop's language, since that is
// how station lists and maps give them.
std::optional<double> Degrees(const QString& text) {
    bool ok = false;
    // Spaces around the number are trimmed; "52.52" reads as 52.52, while "52,52" and the empty
    // text do not read, whatever the desktop's language.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString Shown(double degrees) {
    // Up to 10 significant digits without padding: 13.405 shows as "13.405", not "13.40500000".
    return QString::number(degrees, 'g', 10);
}

bool AskWhetherToSharePublicly(QWidget* parent) {
    // Only the Yes button counts as yes; No, or closing the box, keeps the public database off.
    return QMessageBox::question(parent, "Share with the public database",
                                 "The beacons this station hears will go to SatNOGS DB under its callsign "
                                 "and location, where anyone can read them. Share with it?") ==
           QMessageBox::Yes;
}

} // namespace

SharingDialog::SharingDialog(const SharingChoice& choice, const QString& password, QWidget* parent)
    : QDialog(parent)
    , confirmPublic_(AskWhetherToSharePublicly) {
    setObjectName("SharingDialog");
    setWindowTitle("Sharing");
    auto* layout = new QVBoxLayout(this);
    shareBox_ = new QGroupBox("Share beacons with SiDS servers", this);
    shareBox_->setObjectName("ShareBox");
    shareBox_->setCheckable(true);
    auto* shareLayout = new QVBoxLayout(shareBox_);
    shareLayout->addWidget(BuildStation());
    shareLayout->addWidget(BuildServers());
    layout->addWidget(shareBox_);
    layout->addWidget(BuildMqtt(password));
    problem_ = new QLabel(this);
    problem_->setObjectName("SharingProblem");
    problem_->setTextFormat(Qt::PlainText); // the typed text comes back in it
    problem_->setWordWrap(true);
    layout->addWidget(problem_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    setMinimumWidth(520);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Filled before the connections below exist, so filling runs neither Check nor
    // OnServerChanged; the one Check at the end sets the label and OK for the recalled choice.
    Show(choice);
    for (QLineEdit* box : findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textChanged, this, &SharingDialog::Check);
    connect(shareBox_, &QGroupBox::toggled, this, &SharingDialog::Check);
    connect(mqttBox_, &QGroupBox::toggled, this, &SharingDialog::Check);
    // OnServerChanged is connected before Check, and Qt calls the slots in that order, so Check
    // sees the public row after a refusal has unticked it again.
    connect(servers_, &QListWidget::itemChanged, this, &SharingDialog::OnServerChanged);
    connect(servers_, &QListWidget::itemChanged, this, &SharingDialog::Check);
    Check();
}

// The station's boxes sit inside the checkable share box, so unchecking it disables them along
// with the server list.
QWidget* SharingDialog::BuildStation() {
    auto* station = new QWidget(shareBox_);
    auto* form = new QFormLayout(station);
    form->setContentsMargins(0, 0, 0, 0);
    callsign_ = MakeBox(station, "SharingCallsign", "your callsign, as the servers list the station");
    latitude_ = MakeBox(station, "SharingLatitude", "degrees, north positive: 52.52");
    longitude_ = MakeBox(station, "SharingLongitude", "degrees, east positive: 13.405");
    norad_ = MakeBox(station, "SharingNorad", "the satellite's catalogue number");
    form->addRow("Callsign:", callsign_);
    form->addRow("Latitude:", latitude_);
    form->addRow("Longitude:", longitude_);
    form->addRow("NORAD ID:", norad_);
    return station;
}

QWidget* SharingDialog::BuildServers() {
    auto* box = new QGroupBox("Servers (ticked ones receive the beacons)", shareBox_);
    servers_ = new QListWidget(box);
    servers_->setObjectName("SharingServers");
    servers_->setMaximumHeight(90);
    newServer_ = MakeBox(box, "SharingNewServer", "https://example.org/api/telemetry/");
    addServer_ = new QPushButton("Add", box);
    addServer_->setObjectName("SharingAddServer");
    removeServer_ = new QPushButton("Remove", box);
    removeServer_->setObjectName("SharingRemoveServer");
    auto* row = new QHBoxLayout;
    row->addWidget(newServer_, 1);
    row->addWidget(addServer_);
    row->addWidget(removeServer_);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(servers_);
    layout->addLayout(row);
    connect(addServer_, &QPushButton::clicked, this, &SharingDialog::AddServer);
    newServer_->installEventFilter(this);
    connect(removeServer_, &QPushButton::clicked, this, &SharingDialog::RemoveServer);
    return box;
}

QWidget* SharingDialog::BuildMqtt(const QString& password) {
    mqttBox_ = new QGroupBox("Publish live records to an MQTT broker", this);
    mqttBox_->setObjectName("MqttBox");
    mqttBox_->setCheckable(true);
    broker_ = MakeBox(mqttBox_, "MqttBroker", "HOST:PORT, e.g. localhost:1883");
    topic_ = MakeBox(mqttBox_, "MqttTopic", kMqttDefaultTopicPrefix);
    user_ = MakeBox(mqttBox_, "MqttUser", "none: anonymous");
    // The hint names the environment variable only when it is set; the box itself holds just the
    // password handed in.
    password_ = MakeBox(mqttBox_, "MqttPassword",
                        qEnvironmentVariableIsSet(kMqttPasswordVariable)
                            ? QStringLiteral("from %1").arg(kMqttPasswordVariable)
                            : QStringLiteral("kept for this session only, never saved"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setText(password);
    auto* form = new QFormLayout(mqttBox_);
    form->addRow("Broker:", broker_);
    form->addRow("Topic prefix:", topic_);
    form->addRow("User:", user_);
    form->addRow("Password:", password_);
    return mqttBox_;
}

void SharingDialog::Show(const SharingChoice& choice) {
    shareBox_->setChecked(choice.share);
    callsign_->setText(choice.callsign);
    // 0/0 is no place a station stands: the boxes stay empty for their hints.
    if (choice.latitude != 0 || choice.longitude != 0) {
        latitude_->setText(Shown(choice.latitude));
        longitude_->setText(Shown(choice.longitude));
    }
    // With the confirmation recalled, ticking the public server asks nothing more.
    publicConfirmed_ = choice.publicConfirmed;
    // A NORAD ID of 0 or below leaves the box empty for its hint.
    norad_->setText(choice.noradId > 0 ? QString::number(choice.noradId) : QString());
    // The public server is always offered, to be switched on or off.
    bool publicListed = false;
    for (const SharingServer& server : choice.servers)
        publicListed = publicListed || server.url == SharingChoice::kSatnogsUrl;
    // A missing public row goes first; a listed one keeps its recalled place and tick.
    if (!publicListed)
        AddServerRow({SharingChoice::kSatnogsUrl, false});
    for (const SharingServer& server : choice.servers)
        AddServerRow(server);
    mqttBox_->setChecked(choice.mqtt);
    broker_->setText(choice.mqttBroker);
    topic_->setText(choice.mqttTopic);
    user_->setText(choice.mqttUser);
}

void SharingDialog::AddServerRow(const SharingServer& server) {
    const bool preset = server.url == SharingChoice::kSatnogsUrl;
    auto* item = new QListWidgetItem(preset ? QStringLiteral("SatNOGS DB (%1)").arg(server.url) : server.url);
    item->setData(kUrlRole, server.url);
    // Without ItemIsEditable a URL cannot be changed in place: it is removed and added again.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The tick is set before the row joins the list, so adding a row emits no itemChanged and
    // calls neither slot.
    item->setCheckState(server.on ? Qt::Checked : Qt::Unchecked);
    servers_->addItem(item);
}

void SharingDialog::AddServer() {
    const QString url = newServer_->text().trimmed();
    if (url.isEmpty())
        return;
    for (int i = 0; i < servers_->count(); ++i)
        if (servers_->item(i)->data(kUrlRole).toString() == url) {
            // A URL already listed is ticked instead of listed twice; that tick emits itemChanged,
            // so Check, and for the public row the confirmation, run through the connections.
            servers_->item(i)->setCheckState(Qt::Checked);
            newServer_->clear();
            return;
        }
    AddServerRow({url, true});
    newServer_->clear();
    // A new row emits no signal (see AddServerRow), so Check is called here.
    Check();
}

// Switching the public server on the first time asks the operator; a no switches it off again.
void SharingDialog::OnServerChanged(QListWidgetItem* item) {
    // Only a newly ticked public row goes on, and only while unconfirmed; unticking it, or ticking
    // any other row, returns at once.
    if (item->data(kUrlRole).toString() != SharingChoice::kSatnogsUrl || item->checkState() != Qt::Checked ||
        publicConfirmed_)
        return;
    // An empty confirmation function counts as a no.
    if (confirmPublic_ && confirmPublic_(this)) {
        publicConfirmed_ = true;
        return;
    }
    // Blocked so the untick reruns neither this slot nor Check; Check still runs once for the
    // original tick, after this slot, and sees the row unticked.
    const QSignalBlocker quiet(servers_);
    item->setCheckState(Qt::Unchecked);
}

// Enter in the new server's box adds its URL and goes no further: a line edit passes Enter on
// to the dialog, whose default button (OK) would take it and start sharing at once.
bool SharingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == newServer_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddServer();
            // True keeps the key from the line edit and so from the dialog's default button; other
            // keys and objects go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SharingDialog::RemoveServer() {
    QListWidgetItem* item = servers_->currentItem();
    // Nothing current, or the public row, removes nothing.
    if (item == nullptr || item->data(kUrlRole).toString() == SharingChoice::kSatnogsUrl)
        return;
    delete item;
    // Deleting a row emits no itemChanged, so Check is called here.
    Check();
}

// Problems are added only with sharing on; with it off the numbers are still read, and unreadable
// degrees or NORAD IDs come back as 0.
SharingChoice SharingDialog::Typed(QStringList& problems) const {
    SharingChoice choice;
    choice.share = shareBox_->isChecked();
    choice.callsign = callsign_->text().trimmed();
    const std::optional<double> latitude = Degrees(latitude_->text());
    const std::optional<double> longitude = Degrees(longitude_->text());
    bool noradRead = false;
    const QString noradText = norad_->text().trimmed();
    choice.noradId = noradText.toInt(&noradRead);
    const bool nothingTyped = latitude_->text().trimmed().isEmpty() && longitude_->text().trimmed().isEmpty();
    const bool zeroZero = latitude && longitude && *latitude == 0 && *longitude == 0;
    // Both boxes empty, or both read as 0, gives "No location given". One box empty and the other
    // typed counts as a wrong number: latitude "52.52" with an empty longitude gives "The
    // longitude "" is no number of degrees".
    if (choice.share && (nothingTyped || zeroZero)) {
        problems << QStringLiteral("No location given");
    } else if (choice.share) {
        if (!latitude)
            problems << QStringLiteral("The latitude \"%1\" is no number of degrees")
                            .arg(latitude_->text().trimmed());
        if (!longitude)
            problems << QStringLiteral("The longitude \"%1\" is no number of degrees")
                            .arg(longitude_->text().trimmed());
    }
    // An empty box is "required"; text such as "25x" that toInt cannot read is "no whole number".
    if (choice.share && noradText.isEmpty())
        problems << QStringLiteral("The NORAD ID is required");
    else if (choice.share && !noradRead)
        problems << QStringLiteral("The NORAD ID \"%1\" is no whole number").arg(noradText);
    choice.latitude = latitude.value_or(0);
    choice.longitude = longitude.value_or(0);
    choice.publicConfirmed = publicConfirmed_;
    // The default list is dropped: the rows, in their order and with their ticks, are the servers.
    choice.servers.clear();
    for (int i = 0; i < servers_->count(); ++i)
        choice.servers.push_back(
            {servers_->item(i)->data(kUrlRole).toString(), servers_->item(i)->checkState() == Qt::Checked});
    choice.mqtt = mqttBox_->isChecked();
    choice.mqttBroker = broker_->text().trimmed();
    choice.mqttTopic = topic_->text().trimmed();
    choice.mqttUser = user_->text().trimmed();
    return choice;
}

QStringList SharingDialog::Problems() const {
    QStringList problems;
    const SharingChoice choice = Typed(problems);
    // A NORAD ID missing or no number is told as such, not as the 0 it was read as.
    const bool noradTold = std::any_of(problems.begin(), problems.end(),
                                       [](const QString& p) { return p.startsWith("The NORAD ID"); });
    // The library's NORAD line is matched in its own lower case, before Sentence raises it;
    // Password() passes the text of the password box.
    for (const QString& problem : choice.Problems(Password()))
        if (!noradTold || !problem.startsWith("the NORAD ID"))
            problems << Sentence(problem);
    return problems;
}

// The choice is returned only when Problems, which reads the widgets anew, finds nothing.
std::optional<SharingChoice> SharingDialog::Choice() const {
    QStringList problems;
    SharingChoice choice = Typed(problems);
    if (!Problems().isEmpty())
        return std::nullopt;
    return choice;
}

QString SharingDialog::Password() const {
    return password_->text();
}

bool SharingDialog::CanAccept() const {
    // Reads OK's state, so it tells what the last Check found.
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

void SharingDialog::Check() {
    const QStringList problems = Problems();
    problem_->setText(problems.join('\n'));
    problem_->setVisible(!problems.isEmpty());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problems.isEmpty());
}

} // namespace velkor::ui
