// Form_Help.cpp - the help window.
#include "Form_Help.h"

#include "Form_VTXMain.h"
#include "Icons.h"
#include "LibraryBinding.h"
#include "OutputWindow.h"
#include "Strings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// kUrlRole holds the help address on every contents node, index entry and search result. kTermRole
// holds an index entry's bare term, apart from the shown text, which may carry a context suffix,
// so filtering and exact matching compare the term alone.
constexpr int kUrlRole = Qt::UserRole;
constexpr int kTermRole = Qt::UserRole + 1;
// Highlights of search words on one page, at most.
constexpr int kMaxHighlights = 500;

// The base title; sourceChanged puts the shown page's title in front of it, joined by " - ".
const QString kWindowTitle = Strings::kAppTitle + QStringLiteral(" Help");

// The meaning of a script error number as the loaded library gives it.
QString libraryMeaning(const Form_VTXMain *main, int number) {
    // Gives an empty string when the library is not loaded, has no VTX_GetErrorMeaning entry,
    // returns a nonzero status, or leaves the text null; otherwise the text is decoded as Latin-1.
    // ensureLoaded hands this to HelpCatalog as its way to describe error numbers.
    const auto meaning = vtxhost::Library().VTX_GetErrorMeaning;
    const char *text = nullptr;
    if (!main->libraryLoaded() || !meaning || meaning(number, &text) != 0 || !text)
        return {};
    return QString::fromLatin1(text);
}

// Where an anchor begins in a shown page, or 0.
int anchorPosition(const QTextDocument *document, const QString &name) {
    // Walks every fragment of every block and returns the document position of the first fragment
    // whose character format names the anchor. When no fragment does, 0 makes highlightWords treat
    // the whole page as following the anchor.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
    return 0;
}

// Lays out the Index or Search tab from top to bottom: the caption, whose buddy lets its mnemonic
// focus the field; the field, with the optional extra widget beside it and the field taking the
// spare width; the optional status label; then the list, which takes the remaining height.
QWidget *tabPage(QWidget *parent, const QString &label, QWidget *field, QWidget *list, QWidget *extra = nullptr,
                 QWidget *status = nullptr) {
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *caption = new QLabel(label, page);
    caption->setBuddy(field);
    layout->addWidget(caption);
    if (extra) {
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(extra);
        layout->addLayout(row);
    } else {
        layout->addWidget(field);
    }
    if (status)
        layout->addWidget(status);
    layout->addWidget(list, 1);
    return page;
}

} // namespace

// ---- the page viewer ----

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent) {
    // Qt counts every scheme but file and qrc as external, the help's own among them: the window
    // decides where a clicked link goes (Form_Help::showUrl).
    setOpenExternalLinks(false);
    // The browser follows no link by itself. anchorClicked reaches showUrl, which keeps help
    // addresses in this viewer and hands every other scheme to the desktop.
    setOpenLinks(false);
}

// Addresses outside the catalog's scheme, or any address while no catalog is set, get
// QTextBrowser's default loading. HTML requests get the catalog's page, or a generated "Page not
// found" page with the escaped page name and a link back to index.html. Any other resource, such
// as an image, is read as raw bytes from the catalog folder.
QVariant HelpBrowser::loadResource(int type, const QUrl &name) {
    if (!m_catalog || name.scheme() != HelpCatalog::scheme())
        return QTextBrowser::loadResource(type, name);
    const QString page = HelpCatalog::pageOf(name);
    if (type == QTextDocument::HtmlResource) {
        if (m_catalog->hasPage(page))
            return m_catalog->html(page);
        return QStringLiteral("<html><head><title>Page not found</title></head><body><h1>Page not found</h1>"
                              "<p>The help has no page <code>%1</code>. Go back, or open the "
                              "<a href=\"index.html\">contents</a>.</p></body></html>")
            .arg(page.toHtmlEscaped());
    }
    // A name containing ".." is refused. A file that cannot be opened yields an empty QVariant,
    // which leaves that resource empty on the page.
    QFile file(m_catalog->folder() + QLatin1Char('/') + page);
    if (!page.contains(QStringLiteral("..")) && file.open(QIODevice::ReadOnly))
        return file.readAll();
    return {};
}

// ---- the window ----

Form_Help::Form_Help(Form_VTXMain *main) : QWidget(main, Qt::Window), m_main(main) {
    setObjectName(QStringLiteral("Form_Help"));
    setWindowTitle(kWindowTitle);
    setWindowIcon(Icons::get(QStringLiteral("Help")));
    // Only the folder is recorded here; the catalog itself is built on first use by ensureLoaded.
    m_folder = QFileInfo(main->helpFile()).absolutePath();

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbHelp"));
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action's tooltip is its text without the '&' plus its native shortcut. For example,
    // "&Back" with Alt+Left gives "Back (Alt+Left)" on most platforms. The same stripped text
    // becomes the button's accessible name.
    auto makeAction = [this, bar](const QString &name, const QString &text, const QString &icon,
                                  const QKeySequence &shortcut) {
        QAction *action = bar->addAction(Icons::get(icon), text);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')),
                                                          shortcut.toString(QKeySequence::NativeText)));
        if (QWidget *button = bar->widgetForAction(action))
            button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        return action;
    };
    m_back = makeAction(QStringLiteral("cmdBack"), QStringLiteral("&Back"), QStringLiteral("HelpBack"),
                        QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = makeAction(QStringLiteral("cmdForward"), QStringLiteral("&Forward"), QStringLiteral("HelpForward"),
                           QKeySequence(Qt::ALT | Qt::Key_Right));
    m_home = makeAction(QStringLiteral("cmdContents"), QStringLiteral("C&ontents"), QStringLiteral("HelpHome"),
                        QKeySequence(Qt::ALT | Qt::Key_Home));
    // Both start disabled because there is no history yet; the backwardAvailable and
    // forwardAvailable connections below enable them as the browser's history grows.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    tabHelp = new QTabWidget(this);
    tabHelp->setObjectName(QStringLiteral("tabHelp"));
    tabHelp->setAccessibleName(QStringLiteral("Help navigation"));

    tvContents = new QTreeWidget(tabHelp);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setAccessibleName(QStringLiteral("Contents"));
    tvContents->setHeaderHidden(true);
    tvContents->setColumnCount(1);
    tvContents->setUniformRowHeights(true);
    tabHelp->addTab(tvContents, QStringLiteral("&Contents"));

    txtIndexFilter = new QLineEdit(tabHelp);
    txtIndexFilter->setObjectName(QStringLiteral("txtIndexFilter"));
    txtIndexFilter->setAccessibleName(QStringLiteral("Look for:"));
    txtIndexFilter->setClearButtonEnabled(true);
    lstIndex = new QListWidget(tabHelp);
    lstIndex->setObjectName(QStringLiteral("lstIndex"));
    lstIndex->setAccessibleName(QStringLiteral("Index"));
    lstIndex->setUniformItemSizes(true);
    tabHelp->addTab(tabPage(tabHelp, QStringLiteral("&Look for:"), txtIndexFilter, lstIndex), QStringLiteral("&Index"));

    txtSearch = new QLineEdit(tabHelp);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Search for:"));
    txtSearch->setClearButtonEnabled(true);
    cmdSearch = new QPushButton(QStringLiteral("Search"), tabHelp);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setAccessibleName(QStringLiteral("Search"));
    lblSearchStatus = new QLabel(tabHelp);
    lblSearchStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    lblSearchStatus->setWordWrap(true);
    lstSearchResults = new QListWidget(tabHelp);
    lstSearchResults->setObjectName(QStringLiteral("lstSearchResults"));
    lstSearchResults->setAccessibleName(QStringLiteral("Search results"));
    tabHelp->addTab(tabPage(tabHelp, QStringLiteral("Search &for:"), txtSearch, lstSearchResults, cmdSearch,
                            lblSearchStatus),
                    QStringLiteral("&Search"));

    rtfHelp = new HelpBrowser(this);
    rtfHelp->setObjectName(QStringLiteral("rtfHelp"));
    rtfHelp->setAccessibleName(QStringLiteral("Help page"));

    splHelp = new QSplitter(Qt::Horizontal, this);
    splHelp->setObjectName(QStringLiteral("splHelp"));
    splHelp->addWidget(tabHelp);
    splHelp->addWidget(rtfHelp);
    splHelp->setStretchFactor(0, 0);
    splHelp->setStretchFactor(1, 1);
    // The navigation pane starts at 310 pixels. With stretch factors 0 and 1, later resizes of the
    // window go to the page viewer.
    splHelp->setSizes({310, 730});
    splHelp->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splHelp, 1);
    resize(1000, 680);

    connect(m_back, &QAction::triggered, rtfHelp, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, rtfHelp, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, &Form_Help::showContents);
    connect(rtfHelp, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(rtfHelp, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(rtfHelp, &QTextBrowser::sourceChanged, this, &Form_Help::sourceChanged);
    // A clicked link may be relative, so it is resolved against the shown page's address before
    // showUrl decides where it goes.
    connect(rtfHelp, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &link) { showUrl(rtfHelp->source().resolved(link)); });
    // Both clicked and activated are handled, so the mouse and the keyboard both open a node. If
    // one click fires both, the second showUrl finds the same source and only scrolls to its
    // anchor.
    connect(tvContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        showUrl(item->data(0, kUrlRole).toUrl());
    });
    connect(tvContents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        showUrl(item->data(0, kUrlRole).toUrl());
    });
    connect(txtIndexFilter, &QLineEdit::textChanged, this, &Form_Help::filterIndex);
    connect(txtIndexFilter, &QLineEdit::returnPressed, this, [this] { openIndexItem(lstIndex->currentItem()); });
    connect(lstIndex, &QListWidget::itemActivated, this, &Form_Help::openIndexItem);
    connect(lstIndex, &QListWidget::itemClicked, this, &Form_Help::openIndexItem);
    // Enter searches; once the results of this text are listed, it opens the chosen one.
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] {
        // Pressing Enter again on unchanged text opens the selected result instead of repeating
        // the search. This keeps arrow-key selection, which the event filter forwards to the list,
        // from being reset.
        if (txtSearch->text() == m_lastQuery && lstSearchResults->currentItem())
            openSearchItem(lstSearchResults->currentItem());
        else
            runSearch(txtSearch->text());
    });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { runSearch(txtSearch->text()); });
    connect(lstSearchResults, &QListWidget::itemActivated, this, &Form_Help::openSearchItem);
    connect(lstSearchResults, &QListWidget::itemClicked, this, &Form_Help::openSearchItem);
    // Up, Down, PageUp and PageDown typed in either field are forwarded to its list; see
    // eventFilter.
    txtIndexFilter->installEventFilter(this);
    txtSearch->installEventFilter(this);

    // The Help menu's commands and their toolbar buttons need no library: the pages are files.
    if (QAction *contents = main->action(QStringLiteral("mnuHelpContents"))) {
        connect(contents, &QAction::triggered, this, &Form_Help::showContents);
        contents->setEnabled(true);
    }
    if (QAction *search = main->action(QStringLiteral("mnuHelpSearchForHelpOn"))) {
        connect(search, &QAction::triggered, this, &Form_Help::searchForHelpOn);
        // F2 and F1 both run the command; setShortcuts replaces any shortcut the action had
        // before.
        search->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F1)});
        search->setEnabled(true);
    }
}

Form_Help::~Form_Help() = default;

// The first call loads the pages, so the returned reference is valid unless setHelpFolder resets
// the catalog later.
const HelpCatalog &Form_Help::catalog() {
    ensureLoaded();
    return *m_catalog;
}

// The browser is detached from the catalog before the catalog is destroyed, so loadResource never
// reaches a freed catalog. The page and history are cleared because their addresses belong to the
// old folder, and the next ensureLoaded builds the catalog from the new one.
void Form_Help::setHelpFolder(const QString &folder) {
    m_folder = folder;
    rtfHelp->setCatalog(nullptr);
    rtfHelp->clear();
    rtfHelp->clearHistory();
    m_catalog.reset();
}

// Does nothing once a catalog exists. The candidate list is each data folder's "help" subfolder;
// when the current folder is not one of them, only the current folder is passed on. The style
// sheet is set before any page is shown, and both trees are filled from the new catalog.
void Form_Help::ensureLoaded() {
    if (m_catalog)
        return;
    Strings::Trace(QStringLiteral("Form_Help_LoadPages"));
    QStringList searched;
    for (const QString &folder : Form_VTXMain::dataFolders())
        searched << folder + QStringLiteral("/help");
    if (!searched.contains(m_folder))
        searched = QStringList{m_folder};
    m_catalog = std::make_unique<HelpCatalog>(
        m_folder, [main = m_main](int number) { return libraryMeaning(main, number); }, searched);
    rtfHelp->setCatalog(m_catalog.get());
    rtfHelp->document()->setDefaultStyleSheet(m_catalog->styleSheet());
    fillContents();
    fillIndex();
}

QUrl Form_Help::currentUrl() const { return rtfHelp->source(); }

// show alone would not bring a hidden or covered window forward, so the window is also raised and
// given activation.
void Form_Help::bringToFront() {
    show();
    raise();
    activateWindow();
}

// ---- the Help menu's commands ----

void Form_Help::showContents() {
    Strings::Trace(QStringLiteral("mnuHelpContents_Click"));
    // Tab 0 is Contents, tab 1 Index, tab 2 Search; the other methods rely on this order.
    ensureLoaded();
    tabHelp->setCurrentIndex(0);
    showUrl(m_catalog->contentsUrl());
}

// The line must have some text, a colon, digits, ": error " and digits ending at a word boundary.
// For example, "test.sc:3: error 20: bad" gives 20, and "test.sc:3: warning 20" gives 0. The
// caller treats 0 as "not an error line".
int Form_Help::errorNumberOfLine(const QString &line) {
    static const QRegularExpression pattern(QStringLiteral("^.+:\\d+: error (\\d+)\\b"));
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void Form_Help::searchForHelpOn() {
    Strings::Trace(QStringLiteral("mnuHelpSearchForHelpOn_Click"));
    QString word;
    OutputWindow *output = m_main->outputWindow();
    QWidget *focus = QApplication::focusWidget();
    // Only when the focus is in the output window is its caret line read. An error line goes
    // straight to showError; any other line gives the word under the caret. Otherwise the main
    // window supplies the word.
    if (focus && (focus == output || output->isAncestorOf(focus))) {
        QTextCursor cursor = output->textCursor();
        if (const int number = errorNumberOfLine(cursor.block().text())) {
            showError(number);
            return;
        }
        cursor.select(QTextCursor::WordUnderCursor);
        word = cursor.selectedText();
    } else {
        word = m_main->helpSearchWord();
    }
    if (!word.trimmed().isEmpty()) {
        showWord(word);
        return;
    }
    // No word to look up: the index, ready for typing.
    ensureLoaded();
    // With no word, the contents page is shown if nothing is shown yet. The Index tab then opens
    // with its filter focused and selected, so typing replaces the old filter.
    if (rtfHelp->source().isEmpty())
        showUrl(m_catalog->contentsUrl());
    tabHelp->setCurrentIndex(1);
    bringToFront();
    txtIndexFilter->setFocus();
    txtIndexFilter->selectAll();
}

void Form_Help::showWord(const QString &word) {
    ensureLoaded();
    const QString term = word.trimmed();
    const QUrl url = m_catalog->lookup(term);
    // Setting the filter always refilters the index through textChanged, even when the term then
    // falls through to the full-text search.
    txtIndexFilter->setText(term);
    if (url.isValid() && !url.isEmpty()) {
        tabHelp->setCurrentIndex(1);
        showUrl(url);
        return;
    }
    // runSearch opens its first hit itself, so only the case with no hits needs a page and the
    // window brought forward here.
    txtSearch->setText(term);
    runSearch(term);
    if (lstSearchResults->count() == 0) {
        if (rtfHelp->source().isEmpty())
            showUrl(m_catalog->contentsUrl());
        bringToFront();
    }
}

void Form_Help::showError(int number) {
    ensureLoaded();
    // The index filter is set to "error N", so the index list reflects the lookup while the
    // catalog's page for that number opens.
    txtIndexFilter->setText(QStringLiteral("error %1").arg(number));
    tabHelp->setCurrentIndex(1);
    showUrl(m_catalog->errorUrl(number));
}

void Form_Help::showUrl(const QUrl &url) {
    ensureLoaded();
    // Any other scheme, such as web links clicked on a page, goes to the desktop's default
    // handler, and the help window is not raised.
    if (url.scheme() != HelpCatalog::scheme()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Old search highlights are removed before navigating; openSearchItem adds new ones after
    // showUrl returns.
    rtfHelp->setExtraSelections({});
    // When the address is already shown, only its anchor is scrolled to instead of loading the
    // page again.
    if (rtfHelp->source() == url)
        rtfHelp->scrollToAnchor(url.fragment());
    else
        rtfHelp->setSource(url);
    selectContentsNode(url);
    bringToFront();
}

// ---- the three tabs ----

void Form_Help::fillContents() {
    // The tree has just two levels, pages and their sections, each storing its address;
    // selectContentsNode searches only these two levels.
    tvContents->clear();
    for (const HelpCatalog::ContentsNode &node : m_catalog->contents()) {
        auto *item = new QTreeWidgetItem(tvContents, {node.title});
        item->setData(0, kUrlRole, node.url);
        item->setToolTip(0, node.title);
        for (const HelpCatalog::ContentsNode &child : node.children) {
            auto *section = new QTreeWidgetItem(item, {child.title});
            section->setData(0, kUrlRole, child.url);
            section->setToolTip(0, child.title);
        }
    }
}

void Form_Help::fillIndex() {
    lstIndex->clear();
    // Terms are counted case-insensitively. A term that occurs more than once shows its context in
    // parentheses, so that "Open" and "open" under two contexts can be told apart. The current
    // filter is applied again afterwards.
    QHash<QString, int> uses;
    for (const HelpCatalog::IndexEntry &entry : m_catalog->index())
        ++uses[entry.term.toLower()];
    for (const HelpCatalog::IndexEntry &entry : m_catalog->index()) {
        const bool shared = uses.value(entry.term.toLower()) > 1;
        auto *item = new QListWidgetItem(shared ? entry.term + QStringLiteral("  (") + entry.context + QLatin1Char(')')
                                                : entry.term,
                                         lstIndex);
        item->setData(kUrlRole, entry.url);
        item->setData(kTermRole, entry.term);
    }
    filterIndex(txtIndexFilter->text());
}

// The first pass only decides the mode: prefix matching if any term starts with the text,
// otherwise substring matching. For example, "ope" shows terms starting with "ope"; "pen", with no
// term starting that way, shows every term containing "pen". Empty text shows everything.
void Form_Help::filterIndex(const QString &text) {
    const QString wanted = text.trimmed();
    // Terms that begin with the text; when none does, terms that hold it.
    bool anyStart = false;
    for (int row = 0; row < lstIndex->count() && !anyStart; ++row)
        anyStart = lstIndex->item(row)->data(kTermRole).toString().startsWith(wanted, Qt::CaseInsensitive);
    QListWidgetItem *first = nullptr;
    for (int row = 0; row < lstIndex->count(); ++row) {
        QListWidgetItem *item = lstIndex->item(row);
        const QString term = item->data(kTermRole).toString();
        const bool shown = wanted.isEmpty() || (anyStart ? term.startsWith(wanted, Qt::CaseInsensitive)
                                                         : term.contains(wanted, Qt::CaseInsensitive));
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    // The exact term first, when there is one among those shown.
    for (int row = 0; row < lstIndex->count() && !wanted.isEmpty(); ++row) {
        QListWidgetItem *item = lstIndex->item(row);
        if (!item->isHidden() && item->data(kTermRole).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
            first = item;
            break;
        }
    }
    lstIndex->setCurrentItem(first);
    if (first)
        lstIndex->scrollToItem(first, QAbstractItemView::PositionAtTop);
}

// Hidden entries are ignored, so Enter on a filter that shows nothing opens nothing.
void Form_Help::openIndexItem(QListWidgetItem *item) {
    if (item && !item->isHidden())
        showUrl(item->data(kUrlRole).toUrl());
}

void Form_Help::runSearch(const QString &query) {
    ensureLoaded();
    Strings::Trace(QStringLiteral("Form_Help_Search"));
    // Changing the text does not start a second search, because only returnPressed and the button
    // are connected.
    if (txtSearch->text() != query)
        txtSearch->setText(query);
    tabHelp->setCurrentIndex(2);
    lstSearchResults->clear();
    // The query and its words are kept for the Enter check in the constructor and for highlighting
    // later opened results.
    m_lastQuery = query;
    m_lastSearchWords = HelpCatalog::queryWords(query);
    const QList<HelpCatalog::SearchHit> hits = m_catalog->search(query);
    for (const HelpCatalog::SearchHit &hit : hits) {
        // A hit shows its title alone when it equals its context, otherwise "title — context".
        const QString text = hit.title == hit.context ? hit.title : hit.title + QStringLiteral(" — ") + hit.context;
        auto *item = new QListWidgetItem(text, lstSearchResults);
        item->setData(kUrlRole, hit.url);
        item->setToolTip(text);
    }
    if (m_lastSearchWords.isEmpty())
        lblSearchStatus->setText(QStringLiteral("Type the words to look for."));
    else if (hits.isEmpty())
        lblSearchStatus->setText(QStringLiteral("Nothing found for \"%1\".").arg(query.trimmed()));
    else
        lblSearchStatus->setText(hits.size() == 1 ? QStringLiteral("1 section found.")
                                                  : QStringLiteral("%1 sections found.").arg(hits.size()));
    // With hits, the first one is selected and opened, which also highlights the words; without
    // hits the window is only brought forward, so the status text is visible.
    if (!hits.isEmpty()) {
        lstSearchResults->setCurrentRow(0);
        openSearchItem(lstSearchResults->item(0));
    } else {
        bringToFront();
    }
}

void Form_Help::openSearchItem(QListWidgetItem *item) {
    if (!item)
        return;
    const QUrl url = item->data(kUrlRole).toUrl();
    showUrl(url);
    // Highlighting runs after showUrl, because showUrl clears extra selections and may load a new
    // document.
    highlightWords(m_lastSearchWords, url.fragment());
}

// Each word matches at a word start, case-insensitively, so "open" marks "opened" but not
// "reopen". Marks are capped at kMaxHighlights across all words together, so once the cap is
// reached later words get none. The caret moves to the earliest mark at or after the anchor's
// position; if no mark is there, the caret stays where it was.
void Form_Help::highlightWords(const QStringList &words, const QString &anchor) {
    QTextDocument *document = rtfHelp->document();
    const int from = anchor.isEmpty() ? 0 : anchorPosition(document, anchor);
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 228, 120));
    QList<QTextEdit::ExtraSelection> marks;
    QTextCursor first;
    for (const QString &word : words) {
        const QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(word),
                                         QRegularExpression::CaseInsensitiveOption);
        for (QTextCursor found = document->find(pattern, 0); !found.isNull() && marks.size() < kMaxHighlights;
             found = document->find(pattern, found)) {
            marks.append({found, mark});
            if (found.selectionStart() >= from && (first.isNull() || found.selectionStart() < first.selectionStart()))
                first = found;
        }
    }
    rtfHelp->setExtraSelections(marks);
    if (!first.isNull()) {
        first.clearSelection();
        rtfHelp->setTextCursor(first);
        rtfHelp->ensureCursorVisible();
    }
}

void Form_Help::sourceChanged(const QUrl &url) {
    // Before the catalog is loaded, or for a page with no title, the base title is used alone;
    // otherwise it is "page title - " plus the base title.
    const QString title = m_catalog ? m_catalog->title(HelpCatalog::pageOf(url)) : QString();
    setWindowTitle(title.isEmpty() ? kWindowTitle : title + QStringLiteral(" - ") + kWindowTitle);
    selectContentsNode(url);
}

// The fragment is dropped to find the page's top-level node, then a section node whose address
// equals the full address is searched for. The exact section wins, otherwise the page node is
// chosen; if neither matches, the tree selection stays as it was.
void Form_Help::selectContentsNode(const QUrl &url) {
    QUrl page = url;
    page.setFragment(QString());
    QTreeWidgetItem *pageItem = nullptr, *exact = nullptr;
    for (int i = 0; i < tvContents->topLevelItemCount() && !exact; ++i) {
        QTreeWidgetItem *item = tvContents->topLevelItem(i);
        if (item->data(0, kUrlRole).toUrl() != page)
            continue;
        pageItem = item;
        for (int j = 0; j < item->childCount(); ++j)
            if (item->child(j)->data(0, kUrlRole).toUrl() == url)
                exact = item->child(j);
    }
    QTreeWidgetItem *target = exact ? exact : pageItem;
    if (!target)
        return;
    if (pageItem)
        pageItem->setExpanded(true);
    tvContents->setCurrentItem(target);
    tvContents->scrollToItem(target);
}

// Up and Down in the search fields move through their lists; Enter opens.
bool Form_Help::eventFilter(QObject *watched, QEvent *event) {
    // The navigation keys are sent to the matching list and swallowed, so the field's caret does
    // not move. Enter still reaches the field, which handles it through its returnPressed
    // connections.
    if (event->type() == QEvent::KeyPress && (watched == txtIndexFilter || watched == txtSearch)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QListWidget *list = watched == txtIndexFilter ? lstIndex : lstSearchResults;
            QCoreApplication::sendEvent(list, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
