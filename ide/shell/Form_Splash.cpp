// Form_Splash.cpp - the splash window.
#include "Form_Splash.h"

#include "Icons.h"
#include "Strings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

Form_Splash::Form_Splash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form_Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An explicit palette plus an auto-filled background keeps the window white whatever the
    // style.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, QColor(0x26, 0x32, 0x38));
    setPalette(white);
    setAutoFillBackground(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::get(QStringLiteral("vtx-studio")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("Version %1.%2.%3")
                                   .arg(VTX_VERSION_MAJOR)
                                   .arg(VTX_VERSION_MINOR)
                                   .arg(VTX_VERSION_PATCH),
                               this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignRight);
    auto *product = new QLabel(Strings::kAppTitle, this);
    product->setObjectName(QStringLiteral("lblProductName"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(32.25);
    font.setBold(true);
    product->setFont(font);
    product->setAlignment(Qt::AlignCenter);
    auto *legal = new QLabel(QStringLiteral("Copyright © 2026 %1").arg(Strings::kCompanyName), this);
    legal->setObjectName(QStringLiteral("lblCopyright"));
    legal->setAlignment(Qt::AlignCenter);
    auto *company = new QLabel(Strings::kCompanyName, this);
    company->setObjectName(QStringLiteral("lblCompany"));
    company->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 20);
    layout->addWidget(version);
    layout->addWidget(icon);
    layout->addWidget(product);
    layout->addSpacing(12);
    layout->addWidget(legal);
    layout->addWidget(company);
    // At least 480 by 300, and larger only if the contents need it.
    setFixedSize(sizeHint().expandedTo(QSize(480, 300)));

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setSingleShot(true);
    tmrSplash->setInterval(2000);
    // The window is hidden before finished() so startup messages are not covered. Then close(),
    // with WA_DeleteOnClose, deletes it, so start() cannot run a second time.
    connect(tmrSplash, &QTimer::timeout, this, [this] {
        // Gone before the main window starts: its first messages must not sit behind the splash.
        hide();
        emit finished();
        close();
    });
}

void Form_Splash::start() {
    Strings::Trace(QStringLiteral("Main"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Painting now, instead of waiting for the event loop, makes the splash appear while startup
    // work still blocks.
    repaint();
    tmrSplash->start();
}
