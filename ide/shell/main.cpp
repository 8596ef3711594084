// main.cpp - VTXStudio's start: the splash window for two seconds, then the main window; --check
// reports where the program found its parts instead.
#include "ApplicationNames.h"
#include "Dialogs.h"
#include "ExamplesMenu.h"
#include "Form_Script.h"
#include "Form_Splash.h"
#include "Form_VTXMain.h"
#include "Icons.h"
#include "SingleInstance.h"
#include "Strings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>

namespace {

// --check: an installed program shows that it finds its parts. Message boxes are printed instead of
// shown, so that the check never waits for a person.
int checkStart(const Form_VTXMain::Options &options) {
    QTextStream out(stdout);
    // Every message box is printed to standard error and answered with NoButton, so the check
    // never waits for input.
    Dialogs::SetMessageHandler([](const Dialogs::MessageRequest &request) {
        QTextStream(stderr) << "message: " << request.text << '\n';
        return QMessageBox::NoButton;
    });
    // The main window is built with the command line's files but never shown; the scripts it
    // opened are listed below.
    Form_VTXMain window(options);
    Form_VTXMain *main = &window;
    const QString library = main->libraryPath();
    // With false, the call only returns the background file's path, and its folder is what the
    // check prints.
    const QString background = main->SetWorkspaceBackground(false);
    const bool backgroundFound = QFileInfo::exists(background);
    const bool helpFound = QFileInfo::exists(main->helpFile());
    out << "library: " << (library.isEmpty() ? QStringLiteral("not loaded") : library) << '\n';
    out << "backgrounds: " << QFileInfo(background).absolutePath() << (backgroundFound ? "" : " (missing)") << '\n';
    out << "help: " << main->helpFile() << (helpFound ? "" : " (missing)") << '\n';
    const QStringList examples = ExamplesMenu::Files();
    out << "examples: " << Form_VTXMain::dataPath(QStringLiteral("examples"))
        << (examples.isEmpty() ? QStringLiteral(" (missing)") : QStringLiteral(" (%1 scripts)").arg(examples.size())) << '\n';
    for (Form_Script *script : main->scripts())
        if (!script->isUntitled())
            out << "script: " << script->filePath() << '\n';
    out.flush();
    main->close();
    // The exit status is 0 only when the library loaded and the background and help files exist.
    // The examples and scripts are reported but never change the status.
    return !library.isEmpty() && backgroundFound && helpFound ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ApplicationNames::Apply();
    QApplication::setWindowIcon(Icons::get(QStringLiteral("vtx-studio")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VTX Studio: the development environment for VTX scripts."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Script files to open."), QStringLiteral("[FILE...]"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Start without the splash window, print where the engine library, the backgrounds and the help "
                       "were found and which scripts were opened, then quit. The exit status is 1 when the "
                       "library, the backgrounds or the help are missing."));
    parser.addOption(check);
    const QCommandLineOption newWindow(
        QStringLiteral("new-window"),
        QStringLiteral("Start a program of its own even when one is running already (otherwise the files are "
                       "opened in the running program)."));
    parser.addOption(newWindow);
    // process() also handles --help and --version, printing them and ending the program there.
    parser.process(app);

    Form_VTXMain::Options options;
    options.filesToOpen = parser.positionalArguments();
    // --check returns before the hand-over, so a check never passes its files to a running program
    // and never listens.
    if (parser.isSet(check))
        return checkStart(options);

    // Two programs on the same files overwrite each other's work: the running one takes the files.
    SingleInstance instance;
    if (!parser.isSet(newWindow)) {
        // The files are sent even when the list is empty, so the running program receives an empty
        // list. Returning 0 ends this start.
        if (SingleInstance::handOver(options.filesToOpen))
            return 0;
        // A failed listen is ignored: this program then runs on alone.
        instance.listen();
    }

    // QPointer becomes null once the window, deleted on close through WA_DeleteOnClose, is gone.
    QPointer<Form_VTXMain> main;
    auto *splash = new Form_Splash;
    QStringList handedEarly;   // files handed over while the splash window is up
    // Files handed over before the main window exists are held in handedEarly and added to its
    // start options.
    QObject::connect(&instance, &SingleInstance::filesHandedOver, &app, [&main, &handedEarly](const QStringList &files) {
        if (main)
            main->openHandedOverFiles(files);
        else
            handedEarly += files;
    });
    // main and handedEarly are captured by reference; both live in main() until app.exec()
    // returns. options is captured by value.
    QObject::connect(splash, &Form_Splash::finished, &app, [&main, &handedEarly, options] {
        Form_VTXMain::Options start = options;
        // std::exchange leaves handedEarly empty, so no file is added twice.
        start.filesToOpen += std::exchange(handedEarly, {});
        main = new Form_VTXMain(start);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
    });
    splash->start();
    return app.exec();
}
