// screenshots.cpp - saves a picture of each of the IDE's windows, for people to look at.
//
// Run by scripts/screenshots under Xvfb: vtx-screenshots OUTPUT_FOLDER. Uses a settings folder of its
// own, so the user's settings are never touched.
#include "Form_About.h"
#include "Form_Script.h"
#include "OutputWindow.h"
#include "ide_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

void save(QWidget *widget, const QString &folder, const QString &name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        qWarning("cannot write %s", qPrintable(path));
    else
        qInfo("%s", qPrintable(path));
}

const char *kSample = "/* blink: counts and prints */\n"
                      "int count;\n"
                      "char text[32];\n\n"
                      "main ()\n"
                      "{\n"
                      "    int i;\n"
                      "    for (i = 0; i < 3; i++) {\n"
                      "        count = count + i;\n"
                      "        prtf(\"count %d\\n\", count);\n"
                      "    }\n"
                      "    scpy(text, \"done\");\n"
                      "    prtf(\"%s\\n\", text);\n"
                      "}\n";

} // namespace

int main(int argc, char **argv) {
    idetest::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Helmar"));
    QApplication::setApplicationName(QStringLiteral("Corvex IDE"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    idetest::Session session;
    auto main = idetest::StartMain();
    main->resize(1200, 800);
    const QString path = session.write(QStringLiteral("blink.sc"), kSample);
    Form_Script *script = main->openFile(path);
    script->editor()->setCursorPosition(9, 12);
    main->mdiArea()->currentSubWindow()->resize(760, 520);
    main->outputWindow()->setOutputText(QStringLiteral("COM 1 is available\n"));
    save(main.get(), folder, QStringLiteral("main-window"));
    save(main->mdiArea()->currentSubWindow(), folder, QStringLiteral("script-window"));

    main->action(QStringLiteral("mnuHelpAbout"))->trigger();
    auto *about = main->findChild<Form_About *>();
    save(about, folder, QStringLiteral("about"));
    about->close();

    session.answers.queueButton(QMessageBox::Discard);
    main->close();
    return 0;
}
