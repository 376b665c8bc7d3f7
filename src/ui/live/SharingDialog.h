#pragma once

#include "ui/live/SharingChoice.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velkor::ui {

// Live > Sharing...: the station (callsign, latitude, longitude), the satellite's NORAD ID
// and the SiDS servers (the public SatNOGS DB always listed, any other URL added; each
// switched on and off), and the MQTT broker with its topic prefix, user and password. OK
// waits, with the reasons shown, until what is switched on passes the libraries' checks.
// The password is handed back for the session only, never remembered.
class SharingDialog : public QDialog {
    Q_OBJECT

public:
    SharingDialog(const SharingChoice& choice, const QString& password, QWidget* parent = nullptr);

    // The choice as it stands; nothing while it has problems.
    std::optional<SharingChoice> Choice() const;
    QString Password() const;
    // What keeps OK disabled, one line each.
    QStringList Problems() const;
    bool CanAccept() const;

    QGroupBox* ShareBox() const { return shareBox_; }
    QLineEdit* CallsignBox() const { return callsign_; }
    QLineEdit* LatitudeBox() const { return latitude_; }
    QLineEdit* LongitudeBox() const { return longitude_; }
    QLineEdit* NoradBox() const { return norad_; }
    QListWidget* ServerList() const { return servers_; }
    QLineEdit* NewServerBox() const { return newServer_; }
    QPushButton* AddServerButton() const { return addServer_; }
    QPushButton* RemoveServerButton() const { return removeServer_; }
    QGroupBox* MqttBox() const { return mqttBox_; }
    QLineEdit* BrokerBox() const { return broker_; }
    QLineEdit* TopicBox() const { return topic_; }
    QLineEdit* UserBox() const { return user_; }
    QLineEdit* PasswordBox() const { return password_; }
    QLabel* ProblemLabel() const { return problem_; }

    // Asks the operator whether beacons may go to the public database (true: yes). The
    // dialog asks once, when the public server is first switched on; tests answer for the
    // operator.
    using PublicConfirmation = std::function<bool(QWidget* parent)>;
    void SetPublicConfirmation(PublicConfirmation confirm) { confirmPublic_ = std::move(confirm); }

    // Adds the URL typed in the new server's box, switched on (Enter there does the same and
    // does not accept the dialog).
    void AddServer();
    // Removes the selected server; the public one stays, to be switched off.
    void RemoveServer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildStation();
    QWidget* BuildServers();
    QWidget* BuildMqtt(const QString& password);
    void Show(const SharingChoice& choice);
    void AddServerRow(const SharingServer& server);
    // The choice as typed, and what the typed numbers lack.
    SharingChoice Typed(QStringList& problems) const;
    QStringList LocationAndNoradProblems(const SharingChoice& choice) const;
    void OnServerChanged(QListWidgetItem* item);
    void Check();

    QGroupBox* shareBox_ = nullptr;
    QLineEdit* callsign_ = nullptr;
    QLineEdit* latitude_ = nullptr;
    QLineEdit* longitude_ = nullptr;
    QLineEdit* norad_ = nullptr;
    QListWidget* servers_ = nullptr;
    QLineEdit* newServer_ = nullptr;
    QPushButton* addServer_ = nullptr;
    QPushButton* removeServer_ = nullptr;
    QGroupBox* mqttBox_ = nullptr;
    QLineEdit* broker_ = nullptr;
    QLineEdit* topic_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    bool publicConfirmed_ = false;
    PublicConfirmation confirmPublic_;
};

} // namespace velkor::ui
