#pragma once

#include "ui/common/ConnectionPicker.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace velkor::ui {

// "Connect to TNC": the modem's host and KISS TCP port (the usual ports offered, any port
// typed) and the recording folder. OK stays disabled, with the reason shown, until the
// host and port read as an endpoint and a folder is named. Starts with the last choice,
// which QSettings keeps.
class LiveConnectDialog : public QDialog {
    Q_OBJECT

public:
    explicit LiveConnectDialog(QWidget* parent = nullptr);

    // The documents folder + "/velkor24/".
    static QString DefaultFolder();

    QLineEdit* HostBox() const { return host_; }
    QComboBox* PortBox() const { return port_; }
    QLineEdit* FolderBox() const { return folder_; }
    QLabel* ProblemLabel() const { return problem_; }
    bool CanAccept() const;

    // The choice as it stands; nothing while it is not valid.
    std::optional<LiveChoice> Choice() const;
    // Keeps the choice for the next time.
    void Remember() const;

private:
    void BuildFields();
    void Recall();
    void Check();
    void Browse();
    QString EndpointText() const;

    QLineEdit* host_ = nullptr;
    QComboBox* port_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace velkor::ui
