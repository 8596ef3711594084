// Form_About.cpp - the About box.
#include "Form_About.h"

#include "Dialogs.h"
#include "Icons.h"
#include "Strings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

Form_About::Form_About(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About ") + Strings::kAppTitle);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(Icons::get(QStringLiteral("vtx-studio")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto *title = new QLabel(Strings::kAppTitle, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    // The title font is scaled from the label's default, so a 9-point default becomes 16.2 points,
    // then made bold.
    font.setPointSizeF(font.pointSizeF() * 1.8);
    font.setBold(true);
    title->setFont(font);

    auto *version = new QLabel(QStringLiteral("Version %1.%2.%3")
                                   .arg(VTX_VERSION_MAJOR)
                                   .arg(VTX_VERSION_MINOR)
                                   .arg(VTX_VERSION_PATCH),
                               this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *company = new QLabel(Strings::kCompanyName, this);
    company->setObjectName(QStringLiteral("lblCompany"));
    auto *description = new QLabel(
        QStringLiteral("A development environment for VTX scripts: write, build, run and inspect scripts, "
                       "and download them into the script slots of the GSM/GPRS module."),
        this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    auto *legal = new QLabel(QStringLiteral("Copyright © 2026 %1. All rights reserved.").arg(Strings::kCompanyName), this);
    legal->setObjectName(QStringLiteral("lblDisclaimer"));
    legal->setWordWrap(true);
    QPalette dim = legal->palette();
    // The legal text is drawn in the palette's placeholder colour, so it reads dimmer than the
    // lines above it.
    dim.setColor(QPalette::WindowText, dim.color(QPalette::PlaceholderText));
    legal->setPalette(dim);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Being the default button, OK also answers the Enter key and closes the box through accept().
    ok->setDefault(true);
    QPushButton *info = buttons->addButton(QStringLiteral("&System Info..."), QDialogButtonBox::ActionRole);
    info->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // System Info does not close the box; the About box stays open while the program it starts
    // runs on its own.
    connect(info, &QPushButton::clicked, this, &Form_About::startSystemInfo);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addWidget(company);
    text->addSpacing(8);
    text->addWidget(description);
    text->addSpacing(8);
    text->addWidget(legal);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    // The text column gets stretch 1, so any extra width goes to the text and not to the icon.
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addWidget(buttons);
    // The minimum width gives the word-wrapped description and legal lines room before they wrap.
    setMinimumWidth(420);
}

QStringList Form_About::systemInfoPrograms() {
    // The order of this list is the order of preference: the first program found on the PATH that
    // starts is the one used.
    return {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
            QStringLiteral("gnome-system-monitor"), QStringLiteral("mate-system-monitor"),
            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lshw-gtk")};
}

void Form_About::startSystemInfo() {
    Strings::Trace(QStringLiteral("StartSysInfo"));
    for (const QString &program : systemInfoPrograms()) {
        // findExecutable returns an empty string when the program is not on the PATH, and that
        // program is skipped.
        const QString path = QStandardPaths::findExecutable(program);
        // startDetached runs the program apart from the IDE; if the launch fails, the loop goes on
        // to the next name.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // This message is reached only when no program in the list was found and started.
    Dialogs::Message(this, QMessageBox::Information, QStringLiteral("System Information Is Unavailable At This Time"));
}
