/*
 * Builds the Connect to TNC form, fills it from QSettings and checks it on every edit. BuildFields
 * creates the widgets and wires each edit to Check, Recall puts the last choice into them, and the
 * constructor's own Check then settles the OK button and the problem text. Check and Choice apply
 * the same two conditions to the same EndpointText, so OK is enabled exactly when Choice gives a
 * value. Remember stores the trimmed host, the first word of the port text and the folder as
 * typed.
 */
#include "ui/live/LiveConnectDialog.h"

#include "live/EndpointPresets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace velkor::ui {
namespace {

constexpr const char* kHostKey = "live/host";
constexpr const char* kPortKey = "live/port";
constexpr const char* kFolderKey = "live/folder";

// "8001 (Dire Wolf)": the port is the first word, so a typed "8002" reads the same way.
QString PresetText(const EndpointPreset& preset) {
    return QStringLiteral("%1 (%2)")
        .arg(preset.port)
        .arg(QString::fromUtf8(preset.name.data(), static_cast<qsizetype>(preset.name.size())));
}

} // namespace

LiveConnectDialog::LiveConnectDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName("LiveConnectDialog");
    setWindowTitle("Connect to TNC");
    BuildFields();
    Recall();
    // Needed after Recall: setText emits textChanged only when the text differs, so a recalled
    // empty host would otherwise leave the initial state unchecked.
    Check();
}

QString LiveConnectDialog::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/velkor24/";
}

void LiveConnectDialog::BuildFields() {
    host_ = new QLineEdit(this);
    host_->setObjectName("LiveHost");
    port_ = new QComboBox(this);
    port_->setObjectName("LivePort");
    port_->setEditable(true); // any port, not only the usual ones
    for (const EndpointPreset& preset : EndpointPresets())
        port_->addItem(PresetText(preset));
    folder_ = new QLineEdit(this);
    folder_->setObjectName("LiveFolder");
    auto* browse = new QPushButton("Browse...", this);
    browse->setObjectName("LiveBrowse");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    problem_ = new QLabel(this);
    problem_->setObjectName("LiveProblem");
    problem_->setTextFormat(Qt::PlainText); // the typed text comes back in it
    problem_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout(this);
    form->addRow("Host:", host_);
    form->addRow("KISS TCP port:", port_);
    form->addRow("Recording folder:", folderRow);
    form->addRow(problem_);
    form->addRow(buttons_);
    setMinimumWidth(460);

    connect(host_, &QLineEdit::textChanged, this, &LiveConnectDialog::Check);
    connect(port_, &QComboBox::currentTextChanged, this, &LiveConnectDialog::Check);
    connect(folder_, &QLineEdit::textChanged, this, &LiveConnectDialog::Check);
    connect(browse, &QPushButton::clicked, this, &LiveConnectDialog::Browse);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void LiveConnectDialog::Recall() {
    const QSettings settings;
    host_->setText(settings.value(kHostKey, "localhost").toString());
    const QString port = settings.value(kPortKey).toString();
    // An empty saved port picks the first preset. A saved "8001" matches the item "8001 (...)";
    // the added space keeps it from matching a port such as "80010". With no match, findText gives
    // -1 and the saved text is typed into the box instead.
    const int preset = port.isEmpty() ? 0 : port_->findText(port + " ", Qt::MatchStartsWith);
    if (preset >= 0)
        port_->setCurrentIndex(preset);
    else
        port_->setEditText(port);
    folder_->setText(settings.value(kFolderKey, DefaultFolder()).toString());
}

void LiveConnectDialog::Remember() const {
    QSettings settings;
    settings.setValue(kHostKey, host_->text().trimmed());
    // Only the first word is stored, so "8001 (...)" is kept as "8001". SkipEmpty also drops
    // leading spaces, so " 8002" is kept as "8002".
    settings.setValue(kPortKey, port_->currentText().section(' ', 0, 0, QString::SectionSkipEmpty));
    settings.setValue(kFolderKey, folder_->text());
}

QString LiveConnectDialog::EndpointText() const {
    QString host = host_->text().trimmed();
    // An IPv6 address is typed as it is; ParseEndpoint reads it in brackets.
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    // For example, host "::1" with port text "8002 (...)" gives "[::1]:8002". A host already in
    // brackets is used unchanged.
    return host + ':' + port_->currentText().section(' ', 0, 0, QString::SectionSkipEmpty);
}

std::optional<LiveChoice> LiveConnectDialog::Choice() const {
    const EndpointParse parse = ParseEndpoint(EndpointText().toStdString());
    // A folder of spaces only counts as empty here, as it does in Check.
    if (!parse.endpoint || folder_->text().trimmed().isEmpty())
        return std::nullopt;
    return LiveChoice{*parse.endpoint, folder_->text().trimmed()};
}

bool LiveConnectDialog::CanAccept() const {
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

void LiveConnectDialog::Check() {
    const EndpointParse parse = ParseEndpoint(EndpointText().toStdString());
    QString problem;
    // An endpoint problem is shown before a folder problem, so only one reason appears at a time.
    if (!parse.endpoint)
        problem = QString::fromStdString(parse.error);
    else if (folder_->text().trimmed().isEmpty())
        problem = "Choose a folder for the recording.";
    problem_->setText(problem);
    // Hidden when there is no problem, so the form shows no empty row.
    problem_->setVisible(!problem.isEmpty());
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void LiveConnectDialog::Browse() {
    // The dialog opens at the typed folder. If the user cancels, it returns an empty string and
    // the typed folder is kept.
    const QString chosen = QFileDialog::getExistingDirectory(this, "Recording folder", folder_->text());
    if (!chosen.isEmpty())
        folder_->setText(chosen);
}

} // namespace velkor::ui
