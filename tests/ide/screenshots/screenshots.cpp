// screenshots.cpp - saves a picture of each of the IDE's windows, for people to look at.
//
// Run by scripts/screenshots under Xvfb: vtx-screenshots OUTPUT_FOLDER. Uses a settings folder of its
// own, so the user's settings are never touched.
#include "shots.h"

#include <QDir>

#include <map>

namespace shots {

namespace {
std::map<QString, Shot> &registry() {
    static std::map<QString, Shot> all;
    return all;
}
} // namespace

Registration::Registration(const char *name, Shot shot) { registry()[QString::fromLatin1(name)] = shot; }

void Save(const Context &context, QWidget *widget, const QString &name) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(context.folder).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        qWarning("cannot write %s", qPrintable(path));
    else
        qInfo("%s", qPrintable(path));
}

} // namespace shots

int main(int argc, char **argv) {
    idetest::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Helmar"));
    QApplication::setApplicationName(QStringLiteral("Corvex IDE"));
    // Absolute at once: the test session moves into a folder of its own.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(folder);

    idetest::Session session;
    auto main = idetest::StartMain();
    const shots::Context context{main.get(), &session, folder};
    // A second argument takes only the shots whose names start with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The window as a first start opens it, before the size the other pictures share.
    if (QStringLiteral("first-start").startsWith(only))
        shots::Save(context, main.get(), QStringLiteral("first-start"));
    main->resize(1200, 800);
    for (const auto &[name, shot] : shots::registry())
        if (only.isEmpty() || name.startsWith(only))
            shot(context);

    for (int i = 0; i < 20; ++i)
        session.answers.queueButton(QMessageBox::Discard);
    main->close();
    return 0;
}
