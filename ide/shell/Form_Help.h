// Form_Help.h - the help window: the contents, the index with its filter, the full-text search and
// the page viewer, over the pages of HelpCatalog.
//
// Help "&Contents" (and the standard toolbar's Help button) shows the contents page; Help
// "&Search For Help On..." (F2, also F1) shows the entry of the word at the active script's caret,
// or, when the output window has the focus and its caret is on a script error line
// ("NAME.sc:LINE: error N: ..."), the entry of that error number. The window is created once with
// the main window and hidden, not destroyed, when it is closed; the pages are read the first time
// it is shown.
#pragma once

#include "HelpCatalog.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class Form_VTXMain;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The page viewer: pages come from the catalog; the window follows clicked links.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    void setCatalog(const HelpCatalog *catalog) { m_catalog = catalog; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    const HelpCatalog *m_catalog = nullptr;
};

class Form_Help : public QWidget {
    Q_OBJECT
public:
    explicit Form_Help(Form_VTXMain *main);
    ~Form_Help() override;

    // Help "&Contents": the window on the contents page.
    void showContents();
    // Help "&Search For Help On...": the error of the output window's line, or the word at the caret.
    void searchForHelpOn();
    // The entry of a word: its page when the index knows it, else what the full-text search finds.
    void showWord(const QString &word);
    // The entry of a script error number.
    void showError(int number);
    // Shows a help address (vtxhelp:/PAGE#ANCHOR) and brings the window to the front.
    void showUrl(const QUrl &url);
    // The Search tab's search: fills its result list and opens the best result.
    void runSearch(const QString &query);

    // The number of a script error line ("test.sc:3: error 20: ..."), or 0 when the line is none.
    static int errorNumberOfLine(const QString &line);

    // The pages, read the first time they are needed.
    const HelpCatalog &catalog();
    // Reads the pages from another folder from now on (a missing folder gives the page that says so).
    void setHelpFolder(const QString &folder);
    QString helpFolder() const { return m_folder; }

    QUrl currentUrl() const;
    HelpBrowser *browser() const { return rtfHelp; }
    QTabWidget *tabs() const { return tabHelp; }
    QTreeWidget *contentsTree() const { return tvContents; }
    QLineEdit *indexFilter() const { return txtIndexFilter; }
    QListWidget *indexList() const { return lstIndex; }
    QLineEdit *searchField() const { return txtSearch; }
    QListWidget *searchResults() const { return lstSearchResults; }
    QLabel *searchStatus() const { return lblSearchStatus; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureLoaded();
    void fillContents();
    void fillIndex();
    void filterIndex(const QString &text);
    void openIndexItem(QListWidgetItem *item);
    void openSearchItem(QListWidgetItem *item);
    void sourceChanged(const QUrl &url);
    void selectContentsNode(const QUrl &url);
    void highlightWords(const QStringList &words, const QString &anchor);
    void bringToFront();

    Form_VTXMain *m_main;
    QString m_folder;
    std::unique_ptr<HelpCatalog> m_catalog;
    QStringList m_lastSearchWords;
    QString m_lastQuery;

    QAction *m_back;
    QAction *m_forward;
    QAction *m_home;
    QSplitter *splHelp;
    QTabWidget *tabHelp;
    QTreeWidget *tvContents;
    QLineEdit *txtIndexFilter;
    QListWidget *lstIndex;
    QLineEdit *txtSearch;
    QPushButton *cmdSearch;
    QLabel *lblSearchStatus;
    QListWidget *lstSearchResults;
    HelpBrowser *rtfHelp;
};
