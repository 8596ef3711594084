// ide_highlight_bench.cpp - how the script editor copes with a large script: the time to open a
// script of 5 MB and show it highlighted, the time to show its end (which styles all of it), and
// the time of one keystroke typed at its end (typing, restyling and repainting), with the bytes
// the lexer styled at the opening and per keystroke. Run by bench/ide.
// Usage: ide-highlight-bench [RUNS] [MEGABYTES]   (default 5 runs of 5 MB; a fraction such as 0.15
// gives a script of about 5,000 lines, short enough to be analysed while typing; offscreen unless
// QT_QPA_PLATFORM is set; settings of its own)
#include "ide_bench_environment.h"
#include "Form_Script.h"
#include "Form_VTXMain.h"
#include "ScriptLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kKeystrokes = 60;

// A script of the given size made of functions with comments, strings, character constants,
// numbers, intrinsic calls and debug statements.
QByteArray largeScript(qint64 bytes) {
    const QByteArray block = "/* function %1: counts, copies and reports\n"
                             "   a comment over two lines */\n"
                             "work%1 (int n)\n"
                             "{\n"
                             "    char text[64];\n"
                             "    int i;\n"
                             "    for (i = 0; i < n; i++) {\n"
                             "        scpy(text, \"line \\\"%1\\\" of the report\");\n"
                             "        if (text[0] == 'l' && i != 0x1F)\n"
                             "            prtf(\"%d: %s\\n\", i, text);\n"
                             "A_(       prtf(\"debug %d\\n\", i));\n"
                             "    }\n"
                             "    return slen(text) + 42;\n"
                             "}\n\n";
    QByteArray script;
    script.reserve(bytes + block.size() * 2);
    for (int n = 0; script.size() < bytes; ++n)
        script += QByteArray(block).replace("%1", QByteArray::number(n));
    script += "main ()\n{\n    work0(3);\n}\n";
    return script;
}

double milliseconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// Lets the editor lay out and paint what it shows (which styles those lines).
void show(QsciScintilla *editor) {
    QCoreApplication::processEvents();
    editor->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv) {
    const BenchEnvironment settings;
    const int runs = BenchEnvironment::runs(argc, argv);
    const double megabytes = argc > 2 ? std::max(0.01, atof(argv[2])) : 5;
    QApplication app(argc, argv);
    BenchEnvironment::nameApplication();

    StartOptions options;
    options.restoreSession = false;
    Form_VTXMain main(options);
    main.resize(1280, 900);
    main.show();
    if (!main.libraryLoaded())
        std::fprintf(stderr, "ide_highlight: libvtx.so not loaded: keywords and intrinsics are not coloured\n");
    const QByteArray script = largeScript(static_cast<qint64>(megabytes * 1024 * 1024));

    std::vector<double> opens, ends, keys;
    qint64 styledAtOpen = 0, styledByKeys = 0;
    for (int run = 0; run < runs; ++run) {
        const QString path = settings.file(QStringLiteral("large%1.sc").arg(run));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            return 2;
        file.close();

        QElapsedTimer timer;
        timer.start();
        Form_Script *window = main.openFile(path);
        if (!window)
            return 2;
        QsciScintilla *editor = window->editor();
        show(editor);
        opens.push_back(milliseconds(timer));
        styledAtOpen = window->lexer()->styledBytes();

        timer.restart();
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        show(editor);
        ends.push_back(milliseconds(timer));

        const qint64 styledAtEnd = window->lexer()->styledBytes();
        const QByteArray typed = "prtf(\"x\"); /* note */ ";
        for (int i = 0; i < kKeystrokes; ++i) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(typed.at(i % typed.size()))));
            timer.restart();
            QApplication::sendEvent(editor, &press);
            show(editor);
            keys.push_back(milliseconds(timer));
        }
        styledByKeys += window->lexer()->styledBytes() - styledAtEnd;
        window->setModified(false);
        main.mdiArea()->closeActiveSubWindow();
    }

    std::printf("%-10s %9s %9s %12s %10s %10s %15s %14s\n", "benchmark", "open ms", "end ms", "key median ms",
                "key p95 ms", "key max ms", "styled at open", "styled per key");
    std::printf("%-10s %9.1f %9.1f %12.2f %10.2f %10.2f %15lld %14lld   (%g MB, median of %d runs, %d keys each)\n",
                "highlight", percentile(opens, 50), percentile(ends, 50), percentile(keys, 50), percentile(keys, 95),
                percentile(keys, 100), static_cast<long long>(styledAtOpen),
                static_cast<long long>(styledByKeys / (runs * kKeystrokes)), megabytes, runs,
                kKeystrokes);
    main.close();
    return 0;
}
