// Help's web-site entry: the stored address goes to the system opener only when it is a web address.
#include "Registry.h"
#include "ide_fixture.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

using namespace idetest;

// Takes the addresses the desktop would open, in place of the system's browser.
class Opener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class WebSiteTest : public QObject {
    Q_OBJECT

private slots:
    void onlyHttpAndHttpsAddressesAreOpened_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.example.com/vtx" << true;
        QTest::newRow("http") << "HTTP://example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("ssh") << "ssh://host" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///nowhere" << false;
    }
    void onlyHttpAndHttpsAddressesAreOpened() {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        Session session;
        Registry::SaveAppSettingString(QStringLiteral("WebSite"), stored);
        Opener opener;
        // Every scheme goes to the test, so that nothing reaches the machine's opener.
        const QStringList schemes = {"http", "https", "file", "ssh", "javascript", ""};
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &opener, "open");
        auto main = StartMain();
        main->action("mnuHelmarOnline")->trigger();
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        if (opens) {
            QCOMPARE(opener.opened, QList<QUrl>{QUrl(stored)});
            QVERIFY(session.answers.messages.isEmpty());
        } else {
            QVERIFY(opener.opened.isEmpty());
            QVERIFY2(session.answers.lastMessage().contains(stored), qPrintable(session.answers.lastMessage()));
        }
    }
};

VTX_IDE_TEST_MAIN(WebSiteTest)
#include "web_site_test.moc"
