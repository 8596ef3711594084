// Tests of the communication settings: the start-up scan into the output window, the stored
// settings line and its validation, the Communication dialog's buttons, linking a serial device to
// a COM number, and finding the port the module answers on.
#include "ComPorts.h"
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "Form_Communication.h"
#include "OutputWindow.h"
#include "Registry.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <unistd.h>

using namespace idetest;

namespace {

// Reads the CommunicationSettings value under the current user's communication key. Tests check it
// after CloseMain or OK to see what was saved. After OK with a blank port it comes back empty.
QString storedLine() {
    return Registry::GetSettingString(Registry::Root::CurrentUser, Registry::CommSettingsKey(),
                                      QStringLiteral("CommunicationSettings"));
}

// Writes the line before StartMain, so the start-up check validates this text and not a line left
// from an earlier case.
void storeLine(const QString &line) {
    Registry::SaveSettingString(Registry::Root::CurrentUser, Registry::CommSettingsKey(),
                                QStringLiteral("CommunicationSettings"), line);
}

// Finds the status-bar label by object name. Its enabled state shows whether the settings' port
// exists: it is greyed when no device is behind that COM number.
QLabel *settingsPanel(Form_VTXMain *main) { return main->statusBar()->findChild<QLabel *>("sbStatusBarSettings"); }

// Opens the dialog through its menu action, as a user would. Returning nullptr when the dialog did
// not become visible lets callers QVERIFY that the menu really opened it.
Form_Communication *openDialog(Form_VTXMain *main) {
    main->action("mnuViewOptionsCommunication")->trigger();
    Form_Communication *dialog = Devices(main)->communicationDialog();
    return dialog->isVisible() ? dialog : nullptr;
}

} // namespace

class CommunicationTest : public QObject {
    Q_OBJECT

private slots:
    void startUpScanListsTheAvailablePortsAndNamesTheStandIn() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({}, 1));
        QVERIFY(ports.startStandIn({}, 20));
        auto main = StartMain();
        const QString terminal = QString::fromStdString(vtxhost::DescribeComPort(1).target);
        QVERIFY(terminal.startsWith(QStringLiteral("/dev/pts/")));
        QCOMPARE(main->outputWindow()->outputText(),
                 QStringLiteral("--> Getting Available Com Ports...\nCom 1 available\nCom 20 available\n"
                                "--> Com 1 is vtx-modsim, the module stand-in (%1)\n")
                     .arg(terminal));
        // The settings line has two spaces after "Com" and a lower-case parity. With nothing
        // stored, the defaults are COM 1 at 9600.
        QCOMPARE(main->settingsText(), QStringLiteral("Com  1,9600,n,8,1"));
        QVERIFY(settingsPanel(main.get())->isEnabled());
        // The scan does not talk to the module.
        QVERIFY(ports.log(1).isEmpty());
        // Closing the main window writes the settings line back to the registry, which the next
        // line checks.
        QVERIFY(CloseMain(main.get()));
        QCOMPARE(storedLine(), QStringLiteral("Com  1,9600,n,8,1"));
    }

    // Each case gives a stored line, the line shown after start, and whether the output window
    // warns. A bad port ("x", or 40), the rejected baud 4800, a missing stop-bit field, or garbage
    // all fall back to "Com  1,9600,n,8,1" with the note. An upper-case "N" is only lowered, with
    // no note.
    void storedSettingsLineIsValidatedAtStart() {
        const struct {
            const char *stored, *shown;
            bool note;
        } cases[] = {
            {"Com  12,19200,n,8,1", "Com  12,19200,n,8,1", false},   // port 12, not 2
            {"Com  3,115200,N,8,1", "Com  3,115200,n,8,1", false},   // parity kept in lower case
            {"Com x,9600,n,8,1", "Com  1,9600,n,8,1", true},
            {"Com  40,9600,n,8,1", "Com  1,9600,n,8,1", true},
            {"Com  1,4800,n,8,1", "Com  1,9600,n,8,1", true},
            {"Com  1,9600,n,8", "Com  1,9600,n,8,1", true},
            {"garbage", "Com  1,9600,n,8,1", true},
        };
        for (const auto &c : cases) {
            Session session;
            PortDirectory ports;
            storeLine(QLatin1String(c.stored));
            auto main = StartMain();
            QCOMPARE(main->settingsText(), QLatin1String(c.shown));
            // No port exists: the panel is greyed.
            QVERIFY(!settingsPanel(main.get())->isEnabled());
            QCOMPARE(main->outputWindow()->outputText().contains(QStringLiteral("are not valid: the defaults are used")),
                     c.note);
            QVERIFY(CloseMain(main.get()));
            // The line shown at start, defaults included, replaces the stored one when the window
            // closes.
            QCOMPARE(storedLine(), QLatin1String(c.shown));
        }
    }

    void okStoresTheSettingsLineAndNeverContactsTheModule() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({}, 1));
        auto main = StartMain();
        Form_Communication *dialog = openDialog(main.get());
        QVERIFY(dialog);
        // A customised title bar without a close button leaves OK and Cancel as the only ways out
        // of the dialog.
        QVERIFY(dialog->windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        // The dialog's own scan covers COM 1 to 16 and logs the unavailable ports too, unlike the
        // start-up scan.
        QString expected = QStringLiteral("--> Getting Available Com Ports...\nCom 1 available\n");
        for (int port = 2; port <= 16; ++port)
            expected += QStringLiteral("Com %1 not available\n").arg(port);
        QCOMPARE(dialog->logText(), expected);
        auto *port = Child<QComboBox>(dialog, "cboComm");
        QCOMPARE(port->count(), 1);
        QCOMPARE(port->currentText(), QStringLiteral("1"));
        QVERIFY(!Child<QComboBox>(dialog, "cboParity")->isEnabled());
        // Beside the port, the device it stands for.
        QVERIFY(Child<QLabel>(dialog, "lblComDevice")->text().contains(QStringLiteral("/dev/pts/")));
        QTreeWidget *table = Child<QTreeWidget>(dialog, "tvPorts");
        // The table lists all 16 ports whether or not they are available. COM 2's device column
        // shows the link that leads to no file.
        QCOMPARE(table->topLevelItemCount(), 16);
        QCOMPARE(table->topLevelItem(0)->text(2), QStringLiteral("available (vtx-modsim stand-in)"));
        QCOMPARE(table->topLevelItem(1)->text(1), QStringLiteral("/nonexistent/vtx-test-tty2"));

        // "cboBaubRate" is the combo's object name as spelled in the dialog.
        Child<QComboBox>(dialog, "cboBaubRate")->setCurrentText(QStringLiteral("115200"));
        dialog->ok();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(storedLine(), QStringLiteral("Com  1,115200,n,8,1"));
        QCOMPARE(main->settingsText(), QStringLiteral("Com  1,115200,n,8,1"));
        QVERIFY(settingsPanel(main.get())->isEnabled());
        QCOMPARE(Devices(main.get())->settings().baudRate, std::string("115200"));
        QVERIFY(ports.log(1).isEmpty());

        // A port that is not available is still taken, with the panel greyed.
        dialog = openDialog(main.get());
        // A typed number that is not in the list is accepted. The panel is then greyed because COM
        // 3 has no device.
        Child<QComboBox>(dialog, "cboComm")->setEditText(QStringLiteral("3"));
        Child<QComboBox>(dialog, "cboBaubRate")->setCurrentText(QStringLiteral("19200"));
        dialog->ok();
        QCOMPARE(storedLine(), QStringLiteral("Com  3,19200,n,8,1"));
        QVERIFY(!settingsPanel(main.get())->isEnabled());
    }

    void okRefusesAPortThatIsNotANumberAndIgnoresAnEmptyOne() {
        Session session;
        PortDirectory ports;
        auto main = StartMain();
        // Non-numbers ("abc", "1a") and numbers outside 1..32 ("33", "0", "-1") each give the same
        // message and keep the dialog open.
        for (const char *text : {"abc", "1a", "33", "0", "-1"}) {
            // Clearing first makes lastMessage belong to this attempt, not the previous one.
            session.answers.clear();
            Form_Communication *dialog = openDialog(main.get());
            Child<QComboBox>(dialog, "cboComm")->setEditText(QLatin1String(text));
            dialog->ok();
            QCOMPARE(session.answers.lastMessage(), QStringLiteral("The COM port must be a whole number from 1 to 32."));
            QVERIFY2(dialog->isVisible(), text);
            dialog->cancel();
            QVERIFY(!dialog->isVisible());
        }
        // None of the refused entries changed the settings.
        QCOMPARE(main->settingsText(), QStringLiteral("Com  1,9600,n,8,1"));
        Form_Communication *dialog = openDialog(main.get());
        // A blank port is not refused: OK closes the dialog and the shown settings stay as they
        // were, yet the stored line is left empty.
        Child<QComboBox>(dialog, "cboComm")->setEditText(QStringLiteral(" "));
        Child<QComboBox>(dialog, "cboBaubRate")->setCurrentText(QStringLiteral("57600"));
        dialog->ok();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(main->settingsText(), QStringLiteral("Com  1,9600,n,8,1"));
        QVERIFY(storedLine().isEmpty());
    }

    void defaultFillsThePortWithALeadingSpace() {
        Session session;
        PortDirectory ports;
        storeLine(QStringLiteral("Com  7,57600,n,8,1"));
        auto main = StartMain();
        Form_Communication *dialog = openDialog(main.get());
        // The dialog opens with the stored 57600, so the reset to 9600 below is visible.
        QCOMPARE(Child<QComboBox>(dialog, "cboBaubRate")->currentText(), QStringLiteral("57600"));
        dialog->setDefaults();
        // The defaults put " 1", with a leading space, and an upper-case "N" in the combos. OK
        // still stores the normalised "Com  1,9600,n,8,1".
        QCOMPARE(Child<QComboBox>(dialog, "cboComm")->currentText(), QStringLiteral(" 1"));
        QCOMPARE(Child<QComboBox>(dialog, "cboBaubRate")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Child<QComboBox>(dialog, "cboParity")->currentText(), QStringLiteral("N"));
        dialog->ok();
        QCOMPARE(storedLine(), QStringLiteral("Com  1,9600,n,8,1"));
        dialog = openDialog(main.get());
        dialog->clearLog();
        QVERIFY(dialog->logText().isEmpty());
        dialog->cancel();
    }

    void linkingADeviceAsksBeforeReplacingALinkToAPresentDevice() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({}, 1));
        // Creates an empty file named ttyUSB7 in the session's directory. The glob set below makes
        // it the only serial device listed.
        const QString device = session.write(QStringLiteral("ttyUSB7"), QByteArray());
        auto main = StartMain();
        Form_Communication *dialog = openDialog(main.get());
        dialog->setDevicePatterns({session.file(QStringLiteral("ttyUSB*")).toStdString()});
        auto *devices = Child<QListWidget>(dialog, "lstSerialDevices");
        QCOMPARE(devices->count(), 1);
        devices->setCurrentRow(0);
        auto *port = Child<QComboBox>(dialog, "cboComm");
        const QString standIn = QString::fromStdString(vtxhost::DescribeComPort(1).target);

        // COM 1 stands for the stand-in's terminal: No keeps it.
        port->setEditText(QStringLiteral("1"));
        // The queued No answers the question asked before replacing COM 1's link, which points at
        // a present device.
        session.answers.queueButton(QMessageBox::No);
        dialog->linkSelectedDevice();
        QVERIFY(session.answers.lastMessage().startsWith(QStringLiteral("COM 1 stands for ") + standIn));
        QCOMPARE(QString::fromStdString(vtxhost::DescribeComPort(1).target), standIn);
        // COM 2's link leads nowhere: replaced without a question.
        session.answers.clear();
        // COM 2's link points at a missing path, so it is replaced without a question, and the
        // combo and log follow the new link.
        port->setEditText(QStringLiteral("2"));
        dialog->linkSelectedDevice();
        QVERIFY(session.answers.messages.isEmpty());
        QCOMPARE(QString::fromStdString(vtxhost::DescribeComPort(2).target), device);
        QCOMPARE(port->currentText(), QStringLiteral("2"));
        QVERIFY(dialog->logText().contains(QStringLiteral("--> Com 2 stands for ") + device));
        // Yes replaces a live link.
        session.answers.queueButton(QMessageBox::Yes);
        port->setEditText(QStringLiteral("1"));
        dialog->linkSelectedDevice();
        QCOMPARE(QString::fromStdString(vtxhost::DescribeComPort(1).target), device);
        dialog->cancel();
    }

    void findModuleSelectsThePortThatAnswers() {
        Session session;
        PortDirectory ports;
        QVERIFY(ports.startStandIn({QStringLiteral("--fault"), QStringLiteral("silent")}, 1));
        QVERIFY(ports.startStandIn({}, 4));
        auto main = StartMain();
        Form_Communication *dialog = openDialog(main.get());
        QCOMPARE(Child<QComboBox>(dialog, "cboComm")->currentText(), QStringLiteral("1"));
        dialog->findModule();
        // The probe runs on the worker: the main window stays busy and OK is disabled until it
        // ends.
        QVERIFY(main->isBusy());
        QVERIFY(!Child<QPushButton>(dialog, "cmdComOk")->isEnabled());
        // Waits up to 20 s for the worker, enough for COM 1's probe to time out before COM 4 is
        // tried.
        QTRY_VERIFY_WITH_TIMEOUT(!Devices(main.get())->worker()->isRunning(), 20000);
        QVERIFY(!main->isBusy());
        QCOMPARE(Child<QComboBox>(dialog, "cboComm")->currentText(), QStringLiteral("4"));
        QVERIFY(dialog->logText().endsWith(QStringLiteral("Probing Com 1...\nProbing Com 4...\nModule found on Com 4\n")));
        QCOMPARE(ports.log(4), QStringList{QStringLiteral("at")});
        dialog->ok();
        // OK after the search stores the found port, COM 4.
        QCOMPARE(main->settingsText(), QStringLiteral("Com  4,9600,n,8,1"));
    }
};

VTX_IDE_TEST_MAIN(CommunicationTest)
#include "communication_test.moc"
