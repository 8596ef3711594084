// ide_output_bench.cpp - a script that prints 1 MB, run through the IDE (build, worker, batched
// output into the output window) against `vtx run` with its output going to a file.
//
// Prints the median wall times, their ratio (goal: the IDE within 3x) and the longest time the
// IDE's event loop went without turning during a run (the window stays responsive). Run by bench/ide;
// the command-line tool is the one built beside it (tools/vtx/vtx of the same build).
// Usage: ide-output-bench [RUNS]   (default 5; offscreen unless QT_QPA_PLATFORM is set)
#include "bench_median.h"
#include "ide_bench_environment.h"
#include "Dialogs.h"
#include "Form_VTXMain.h"
#include "OutputWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// 20000 lines of 50 bytes.
constexpr int kLines = 20000;
constexpr qint64 kOutputBytes = kLines * 50;
const char kScript[] = "main()\n{\n  int i;\n  for (i = 0; i < 20000; i++)\n"
                       "    prtf(\"%5d 0123456789012345678901234567890123456789abc\\n\", i);\n}\n";

// The command-line tool of the same build.
QString commandLineTool() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/vtx/vtx"));
}

// Seconds for `vtx run SCRIPT > OUTPUT`; negative when it failed.
double timeCommandLine(const QString &script, const QString &output) {
    QProcess tool;
    tool.setStandardOutputFile(output);
    QElapsedTimer clock;
    clock.start();
    tool.start(commandLineTool(), {QStringLiteral("run"), script});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    return QFileInfo(output).size() == kOutputBytes ? seconds : -1;
}

struct IdeRun {
    double seconds = -1;
    qint64 longestStallMs = 0;
};

// Seconds from Run to the end of the run with every byte in the output window.
IdeRun timeIde(Form_VTXMain &main) {
    IdeRun run;
    QEventLoop loop;
    QObject::connect(&main, &Form_VTXMain::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    // The event loop's pulse: the longest gap between two turns of a 5 ms timer.
    QElapsedTimer pulse;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        run.longestStallMs = std::max(run.longestStallMs, pulse.restart());
    });
    main.outputWindow()->clearOutput();
    QElapsedTimer clock;
    clock.start();
    pulse.start();
    beat.start();
    main.action(QStringLiteral("mnuInterpet"))->trigger();
    if (main.isBusy())
        loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    beat.stop();
    const QString text = main.outputWindow()->outputText();
    if (text.size() == kOutputBytes && text.endsWith(QStringLiteral("19999 0123456789012345678901234567890123456789abc\n")))
        run.seconds = seconds;
    return run;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = BenchEnvironment::runs(argc, argv);
    const BenchEnvironment home;
    QApplication app(argc, argv);
    BenchEnvironment::nameApplication();
    Dialogs::SetMessageHandler([](const Dialogs::MessageRequest &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    });

    const QString script = home.file(QStringLiteral("output1mb.sc"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(kScript) < 0)
        return 2;
    file.close();

    if (!QFileInfo(commandLineTool()).isExecutable()) {
        std::fprintf(stderr, "ide_output: %s is not built\n", qPrintable(commandLineTool()));
        return 2;
    }
    StartOptions options;
    options.restoreSession = false;
    auto main = std::make_unique<Form_VTXMain>(options);
    main->resize(1200, 800);
    main->show();
    if (!main->libraryLoaded() || !main->openFile(script))
        return 2;

    std::vector<double> ide, cli;
    qint64 stall = 0;
    for (int i = 0; i < runs; ++i) {
        const IdeRun run = timeIde(*main);
        const double tool = timeCommandLine(script, home.file(QStringLiteral("output.txt")));
        if (run.seconds < 0 || tool < 0) {
            std::fprintf(stderr, "ide_output: a run failed (IDE %.3f s, vtx run %.3f s)\n", run.seconds, tool);
            return 1;
        }
        ide.push_back(run.seconds);
        cli.push_back(tool);
        stall = std::max(stall, run.longestStallMs);
    }
    const double ratio = median(ide) / median(cli);
    std::printf("%-10s %10s %12s %8s %16s\n", "benchmark", "IDE s", "vtx run s", "IDE/vtx", "longest stall ms");
    std::printf("%-10s %10.4f %12.4f %8.2f %16lld   (1 MB of output, median of %d; goal IDE/vtx <= 3: %s)\n",
                "ide_output", median(ide), median(cli), ratio, static_cast<long long>(stall), runs,
                ratio <= 3.0 ? "met" : "missed");
    main.reset();
    return 0;
}
