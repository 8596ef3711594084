// Tests of the token view's readable form: one token a line with its kind and text under a legend,
// the same listing as `vtx tokens` prints, lines counted in the script as written; and the switch
// back to the buffer as it stands.
#include "ide_fixture.h"
#include "local_run_support.h"

#include "OutputWindow.h"

#include <QAction>
#include <QRegularExpression>

using namespace idetest;

class TokenViewTest : public QObject {
    Q_OBJECT

private slots:
    void readableFormListsTheTokensAsTheCommandLineDoes() {
        Session session;
        auto main = StartMain();
        // A comment that spans lines: the built file has fewer lines than the script.
        OpenScript(main.get(), session, "tok.sc",
                   "/* two\n   lines */ int g;\nmain()\n{\n  g = 0x1F + 'a';\n  prtf(\"%d\\n\", g);\n}\n");
        QAction *readable = main->action("mnuRunReadableTokens");
        QVERIFY(readable && readable->isCheckable() && !readable->isChecked());
        readable->setChecked(true);
        QVERIFY(TriggerAndWait(main.get(), "VTXTokenMemory"));
        const QString view = main->outputWindow()->outputText();
        const QString listing = VtxTool({"tokens", session.file("tok.sc")});
        QVERIFY(listing.contains(QStringLiteral("identifier g")));
        QVERIFY2(view.endsWith(listing), qPrintable(view));
        // The legend names every column of the listing's header.
        const QString legend = view.left(view.size() - listing.size());
        for (const char *column : {"LINE", "OFFSET", "CODE", "TOKEN", "identifier, string and constant"})
            QVERIFY2(legend.contains(QLatin1String(column)), column);
        // `g` is on the script's second line (the comment's end), `main` on its third.
        QVERIFY(listing.contains(QRegularExpression(QStringLiteral("\\n    2 +\\d+  49 I identifier g\\n"))));
        QVERIFY(listing.contains(QRegularExpression(QStringLiteral("\\n    3 +\\d+  49 I identifier main\\n"))));

        // Switched off: the buffer as it stands again, one line per line marker, no legend.
        readable->setChecked(false);
        QVERIFY(TriggerAndWait(main.get(), "VTXTokenMemory"));
        const QString raw = main->outputWindow()->outputText();
        QVERIFY(!raw.contains(QStringLiteral("OFFSET")));
        QVERIFY(raw.contains(QStringLiteral("Ig\\0")));
    }
};

VTX_IDE_TEST_MAIN(TokenViewTest)
#include "token_view_test.moc"
