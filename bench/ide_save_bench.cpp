// ide_save_bench.cpp - how long saving a 50 MB script holds up VTXStudio's window: the whole save
// when it is written on the window's thread (what the build commands' save still does), and the
// longest pause of the event loop while File > Save writes it on the worker. Run by bench/ide.
#include "bench_median.h"
#include "ide_bench_environment.h"
#include "Dialogs.h"
#include "Form_Script.h"
#include "Form_VTXMain.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    const BenchEnvironment dir;
    QApplication app(argc, argv);
    BenchEnvironment::nameApplication();
    Dialogs::SetMessageHandler([](const Dialogs::MessageRequest &) { return QMessageBox::Discard; });
    const int runs = BenchEnvironment::runs(argc, argv);

    QString text;
    const QString line = QStringLiteral("    total = total + table[i] * 3;   /* a line of a long generated script */\n");
    while (text.size() < 50 * 1000 * 1000)
        text += line;
    const QString path = dir.file(QStringLiteral("big.sc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("old\n") != 4)
        return 1;
    file.close();

    StartOptions options;
    options.restoreSession = false;
    Form_VTXMain main(options);
    main.resize(1200, 800);
    main.show();
    Form_Script *script = main.openFile(path);
    std::vector<double> blocking, stall, total;
    for (int run = 0; run < runs; ++run) {
        // Each save writes something new: an unchanged file is not written at all.
        script->setText(text + QString::number(2 * run) + '\n');
        QElapsedTimer timer;
        timer.start();
        main.saveScript(script);
        blocking.push_back(timer.nsecsElapsed() / 1e6);

        script->setText(text + QString::number(2 * run + 1) + '\n');
        // A timer ticking every 5 ms: the longest time between two ticks is the longest the window
        // could not answer.
        QTimer ticker;
        qint64 last = 0, longest = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = timer.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        ticker.start(5);
        timer.restart();
        last = 0;
        main.action(QStringLiteral("mnuFileSave"))->trigger();
        longest = std::max(longest, timer.nsecsElapsed());   // the command itself
        while (main.isSavingInBackground())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
        total.push_back(timer.nsecsElapsed() / 1e6);
        stall.push_back(longest / 1e6);
    }
    script->setModified(false);
    std::printf("%-44s %10.1f ms\n", "save 50 MB on the window's thread", median(blocking));
    std::printf("%-44s %10.1f ms\n", "save 50 MB on the worker, longest GUI stall", median(stall));
    std::printf("%-44s %10.1f ms\n", "save 50 MB on the worker, until saved", median(total));
    return 0;
}
