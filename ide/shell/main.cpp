// main.cpp - VTXStudio's start: the splash window for two seconds, then the main window.
#include "Form_Splash.h"
#include "Form_VTXMain.h"
#include "Icons.h"
#include "Strings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(Strings::kCompanyName);
    QApplication::setApplicationName(Strings::kAppTitle);
    QApplication::setApplicationDisplayName(Strings::kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(VTX_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("vtx-studio"));
    QApplication::setWindowIcon(Icons::get(QStringLiteral("vtx-studio")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VTX Studio: the development environment for VTX scripts."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Script files to open."), QStringLiteral("[FILE...]"));
    parser.process(app);

    Form_VTXMain::Options options;
    options.filesToOpen = parser.positionalArguments();

    QPointer<Form_VTXMain> main;
    auto *splash = new Form_Splash;
    QObject::connect(splash, &Form_Splash::finished, &app, [&main, options] {
        main = new Form_VTXMain(options);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
    });
    splash->start();
    return app.exec();
}
