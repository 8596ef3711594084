// ide_download_bench.cpp - a script download through the IDE (the download window, its sequence on
// the device worker, every packet's progress in the window) against `vtx download` of the same
// built file, both into vtx-modsim pacing its line at 115200 baud.
//
// Prints the median wall times, their ratio (goal: the IDE at most 1.2 times as long) and the
// longest time the IDE's event loop went without turning during a download (the window stays
// responsive). Run by bench/ide; vtx and vtx-modsim are the ones built beside it.
// Usage: ide-download-bench [RUNS]   (default 5; offscreen unless QT_QPA_PLATFORM is set)
#include "bench_median.h"
#include "ide_bench_environment.h"
#include "DeviceController.h"
#include "Dialogs.h"
#include "Form_Download.h"
#include "Form_VTXMain.h"
#include "Registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPort = 7;
constexpr int kBlocks = 100;

// A program of the same build.
QString built(const char *relative) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(relative));
}

// Seconds for `vtx download BUILT --slot 1` on the stand-in's port; negative when it failed.
double timeCommandLine(const QString &builtFile) {
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(built("../tools/vtx/vtx"), {QStringLiteral("download"), builtFile, QStringLiteral("-p"),
                                           QString::number(kPort), QStringLiteral("-b"), QStringLiteral("115200"),
                                           QStringLiteral("--slot"), QStringLiteral("1")});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

struct IdeRun {
    double seconds = -1;
    qint64 longestStallMs = 0;
};

// Opens the download window (the module is asked for its active script), then times the Download
// button until the window has closed after the transfer.
IdeRun timeIde(Form_VTXMain &main) {
    IdeRun run;
    DeviceController *devices = main.findChild<DeviceController *>();
    Form_Download *window = devices->downloadWindow();
    QEventLoop loop;
    const auto loaded = QObject::connect(&main, &Form_VTXMain::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    main.action(QStringLiteral("mnuDownloadScript"))->trigger();
    if (main.isBusy())
        loop.exec();
    window->findChild<QCheckBox *>(QStringLiteral("chkActivateScript"))->setChecked(false);
    QObject::disconnect(loaded);
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    // The event loop's pulse: the longest gap between two turns of a 5 ms timer.
    QElapsedTimer pulse;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] { run.longestStallMs = std::max(run.longestStallMs, pulse.restart()); });
    QElapsedTimer clock;
    clock.start();
    pulse.start();
    beat.start();
    window->download();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    beat.stop();
    if (window->result() == Form_Download::Closed)
        run.seconds = seconds;
    return run;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = BenchEnvironment::runs(argc, argv);
    const BenchEnvironment home;
    qputenv("VTX_PORT_DIR", home.file(QStringLiteral("ports")).toUtf8());
    QApplication app(argc, argv);
    BenchEnvironment::nameApplication();
    bool failed = false;
    Dialogs::SetMessageHandler([&failed](const Dialogs::MessageRequest &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        failed = true;
        return QMessageBox::Ok;
    });
    Registry::SaveSettingString(Registry::Root::CurrentUser, Registry::CommSettingsKey(),
                                QStringLiteral("CommunicationSettings"),
                                QStringLiteral("Com  %1,115200,n,8,1").arg(kPort));

    // The stand-in, pacing its line.
    QProcess modsim;
    modsim.start(built("../tools/modsim/vtx-modsim"),
                 {QStringLiteral("--port"), QString::number(kPort), QStringLiteral("--pace"), QStringLiteral("--baud"),
                  QStringLiteral("115200"), QStringLiteral("--state"), home.file(QStringLiteral("slots"))});
    const QString link = home.file(QStringLiteral("ports/COM%1").arg(kPort));
    for (int i = 0; i < 500 && !QFileInfo(link).isSymLink(); ++i)
        QThread::msleep(10);
    if (!QFileInfo(link).isSymLink()) {
        std::fprintf(stderr, "ide_download: vtx-modsim did not start\n");
        return 2;
    }

    // A script of kBlocks blocks; the IDE builds it, `vtx download` takes the same built file.
    QByteArray source = "main() {\n";
    while (source.size() < kBlocks * 128 - 40)
        source += "  prtf(\"line\\n\");\n";
    source += "}\n";
    const QString script = home.file(QStringLiteral("bench.sc"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) < 0)
        return 2;
    file.close();

    StartOptions options;
    options.restoreSession = false;
    auto main = std::make_unique<Form_VTXMain>(options);
    main->show();
    if (!main->libraryLoaded() || !main->openFile(script))
        return 2;

    std::vector<double> ide, cli;
    qint64 stall = 0;
    for (int i = 0; i < runs && !failed; ++i) {
        const IdeRun run = timeIde(*main);
        const double tool = timeCommandLine(main->downloadableScriptFile);
        if (run.seconds < 0 || tool < 0 || failed) {
            std::fprintf(stderr, "ide_download: a download failed (IDE %.3f s, vtx download %.3f s)\n", run.seconds, tool);
            return 1;
        }
        ide.push_back(run.seconds);
        cli.push_back(tool);
        stall = std::max(stall, run.longestStallMs);
    }
    main.reset();
    modsim.terminate();
    modsim.waitForFinished();
    const double ratio = median(ide) / median(cli);
    std::printf("%-12s %10s %16s %8s %16s\n", "benchmark", "IDE s", "vtx download s", "IDE/vtx", "longest stall ms");
    std::printf("%-12s %10.4f %16.4f %8.2f %16lld   (%d blocks at 115200 baud, median of %d; goal IDE/vtx <= 1.2: %s)\n",
                "ide_download", median(ide), median(cli), ratio, static_cast<long long>(stall), kBlocks, runs,
                ratio <= 1.2 ? "met" : "missed");
    return 0;
}
