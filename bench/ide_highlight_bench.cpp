// ide_highlight_bench.cpp - how the script editor copes with a large script: the time to open a
// script of about 5 MB and show it highlighted, the time to show its end, and the time of one
// keystroke at its end (typing, restyling and repainting).
//
// Runs the IDE's main window offscreen with settings of its own (a temporary XDG_CONFIG_HOME):
//     QT_QPA_PLATFORM=offscreen build/release/bench/ide_highlight_bench [MEGABYTES] [KEYSTROKES] [KEYS]
// Prints one line per figure, in milliseconds, and the numbers of bytes the lexer styled.
#include "Form_Script.h"
#include "Form_VTXMain.h"
#include "ScriptLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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

// Lets the editor lay out and paint what it shows (which styles those lines).
void show(QsciScintilla *editor) {
    QCoreApplication::processEvents();
    editor->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Helmar"));
    QApplication::setApplicationName(QStringLiteral("Corvex IDE"));
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 5;
    const int keystrokes = argc > 2 ? QByteArray(argv[2]).toInt() : 200;

    StartOptions options;
    options.restoreSession = false;
    Form_VTXMain main(options);
    main.resize(1280, 900);
    main.show();
    if (!main.libraryLoaded())
        std::fprintf(stderr, "warning: libvtx.so not loaded: keywords and intrinsics are not coloured\n");

    const QByteArray script = largeScript(megabytes * 1024 * 1024);
    const QString path = settings.filePath(QStringLiteral("large.sc"));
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
    window->window()->resize(1200, 850);
    show(editor);
    const double open = milliseconds(timer);
    const qint64 styledAtOpen = window->lexer()->styledBytes();

    timer.restart();
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    show(editor);
    const double toEnd = milliseconds(timer);
    const qint64 styledAtEnd = window->lexer()->styledBytes();

    std::vector<double> times;
    const QByteArray keys = argc > 3 ? QByteArray(argv[3]) : QByteArray("prtf(\"x\"); /* note */ ");
    for (int i = 0; i < keystrokes; ++i) {
        const char c = keys.at(i % keys.size());
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(c)));
        timer.restart();
        QApplication::sendEvent(editor, &press);
        show(editor);
        times.push_back(milliseconds(timer));
    }
    std::sort(times.begin(), times.end());
    const qint64 styledTotal = window->lexer()->styledBytes();

    std::printf("script_bytes %lld\n", static_cast<long long>(script.size()));
    std::printf("open_and_highlight_ms %.1f\n", open);
    std::printf("styled_bytes_at_open %lld\n", static_cast<long long>(styledAtOpen));
    std::printf("show_end_ms %.1f\n", toEnd);
    std::printf("keystroke_median_ms %.2f\n", times[times.size() / 2]);
    std::printf("keystroke_p95_ms %.2f\n", times[times.size() * 95 / 100]);
    std::printf("keystroke_max_ms %.2f\n", times.back());
    std::printf("styled_bytes_per_keystroke %.0f\n", static_cast<double>(styledTotal - styledAtEnd) / keystrokes);
    window->setModified(false);
    main.close();
    return 0;
}
