// Tests of two programs at work on the same files: an open file changed on disk by another program
// (taken silently when unedited, else the user chooses), a Save over such a file, and a second start
// handing its files to the running program.
#include "Form_Script.h"
#include "SingleInstance.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

using namespace idetest;

namespace {

// What the other program does: writes the file in place.
void WriteAsOtherProgram(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TwoProgramsTest : public QObject {
    Q_OBJECT

private slots:
    void anUneditedScriptTakesTheFileFromDisk() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("a.sc", "one\n");
        Form_Script *script = main->openFile(path);
        QVERIFY(script);
        script->editor()->setCursorPosition(0, 2);
        WriteAsOtherProgram(path, "two\nlines\n");
        QTRY_COMPARE(script->text(), QStringLiteral("two\nlines\n"));
        QVERIFY(!script->isModified());
        QVERIFY(session.answers.messages.isEmpty());
        // A second change by the other program is taken as well.
        WriteAsOtherProgram(path, "three\n");
        QTRY_COMPARE(script->text(), QStringLiteral("three\n"));
    }

    void editsAskWhetherToKeepThemOrTakeTheFile() {
        const struct {
            QMessageBox::StandardButton answer;
            const char *text;
            bool modified;
        } cases[] = {
            {QMessageBox::Yes, "mine\n", true},   // keep mine
            {QMessageBox::No, "theirs\n", false},  // take theirs
        };
        for (const auto &c : cases) {
            Session session;
            auto main = StartMain();
            const QString path = session.write("b.sc", "old\n");
            Form_Script *script = main->openFile(path);
            script->editor()->setText("mine\n");
            QVERIFY(script->isModified());
            session.answers.queueButton(c.answer);
            WriteAsOtherProgram(path, "theirs\n");
            QTRY_COMPARE(session.answers.messages.size(), 1);
            QVERIFY2(session.answers.lastMessage().contains("b.sc"), qPrintable(session.answers.lastMessage()));
            QCOMPARE(script->text(), QLatin1String(c.text));
            QCOMPARE(script->isModified(), c.modified);
            // Having chosen, the user is not asked again, neither now nor at the next Save.
            main->action("mnuFileSave")->trigger();
            QTest::qWait(400);
            QCOMPARE(session.answers.messages.size(), 1);
            QCOMPARE(Session::read(path), QByteArray(c.text));
            session.answers.queueButton(QMessageBox::Discard);
            QVERIFY(CloseMain(main.get()));
        }
    }

    // A Save over a file another program changed since it was read asks first; the program's own
    // saves never ask nor reload.
    void saveOverAFileChangedSinceReadAsks() {
        Session session;
        auto main = StartMain();
        const QString path = session.write("c.sc", "old\n");
        Form_Script *script = main->openFile(path);
        script->editor()->setText("mine\n");
        WriteAsOtherProgram(path, "theirs\n");
        session.answers.queueButton(QMessageBox::No);
        main->action("mnuFileSave")->trigger();   // before the change is reported
        QCOMPARE(session.answers.messages.size(), 1);
        QVERIFY(session.answers.lastMessage().contains("c.sc"));
        QCOMPARE(main->sSaveAsError, -1);
        QCOMPARE(Session::read(path), QByteArray("theirs\n"));
        QVERIFY(script->isModified());

        session.answers.clear();
        session.answers.queueButton(QMessageBox::Yes);   // the save's question: replace theirs
        main->action("mnuFileSave")->trigger();
        QCOMPARE(Session::read(path), QByteArray("mine\n"));
        QVERIFY(!script->isModified());
        for (const char *text : {"own one\n", "own two\n"}) {
            script->editor()->setText(QLatin1String(text));
            main->action("mnuFileSave")->trigger();
        }
        QTest::qWait(400);
        QCOMPARE(session.answers.messages.size(), 1);
        QCOMPARE(script->text(), QStringLiteral("own two\n"));
        QCOMPARE(Session::read(path), QByteArray("own two\n"));
    }

    // A second start hands its files to the running program, which opens them.
    void aSecondStartHandsItsFilesOver() {
        Session session;
        auto main = StartMain();
        SingleInstance running;
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::filesHandedOver, main.get(), &Form_VTXMain::openHandedOverFiles);
        session.write("one.sc", "1\n");
        const QString two = session.write("sub/two.sc", "2\n");
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        QVERIFY(SingleInstance::handOver({QStringLiteral("one.sc"), two}));   // relative to the start's folder
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.first().first().toStringList(), QStringList({session.file("one.sc"), two}));
        // The first goes into the untouched untitled window, as an Open does.
        QTRY_COMPARE(main->scripts().size(), 2);
        QCOMPARE(main->scripts().first()->filePath(), session.file("one.sc"));
        QCOMPARE(main->activeScript()->filePath(), two);
        // A start without files only raises the window.
        QVERIFY(SingleInstance::handOver({}));
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.last().first().toStringList(), QStringList());
        QCOMPARE(main->scripts().size(), 2);
    }

    void withNoProgramRunningTheStartRunsItself() {
        Session session;
        QVERIFY(!SingleInstance::handOver({QStringLiteral("x.sc")}));
        {
            SingleInstance first;
            QVERIFY(first.listen());
            SingleInstance second;   // a start that could not hand over (raced): runs on alone
            QVERIFY(!second.listen());
        }
        SingleInstance later;   // the name is free again once the first has ended
        QVERIFY(later.listen());
    }

    // Bytes that are not a message of a start do not reach the program.
    void aConnectionThatSendsNoMessageOpensNothing() {
        Session session;
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy handed(&running, &SingleInstance::filesHandedOver);
        {
            QLocalSocket socket;
            socket.connectToServer(SingleInstance::serverName());
            QVERIFY(socket.waitForConnected(2000));
            socket.write("/tmp/a.sc\nno empty line follows");
            QVERIFY(socket.waitForBytesWritten(2000));
            QTest::qWait(200);
        }
        QTest::qWait(100);
        QCOMPARE(handed.size(), 0);
        QVERIFY(SingleInstance::handOver({}));   // still listening
        QTRY_COMPARE(handed.size(), 1);
    }
};

VTX_IDE_TEST_MAIN(TwoProgramsTest)
#include "two_programs_test.moc"
