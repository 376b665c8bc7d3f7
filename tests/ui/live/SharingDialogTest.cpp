// Live > Sharing...: the fields, the libraries' validation messages, the public server's
// preset (off, and on only once confirmed), servers switched on and off, Enter in the URL box,
// and the choice remembered across runs while the MQTT password never reaches the settings file.
#include "ui/live/SharingDialog.h"
#include "UiTestSupport.h"
#include "ui/live/SharingChoice.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Tests SharingDialog on its own, without a main window, with QSettings pointed at a fresh
// temporary folder in each init. FillValid builds a choice that passes every check. Most tests
// spoil one field and compare Problems(), ProblemLabel, CanAccept and Choice, or edit the server
// list, whose item 0 is the public preset. Switching the preset on goes through a confirmation
// hook, and Remember and Recall carry the choice across dialogs. The password is kept out of the
// settings files, and the last test takes a picture of the dialog, saved when VELKOR_PICTURES
// names a folder.
const QString kPreset = "SatNOGS DB (https://db.satnogs.org/api/telemetry/)";
const QString kTeamServer = "https://sids.example.org/telemetry";

// A choice that passes every check, for the cases to spoil one field of: the public server
// listed and off, the team's server added (and so on).
void FillValid(SharingDialog& dialog) {
    // AddServer appends the URL after the preset, switched on, as the ShareSettingsAt checks below
    // show.
    dialog.NewServerBox()->setText(kTeamServer);
    dialog.AddServer();
    // The share and MQTT switches turn on the checks for their fields; with both off nothing is
    // checked.
    dialog.ShareBox()->setChecked(true);
    dialog.CallsignBox()->setText("DL1ABC");
    dialog.LatitudeBox()->setText("52.52");
    dialog.LongitudeBox()->setText("13.405");
    dialog.NoradBox()->setText("99999");
    dialog.MqttBox()->setChecked(true);
    // HOST:PORT, which is what the broker check asks for.
    dialog.BrokerBox()->setText("localhost:1883");
    dialog.TopicBox()->setText("station/velkor24");
}

} // namespace

class SharingDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        settings_ = std::make_unique<QTemporaryDir>();
        // Each test gets an empty settings folder, so Recall starts from first-run defaults.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
        QSettings().clear();
    }

    void theFirstRunOffersThePublicServerWithSharingOff() {
        // Recall with empty settings yields the first-run choice.
        const SharingDialog dialog(SharingChoice::Recall(), {});
        QVERIFY(!dialog.ShareBox()->isChecked());
        QVERIFY(!dialog.MqttBox()->isChecked());
        QCOMPARE(dialog.ServerList()->count(), 1);
        QCOMPARE(dialog.ServerList()->item(0)->text(), kPreset);
        QCOMPARE(dialog.ServerList()->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(dialog.LatitudeBox()->text().isEmpty());
        QVERIFY(dialog.LongitudeBox()->text().isEmpty());
        QCOMPARE(dialog.TopicBox()->text(), QString("velkor24"));
        // Nothing switched on, nothing to check.
        QVERIFY(dialog.CanAccept());
        QVERIFY(dialog.ProblemLabel()->isHidden());
    }

    void problemsAreToldAndHoldOk_data() {
        // field is the objectName of the QLineEdit that findChild looks up.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no callsign") << "SharingCallsign"
                                     << ""
                                     << "The station's callsign is required";
        QTest::newRow("callsign with a blank")
            << "SharingCallsign"
            << "DL1 ABC"
            << "The callsign may hold printable ASCII characters only, no blanks";
        QTest::newRow("latitude beyond a pole") << "SharingLatitude"
                                                << "91"
                                                << "The latitude must lie from -90 to 90 degrees, not 91";
        QTest::newRow("latitude in words") << "SharingLatitude"
                                           << "north"
                                           << "The latitude \"north\" is no number of degrees";
        QTest::newRow("longitude beyond") << "SharingLongitude"
                                          << "-180.5"
                                          << "The longitude must lie from -180 to 180 degrees, not -180.5";
        QTest::newRow("no NORAD ID") << "SharingNorad"
                                     << ""
                                     << "The NORAD ID is required";
        QTest::newRow("NORAD ID too big") << "SharingNorad"
                                          << "100000"
                                          << "The NORAD ID must be a number from 1 to 99999, not 100000";
        QTest::newRow("NORAD ID in letters") << "SharingNorad"
                                             << "12a"
                                             << "The NORAD ID \"12a\" is no whole number";
        QTest::newRow("broker without port")
            << "MqttBroker"
            << "localhost"
            << "MQTT broker: \"localhost\" has no port: write HOST:PORT, e.g. localhost:8001";
        QTest::newRow("wildcard topic")
            << "MqttTopic"
            << "velkor24/#"
            << "MQTT topic prefix \"velkor24/#\" must not hold \"+\" or \"#\" (they are wildcards)";
        QTest::newRow("topic ending in a slash") << "MqttTopic"
                                                 << "velkor24/"
                                                 << "MQTT topic prefix \"velkor24/\" must not end with \"/\"";
    }
    void problemsAreToldAndHoldOk() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        // A default choice, not Recall, so FillValid alone decides each field.
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        QVERIFY(dialog.CanAccept());
        dialog.findChild<QLineEdit*>(field)->setText(typed);
        // Exactly one problem, since FillValid left every other field valid.
        QCOMPARE(dialog.Problems(), QStringList{problem});
        QCOMPARE(dialog.ProblemLabel()->text(), problem);
        QVERIFY(!dialog.CanAccept());
        // Choice holds nothing while any problem remains.
        QVERIFY(!dialog.Choice());
    }

    // A location of nothing, typed or left empty, is no location.
    void noLocationIsToldAsSuch_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("nothing typed") << ""
                                       << "";
        // 0/0 counts as no location, just as two empty boxes do.
        QTest::newRow("0/0") << "0"
                             << "0.0";
    }
    void noLocationIsToldAsSuch() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        dialog.LatitudeBox()->setText(latitude);
        dialog.LongitudeBox()->setText(longitude);
        QCOMPARE(dialog.Problems(), QStringList{"No location given"});
        QVERIFY(!dialog.CanAccept());
    }

    // The preset stays listed to be switched off; any other server is added and removed.
    void serversAreAddedSwitchedAndRemoved() {
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        dialog.ServerList()->setCurrentRow(0);
        // The preset is selected but is not removed; it stays listed with the team server.
        dialog.RemoveServer();
        QCOMPARE(dialog.ServerList()->count(), 2);

        // With the team server off as well, nothing is left to share with.
        dialog.ServerList()->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(dialog.Problems(), QStringList{"No server to share with"});
        dialog.NewServerBox()->setText("ftp://example.org/x");
        // The ftp URL is listed as item 2 and reported as a problem, not refused outright.
        QTest::mouseClick(dialog.AddServerButton(), Qt::LeftButton);
        QCOMPARE(dialog.Problems(),
                 QStringList{"The server URL ftp://example.org/x must start with http:// or https://"});
        dialog.ServerList()->setCurrentRow(2);
        // Removing item 2 clears the problem; Return in the URL box then adds the next server.
        QTest::mouseClick(dialog.RemoveServerButton(), Qt::LeftButton);
        dialog.NewServerBox()->setText("https://sids2.example.org/telemetry");
        QTest::keyClick(dialog.NewServerBox(), Qt::Key_Return);
        QVERIFY(dialog.CanAccept());

        const std::vector<SharingServer> expected{{SharingChoice::kSatnogsUrl, false},
                                                  {kTeamServer, false},
                                                  {"https://sids2.example.org/telemetry", true}};
        QVERIFY(dialog.Choice()->servers == expected);
        // Only servers that are switched on reach the share settings.
        QCOMPARE(dialog.Choice()->ShareSettingsAt("o.sqlite").servers,
                 std::vector<std::string>{"https://sids2.example.org/telemetry"});
    }

    // Enter in the URL box of a dialog on the screen adds the URL; OK stays unpressed.
    void enterInTheUrlBoxAddsTheServerAndDoesNotAccept() {
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        dialog.show();
        // Waits until the dialog is on screen, so the key press goes through real focus and a
        // default button could take it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.CanAccept());
        dialog.NewServerBox()->setFocus();
        dialog.NewServerBox()->setText("https://sids2.example.org/telemetry");
        QTest::keyClick(dialog.NewServerBox(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Rejected is the result the dialog still has while it is neither accepted nor closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.ServerList()->count(), 3);
        // The URL box is emptied once its URL is listed.
        QVERIFY(dialog.NewServerBox()->text().isEmpty());
    }

    // Switching the public server on asks once; a no leaves it off, a yes is remembered. A
    // public server on from an earlier version, never confirmed, comes back off.
    void thePublicServerIsSharedWithOnlyOnceConfirmed() {
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        int asked = 0;
        bool answer = false;
        // Counts the questions, and answer decides each one.
        dialog.SetPublicConfirmation([&](QWidget*) {
            ++asked;
            return answer;
        });
        QListWidgetItem* preset = dialog.ServerList()->item(0);
        preset->setCheckState(Qt::Checked);
        QCOMPARE(asked, 1);
        // A no puts the preset back off, so only the team server is shared.
        QCOMPARE(preset->checkState(), Qt::Unchecked);
        QCOMPARE(dialog.Choice()->ShareSettingsAt({}).servers,
                 std::vector<std::string>{kTeamServer.toStdString()});

        answer = true;
        preset->setCheckState(Qt::Checked);
        preset->setCheckState(Qt::Unchecked);
        preset->setCheckState(Qt::Checked);
        // The yes is kept: checking off and on again asks no more, so asked stays 2.
        QCOMPARE(asked, 2);
        QCOMPARE(preset->checkState(), Qt::Checked);
        const SharingChoice chosen = *dialog.Choice();
        QVERIFY(chosen.publicConfirmed);
        QCOMPARE(chosen.ShareSettingsAt({}).servers,
                 (std::vector<std::string>{SharingChoice::kSatnogsUrl, kTeamServer.toStdString()}));
        chosen.Remember();
        QVERIFY(SharingChoice::Recall() == chosen);

        // With the confirmation flag false in settings, Recall brings the preset back off, leaving
        // the team server alone.
        QSettings().setValue("sharing/publicConfirmed", false);
        const SharingChoice earlier = SharingChoice::Recall();
        QVERIFY(!earlier.servers.at(0).on);
        QVERIFY(earlier.ShareSettingsAt({}).servers == std::vector<std::string>{kTeamServer.toStdString()});
    }

    // What OK takes comes back at the next run; the password does not, and is nowhere in
    // the settings file.
    void theChoiceIsRememberedButNotThePassword() {
        SharingDialog dialog(SharingChoice::Recall(), {});
        FillValid(dialog);
        dialog.UserBox()->setText("station");
        dialog.PasswordBox()->setText("s3cret-Pa55");
        // Preset off; the added local server becomes item 2.
        dialog.ServerList()->item(0)->setCheckState(Qt::Unchecked);
        dialog.NewServerBox()->setText("http://127.0.0.1:8080/api/telemetry/");
        dialog.AddServer();
        QVERIFY(dialog.CanAccept());
        // The dialog hands the password out, yet the recalled choice below does not carry it.
        QCOMPARE(dialog.Password(), QString("s3cret-Pa55"));
        const SharingChoice chosen = *dialog.Choice();
        chosen.Remember();

        const SharingChoice recalled = SharingChoice::Recall();
        QVERIFY(recalled == chosen);
        QCOMPARE(recalled.callsign, QString("DL1ABC"));
        QCOMPARE(recalled.latitude, 52.52);
        QCOMPARE(recalled.noradId, 99999);
        QCOMPARE(recalled.mqttUser, QString("station"));

        const SharingDialog again(recalled, {});
        QCOMPARE(again.LongitudeBox()->text(), QString("13.405"));
        QCOMPARE(again.ServerList()->count(), 3);
        QCOMPARE(again.ServerList()->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(again.ServerList()->item(2)->text(), QString("http://127.0.0.1:8080/api/telemetry/"));
        // The password box comes back empty.
        QVERIFY(again.PasswordBox()->text().isEmpty());

        // Flushes the settings to disk, so the files read below hold everything that Remember
        // wrote.
        QSettings().sync();
        for (const QString& name : QDir(settings_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            QFile file(QDir(settings_->path()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains("s3cret"));
        }
    }

    void aPictureOfTheDialog() {
        SharingDialog dialog(SharingChoice{}, {});
        FillValid(dialog);
        dialog.NoradBox()->setText("12a");
        dialog.show();
        const QPixmap picture = dialog.grab();
        QVERIFY(!picture.isNull());
        // The picture is saved only when VELKOR_PICTURES names a folder; otherwise the test only
        // checks that one was taken.
        const QByteArray folder = qgetenv("VELKOR_PICTURES");
        if (!folder.isEmpty())
            QVERIFY(picture.save(QString::fromLocal8Bit(folder) + "/sharing-dialog.png"));
    }

private:
    // Replaced in each init, which removes the previous test's settings folder.
    std::unique_ptr<QTemporaryDir> settings_;
};

QTEST_MAIN(SharingDialogTest)
#include "SharingDialogTest.moc"
