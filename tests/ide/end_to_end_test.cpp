// The whole workflow as a user goes through it, in one run of the IDE: a new script typed in, saved,
// run, broken and mended, measured, downloaded into the module's other slot, activated and run
// there, a console query, the close with nothing lost; then a second start that brings the window,
// the scripts and the communication settings back.
#include "DeviceController.h"
#include "Form_Communication.h"
#include "Form_Download.h"
#include "Form_Script.h"
#include "Form_Stats.h"
#include "Form_eMaintenance.h"
#include "OutputWindow.h"
#include "ide_fixture.h"
#include "local_run_support.h"
#include "port_directory.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>

using namespace idetest;

namespace {

// What the user types, line by line (the editor indents each line as the one before).
const QStringList kTyped = {
    "main()", "{", "int i;", "i = 0;", "while (i < 3) {", "prtf(\"count %d\\n\", i);", "i++;", "}", "}",
};

QString outputOf(Form_VTXMain *main) { return main->outputWindow()->outputText(); }

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void aScriptFromTheFirstKeyToTheModuleAndBack() {
        Session session;
        PortDirectory ports;
        ports.writeState({0}, 0, false, kPrintingScript);   // slot 0 holds a script and is active
        QVERIFY(ports.startStandIn());
        const QString path = session.file(QStringLiteral("counter.sc"));
        QRect rectangle;
        {
            auto main = StartMain();
            main->move(60, 40);
            main->resize(640, 480);
            rectangle = QRect(main->pos(), main->size());

            // New script (Ctrl+N), typed in.
            QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
            Form_Script *script = main->activeScript();
            QVERIFY(script);
            QCOMPARE(main->scripts().size(), 2);
            QsciScintilla *editor = script->editor();
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Delete);
            QVERIFY(script->text().isEmpty());
            for (const QString &line : kTyped) {
                QTest::keyClicks(editor, line);
                QTest::keyClick(editor, Qt::Key_Return);
            }
            QStringList typedLines = script->text().split('\n');
            for (QString &line : typedLines)
                line = line.trimmed();
            QCOMPARE(typedLines.mid(0, kTyped.size()), kTyped);

            // Save (Ctrl+S): the file dialog is answered with the name.
            session.answers.queueFile(path);
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(main->sSaveAsError, 1);
            QCOMPARE(QString::fromUtf8(Session::read(path)), script->text());
            QCOMPARE(script->caption(), QStringLiteral("counter.sc"));

            // Run, with its output.
            QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
            QCOMPARE(outputOf(main.get()), QStringLiteral("count 0\ncount 1\ncount 2\n"));

            // A mistake on line 7: a name that was never declared.
            editor->setCursorPosition(6, editor->text(6).size() - 1);
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, "j = 1;");
            QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
            // Named as the command-line tool names it: the place with its column, and the name.
            const QRegularExpression undeclared(QStringLiteral("^counter\\.sc:8:\\d+: error 6: .+: 'j'$"),
                                                QRegularExpression::MultilineOption);
            QVERIFY2(outputOf(main.get()).contains(undeclared), qPrintable(outputOf(main.get())));
            QCOMPARE(script->errorLines(), QList<int>{8});
            QCOMPARE(QString::fromUtf8(Session::read(path)), script->text());   // the run saved first

            // Mended by undoing the typing (Ctrl+Z until the line is gone), then run clean.
            for (int i = 0; i < 10 && script->text().contains(QStringLiteral("j = 1;")); ++i)
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(!script->text().contains(QStringLiteral("j = 1;")));
            QVERIFY(TriggerAndWait(main.get(), "mnuInterpet"));
            QCOMPARE(outputOf(main.get()), QStringLiteral("count 0\ncount 1\ncount 2\n"));
            QVERIFY(script->errorLines().isEmpty());

            // Statistics of the built script.
            QVERIFY(TriggerAndWait(main.get(), "VTXScriptStatistics"));
            auto *stats = qobject_cast<Form_Stats *>(main->mdiArea()->activeSubWindow()->widget());
            QVERIFY(stats);
            QVERIFY(stats->isRefreshed());
            // The same figures as the command-line tool gives for the built file.
            const QString tool = VtxTool({QStringLiteral("stats"), script->tag()});
            const QString lines = QRegularExpression(QStringLiteral("No\\. Of Lines\\s+(\\d+)")).match(tool).captured(1);
            QVERIFY2(!lines.isEmpty(), qPrintable(tool));
            QCOMPARE(Child<QLineEdit>(stats, "txtLines")->text(), QStringLiteral("No. Of Lines: ") + lines);
            main->activateScript(script);

            // Download into slot 1, the one that is not active, activated without a run.
            main->action("mnuDownloadScript")->trigger();
            Form_Download *download = Devices(main.get())->downloadWindow();
            QVERIFY(download->isVisible());
            QVERIFY(DevicesIdle(main.get()));
            QCOMPARE(Child<QLabel>(download, "lblActiveScript")->text(), QStringLiteral("Active Script: 0"));
            QCOMPARE(download->slotText(), QStringLiteral("1"));
            QVERIFY(Child<QCheckBox>(download, "chkActivateScript")->isChecked());
            Child<QCheckBox>(download, "optRunSingleShot")->setChecked(false);
            download->download();
            QTRY_VERIFY_WITH_TIMEOUT(!download->isVisible(), 30000);
            QVERIFY2(session.answers.messages.isEmpty(), qPrintable(session.answers.messages.join('\n')));
            QVERIFY(ports.state().contains(QStringLiteral("active 1\n")));

            // Run it there.
            main->action("mnuInterpretEmbeddedScript")->trigger();
            QVERIFY(DevicesIdle(main.get()));
            QTRY_VERIFY_WITH_TIMEOUT(ports.output().contains(QStringLiteral("count 0\ncount 1\ncount 2\n")), 10000);

            // Ask the module through the console.
            main->action("mnueMaintenance")->trigger();
            Form_eMaintenance *console = Devices(main.get())->console();
            QVERIFY(console->isVisible());
            auto *command = Child<QPlainTextEdit>(console, "txtATSend");
            command->setFocus();
            QTest::keyClicks(command, "AT+GMM");
            QTest::keyClick(command, Qt::Key_Return);
            QVERIFY(DevicesIdle(main.get()));
            QVERIFY(Child<QPlainTextEdit>(console, "txtATResponse")->toPlainText().contains(QStringLiteral("VTX-SIM")));
            console->exit();

            // A faster line for the next time.
            main->action("mnuViewOptionsCommunication")->trigger();
            auto *communication = Devices(main.get())->communicationDialog();
            QVERIFY(DevicesIdle(main.get()));
            Child<QComboBox>(communication, "cboBaubRate")->setCurrentText(QStringLiteral("115200"));
            communication->ok();
            QCOMPARE(main->settingsText(), QStringLiteral("Com  1,115200,n,8,1"));

            // One more line typed and not saved: closing asks, Save keeps it.
            main->activateScript(script);
            editor->setCursorPosition(0, 0);
            QTest::keyClicks(editor, "/* counts to three */");
            QTest::keyClick(editor, Qt::Key_Return);
            const QString last = script->text();
            session.answers.clear();
            session.answers.queueButton(QMessageBox::Save);   // the script
            session.answers.queueButton(QMessageBox::Discard); // the untitled first window, if asked
            main->action("mnuFileExit")->trigger();
            QVERIFY(!main->isVisible());
            QCOMPARE(QString::fromUtf8(Session::read(path)), last);
        }
        QSettings settings;
        QCOMPARE(settings.value("Settings/OpenScripts").toString(), path);
        QCOMPARE(settings.value("CommSettingsPath/CommunicationSettings").toString(), QStringLiteral("Com  1,115200,n,8,1"));

        // The second start brings everything back.
        auto again = StartMain();
        QCOMPARE(QRect(again->pos(), again->size()), rectangle);
        Form_Script *restored = again->activeScript();
        QVERIFY(restored);
        QCOMPARE(restored->filePath(), path);
        QCOMPARE(restored->text(), QString::fromUtf8(Session::read(path)));
        QCOMPARE(again->settingsText(), QStringLiteral("Com  1,115200,n,8,1"));
        QCOMPARE(Devices(again.get())->settings().baudRate, std::string("115200"));
        QVERIFY(TriggerAndWait(again.get(), "mnuInterpet"));
        QCOMPARE(outputOf(again.get()).right(24), QStringLiteral("count 0\ncount 1\ncount 2\n"));
        QVERIFY(CloseMain(again.get()));
    }
};

VTX_IDE_TEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
