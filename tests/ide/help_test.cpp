// Tests of the help: Contents and Search For Help On (F2, F1) from the editor and from an error line
// of the output window, the index and the search, the pages' links and anchors, an entry for every
// intrinsic, keyword and error number, the examples of the pages run through the engine, the
// command-line page against the tool, and a missing help folder.
#include "EngineSession.h"
#include "Form_Help.h"
#include "Form_Script.h"
#include "IntrinsicHelp.h"
#include "LibraryBinding.h"
#include "OutputWindow.h"
#include "VTX.h"
#include "ide_fixture.h"
#include "local_run_support.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

using namespace idetest;

namespace {

// Returns the help window the main window owns, found by type among its children; the first test
// checks that it exists before anything asks for help.
Form_Help *HelpOf(Form_VTXMain *main) { return main->findChild<Form_Help *>(); }

// Makes a window the active one, so that its shortcuts reach it.
bool Activate(QWidget *window) {
    // Activation can complete after the call returns, so the wait polls until Qt reports this
    // window as active. A false result means it never became active within QTest's default
    // timeout.
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The text of a page's HTML as it is written in a <pre>: the entities the pages use decoded.
QString PreText(QString html) {
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // "&amp;" is decoded last so that a written "&amp;lt;" ends as the text "&lt;" and not as "<".
    // Other entities and any tags inside the <pre> are left as they are.
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

// Output lines without the blanks at their ends and without empty lines at the end: what a reader
// of the page cannot see.
QStringList VisibleLines(const QString &text) {
    // A trailing newline gives an empty last element, which the loop below drops. Empty lines at
    // the start or in the middle are kept. For example, "a  \nb\n\n" becomes ["a", "b"].
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One runnable example from a page. The test requires that each example has either output or an
// error, never both and never neither.
struct Example {
    QString page;
    QString section;   // the anchor the example stands under
    QString source;
    QString output;
    // Kept apart from output because an example's shown output may be empty text.
    bool hasOutput = false;
    int error = 0;     // the script error the example shows, 0 for none
    // Set by data-build="release"; the script is then built with all-zero keep flags instead of
    // the default ones.
    bool release = false;
};

// Every example of every page: <pre class="example"> with the <pre class="output"> that follows it
// (before the next example), or data-error="N" for an example that stops with error N.
QList<Example> Examples(const HelpCatalog &catalog) {
    // The lazy body with DotMatchesEverything ends each match at the first </pre>, even across
    // lines. Group 1 is the kind, group 2 holds the other attributes and group 3 holds the body.
    // The class must be written exactly as class="example" or class="output".
    static const QRegularExpression pre(QStringLiteral("<pre class=\"(example|output)\"([^>]*)>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Only <a name="..."> anchors count as sections here; an id on a heading is not seen.
    static const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\""));
    QList<Example> examples;
    for (const QString &page : catalog.pages()) {
        const QString html = catalog.html(page);
        // Matches come in document order, so an output block always pairs with the latest example
        // before it.
        for (auto it = pre.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String("output")) {
                // An output block attaches only to an example on the same page that has no output
                // yet. An output block before any example, or a second one after the same example,
                // is dropped.
                if (!examples.isEmpty() && examples.last().page == page && !examples.last().hasOutput) {
                    examples.last().output = PreText(m.captured(3));
                    examples.last().hasOutput = true;
                }
                continue;
            }
            Example example;
            example.page = page;
            QString section;
            // The section is the last anchor written before the example starts. It stays empty
            // when the page has none before it.
            for (auto a = anchor.globalMatch(html.left(m.capturedStart())); a.hasNext();)
                section = a.next().captured(1);
            example.section = section;
            example.source = PreText(m.captured(3));
            const QString attributes = m.captured(2);
            // The error number is read from the example's own attributes, so a data-error
            // elsewhere on the page has no effect.
            const QRegularExpressionMatch error =
                QRegularExpression(QStringLiteral("data-error=\"(\\d+)\"")).match(attributes);
            example.error = error.hasMatch() ? error.captured(1).toInt() : 0;
            example.release = attributes.contains(QStringLiteral("data-build=\"release\""));
            examples.append(example);
        }
    }
    return examples;
}

// ran is true only when both prepare and interpret succeed. failure holds the build message, or
// the engine's failure when it stopped without a script error.
struct RunResult {
    bool ran = false;
    QString output;
    int error = 0;
    QString failure;
};

// Builds and runs a script as a local run does.
RunResult RunScript(const Session &session, const QString &source, bool release) {
    RunResult result;
    // Each call derives the same built-file name from example.sc in the session, so one example's
    // build follows the previous one at the same place.
    const QString path = session.file(QStringLiteral("example.sc"));
    const std::string built = vtxhost::BuiltFileName(QFile::encodeName(path).toStdString());
    // Characters outside Latin-1 become '?'. The output is read back as Latin-1 to match.
    const QByteArray text = source.toLatin1();
    const vtxhost::KeepFlags flags = release ? vtxhost::KeepFlags{0, 0, 0} : vtxhost::KeepFlags{};
    const vtxhost::BuildResult build = vtxhost::BuildScript(std::string_view(text.constData(), text.size()), built, flags);
    // On a build failure the result keeps ran false and error 0, and only failure is set.
    if (!build.ok) {
        result.failure = QString::fromStdString(build.message);
        return result;
    }
    vtxhost::EngineSession engine(built);
    std::string output;
    engine.setOutputHandler([&output](std::string_view text) { output.append(text); });
    // && stops short, so interpret is not called when prepare fails.
    result.ran = engine.prepare() && engine.interpret();
    result.output = QString::fromLatin1(output.data(), static_cast<qsizetype>(output.size()));
    // A script error takes precedence over a failure. An example that stops with error N therefore
    // gives error N and an empty failure, which is what the examples test expects.
    if (engine.error())
        result.error = engine.error()->number;
    else if (!result.ran)
        result.failure = QString::fromStdString(engine.failure());
    return result;
}

// The anchors a page has once Qt has read it: what the viewer can scroll to.
QSet<QString> RenderedAnchors(const QString &html) {
    // A name counts only when Qt puts it on the character format of some text fragment. That is
    // the set the link test checks catalog.anchors against.
    QTextDocument document;
    document.setHtml(html);
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString &name : it.fragment().charFormat().anchorNames())
                names.insert(name);
    return names;
}

QString PageText(Form_Help *help) { return help->browser()->toPlainText(); }

// Clicks the first link of the shown page whose address is `href`, as the user does; false when
// the page has no such link.
bool ClickLink(QTextBrowser *browser, const QString &href) {
    // The match on href is exact. The click lands in the middle of the link's fragment: a fragment
    // at position 40 with length 6 is clicked at position 43.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            // cursorRect is in viewport coordinates, so the link must lie on the visible part of
            // the page for the click to reach it.
            const QPoint at = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    return false;
}

// Records the addresses handed to the desktop's browser instead of opening them.
class DesktopBrowser : public QObject {
    Q_OBJECT
public:
    // openUrl for these three schemes now calls the slot named "open" on this object instead of
    // the system's handler.
    DesktopBrowser() {
        for (const char *scheme : {"http", "https", "vtxhelp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // The handlers are removed here so that QDesktopServices never calls into a destroyed object.
    ~DesktopBrowser() override {
        for (const char *scheme : {"http", "https", "vtxhelp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // The addresses that were opened, in the order they arrived.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Each slot builds its own Session and main window, so no state carries from one test to the next.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void contentsOpensTheWindowOnTheContentsPage() {
        Session session;
        auto main = StartMain();
        Form_Help *help = HelpOf(main.get());
        QVERIFY(help);
        // The help window exists from the start but stays hidden until help is asked for.
        QVERIFY(!help->isVisible());
        // The standard toolbar's Help button is the menu's Contents.
        auto *button = main->findChild<QToolButton *>(QStringLiteral("Help"));
        QVERIFY(button && button->isEnabled());
        button->click();
        QVERIFY(help->isVisible());
        QVERIFY(help->catalog().folderFound());
        QCOMPARE(help->currentUrl(), help->catalog().contentsUrl());
        // Tab 0 is the contents; the other tests use 1 for the index and 2 for the search.
        QCOMPARE(help->tabs()->currentIndex(), 0);
        QVERIFY(PageText(help).contains(QStringLiteral("VTX Studio Help")));
        QVERIFY(help->windowTitle().startsWith(QStringLiteral("VTX Studio Help")));
        // The contents list every page with its sections; a click opens one.
        QCOMPARE(help->contentsTree()->topLevelItemCount(), help->catalog().pages().size());
        QTreeWidgetItem *operators = nullptr;
        for (int i = 0; i < help->contentsTree()->topLevelItemCount(); ++i)
            if (help->contentsTree()->topLevelItem(i)->text(0) == QLatin1String("Operators"))
                operators = help->contentsTree()->topLevelItem(i);
        QVERIFY(operators && operators->childCount() > 3);
        // child(1) is the second section. The check above guarantees there are more than three.
        QTreeWidgetItem *section = operators->child(1);
        // The signal is emitted directly. The expected address is built from the fragment that the
        // item keeps under Qt::UserRole.
        emit help->contentsTree()->itemClicked(section, 0);
        QCOMPARE(help->currentUrl(), HelpCatalog::pageUrl(QStringLiteral("operators.html"),
                                                          section->data(0, Qt::UserRole).toUrl().fragment()));
        // Back returns to the contents page.
        QVERIFY(Activate(help));
        QTest::keyClick(help, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(help->currentUrl(), help->catalog().contentsUrl());
        // Closing the main window must also hide the help window.
        QVERIFY(CloseMain(main.get()));
        QVERIFY(!help->isVisible());
    }

    void searchForHelpOnShowsTheEntryOfTheWordAtTheCaret() {
        Session session;
        auto main = StartMain();
        Form_Script *script = main->activeScript();
        QsciScintilla *editor = script->editor();
        // The lines are 0 "main ()", 1 "{", 2 "    while (1)", 3 "        scpy(buffer, "x");" and
        // 4 "    tcpc(1, 2, 3);". So {3, 10} lies inside scpy, which spans columns 8 to 11, and
        // {3, 8} is its first letter. {2, 6} is inside while and {4, 6} is inside tcpc.
        editor->setText(QStringLiteral("main ()\n{\n    while (1)\n        scpy(buffer, \"x\");\n    tcpc(1, 2, 3);\n}\n"));
        Form_Help *help = HelpOf(main.get());
        const struct {
            int line, index;
            Qt::Key key;
            const char *page, *anchor, *shows;
        } cases[] = {
            {3, 10, Qt::Key_F2, "intrinsics.html", "scpy", "scpy(destination, source)"},
            {2, 6, Qt::Key_F2, "language.html", "while", "while (condition) statement"},
            {4, 6, Qt::Key_F1, "modules.html", "tcpc", "tcpc(arg1, arg2, arg3[, arg4])"},
            {3, 8, Qt::Key_F1, "intrinsics.html", "scpy", "scpy(destination, source)"},
        };
        for (const auto &c : cases) {
            // Hiding first means a visible window proves that this key opened it.
            help->hide();
            QVERIFY(Activate(main.get()));
            editor->setFocus();
            editor->setCursorPosition(c.line, c.index);
            QTest::keyClick(editor, c.key);
            QVERIFY2(help->isVisible(), c.anchor);
            QCOMPARE(help->currentUrl(), HelpCatalog::pageUrl(QLatin1String(c.page), QLatin1String(c.anchor)));
            QVERIFY2(PageText(help).contains(QLatin1String(c.shows)), c.shows);
            // The index shows the word's entry selected.
            QCOMPARE(help->tabs()->currentIndex(), 1);
            QVERIFY(help->indexList()->currentItem());
            // The selected index item keeps its anchor under Qt::UserRole + 1.
            QCOMPARE(help->indexList()->currentItem()->data(Qt::UserRole + 1).toString(), QLatin1String(c.anchor));
        }

        // A word without an entry is searched for; nothing found says so.
        editor->setText(QStringLiteral("main ()\n{\n    zqxwv = 1;\n}\n"));
        QVERIFY(Activate(main.get()));
        editor->setCursorPosition(2, 6);
        main->action(QStringLiteral("mnuHelpSearchForHelpOn"))->trigger();
        QCOMPARE(help->tabs()->currentIndex(), 2);
        QCOMPARE(help->searchResults()->count(), 0);
        QCOMPARE(help->searchStatus()->text(), QStringLiteral("Nothing found for \"zqxwv\"."));
    }

    void searchForHelpOnAnErrorLineShowsThatError() {
        Session session;
        auto main = StartMain();
        QVERIFY(main->libraryLoaded());
        OpenScript(main.get(), session, QStringLiteral("divide.sc"),
                   "main ()\n{\n    int n;\n    prtf(\"before scpy\\n\");\n    prtf(\"%d\\n\", 10 / n);\n}\n");
        QVERIFY(TriggerAndWait(main.get(), QStringLiteral("mnuInterpet")));
        OutputWindow *output = main->outputWindow();
        const QStringList lines = output->outputText().split(QLatin1Char('\n'));
        // QStringList::indexOf with a regular expression needs a whole-line match, so only a line
        // of the form file:5:column: error 20: text counts.
        const qsizetype errorLine = lines.indexOf(QRegularExpression(QStringLiteral("^divide\\.sc:5:\\d+: error 20: .+")));
        QVERIFY2(errorLine >= 0, qPrintable(output->outputText()));
        const qsizetype wordLine = lines.indexOf(QStringLiteral("before scpy"));
        QVERIFY(wordLine >= 0);

        Form_Help *help = HelpOf(main.get());
        const char *meaning = nullptr;
        // A result of 0 means the library knows a meaning for error 20, and the meaning is filled
        // in.
        QCOMPARE(vtxhost::Library().VTX_GetErrorMeaning(20, &meaning), 0);
        const struct {
            qsizetype line;
            int column;
            const char *page, *anchor;
        } cases[] = {
            {errorLine, 3, "errors.html", "error-20"},   // anywhere on an error line: its error
            {wordLine, 9, "intrinsics.html", "scpy"},     // elsewhere: the word at the caret
        };
        for (const auto &c : cases) {
            help->hide();
            QVERIFY(Activate(main.get()));
            output->setFocus();
            // The block number equals the index in the split text because each newline starts a
            // new block.
            QTextCursor cursor(output->document()->findBlockByNumber(static_cast<int>(c.line)));
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, c.column);
            output->setTextCursor(cursor);
            QTest::keyClick(output, Qt::Key_F2);
            QVERIFY(help->isVisible());
            QCOMPARE(help->currentUrl(), HelpCatalog::pageUrl(QLatin1String(c.page), QLatin1String(c.anchor)));
        }
        // The error's entry gives the library's meaning.
        help->showError(20);
        QVERIFY(PageText(help).contains(QString::fromLatin1(meaning)));
        // Only the form file:line: error N: text yields N, even with a space in the file name and
        // no column. Other text yields 0.
        QCOMPARE(Form_Help::errorNumberOfLine(QStringLiteral("a b.sc:12: error 7: assignment")), 7);
        QCOMPARE(Form_Help::errorNumberOfLine(QStringLiteral("error 7 at line 3")), 0);
    }

    void indexFilterOpensTheTypedTerm() {
        Session session;
        auto main = StartMain();
        Form_Help *help = HelpOf(main.get());
        // Showing the contents creates and shows the window before the index tab is chosen.
        help->showContents();
        help->tabs()->setCurrentIndex(1);
        QLineEdit *filter = help->indexFilter();
        filter->setFocus();
        const struct {
            const char *typed;
            int downs;
            const char *term;
        } cases[] = {
            {"scm", 0, "scmp"},                 // the first term that begins with the text
            {"xmlge", 1, "xmlgea"},             // Down moves to the next term shown
            {"ERROR 3", 0, "Error 3"},          // any case; the exact term before error 30, 31
            {"right grouping", 0, "right grouping"},
        };
        for (const auto &c : cases) {
            filter->clear();
            QTest::keyClicks(filter, QLatin1String(c.typed));
            for (int i = 0; i < c.downs; ++i)
                QTest::keyClick(filter, Qt::Key_Down);
            // Return opens the selected term, so the shown page must be the one that lookup gives
            // for that term.
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY2(help->indexList()->currentItem(), c.typed);
            QCOMPARE(help->indexList()->currentItem()->data(Qt::UserRole + 1).toString(), QLatin1String(c.term));
            QCOMPARE(help->currentUrl(), help->catalog().lookup(QLatin1String(c.term)));
        }
        // Nothing is shown for a text no term holds.
        filter->setText(QStringLiteral("qqqqq"));
        QVERIFY(!help->indexList()->currentItem());
    }

    void everyLinkAndAnchorResolves() {
        Session session;
        auto main = StartMain();
        const HelpCatalog &catalog = HelpOf(main.get())->catalog();
        QVERIFY(catalog.folderFound());
        // At least ten pages guards against an almost empty folder passing every check.
        QVERIFY(catalog.pages().size() >= 10);
        for (const QString &page : catalog.pages()) {
            const QUrl base = HelpCatalog::pageUrl(page);
            for (const QString &link : catalog.links(page)) {
                // resolved turns "#x" and "other.html#y" into full help addresses. Web addresses
                // are skipped because they leave the window.
                const QUrl target = base.resolved(QUrl(link));
                if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
                    continue;
                QVERIFY2(catalog.resolves(target), qPrintable(page + QStringLiteral(" links to ") + link));
            }
            // Every anchor is one the viewer can scroll to, and no two are alike.
            const QStringList anchors = catalog.anchors(page);
            const QSet<QString> rendered = RenderedAnchors(catalog.html(page));
            for (const QString &anchor : anchors)
                QVERIFY2(rendered.contains(anchor), qPrintable(page + QLatin1Char('#') + anchor));
            // The set is as large as the list only when no anchor appears twice.
            QCOMPARE(QSet<QString>(anchors.begin(), anchors.end()).size(), anchors.size());
            // A page whose title equals its file name fails, so each page needs its own title.
            QVERIFY2(catalog.title(page) != page, qPrintable(page));
        }
        // Only second-level contents nodes are checked here; top-level nodes are pages, which the
        // loop above covers.
        for (const HelpCatalog::IndexEntry &entry : catalog.index())
            QVERIFY2(catalog.resolves(entry.url), qPrintable(entry.term));
        for (const HelpCatalog::ContentsNode &node : catalog.contents())
            for (const HelpCatalog::ContentsNode &child : node.children)
                QVERIFY2(catalog.resolves(child.url), qPrintable(child.title));
    }

    void everyIntrinsicKeywordAndErrorNumberHasAnEntry() {
        Session session;
        auto main = StartMain();
        QVERIFY(main->libraryLoaded());
        const HelpCatalog &catalog = HelpOf(main.get())->catalog();
        int32_t result = 0;
        // result is filled by the call but not checked. Each library name must map exactly to its
        // own anchor on intrinsics.html.
        const std::vector<std::string> library = vtxhost::GetIFTNames(result);
        QVERIFY(!library.empty());
        for (const std::string &name : library) {
            const QUrl url = catalog.lookup(QString::fromStdString(name));
            QCOMPARE(url, HelpCatalog::pageUrl(QStringLiteral("intrinsics.html"), QString::fromStdString(name)));
        }
        // The IDE knows more intrinsics than the library reports. Those must resolve to an anchor
        // of their own name, on whatever page, as tcpc does on modules.html.
        QVERIFY(main->intrinsicNames().size() > static_cast<qsizetype>(library.size()));
        for (const QString &name : main->intrinsicNames()) {
            const QUrl url = catalog.lookup(name);
            QVERIFY2(catalog.resolves(url) && url.fragment() == name, qPrintable(name));
        }
        // There are exactly eight keywords, and each must lie on language.html.
        QCOMPARE(main->keywordNames().size(), 8);
        for (const QString &keyword : main->keywordNames()) {
            const QUrl url = catalog.lookup(keyword);
            QVERIFY2(HelpCatalog::pageOf(url) == QLatin1String("language.html"), qPrintable(keyword));
        }
        // Error numbers: an entry each; those the library names show its meaning, and only the
        // others may say that the engine does not use them.
        const QString errors = catalog.html(QStringLiteral("errors.html"));
        for (int number = 1; number <= 31; ++number) {
            const QUrl url = catalog.errorUrl(number);
            QCOMPARE(url, HelpCatalog::pageUrl(QStringLiteral("errors.html"), QStringLiteral("error-%1").arg(number)));
            QCOMPARE(catalog.lookup(QStringLiteral("error %1").arg(number)), url);
            // The closing quote keeps error-1 from matching error-10. The entry runs to the next
            // "<h3" or to the page's end: a start of 500 with the next heading at 900 gives
            // mid(500, 400).
            const qsizetype start = errors.indexOf(QStringLiteral("id=\"error-%1\"").arg(number));
            const qsizetype end = errors.indexOf(QStringLiteral("<h3"), start + 1);
            const QString entry = errors.mid(start, end < 0 ? -1 : end - start);
            const char *meaning = nullptr;
            if (vtxhost::Library().VTX_GetErrorMeaning(number, &meaning) == 0) {
                // The page holds the meaning escaped, so the library's text is escaped before the
                // comparison.
                QVERIFY2(entry.contains(QString::fromLatin1(meaning).toHtmlEscaped()), qPrintable(url.toString()));
                QVERIFY2(!entry.contains(QStringLiteral("Not used")), qPrintable(url.toString()));
            } else {
                // A number the library gives no meaning for must say "Not used" or "Not raised".
                QVERIFY2(entry.contains(QStringLiteral("Not used")) || entry.contains(QStringLiteral("Not raised")),
                         qPrintable(url.toString()));
            }
        }
    }

    // Every example of the pages runs as the page says: the output shown, or the error named.
    void examplesRunAsThePagesSay() {
        Session session;
        auto main = StartMain();
        QVERIFY(main->libraryLoaded());
        const HelpCatalog &catalog = HelpOf(main.get())->catalog();
        const QList<Example> examples = Examples(catalog);
        QSet<QString> sections;
        for (const Example &example : examples) {
            const QByteArray where = (example.page + QLatin1Char('#') + example.section).toUtf8();
            // Exactly one of output or error must be given for each example.
            QVERIFY2(example.hasOutput != (example.error != 0), where.constData());
            const RunResult run = RunScript(session, example.source, example.release);
            // An empty failure means the build succeeded and the engine either finished or stopped
            // with a script error.
            QVERIFY2(run.failure.isEmpty(), qPrintable(QString::fromUtf8(where) + QStringLiteral(": ") + run.failure));
            // The error is compared for output examples too, where it must be 0.
            QCOMPARE(run.error, example.error);
            if (example.hasOutput)
                QCOMPARE(VisibleLines(run.output), VisibleLines(example.output));
            sections.insert(example.page + QLatin1Char('#') + example.section);
        }
        // Every intrinsic of the library has an example, and every language page shows some.
        int32_t result = 0;
        // The section is the last <a name> before an example, so each library intrinsic needs an
        // example placed after its own anchor.
        for (const std::string &name : vtxhost::GetIFTNames(result))
            QVERIFY2(sections.contains(QStringLiteral("intrinsics.html#") + QString::fromStdString(name)), name.c_str());
        // Each listed page needs at least one example, whatever section it stands under.
        for (const char *page : {"start.html", "language.html", "operators.html", "pointers.html", "errors.html",
                                 "build.html", "modules.html"}) {
            bool any = false;
            for (const Example &example : examples)
                any = any || example.page == QLatin1String(page);
            QVERIFY2(any, page);
        }
    }

    void searchFindsTheSectionsThatHoldEveryWord() {
        Session session;
        // A fixture folder: alpha has the sections ships and boats, and beta has wheels. The
        // sections come from the ids on the h2 headings.
        session.write(QStringLiteral("help/index.html"),
                      "<html><head><title>Fixture</title></head><body><h1>Fixture</h1>"
                      "<a href=\"alpha.html\">Alpha</a> <a href=\"beta.html\">Beta</a></body></html>");
        session.write(QStringLiteral("help/alpha.html"),
                      "<html><head><title>Alpha</title></head><body><h1>Alpha</h1><p>Opening words.</p>"
                      "<h2 id=\"ships\">Airships</h2><p>A zeppelin floats; a zeppelin drifts. Cartwheels roll.</p>"
                      "<h2 id=\"boats\">Boats</h2><p>Boats float on water.</p></body></html>");
        session.write(QStringLiteral("help/beta.html"),
                      "<html><head><title>Beta</title></head><body><h1>Beta</h1>"
                      "<h2 id=\"wheels\">Wheels</h2><p>A cartwheel turns.</p></body></html>");
        auto main = StartMain();
        Form_Help *help = HelpOf(main.get());
        // Changing the folder reloads the catalog; the contents are shown again afterwards.
        help->setHelpFolder(session.file(QStringLiteral("help")));
        help->showContents();
        const struct {
            const char *query;
            QStringList found;   // the sections found, best first
        } cases[] = {
            {"zeppelin", {"alpha.html#ships"}},
            {"ZEPP", {"alpha.html#ships"}},                          // the start of a word, any case
            {"cartwheel", {"beta.html#wheels", "alpha.html#ships"}},  // Cartwheels holds cartwheel
            {"zeppelin cartwheel", {"alpha.html#ships"}},            // every word in one section
            {"boats", {"alpha.html#boats"}},                         // the heading counts too
            {"float water", {"alpha.html#boats"}},
            {"submarine", {}},
        };
        // Tab 2 is the search. Return in the field runs the query.
        help->tabs()->setCurrentIndex(2);
        for (const auto &c : cases) {
            help->searchField()->clear();
            QTest::keyClicks(help->searchField(), QLatin1String(c.query));
            QTest::keyClick(help->searchField(), Qt::Key_Return);
            QStringList found;
            for (int row = 0; row < help->searchResults()->count(); ++row) {
                // Each result item keeps its address under Qt::UserRole. The address is compared
                // as page#fragment.
                const QUrl url = help->searchResults()->item(row)->data(Qt::UserRole).toUrl();
                found << HelpCatalog::pageOf(url) + QLatin1Char('#') + url.fragment();
            }
            QCOMPARE(found, c.found);
            if (!found.isEmpty()) {
                // The best section is shown with the words marked.
                QCOMPARE(HelpCatalog::pageOf(help->currentUrl()) + QLatin1Char('#') + help->currentUrl().fragment(),
                         found.first());
                // The matched words are marked as extra selections in the viewer.
                QVERIFY(!help->browser()->extraSelections().isEmpty());
            }
        }

        // On the real pages: a word of the device page's body alone.
        help->setHelpFolder(QFileInfo(main->helpFile()).absolutePath());
        // runSearch is called directly, without typing. Every result must then come from
        // device.html.
        help->runSearch(QStringLiteral("pseudo-terminal"));
        QVERIFY(help->searchResults()->count() > 0);
        for (int row = 0; row < help->searchResults()->count(); ++row)
            QCOMPARE(HelpCatalog::pageOf(help->searchResults()->item(row)->data(Qt::UserRole).toUrl()),
                     QStringLiteral("device.html"));
    }

    void theCommandLinePageDescribesEveryCommand() {
        const QString overview = VtxTool({QStringLiteral("--help")});
        QVERIFY(!overview.isEmpty());
        Session session;
        auto main = StartMain();
        const QStringList anchors = HelpOf(main.get())->catalog().anchors(QStringLiteral("cli.html"));
        // The text between "Commands:\n" and the next blank line holds one command per line. A
        // line such as "  xyz   text" yields xyz and needs the anchor cmd-xyz on cli.html.
        const QString commands = overview.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
        QStringList names;
        for (const QString &line : commands.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.trimmed().section(QLatin1Char(' '), 0, 0);
        // At least five names guards against a parse that found nothing and so checked nothing.
        QVERIFY(names.size() >= 5);
        for (const QString &name : names)
            QVERIFY2(anchors.contains(QStringLiteral("cmd-") + name), qPrintable(name));
    }

    // Links between pages and to a place on a page are followed in the window; only web addresses
    // go to the desktop's browser.
    void linksAreFollowedInTheWindow() {
        Session session;
        // Installed before any click, and removed again when it goes out of scope at the end of
        // the test.
        DesktopBrowser desktop;
        session.write(QStringLiteral("help/index.html"),
                      "<html><head><title>Contents</title></head><body><h1>Contents</h1>"
                      "<p><a href=\"start.html\">Start</a> and <a href=\"https://example.org/vtx\">the web</a></p>"
                      "</body></html>");
        // The 200 filler paragraphs push "later" below the first screen, so following "#later"
        // must scroll. After that scroll the Back link is the one on screen that ClickLink can
        // reach.
        session.write(QStringLiteral("help/start.html"),
                      "<html><head><title>Start</title></head><body><h1>Start</h1>"
                      "<p><a href=\"#later\">Later</a></p>" +
                          QByteArray("<p>filler</p>").repeated(200) +
                          "<h2 id=\"later\">Later</h2><p><a href=\"index.html\">Back</a></p></body></html>");
        auto main = StartMain();
        Form_Help *help = HelpOf(main.get());
        help->setHelpFolder(session.file(QStringLiteral("help")));
        help->showContents();
        // The window must be exposed before clicks, so that cursorRect and the mouse positions
        // match real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const struct {
            const char *href;
            const char *page, *anchor;
        } steps[] = {
            {"start.html", "start.html", ""},
            {"#later", "start.html", "later"},
            {"index.html", "index.html", ""},
        };
        for (const auto &step : steps) {
            QVERIFY2(ClickLink(help->browser(), QLatin1String(step.href)), step.href);
            // QTRY_COMPARE polls, since following a link may complete after the click returns.
            QTRY_COMPARE(help->currentUrl(), HelpCatalog::pageUrl(QLatin1String(step.page), QLatin1String(step.anchor)));
        }
        // Links between pages and within a page must never reach the desktop handler.
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(ClickLink(help->browser(), QStringLiteral("https://example.org/vtx")));
        // The web address goes to the handler exactly once, and the viewer stays on index.html.
        QTRY_COMPARE(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/vtx"))});
        QCOMPARE(help->currentUrl(), HelpCatalog::pageUrl(QStringLiteral("index.html")));
    }

    // Index terms written with entities read as the characters they stand for.
    void indexTermsShowTheirCharacters() {
        Session session;
        auto main = StartMain();
        QStringList terms;
        for (const HelpCatalog::IndexEntry &entry : HelpOf(main.get())->catalog().index())
            terms << entry.term;
        // "&x" and "x & 1 == 0" are terms written with a bare ampersand that must survive
        // decoding.
        for (const char *term : {"&", "&&", ">>", "<<", "<=", "&x", "x & 1 == 0"})
            QVERIFY2(terms.contains(QLatin1String(term)), term);
        for (const QString &term : std::as_const(terms))
            QVERIFY2(!term.contains(QRegularExpression(QStringLiteral("&(amp|lt|gt|quot)\\b"))), qPrintable(term));
    }

    void aMissingHelpFolderSaysSo() {
        Session session;
        auto main = StartMain();
        Form_Help *help = HelpOf(main.get());
        // The folder lies inside the session and is never created.
        const QString missing = session.file(QStringLiteral("no-help-here"));
        help->setHelpFolder(missing);
        main->action(QStringLiteral("mnuHelpContents"))->trigger();
        QVERIFY(help->isVisible());
        QVERIFY(!help->catalog().folderFound());
        const QString text = PageText(help);
        QVERIFY2(text.contains(QStringLiteral("The help pages were not found")), qPrintable(text));
        // The message names the missing folder in the platform's own separators.
        QVERIFY(text.contains(QDir::toNativeSeparators(missing)));
        // The pages made from the intrinsic table are there all the same.
        help->showWord(QStringLiteral("scpy"));
        QCOMPARE(help->currentUrl(), HelpCatalog::pageUrl(QStringLiteral("intrinsics.html"), QStringLiteral("scpy")));
        QVERIFY(PageText(help).contains(IntrinsicHelp::Find(QStringLiteral("scpy"))->description));
    }
};

VTX_IDE_TEST_MAIN(HelpTest)
#include "help_test.moc"
