// Tests of the statistics window: its figures against the command-line tool's, F5 on the same
// built file, a failed refresh, and independent windows.
#include "Form_Script.h"
#include "Form_Stats.h"
#include "LocalRun.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace idetest;

namespace {

// Two sources whose counts differ: kLarger adds a function, an array and string calls.
const QByteArray kSmall = "int total;\nmain()\n{\n  int i;\n  for (i = 0; i < 3; i++)\n    total = total + i;\n}\n";
const QByteArray kLarger = "int total;\nchar name[16];\nadd(int a, int b)\n{\n  return a + b;\n}\n"
                           "main()\n{\n  int i;\n  for (i = 0; i < 3; i++)\n    total = add(total, i);\n"
                           "  scpy(name, \"done\");\n  prtf(\"%s %d\\n\", name, total);\n}\n";

// The figures `vtx stats` prints, by their label.
QHash<QString, QString> toolFigures(const QString &builtFile) {
    // MultilineOption lets ^ match at each line; group 1 is the label and group 2 its number, and
    // a later line with the same label overwrites an earlier one.
    static const QRegularExpression line(
        QStringLiteral("^\\s*(No\\. Of \\w+|Total Memory Usage|Global Memory|Stack Memory|Low Memory|Token Memory)\\s+(\\d+)"),
        QRegularExpression::MultilineOption);
    QHash<QString, QString> figures;
    auto matches = line.globalMatch(VtxTool({"stats", builtFile}));
    while (matches.hasNext()) {
        const auto match = matches.next();
        figures.insert(match.captured(1), match.captured(2));
    }
    return figures;
}

QString box(Form_Stats *stats, const char *name) { return stats->findChild<QLineEdit *>(name)->text(); }

// The chart's title and its rows as "label=value".
QStringList chartRows(Form_Stats *stats) {
    // The title comes first, then one "label=value" row for each bar set, using the first value of
    // each set; the first series is read as a QBarSeries.
    QChart *chart = stats->findChild<QChartView *>("MSChart1")->chart();
    QStringList rows{chart->title()};
    for (QBarSet *set : static_cast<QBarSeries *>(chart->series().first())->barSets())
        rows << QStringLiteral("%1=%2").arg(set->label()).arg(set->at(0));
    return rows;
}

// Opens a statistics window on the active script and waits for its figures.
Form_Stats *openStatistics(Form_VTXMain *main) {
    // Windows that existed before are recorded so the new one can be found by difference; the
    // result is null when the action fails or no new window appears.
    const QList<Form_Stats *> before = main->findChildren<Form_Stats *>();
    if (!TriggerAndWait(main, "VTXScriptStatistics"))
        return nullptr;
    for (Form_Stats *stats : main->findChildren<Form_Stats *>())
        if (!before.contains(stats))
            return stats;
    return nullptr;
}

} // namespace

class StatsTest : public QObject {
    Q_OBJECT

private slots:
    void figuresEqualTheCommandLineTools_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("small") << kSmall;
        QTest::newRow("functions and strings") << kLarger;
        QTest::newRow("example") << Session::read(QStringLiteral(VTX_SOURCE_DIR "/examples/xml.sc"));
    }
    void figuresEqualTheCommandLineTools() {
        QFETCH(QByteArray, source);
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "s.sc", source);
        Form_Stats *stats = openStatistics(main.get());
        QVERIFY(stats);
        QVERIFY(stats->isRefreshed());
        QCOMPARE(stats->windowTitle(), QStringLiteral("Statistics"));
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), stats);
        QCOMPARE(stats->fileName(), script->tag());

        const QHash<QString, QString> tool = toolFigures(script->tag());
        // Ten labels are expected: the five "No. Of" counts and the five memory figures.
        QCOMPARE(tool.size(), 10);
        QCOMPARE(box(stats, "txtLines"), "No. Of Lines: " + tool["No. Of Lines"]);
        QCOMPARE(box(stats, "txtConstants"), "No. Of Constants: " + tool["No. Of Constants"]);
        QCOMPARE(box(stats, "txtTokens"), "No. Of Tokens: " + tool["No. Of Tokens"]);
        QCOMPARE(box(stats, "txtKeywords"), "No. Of Keywords: " + tool["No. Of Keywords"]);
        QCOMPARE(box(stats, "txtIdentifiers"), "No. Of Identifiers: " + tool["No. Of Identifiers"]);
        QCOMPARE(box(stats, "txtTotalMemUse"), "Total Memory Usage: " + tool["Total Memory Usage"]);
        // The title names the built file, "s.scir", and each bar is labelled "<label>: <N> bytes"
        // with the value N.
        QStringList rows{QStringLiteral("Script: s.scir")};
        for (const char *label : {"Global Memory", "Stack Memory", "Low Memory", "Token Memory"})
            rows << QStringLiteral("%1: %2 bytes=%2").arg(QLatin1String(label), tool[QLatin1String(label)]);
        QCOMPARE(chartRows(stats), rows);
    }

    void f5ReadsTheSameBuiltFileAgain() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "f.sc", kSmall);
        Form_Stats *stats = openStatistics(main.get());
        QVERIFY(stats);
        const QString smallTokens = box(stats, "txtTokens");

        // The source changes and is saved, but F5 builds nothing: the same figures.
        script->editor()->setText(QString::fromUtf8(kLarger));
        main->saveScript(script);
        QSignalSpy computed(stats, &Form_Stats::statisticsComputed);
        QTest::keyClick(stats->findChild<QWidget *>("txtLines"), Qt::Key_F5);
        QTRY_COMPARE(computed.count(), 1);
        QCOMPARE(box(stats, "txtTokens"), smallTokens);

        // Built again (a run builds), F5 from anywhere in the window shows the new figures.
        main->activateScript(script);
        // A run builds the file again, and afterwards the tool reports a different token count.
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        const QString largerTokens = QStringLiteral("No. Of Tokens: ") + toolFigures(script->tag())["No. Of Tokens"];
        QVERIFY(largerTokens != smallTokens);
        // F5 is pressed on the chart, on a text box and on the window itself (the empty name), and
        // each press refreshes the window.
        for (const char *focus : {"MSChart1", "txtTotalMemUse", ""}) {
            QWidget *target = *focus ? stats->findChild<QWidget *>(focus) : stats;
            const int before = computed.count();
            QTest::keyClick(target, Qt::Key_F5);
            QTRY_COMPARE(computed.count(), before + 1);
            QCOMPARE(box(stats, "txtTokens"), largerTokens);
        }
        QVERIFY(stats->isRefreshed());
    }

    void failedRefreshIsMarkedAndKeepsTheFigures_data() {
        // An empty value only deletes the built file; otherwise broken content is written in its
        // place.
        QTest::addColumn<QByteArray>("builtContent");   // empty: the built file is deleted
        QTest::addColumn<QString>("reason");
        QTest::newRow("built file deleted") << QByteArray() << "cannot read";
        QTest::newRow("built file broken") << QByteArray("main()\n{\n  int a;\n  a = 1 @ 2;\n}\n") << "s.sc:4:9: error 2: ";
    }
    void failedRefreshIsMarkedAndKeepsTheFigures() {
        QFETCH(QByteArray, builtContent);
        QFETCH(QString, reason);
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "s.sc", kLarger);
        Form_Stats *stats = openStatistics(main.get());
        QVERIFY(stats && stats->isRefreshed());
        QVERIFY(stats->refreshNote().isEmpty());
        const QStringList figures = chartRows(stats) << box(stats, "txtLines") << box(stats, "txtTotalMemUse");

        QFile::remove(script->tag());
        if (!builtContent.isEmpty())
            session.write("s.scir", builtContent);
        QSignalSpy computed(stats, &Form_Stats::statisticsComputed);
        QTest::keyClick(stats, Qt::Key_F5);
        QTRY_COMPARE(computed.count(), 1);
        // The signal's first argument is false when the refresh fails.
        QCOMPARE(computed.first().first().toBool(), false);
        QVERIFY(!stats->isRefreshed());
        QVERIFY2(stats->refreshNote().startsWith(QStringLiteral("Not refreshed")), qPrintable(stats->refreshNote()));
        QVERIFY2(stats->refreshNote().contains(reason), qPrintable(stats->refreshNote()));
        // After a failure the chart and the boxes still show the figures from before.
        QCOMPARE(chartRows(stats) << box(stats, "txtLines") << box(stats, "txtTotalMemUse"), figures);

        // Mended, the next refresh clears the mark.
        main->activateScript(script);
        // A run writes a fresh built file, so the next F5 succeeds and clears the note.
        QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
        QTest::keyClick(stats, Qt::Key_F5);
        QTRY_VERIFY(stats->isRefreshed());
        QVERIFY(stats->refreshNote().isEmpty());
    }

    void eachUseOpensAnIndependentWindow() {
        Session session;
        auto main = StartMain();
        Form_Script *script = OpenScript(main.get(), session, "w.sc", kSmall);
        Form_Stats *first = openStatistics(main.get());
        QVERIFY(first);
        // With a statistics window active there is no script to report on.
        QVERIFY(TriggerAndWait(main.get(), "VTXScriptStatistics"));
        QCOMPARE(main->findChildren<Form_Stats *>().size(), 1);

        main->activateScript(script);
        script->editor()->setText(QString::fromUtf8(kLarger));
        Form_Stats *second = openStatistics(main.get());
        QVERIFY(second && second != first);
        // The second window reflects the edited text, so its identifier count differs from the
        // first window's.
        QVERIFY(box(first, "txtIdentifiers") != box(second, "txtIdentifiers"));
        main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
        main->mdiArea()->closeActiveSubWindow();
        QTRY_COMPARE(main->findChildren<Form_Stats *>().size(), 1);
        QSignalSpy computed(second, &Form_Stats::statisticsComputed);
        // With the first window closed, the second one still refreshes by itself.
        QTest::keyClick(second, Qt::Key_F5);
        QTRY_COMPARE(computed.count(), 1);
        QVERIFY(second->isRefreshed());
    }
};

VTX_IDE_TEST_MAIN(StatsTest)
#include "stats_test.moc"
