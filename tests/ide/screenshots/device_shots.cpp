// device_shots.cpp - the Communication dialog, the download window in the middle of a transfer, a
// device command's message and the AT console, with vtx-modsim standing in for the module.
#include "DeviceController.h"
#include "DeviceWorker.h"
#include "Form_Communication.h"
#include "Form_Download.h"
#include "Form_eMaintenance.h"
#include "port_directory.h"
#include "shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest>

namespace {

// Four shots of the device windows, each made against serial ports that an idetest::PortDirectory
// sets up: the Communication dialog, a download caught part way through, the message an activate
// command gives and the AT console. Each function builds its own PortDirectory, optionally writes
// a state with writeState, calls startStandIn, and then drives the IDE through its actions and
// dialogs. controller reaches the IDE's DeviceController through idetest::Devices, and idle waits
// up to 60 seconds for it to go quiet between steps. Each shot closes, cancels or resets what it
// opened, so the next shot starts from the main window.
DeviceController *controller(const shots::Context &context) { return idetest::Devices(context.main); }

// Every caller in this file ignores the result, so a timeout does not stop the shot.
bool idle(const shots::Context &context) { return idetest::DevicesIdle(context.main, 60000); }

void communicationDialog(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.startStandIn({}, 1);
    ports.startStandIn({}, 3);
    // A USB adapter as the list shows it.
    const QString byId = context.session->file(QStringLiteral("serial/by-id"));
    // The folder must exist before the empty file is written into it, because the file's name is
    // the entry the dialog lists.
    QDir().mkpath(byId);
    context.session->write(QStringLiteral("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), QByteArray());
    Form_Communication *dialog = controller(context)->communicationDialog();
    // The dialog is fetched before it is shown, and the device pattern and baud rate are set after
    // it is shown, so the picture holds these values.
    controller(context)->showCommunication();
    dialog->setDevicePatterns({(byId + QStringLiteral("/*")).toStdString()});
    dialog->findChild<QComboBox *>(QStringLiteral("cboBaubRate"))->setCurrentText(QStringLiteral("115200"));
    shots::Save(context, dialog, QStringLiteral("communication"));
    // Cancelled rather than accepted, so no choice from the picture is carried into later shots.
    dialog->cancel();
}

void downloadMidTransfer(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.writeState({0}, 0, false, idetest::kPrintingScript);
    // The 9600 baud and --pace options slow the transfer, which gives the wait below time to catch
    // the bar part way through.
    ports.startStandIn({QStringLiteral("--pace"), QStringLiteral("--baud"), QStringLiteral("9600")}, 1);
    // Builds a 60-line body; for example, i = 9 adds prtf("input 9: %d\n", io(1)), because the io
    // argument is i % 8. The length makes the download run for many progress steps.
    QByteArray source = "/* sensor.sc: reads the inputs and reports them */\nmain()\n{\n";
    for (int i = 0; i < 60; ++i)
        source += "    prtf(\"input " + QByteArray::number(i) + ": %d\\n\", io(" + QByteArray::number(i % 8) + "));\n";
    source += "}\n";
    context.main->openFile(context.session->write(QStringLiteral("sensor.sc"), source));
    context.main->action(QStringLiteral("mnuDownloadScript"))->trigger();
    Form_Download *window = controller(context)->downloadWindow();
    idle(context);
    window->findChild<QCheckBox *>(QStringLiteral("optRunFromStartup"))->setChecked(true);
    window->download();
    auto *bar = window->findChild<QProgressBar *>(QStringLiteral("prgBarDownload"));
    // Waits for at least 45 percent without dividing: with a maximum of 200, the value must reach
    // 90, since 90 * 100 >= 200 * 45. The maximum > 1 test skips the range the bar has before the
    // transfer sets it.
    if (!QTest::qWaitFor([bar] { return bar->maximum() > 1 && bar->value() * 100 >= bar->maximum() * 45; }, 60000))
        qWarning("the transfer did not get under way");
    shots::Save(context, window, QStringLiteral("download-window"));
    // Cancel and exit each wait for the controller, so that no step is sent while the port is
    // still busy.
    window->cancel();
    idle(context);
    window->exitWindow();
    idle(context);
}

void deviceMessage(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.writeState({0, 1}, 0, false, idetest::kPrintingScript);
    ports.startStandIn({}, 1);
    // Slot index 1 is chosen for the command and set back to 0 at the end, so later shots see the
    // first slot again.
    context.main->combo(QStringLiteral("cboScriptSlotNo"))->setCurrentIndex(1);
    // Cleared first, so that lastMessage returns the text this command produced and not one left
    // by an earlier shot.
    context.session->answers.clear();
    context.main->action(QStringLiteral("mnuActivateScript"))->trigger();
    idle(context);
    // The message box as the command shows it.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Corvex IDE"), context.session->answers.lastMessage(),
                    QMessageBox::Ok, context.main);
    box.show();
    shots::Save(context, &box, QStringLiteral("device-message"));
    context.main->combo(QStringLiteral("cboScriptSlotNo"))->setCurrentIndex(0);
}

void console(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.writeState({0}, 0, true, idetest::kPrintingScript);
    ports.startStandIn({}, 1);
    context.main->action(QStringLiteral("mnueMaintenance"))->trigger();
    Form_eMaintenance *console = controller(context)->console();
    auto *command = console->findChild<QPlainTextEdit *>(QStringLiteral("txtATSend"));
    // Each command is sent and waited for before the next, so the replies appear in the console in
    // the same order as the commands.
    for (const char *text : {"AT+GMM", "AT*E2APC?", "AT*E2APD?", "AT+CSQ"}) {
        command->setPlainText(QLatin1String(text));
        console->send();
        idle(context);
    }
    shots::Save(context, console, QStringLiteral("console"));
    console->exit();
}

} // namespace

// The "40" to "43" prefixes set where these shots fall in the name-ordered run.
VTX_SHOT("40-communication", communicationDialog);
VTX_SHOT("41-download-window", downloadMidTransfer);
VTX_SHOT("42-device-message", deviceMessage);
VTX_SHOT("43-console", console);
