// HelpCatalog.cpp - loading the help pages, the pages made from the intrinsic table, the index and
// the search.
#include "HelpCatalog.h"

#include "IntrinsicHelp.h"
#include "VTX.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

// Shared by the heading and title patterns. A match may then span line breaks, and tag names match
// in any case, so <H2> is found as well as <h2>.
constexpr auto kDotAll = QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption;
// How much a word in a heading counts against one in the body.
constexpr int kTitleWeight = 5;

// A file that cannot be opened gives an empty text, so an unreadable page or help.css becomes an
// empty page or an empty style sheet rather than an error.
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// The text of an HTML fragment: tags dropped, the entities the pages use turned into characters.
QString plainText(const QString &html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entities(QStringLiteral("&(#?[A-Za-z0-9]+);"));
    static const QHash<QString, QString> named = {
        {QStringLiteral("lt"), QStringLiteral("<")},     {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("amp"), QStringLiteral("&")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("mdash"), QStringLiteral("—")},  {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("times"), QStringLiteral("×")},  {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("rarr"), QStringLiteral("→")},   {QStringLiteral("larr"), QStringLiteral("←")},
    };
    QString text = html;
    // Each tag becomes a space rather than nothing, so the words on either side of a tag, as in
    // "a</td><td>b", stay apart; simplified() at the end folds the extra spaces into one.
    text.replace(tags, QStringLiteral(" "));
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    // Copies the text between entity matches into out and replaces each entity. A name not in the
    // table, or a number that does not parse, is kept as it was written.
    for (auto it = entities.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // "#x41" is read as hexadecimal after the "#x" and "#65" as decimal after the "#";
            // both give code 65, the character 'A'.
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                        : name.mid(1).toUInt(&ok, 10);
            out += ok ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : m.captured(0);
        } else {
            out += named.value(name, m.captured(0));
        }
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out.simplified();
}

// The attribute of a tag's text (` id="x" data-index="y"`), or an empty text.
QString attribute(const QString &attributes, const QString &name) {
    // The name must stand at the start or after whitespace, so asking for "index" does not match
    // inside "data-index". Only a double-quoted value is captured.
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)") + QRegularExpression::escape(name) +
                                     QStringLiteral("\\s*=\\s*\"([^\"]*)\""));
    return pattern.match(attributes).captured(1);
}

// The terms of a data-index attribute: separated by ';', which also ends each entity (&amp;).
QStringList indexTerms(const QString &attributes) {
    // A term is a run of entities and characters other than ';', so "a &amp; b; loop" gives "a
    // &amp; b" and " loop": the ';' that ends an entity stays inside its term. Each term is
    // decoded by plainText, and blank ones are dropped.
    static const QRegularExpression term(QStringLiteral("(?:&#?[A-Za-z0-9]+;|[^;])+"));
    QStringList terms;
    for (auto it = term.globalMatch(attribute(attributes, QStringLiteral("data-index"))); it.hasNext();) {
        const QString text = it.next().captured(0);
        if (!text.trimmed().isEmpty())
            terms << plainText(text);
    }
    return terms;
}

// Lower-case words of a text: runs of letters, digits and underscores.
void countWords(const QString &text, QHash<QString, int> &counts) {
    // start is -1 while outside a word. The loop runs up to i == size so that a word ending the
    // text is still counted. Example: "Get_X, y2" counts "get_x" and "y2" once each.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_'));
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            ++counts[text.mid(start, i - start).toLower()];
            start = -1;
        }
    }
}

// How well a section's words hold a query word: each occurrence of the word itself counts 2, each
// longer word it begins 1.
int occurrences(const QHash<QString, int> &words, const QString &word) {
    // Every word of the section is tried as a prefix match. Example: words {"loop":1, "loops":3}
    // and query word "loop" give 2*1 + 3 = 5.
    int total = 0;
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        if (it.key().startsWith(word))
            total += it.key().size() == word.size() ? 2 * it.value() : it.value();
    return total;
}

// ---- the pages made from the intrinsic table ----

QString argumentsTable(const IntrinsicEntry &entry) {
    // With no argument notes there is no table: a function that takes no arguments gets a sentence
    // saying so, and any other function gets nothing.
    if (entry.argumentNotes.isEmpty())
        return entry.maxArgs == 0 ? QStringLiteral("<p>Takes no arguments.</p>\n") : QString();
    QString html = QStringLiteral("<table class=\"arguments\" cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const QString &note : entry.argumentNotes) {
        // Each note is split at its first ": " into the italic argument name and its explanation.
        const qsizetype colon = note.indexOf(QStringLiteral(": "));
        html += QStringLiteral("<tr><td class=\"argument\"><i>%1</i></td><td>%2</td></tr>\n")
                    .arg(escaped(note.left(colon)), escaped(note.mid(colon + 2)));
    }
    return html + QStringLiteral("</table>\n");
}

QString intrinsicEntryHtml(const IntrinsicEntry &entry) {
    // The h2 carries the function's name as its id, so addPage turns it into an index term, a
    // contents child and a search section, and the summary's "#name" links land on it.
    QString html = QStringLiteral("<hr/>\n<h2 id=\"%1\">%1</h2>\n").arg(entry.name);
    html += QStringLiteral("<p class=\"callform\"><code>%1</code> &mdash; %2</p>\n")
                .arg(escaped(IntrinsicHelp::CallForm(entry)), escaped(IntrinsicHelp::ArgumentCount(entry)));
    html += QStringLiteral("<p>%1</p>\n").arg(escaped(entry.description));
    html += argumentsTable(entry);
    html += QStringLiteral("<p><b>Result:</b> %1</p>\n").arg(escaped(entry.result));
    if (!entry.failure.isEmpty())
        html += QStringLiteral("<p><b>On failure:</b> %1</p>\n").arg(escaped(entry.failure));
    if (!entry.notes.isEmpty())
        html += QStringLiteral("<p>%1</p>\n").arg(escaped(entry.notes));
    if (!entry.example.isEmpty()) {
        // The output block is written together with any example, even when exampleOutput is empty.
        html += QStringLiteral("<p><b>Example</b></p>\n<pre class=\"example\">%1</pre>\n").arg(escaped(entry.example));
        html += QStringLiteral("<p>Output:</p>\n<pre class=\"output\">%1</pre>\n").arg(escaped(entry.exampleOutput));
    }
    return html;
}

// Module-only entries are skipped. The summary rows come first in table order and the full entries
// follow them, so each summary link points into the same page.
QString intrinsicsHtml() {
    QString summary = QStringLiteral("<table class=\"summary\" cellspacing=\"0\" cellpadding=\"3\">\n");
    QString entries;
    for (const IntrinsicEntry &entry : IntrinsicHelp::All()) {
        if (entry.moduleOnly)
            continue;
        summary += QStringLiteral("<tr><td><a href=\"#%1\"><code>%1</code></a></td><td>%2</td></tr>\n")
                       .arg(entry.name, escaped(entry.description));
        entries += intrinsicEntryHtml(entry);
    }
    return summary + QStringLiteral("</table>\n") + entries;
}

// One table of every module function, by kind in the order the table first names each kind.
QString modulesHtml() {
    const std::vector<std::string> &offered = vtxhost::ModuleFunctionNames();
    auto isOffered = [&offered](const QString &name) {
        return std::find(offered.begin(), offered.end(), name.toStdString()) != offered.end();
    };
    QStringList families;
    // The families are collected in the order in which they first appear among the module-only
    // entries.
    for (const IntrinsicEntry &entry : IntrinsicHelp::All())
        if (entry.moduleOnly && !families.contains(entry.family))
            families << entry.family;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
                                  "<tr><th>Function</th><th>Arguments</th><th>Kind</th></tr>\n");
    // The outer loop runs over the families and the inner one over the whole table. Functions are
    // therefore grouped by family and keep table order within a family.
    for (const QString &family : families) {
        for (const IntrinsicEntry &entry : IntrinsicHelp::All()) {
            if (!entry.moduleOnly || entry.family != family)
                continue;
            QString kind = escaped(family);
            // A negative minArgs marks an entry unknown to the local engine. For the other
            // entries, the note marks names missing from ModuleFunctionNames.
            if (entry.minArgs < 0)
                kind += QStringLiteral("<br/><i>Offered in the toolbar's list, but the local engine does not know "
                                       "it: a local run stops with error 6.</i>");
            else if (!isOffered(entry.name))
                kind += QStringLiteral("<br/><i>Known to the engine, but not offered in the toolbar's list.</i>");
            // The empty <a name> with a data-index equal to the name makes each module function an
            // anchor and an index term when addPage reads this page.
            html += QStringLiteral("<tr><td><a name=\"%1\" data-index=\"%1\"></a><code>%2</code></td><td>%3</td>"
                                   "<td>%4</td></tr>\n")
                        .arg(entry.name, escaped(IntrinsicHelp::CallForm(entry)),
                             escaped(IntrinsicHelp::ArgumentCount(entry)), kind);
        }
    }
    return html + QStringLiteral("</table>\n");
}

// Holds only the marker, which expand later replaces with the generated table.
QString defaultPage(const QString &title, const QString &marker) {
    return QStringLiteral("<html><head><title>%1</title></head><body>\n<h1>%1</h1>\n%2\n</body></html>\n")
        .arg(title, marker);
}

// Lists the places that were searched, or the configured folder alone when none were given.
QString missingPage(const QString &folder, const QStringList &folders) {
    QString places;
    for (const QString &place : folders.isEmpty() ? QStringList{folder} : folders)
        places += QStringLiteral("<li><code>%1</code></li>\n").arg(escaped(QDir::toNativeSeparators(place)));
    return QStringLiteral(
               "<html><head><title>Help pages not found</title></head><body>\n"
               "<h1>The help pages were not found</h1>\n"
               "<p>The help is a folder named <code>help</code> that holds <code>index.html</code>. It was looked "
               "for in these places:</p>\n<ul>\n%1</ul>\n"
               "<p>Install the program again, or build it again so that the help is copied beside it.</p>\n"
               "<p>The <a href=\"intrinsics.html\">intrinsic functions</a> and the "
               "<a href=\"modules.html\">module functions</a> can be looked up all the same.</p>\n"
               "</body></html>\n")
        .arg(places);
}

} // namespace

// Everything is loaded here: the pages, their order and the index. The public members after this
// are const or static.
HelpCatalog::HelpCatalog(const QString &folder, ErrorMeaning meaning, const QStringList &folders)
    : m_folder(folder), m_meaning(std::move(meaning)) {
    load(folders);
}

// Example: pageUrl("errors.html", "error-20") gives vtxhelp:/errors.html#error-20. The '/' is
// stripped again by pageOf.
QUrl HelpCatalog::pageUrl(const QString &page, const QString &anchor) {
    QUrl url;
    url.setScheme(scheme());
    url.setPath(QLatin1Char('/') + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// Every leading slash is removed to give the bare page name. An address with another scheme gives
// an empty name, which hasPage rejects.
QString HelpCatalog::pageOf(const QUrl &url) {
    if (url.scheme() != scheme())
        return {};
    QString path = url.path();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// The folder counts only when it holds index.html. Then every *.html file in it is read, keyed by
// file name; otherwise the only read page is a generated index.html that lists the places
// searched.
void HelpCatalog::load(const QStringList &folders) {
    QDir dir(m_folder);
    m_folderFound = !m_folder.isEmpty() && dir.exists(QStringLiteral("index.html"));
    QHash<QString, QString> sources;
    if (m_folderFound) {
        for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
            sources.insert(name, readText(dir.filePath(name)));
        m_styleSheet = readText(dir.filePath(QStringLiteral("help.css")));
    } else {
        sources.insert(QStringLiteral("index.html"), missingPage(m_folder, folders));
    }
    // Each generated page is added only when the folder lacks that file. A supplied file is used
    // as it stands, and it gets the table only where it holds the marker.
    if (!sources.contains(QStringLiteral("intrinsics.html")))
        sources.insert(QStringLiteral("intrinsics.html"),
                       defaultPage(QStringLiteral("Intrinsic functions"), QStringLiteral("<!--vtx:intrinsics-->")));
    if (!sources.contains(QStringLiteral("modules.html")))
        sources.insert(QStringLiteral("modules.html"),
                       defaultPage(QStringLiteral("Module functions"), QStringLiteral("<!--vtx:modules-->")));

    // The order of the contents: the contents page, then the pages it links to, then the rest.
    m_order << QStringLiteral("index.html");
    // Only links whose href is a bare file name ending in .html count, so a path, a scheme or a
    // "#anchor" suffix is not matched. Linked names with no page are skipped, and repeated names
    // are added once.
    static const QRegularExpression pageLink(QStringLiteral("<a\\b[^>]*\\bhref=\"([A-Za-z0-9_.-]+\\.html)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = pageLink.globalMatch(sources.value(QStringLiteral("index.html"))); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (sources.contains(page) && !m_order.contains(page))
            m_order << page;
    }
    // QHash gives its keys in no fixed order, so the remaining pages are sorted by name.
    QStringList rest = sources.keys();
    rest.sort();
    for (const QString &page : rest)
        if (!m_order.contains(page))
            m_order << page;

    // The pages are added in contents order before buildIndex, which walks m_order and reads each
    // page's terms.
    for (const QString &page : std::as_const(m_order))
        addPage(page, expand(sources.value(page)));
    buildIndex();
}

// expand runs before addPage, so the generated headings and anchors are indexed just like written
// ones.
QString HelpCatalog::expand(QString html) const {
    html.replace(QStringLiteral("<!--vtx:intrinsics-->"), intrinsicsHtml());
    html.replace(QStringLiteral("<!--vtx:modules-->"), modulesHtml());
    static const QRegularExpression meaning(QStringLiteral("<!--vtx:meaning (\\d+)-->"));
    QString out;
    qsizetype at = 0;
    for (auto it = meaning.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(at, m.capturedStart() - at);
        // Example: <!--vtx:meaning 20--> calls m_meaning(20). An empty result, or no callback at
        // all, gives the italic notice instead.
        const QString text = m_meaning ? m_meaning(m.captured(1).toInt()) : QString();
        out += text.isEmpty() ? QStringLiteral("<i>(the engine library is not loaded: its text for this number is "
                                               "not available)</i>")
                              : escaped(text);
        at = m.capturedEnd();
    }
    out += QStringView(html).mid(at);
    return out;
}

void HelpCatalog::addPage(const QString &name, const QString &source) {
    Page page;
    // Captures the level, the attributes and the text up to the closing tag of the same level,
    // reading lazily.
    static const QRegularExpression heading(QStringLiteral("<h([1-6])\\b([^>]*)>(.*?)</h\\1>"), kDotAll);
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"), kDotAll);
    static const QRegularExpression idAttribute(QStringLiteral("<[a-z0-9]+\\b([^>]*\\bid=\"[^\"]+\"[^>]*)>"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameAnchor(QStringLiteral("<a\\b([^>]*\\bname=\"[^\"]+\"[^>]*)>"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(QStringLiteral("<a\\b[^>]*\\bhref=\"([^\"]+)\""),
                                         QRegularExpression::CaseInsensitiveOption);

    // A page with no title, or an empty one, is titled by its file name.
    page.title = plainText(titleTag.match(source).captured(1));
    if (page.title.isEmpty())
        page.title = name;

    // Headings with an id carry an <a name> too, which the viewer scrolls to.
    QString html;
    qsizetype at = 0;
    struct Boundary {
        qsizetype start, end;
        QString title, anchor;
        int level;
    };
    QList<Boundary> boundaries;
    for (auto it = heading.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString id = attribute(m.captured(2), QStringLiteral("id"));
        const int level = m.captured(1).toInt();
        // Only h2 and h3 headings that have an id become boundaries and index terms. Any other
        // heading stays part of the text of the section it falls in.
        if (id.isEmpty() || level < 2 || level > 3)
            continue;
        const QString title = plainText(m.captured(3));
        boundaries.append({m.capturedStart(), m.capturedEnd(), title, id, level});
        page.terms.append({title, id});
        for (const QString &term : indexTerms(m.captured(2)))
            page.terms.append({term, id});
        if (level == 2)
            page.headings.append({id, title});
        // tagEnd lies just past the '>' of the opening tag, so `<h2 id="x">Loops</h2>` becomes
        // `<h2 id="x"><a name="x"></a>Loops</h2>`.
        const qsizetype tagEnd = m.capturedStart(2) + m.capturedLength(2) + 1;
        html += QStringView(source).mid(at, tagEnd - at);
        html += QStringLiteral("<a name=\"%1\"></a>").arg(id);
        at = tagEnd;
    }
    html += QStringView(source).mid(at);
    // The scans below read the unchanged source, so the inserted anchors are not counted a second
    // time.
    page.html = html;

    // Every element with an id becomes an anchor, including h1 and h4 headings, so resolves and
    // errorUrl accept them. Repeated ids are kept.
    for (auto it = idAttribute.globalMatch(source); it.hasNext();)
        page.anchors << attribute(it.next().captured(1), QStringLiteral("id"));
    for (auto it = nameAnchor.globalMatch(source); it.hasNext();) {
        const QString attributes = it.next().captured(1);
        const QString anchor = attribute(attributes, QStringLiteral("name"));
        page.anchors << anchor;
        for (const QString &term : indexTerms(attributes))
            page.terms.append({term, anchor});
    }
    // Each href value is kept as written, whether it points outside the help or is only a
    // fragment.
    for (auto it = link.globalMatch(source); it.hasNext();)
        page.links << it.next().captured(1);

    // Sections for the search: the opening part under the page's title, then one per heading.
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch bodyStart = body.match(source);
    // Without a <body> tag, the opening section starts at offset 0, so head text such as the title
    // counts among its words.
    qsizetype from = bodyStart.hasMatch() ? bodyStart.capturedEnd() : 0;
    Section opening{page.title, QString(), {}, {}};
    // The opening section runs up to the first kept heading, or to the end of the page. Its anchor
    // is empty, so a hit on it addresses the page itself.
    QString openingText = source.mid(from, (boundaries.isEmpty() ? source.size() : boundaries.first().start) - from);
    countWords(plainText(openingText), opening.words);
    countWords(page.title, opening.titleWords);
    page.sections.append(opening);
    for (qsizetype i = 0; i < boundaries.size(); ++i) {
        const Boundary &b = boundaries.at(i);
        // A section's text runs from the end of its heading to the start of the next kept heading.
        const qsizetype end = i + 1 < boundaries.size() ? boundaries.at(i + 1).start : source.size();
        Section section{b.title, b.anchor, {}, {}};
        countWords(plainText(source.mid(b.end, end - b.end)), section.words);
        countWords(b.title, section.titleWords);
        page.sections.append(section);
    }
    // A page with the same name replaces any earlier one.
    m_pages.insert(name, page);
}

void HelpCatalog::buildIndex() {
    // Holds the lower-cased term with its full address. A term that points to the same place in
    // another case is indexed once, and the first one in contents order wins; the same term at
    // different places gives separate entries.
    std::set<std::pair<QString, QString>> seen;
    for (const QString &name : std::as_const(m_order)) {
        const Page &page = m_pages[name];
        for (const auto &[term, anchor] : page.terms) {
            const QUrl url = pageUrl(name, anchor);
            if (term.isEmpty() || !seen.insert({term.toLower(), url.toString()}).second)
                continue;
            m_index.append({term, page.title, url});
        }
    }
    // stable_sort keeps entries that are equal without regard to case in contents order, which
    // decides lookup's any-case result.
    std::stable_sort(m_index.begin(), m_index.end(), [](const IndexEntry &a, const IndexEntry &b) {
        return QString::compare(a.term, b.term, Qt::CaseInsensitive) < 0;
    });
    // Built after the sort, so the stored positions index the sorted m_index.
    for (qsizetype i = 0; i < m_index.size(); ++i)
        m_indexByTerm[m_index.at(i).term.toLower()].append(i);
}

// Example: number 20 looks for the anchor "error-20". Without that anchor the address falls back
// to the top of errors.html, and without that page to the contents.
QUrl HelpCatalog::errorUrl(int number) const {
    const QString anchor = QStringLiteral("error-%1").arg(number);
    const QString page = QStringLiteral("errors.html");
    if (anchors(page).contains(anchor))
        return pageUrl(page, anchor);
    return hasPage(page) ? pageUrl(page) : contentsUrl();
}

QString HelpCatalog::html(const QString &page) const {
    const auto it = m_pages.constFind(page);
    return it == m_pages.cend() ? QString() : it->html;
}

QString HelpCatalog::title(const QString &page) const {
    const auto it = m_pages.constFind(page);
    return it == m_pages.cend() ? QString() : it->title;
}

QStringList HelpCatalog::anchors(const QString &page) const {
    const auto it = m_pages.constFind(page);
    return it == m_pages.cend() ? QStringList() : it->anchors;
}

QStringList HelpCatalog::links(const QString &page) const {
    const auto it = m_pages.constFind(page);
    return it == m_pages.cend() ? QStringList() : it->links;
}

bool HelpCatalog::resolves(const QUrl &url) const {
    const QString page = pageOf(url);
    if (!hasPage(page))
        return false;
    // An empty fragment counts the same as no fragment.
    return !url.hasFragment() || url.fragment().isEmpty() || anchors(page).contains(url.fragment());
}

// Each page in m_order becomes a top node, and its h2 headings become children in page order.
QList<HelpCatalog::ContentsNode> HelpCatalog::contents() const {
    QList<ContentsNode> nodes;
    for (const QString &name : m_order) {
        // On a const QHash, operator[] returns a value without inserting one; load adds a page for
        // every name in m_order.
        const Page &page = m_pages[name];
        ContentsNode node{page.title, pageUrl(name), {}};
        for (const auto &[anchor, title] : page.headings)
            node.children.append({title, pageUrl(name, anchor), {}});
        nodes.append(node);
    }
    return nodes;
}

// Example: when the index holds "Loop" and "loop", lookup("loop") gives the "loop" entry and
// lookup("LOOP") gives the first of the two in sorted order.
QUrl HelpCatalog::lookup(const QString &term) const {
    const QString wanted = term.trimmed();
    const QList<qsizetype> found = m_indexByTerm.value(wanted.toLower());
    if (found.isEmpty())
        return {};
    for (qsizetype i : found)
        if (m_index.at(i).term == wanted)
            return m_index.at(i).url;
    return m_index.at(found.first()).url;
}

QStringList HelpCatalog::queryWords(const QString &query) {
    QHash<QString, int> counts;
    countWords(query, counts);
    // The keys of the count map are the distinct words. They are sorted because QHash gives no
    // fixed order.
    QStringList words = counts.keys();
    words.sort();
    return words;
}

// Every query word must occur in a section, or that section scores 0. Each word adds its body
// count plus kTitleWeight times its heading count. Example: "loop" under the heading "Loops" with
// "loop" twice in the body gives 2*2 + 5*1 = 9.
QList<HelpCatalog::SearchHit> HelpCatalog::search(const QString &query) const {
    const QStringList words = queryWords(query);
    QList<SearchHit> hits;
    if (words.isEmpty())
        return hits;
    for (const QString &name : m_order) {
        const Page &page = m_pages[name];
        for (const Section &section : page.sections) {
            int score = 0;
            for (const QString &word : words) {
                const int count = occurrences(section.words, word) + kTitleWeight * occurrences(section.titleWords, word);
                if (count == 0) {
                    score = 0;
                    break;
                }
                score += count;
            }
            if (score > 0)
                hits.append({section.title, page.title, pageUrl(name, section.anchor), score});
        }
    }
    // Hits with equal scores stay in contents order, and in section order within a page.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return hits;
}
