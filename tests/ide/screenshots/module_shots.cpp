// module_shots.cpp - the Module panel and Module Monitor beside a script
// running on vtx-modsim, and the help after following a link.
#include "DeviceController.h"
#include "Form_Help.h"
#include "Form_ModuleMonitor.h"
#include "Form_ModulePanel.h"
#include "PortMonitor.h"
#include "port_directory.h"
#include "shots.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Two shots: the Module panel and Module Monitor docked beside the main window while a looping
// script prints readings, and the help window after a link has been followed. moduleViews writes a
// state whose script prints "reading n" every 20000 iterations, records sensor.sc as the download
// in slot 0 and opens the panel, then waits for the device controller. It then opens the monitor
// with timestamps and waits for more than six lines. Both docks are toggled off again, and the
// help window is closed, so neither is in later pictures.
void moduleViews(const shots::Context &context) {
    idetest::PortDirectory ports;
    ports.writeState({0}, 0, true,
                     "main() {\n  int i;\n  int n;\n  i = 0;\n  n = 0;\n  while (1) {\n    i++;\n"
                     "    if (i % 20000 == 0) {\n      n++;\n      prtf(\"reading %d\\n\", n);\n    }\n  }\n}\n");
    ports.startStandIn({}, 1);
    DeviceController *devices = idetest::Devices(context.main);
    Form_ModulePanel *panel = devices->modulePanel();
    Form_ModuleMonitor *monitor = devices->moduleMonitor();
    // The download is recorded before the panel is shown, so the panel lists sensor.sc for slot 0
    // as soon as it opens.
    panel->noteDownload(0, QStringLiteral("sensor.sc"));
    panel->toggleViewAction()->trigger();
    idetest::DevicesIdle(context.main, 60000);
    monitor->toggleViewAction()->trigger();
    monitor->findChild<QCheckBox *>(QStringLiteral("chkTimestamps"))->setChecked(true);
    // More than six blocks means at least seven lines of output. A 30 second timeout only warns.
    if (!QTest::qWaitFor([monitor] { return monitor->view()->blockCount() > 6; }, 30000))
        qWarning("the module printed nothing");
    shots::Save(context, context.main, QStringLiteral("module-views"));
    monitor->toggleViewAction()->trigger();
    panel->toggleViewAction()->trigger();
}

void helpFollowedLink(const shots::Context &context) {
    auto *help = context.main->findChild<Form_Help *>();
    help->resize(1040, 700);
    help->showContents();
    // What a click on the contents page's first link does.
    emit help->browser()->anchorClicked(QUrl(QStringLiteral("start.html")));
    shots::Save(context, help, QStringLiteral("help-followed-link"));
    help->close();
}

} // namespace

// The "45-" and "53-" prefixes place each shot among the device and help shots in the name-ordered
// run.
VTX_SHOT("45-module-views", moduleViews);
VTX_SHOT("53-help-followed-link", helpFollowedLink);
