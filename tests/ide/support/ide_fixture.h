// ide_fixture.h - what every IDE test shares: a private settings folder and working folder, answers
// to message boxes and file dialogs, and the main window started on the built library.
#pragma once

#include "Dialogs.h"
#include "Form_VTXMain.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>

namespace idetest {

// Answers message boxes and file dialogs in place of a person, in the order queued, and keeps
// every message shown. A message with no queued answer is answered with its first button.
class Answers {
public:
    Answers();
    ~Answers();

    void queueButton(QMessageBox::StandardButton button) { m_buttons.push_back(button); }
    void queueFile(const QString &path) { m_files.push_back(path); }

    QStringList messages;                   // the texts shown, in order
    QList<Dialogs::FileRequest> fileRequests;

    // The last message shown, or an empty text.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    // Forgets what was shown.
    void clear() {
        messages.clear();
        fileRequests.clear();
    }

private:
    std::deque<QMessageBox::StandardButton> m_buttons;
    std::deque<QString> m_files;
};

// A fresh settings file and working folder for one test function.
class Session {
public:
    Session();
    ~Session();
    QString dir() const { return m_work.path(); }
    QString file(const QString &name) const { return m_work.filePath(name); }
    // Writes a file in the working folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    static QByteArray read(const QString &path);

    Answers answers;

private:
    QTemporaryDir m_work;
    QString m_previousDir;
};

// The library the tests load: the one built beside the tests.
QStringList BuiltLibrary();

// Starts the main window as the program does after its splash, on the built library, shown.
std::unique_ptr<Form_VTXMain> StartMain(StartOptions options = StartOptions());

// What a device command says when no module answers on COM `port`: the exact text and its hint.
QString NotRespondingMessage(int port);

// Closes the main window as the user does; true when it closed.
bool CloseMain(Form_VTXMain *main);

// Sets up the process for IDE tests: the offscreen platform, a settings folder of its own, the
// application's names. Call before the QApplication exists.
void PrepareProcess();

} // namespace idetest

// Like QTEST_MAIN, with the process prepared for the IDE's tests first.
#define VTX_IDE_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char **argv) {                                                              \
        idetest::PrepareProcess();                                                                 \
        QApplication app(argc, argv);                                                              \
        QApplication::setOrganizationName(QStringLiteral("Helmar"));                               \
        QApplication::setApplicationName(QStringLiteral("Corvex IDE"));                            \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
