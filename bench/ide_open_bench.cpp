// ide_open_bench.cpp - how long VTXStudio takes to open a 5 MB script until it is shown, and to
// scroll through it a page at a time (each page painted). Run by bench/ide.
#include "bench_median.h"
#include "ide_bench_environment.h"
#include "Dialogs.h"
#include "Form_Script.h"
#include "Form_VTXMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    // Made before the QApplication so that the platform and the settings' place are set when it
    // starts; the folder, with big.sc in it, is removed when main returns.
    const BenchEnvironment dir;
    QApplication app(argc, argv);
    BenchEnvironment::nameApplication();
    // Answers any message box with Discard, so no run waits for a reply.
    Dialogs::SetMessageHandler([](const Dialogs::MessageRequest &) { return QMessageBox::Discard; });
    const int runs = BenchEnvironment::runs(argc, argv);

    QByteArray text;
    const QByteArray line = "    total = total + table[i] * 3;   /* a line of a long generated script */\n";
    // Whole lines only, so the text ends at the first line that reaches 5 MiB or passes it.
    while (text.size() < 5 * 1024 * 1024)
        text += line;
    const QString path = dir.file(QStringLiteral("big.sc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    std::vector<double> open, page;
    for (int run = 0; run < runs; ++run) {
        StartOptions options;
        options.restoreSession = false;
        // A new main window for each run, so each open starts from an empty window.
        Form_VTXMain main(options);
        main.resize(1200, 800);
        main.show();
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        Form_Script *script = main.openFile(path);
        // Paints now, then drains the event queue, so the time covers showing the text as well as
        // loading it.
        script->editor()->viewport()->repaint();
        QApplication::processEvents();
        open.push_back(timer.nsecsElapsed() / 1e6);

        constexpr int kPages = 200;
        timer.restart();
        for (int i = 0; i < kPages; ++i) {
            // Each page-down is painted at once, so a page's time is its scroll plus its paint;
            // the total is divided by kPages.
            script->editor()->SendScintilla(QsciScintillaBase::SCI_PAGEDOWN);
            script->editor()->viewport()->repaint();
        }
        page.push_back(timer.nsecsElapsed() / 1e6 / kPages);
        script->setModified(false);
        main.close();
    }
    // With an even number of runs, median returns the upper of the two middle values, e.g. the
    // third of four.
    std::printf("%-34s %10.1f ms\n", "open 5 MB script until shown", median(open));
    std::printf("%-34s %10.2f ms\n", "scroll one page (painted)", median(page));
    return 0;
}
