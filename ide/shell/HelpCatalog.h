// HelpCatalog.h - the help's pages and what is found in them: the contents, the index of terms,
// the full-text search and the look-up of a word or a script error number.
//
// The pages are HTML files in the help folder. Two pages are made from the intrinsic table
// (IntrinsicHelp) when the catalog is loaded, so that the editor's call tips and the help share
// one description per function: a page that holds the marker <!--vtx:intrinsics--> or
// <!--vtx:modules--> gets the reference of the library's intrinsics or the list of the module
// functions in its place, and <!--vtx:meaning N--> becomes the library's meaning of script error
// N. Index terms are the texts of the h2 and h3 headings that carry an id, and the terms listed in
// a data-index attribute ("while; loop") of a heading or an <a name> anchor.
//
// Pages are addressed as vtxhelp:/PAGE#ANCHOR. A missing folder gives a contents page that says
// where the help was looked for; the pages made from the table are there all the same.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class HelpCatalog {
public:
    // The meaning of a script error number; empty when the library does not know the number.
    using ErrorMeaning = std::function<QString(int number)>;

    struct ContentsNode {
        QString title;
        QUrl url;
        QList<ContentsNode> children;
    };
    struct IndexEntry {
        QString term;
        QString context;   // the page's title
        QUrl url;
    };
    struct SearchHit {
        QString title;     // the section's heading, or the page's title for its opening part
        QString context;   // the page's title
        QUrl url;
        int score = 0;
    };

    // `folders` are the places the help was looked for, named when it is missing.
    HelpCatalog(const QString &folder, ErrorMeaning meaning, const QStringList &folders = {});

    static QString scheme() { return QStringLiteral("vtxhelp"); }
    static QUrl pageUrl(const QString &page, const QString &anchor = {});
    // The page name of a help address ("errors.html"), empty for another address.
    static QString pageOf(const QUrl &url);

    // Whether the folder holds the contents page.
    bool folderFound() const { return m_folderFound; }
    QString folder() const { return m_folder; }
    // The help's style sheet (help.css of the folder), for the viewer.
    QString styleSheet() const { return m_styleSheet; }

    QUrl contentsUrl() const { return pageUrl(QStringLiteral("index.html")); }
    // The entry of a script error number (the contents when there is none).
    QUrl errorUrl(int number) const;

    // Every page, in the order of the contents.
    QStringList pages() const { return m_order; }
    bool hasPage(const QString &page) const { return m_pages.contains(page); }
    // A page's HTML as the viewer shows it; empty for an unknown page.
    QString html(const QString &page) const;
    QString title(const QString &page) const;
    // The anchors of a page (ids and <a name>) and the link targets it holds (href values).
    QStringList anchors(const QString &page) const;
    QStringList links(const QString &page) const;
    // Whether a help address names a page and, when it has a fragment, an anchor of that page.
    bool resolves(const QUrl &url) const;

    // The contents: the pages in the order the contents page lists them, each with its h2 sections.
    QList<ContentsNode> contents() const;
    // Every index term, sorted without regard to case.
    const QList<IndexEntry> &index() const { return m_index; }
    // The place of a term (a keyword, an intrinsic, "error 20"): exact case first, then any case.
    // An empty address when no index term matches.
    QUrl lookup(const QString &term) const;
    // Sections that hold every word of the query (a word also matches the start of a longer
    // one), best first: the word itself counts more than a longer word, headings more than text.
    QList<SearchHit> search(const QString &query) const;
    // The words of a query as the search takes them: lower case, each once.
    static QStringList queryWords(const QString &query);

private:
    struct Section {
        QString title;
        QString anchor;
        QHash<QString, int> words;        // lower-case word -> occurrences in the body
        QHash<QString, int> titleWords;
    };
    struct Page {
        QString title;
        QString html;
        QStringList anchors;
        QStringList links;
        QList<Section> sections;
        QList<QPair<QString, QString>> headings;   // h2 sections: anchor, title
        QList<QPair<QString, QString>> terms;      // index terms: term, anchor
    };

    void load(const QStringList &folders);
    QString expand(QString html) const;
    void addPage(const QString &name, const QString &html);
    void buildIndex();

    QString m_folder;
    bool m_folderFound = false;
    QString m_styleSheet;
    ErrorMeaning m_meaning;
    QHash<QString, Page> m_pages;
    QStringList m_order;
    QList<IndexEntry> m_index;
    QHash<QString, QList<qsizetype>> m_indexByTerm;   // lower-case term -> entries
};
