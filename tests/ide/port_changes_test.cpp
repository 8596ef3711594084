// Tests of ports that appear and go while the program runs: the Communication dialog's lists and
// the Module panel follow a device plugged in or a stand-in started, without a button pressed.
#include "DeviceController.h"
#include "Form_Communication.h"
#include "Form_ModulePanel.h"
#include "PortWatcher.h"
#include "ide_fixture.h"
#include "port_directory.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTreeWidget>

using namespace idetest;

namespace {

// The watched folders for one test: the session's folder (the devices) and the port folder.
struct WatchedFolders {
    explicit WatchedFolders(const QStringList &folders) { PortWatcher::SetFolders(folders); }
    ~WatchedFolders() { PortWatcher::SetFolders({}); }
};

QString portState(QTreeWidget *ports, int port) {
    for (int i = 0; i < ports->topLevelItemCount(); ++i)
        if (ports->topLevelItem(i)->data(0, Qt::UserRole).toInt() == port)
            return ports->topLevelItem(i)->text(2);
    return QString();
}

} // namespace

class PortChangesTest : public QObject {
    Q_OBJECT

private slots:
    void theCommunicationDialogFollowsPortsThatComeAndGo() {
        Session session;
        PortDirectory ports;
        WatchedFolders watched({session.dir(), ports.path()});
        auto main = StartMain();
        main->action("mnuViewOptionsCommunication")->trigger();
        Form_Communication *dialog = Devices(main.get())->communicationDialog();
        QVERIFY(dialog->isVisible());
        dialog->setDevicePatterns({session.file(QStringLiteral("ttyUSB*")).toStdString()});
        auto *devices = Child<QListWidget>(dialog, "lstSerialDevices");
        auto *table = Child<QTreeWidget>(dialog, "tvPorts");
        QCOMPARE(devices->item(0)->flags(), Qt::NoItemFlags);
        QCOMPARE(portState(table, 3), QStringLiteral("not available"));

        // A USB adapter plugged in.
        const QString adapter = session.write(QStringLiteral("ttyUSB0"), QByteArray());
        QTRY_COMPARE(devices->item(0)->text(), adapter);
        // A stand-in started on COM 3 makes its link: the port list shows it, the port box offers it.
        QVERIFY(ports.startStandIn({}, 3));
        QTRY_COMPARE(portState(table, 3), QStringLiteral("available (vtx-modsim stand-in)"));
        QVERIFY(Child<QComboBox>(dialog, "cboComm")->findText(QStringLiteral("3")) >= 0);
        // Pulled out and stopped: both go again.
        QVERIFY(QFile::remove(adapter));
        ports.stopStandIn(3);
        QTRY_COMPARE(devices->item(0)->flags(), Qt::NoItemFlags);
        QTRY_COMPARE(portState(table, 3), QStringLiteral("not available"));
        dialog->cancel();
    }

    void theModulePanelReadsAModuleThatAppears() {
        Session session;
        PortDirectory ports;
        WatchedFolders watched({ports.path()});
        auto main = StartMain();
        Form_ModulePanel *panel = Devices(main.get())->modulePanel();
        panel->toggleViewAction()->trigger();
        QVERIFY(DevicesIdle(main.get()));
        QVERIFY(panel->rowText("Model") != QStringLiteral("VTX-SIM"));
        QVERIFY(ports.startStandIn());
        QTRY_VERIFY_WITH_TIMEOUT(panel->rowText("Model") == QStringLiteral("VTX-SIM"), 20000);
        QVERIFY(panel->rowText("Port").startsWith(QStringLiteral("COM 1 (vtx-modsim")));
    }
};

VTX_IDE_TEST_MAIN(PortChangesTest)
#include "port_changes_test.moc"
