// product_shots.cpp - the windows no other area shows: the splash window, the Run menu, the remote
// download dialog and the message for a file that is not a script.
#include "DeviceController.h"
#include "Form_RemoteDownloadDialog.h"
#include "Form_Splash.h"
#include "port_directory.h"
#include "shots.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace {

// Four shots of windows that no other shot shows: the splash window, the Run menu popped up, the
// remote download dialog with a number typed in and the warning for a file that is not a script.
// Each one sets up its window, saves it, then hides or cancels it, or lets the message box go out
// of scope, so the next shot starts clear. The remote download shot needs a port from a
// PortDirectory. The not-a-script shot writes binary bytes under a .sc name and rebuilds the
// warning from the message the session recorded.
void splash(const shots::Context &context) {
    Form_Splash window;
    window.start();
    shots::Save(context, &window, QStringLiteral("splash"));
    window.hide();
}

void runMenu(const shots::Context &context) {
    auto *menu = context.main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuRun"));
    // The point (120, 40) is mapped from main-window coordinates to global ones, so the menu opens
    // over the window's top-left area.
    menu->popup(context.main->mapToGlobal(QPoint(120, 40)));
    shots::Save(context, menu, QStringLiteral("run-menu"));
    menu->hide();
}

void remoteDownload(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.startStandIn({}, 1);
    // A script must be open before the Remote Download action is triggered.
    context.main->openFile(context.session->write(QStringLiteral("remote.sc"), "main()\n{\n  prtf(\"remote\\n\");\n}\n"));
    context.main->action(QStringLiteral("mnuRemoteDownloadScript"))->trigger();
    Form_RemoteDownloadDialog *dialog = idetest::Devices(context.main)->remoteDownloadDialog();
    dialog->numberBox()->setText(QStringLiteral("+447700900123"));
    shots::Save(context, dialog, QStringLiteral("remote-download"));
    dialog->cancel();
}

void notAScript(const shots::Context &context) {
    // The length 10 is passed explicitly because the bytes contain zeros, which would end a plain
    // C string early.
    const QString path = context.session->write(QStringLiteral("firmware.sc"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    // Cleared first, so lastMessage returns the warning from this open and not one left by an
    // earlier shot.
    context.session->answers.clear();
    context.main->openFile(path);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvex IDE"), context.session->answers.lastMessage(),
                    QMessageBox::Ok, context.main);
    box.show();
    shots::Save(context, &box, QStringLiteral("not-a-script"));
}

} // namespace

VTX_SHOT("12-splash", splash);
VTX_SHOT("13-run-menu", runMenu);
// Shots run in name order, so "44-remote-download" sits among the device shots, and
// "50-not-a-script" sorts after "50-help-contents".
VTX_SHOT("44-remote-download", remoteDownload);
VTX_SHOT("50-not-a-script", notAScript);
