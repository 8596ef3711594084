// Tests of the output window: the cap that drops the oldest lines with a note, following the end
// unless the user scrolled up, new lines for messages, and the context menu's Clear and Save Output.
#include "OutputWindow.h"
#include "ide_fixture.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

using namespace idetest;

namespace {

QString numberedLines(int from, int count) {
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QStringLiteral("line %1 of the output\n").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

// The text of the first line shown.
QString firstShownLine(OutputWindow &window) {
    // The cursor for viewport point (2, 2) falls in the topmost visible block, and its text is
    // that line without the newline.
    return window.cursorForPosition(QPoint(2, 2)).block().text();
}

} // namespace

class OutputWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Both rows write the same 2000 lines: once in a single append, so one large cut, and once in
    // 400 appends of 5, so many small cuts.
    void capDropsTheOldestLinesWithANote_data() {
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("linesPerBatch");
        QTest::newRow("one large batch") << 1 << 2000;
        QTest::newRow("many small batches") << 400 << 5;
    }
    void capDropsTheOldestLinesWithANote() {
        QFETCH(int, batches);
        QFETCH(int, linesPerBatch);
        OutputWindow window;
        // 2000 lines of 25 characters make 50000 characters against a cap of 10000, so only about
        // the last 400 lines can stay.
        window.setCapacity(10000);
        for (int batch = 0; batch < batches; ++batch)
            window.appendOutput(numberedLines(batch * linesPerBatch, linesPerBatch));
        const int total = batches * linesPerBatch;
        // The output ends with a newline, so the split's last element is empty and lines.size() -
        // 2 is the last written line.
        const QStringList lines = window.outputText().split('\n');
        // The check allows up to 200 characters beyond the cap itself.
        QVERIFY(window.document()->characterCount() <= window.capacity() + 200);
        // The note, then the kept lines in order up to the last one written.
        QCOMPARE(lines.first(), QStringLiteral("[%1 earlier lines dropped: the output window keeps the last 10000 characters]")
                                    .arg(window.droppedLines()));
        QCOMPARE(lines.at(1), numberedLines(int(window.droppedLines()), 1).chopped(1));
        QCOMPARE(lines.at(lines.size() - 2), numberedLines(total - 1, 1).chopped(1));
        // Dropped plus kept equals all lines written, so no line is lost twice or kept twice.
        QCOMPARE(window.droppedLines() + lines.size() - 2, total);   // the note and the empty end aside
        // The second block of the document starts with a numbered line, so the note is a block of
        // its own.
        QCOMPARE(window.document()->firstBlock().next().text().left(5), QStringLiteral("line "));

        // Replacing or clearing the text forgets what was dropped.
        window.clearAction()->trigger();
        QCOMPARE(window.outputText(), QString());
        QCOMPARE(window.droppedLines(), 0);
        window.appendOutput(QStringLiteral("fresh\n"));
        QCOMPARE(window.outputText(), QStringLiteral("fresh\n"));
    }

    // Writes "first\n" and then one 3000-character line without a newline into a 1000-character
    // cap. The tail of the long line must survive, and only the whole line "first" counts as
    // dropped, not the cut head of the digits.
    void aLineLongerThanTheCapLosesItsHead() {
        OutputWindow window;
        window.setCapacity(1000);
        const QString digits = QStringLiteral("0123456789").repeated(300);
        window.appendOutput(QStringLiteral("first\n") + digits);
        QVERIFY(window.document()->characterCount() <= 1000 + 200);
        QVERIFY(window.outputText().endsWith(digits.right(800)));
        QCOMPARE(window.droppedLines(), 1);
    }

    void followsTheEndUntilTheUserScrollsUp() {
        OutputWindow window;
        // The small window makes 200 lines overflow, so the scroll bar has a range to test.
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = window.verticalScrollBar();
        window.appendOutput(numberedLines(0, 200));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 100);

        bar->setValue(150);   // the user scrolls up
        const QString shown = firstShownLine(window);
        QCOMPARE(shown, numberedLines(150, 1).chopped(1));
        window.appendOutput(numberedLines(200, 100));
        QCOMPARE(bar->value(), 150);
        QCOMPARE(firstShownLine(window), shown);

        // Dropping lines above what the user looks at keeps it in place.
        window.setCapacity(6000);
        window.appendOutput(numberedLines(300, 10));
        QVERIFY(window.droppedLines() > 50);
        QCOMPARE(firstShownLine(window), shown);

        bar->setValue(bar->maximum());   // back at the end: following again
        window.appendOutput(numberedLines(350, 10));
        QCOMPARE(bar->value(), bar->maximum());
        // After the user returns to the end, new output is followed again and the last line
        // written, number 359, ends the text.
        QVERIFY(window.outputText().endsWith(numberedLines(359, 1)));
    }

    void appendLineStartsOnItsOwnLine() {
        OutputWindow window;
        window.appendLine(QStringLiteral("first"));
        window.appendOutput(QStringLiteral("partial"));
        window.appendLine(QStringLiteral("message"));
        QCOMPARE(window.outputText(), QStringLiteral("first\npartial\nmessage\n"));
    }

    void contextMenuOffersClearAndSaveOutput() {
        Session session;
        OutputWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.appendOutput(QStringLiteral("first line\nsecond line\n"));
        QStringList entries;
        // Queued before the event is sent. If the menu runs its own event loop, the zero timer
        // fires while it is open; the lambda records each non-separator action's object name and
        // closes the menu so the event returns. With no popup active it does nothing.
        QTimer::singleShot(0, &window, [&entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    entries << action->objectName();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window.viewport(), &event);
        QVERIFY(entries.contains(QStringLiteral("mnuOutputClear")));
        QVERIFY(entries.contains(QStringLiteral("mnuOutputSave")));

        // The next file dialog is answered with this path.
        session.answers.queueFile(session.file("saved.txt"));
        window.saveAction()->trigger();
        QCOMPARE(session.answers.fileRequests.last().caption, QStringLiteral("Save Output"));
        QCOMPARE(Session::read(session.file("saved.txt")), QByteArray("first line\nsecond line\n"));
        // A file that cannot be written is reported.
        session.answers.queueFile(session.file("missing/folder/saved.txt"));
        window.saveAction()->trigger();
        QVERIFY(session.answers.lastMessage().startsWith(QStringLiteral("The output could not be saved.")));
    }
};

VTX_IDE_TEST_MAIN(OutputWindowTest)
#include "output_window_test.moc"
