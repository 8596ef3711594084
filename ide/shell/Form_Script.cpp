// Form_Script.cpp - the script window.
#include "Form_Script.h"

#include "BraceIndent.h"
#include "EditorAssist.h"
#include "FormatText.h"
#include "Icons.h"
#include "ScriptFindBar.h"
#include "ScriptHost.h"
#include "ScriptInsight.h"
#include "ScriptLexer.h"
#include "Strings.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Above this size the editor's text-change notices are cut down (see updateChangeNotices); below
// the lower one they are whole again.
constexpr qint64 kQuietNoticesAbove = 512 * 1024;
// The two limits give the switch some slack. A script that went above 512 KiB keeps the reduced
// notices until it falls below 256 KiB, and one under 512 KiB keeps full notices. So a 400 KiB
// script stays in whichever mode it already had, and editing near one size does not flip the mode
// and rebuild the accessible on every keystroke.
constexpr qint64 kQuietNoticesBelow = 256 * 1024;

// Editors holding a large script get a plain accessible (a widget of the editable-text role): the
// editor's own one counts the characters before the caret at every caret move.
QSet<QObject *> &largeEditors() {
    // Editors are kept by address. The constructor removes each editor from the set when it is
    // destroyed, so a later object at the same address is never taken for a large editor.
    static QSet<QObject *> editors;
    return editors;
}

// Returns null for every object that is not a registered large editor, which lets Qt go on to the
// next factory and so to the editor's own accessible.
QAccessibleInterface *largeEditorAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("QsciScintilla") && largeEditors().contains(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

// The context menu's entries: caption (a tab before the shortcut text) and key.
struct MenuEntry {
    // Text shown in the menu. The part after the tab appears as the shortcut hint, and it is empty
    // for entries with no shortcut.
    const char *caption;
    // Becomes the action's object name and, through sharedKey, selects its icon and the host's
    // shared action.
    const char *key;
};
// Menu order follows this table. Cut, Copy, Paste, Undo and Redo are wired to the editor, and the
// rest go to shared actions in showContextMenu.
constexpr MenuEntry kContextMenu[] = {
    {"Open\t", "Open"},
    {"Save\t", "Save"},
    {"Print\t", "Print"},
    {"Cu&t\tCtrl+X", "Cut"},
    {"&Copy\tCtrl+C", "Copy"},
    {"&Paste\tCtrl+V", "Paste"},
    {"Undo\t", "Undo"},
    {"Redo\t", "Redo"},
    {"Find\tCtrl+F", "Find"},
    {"Go to Definition\tF12", "mnuGoToDefinition"},
    {"Find References\tShift+F12", "mnuFindReferences"},
    {"Rename Symbol...\tCtrl+Shift+R", "mnuRenameSymbol"},
    {"Tokenize Script\t", "VTXTokenMemory"},
    {"Run Script Local\t", "VTXRunLocal"},
    {"Stop Running Script\t", "VTXStopLocal"},
    {"Statistics\t", "VTXScriptInformation 1"},
    {"Download\t", "VTXDownloadScript"},
    {"Remote Download\t", "VTXRCDownloadScript"},
};

// The shared command behind a context-menu key, where the key names one.
QString sharedKey(const QString &key) {
    // Three keys are renamed, for example "VTXDownloadScript" becomes "VTXDownload". Any other key
    // is returned unchanged, so "Find" looks up "Find".
    if (key == QLatin1String("VTXScriptInformation 1"))
        return QStringLiteral("VTXScriptStatistics");
    if (key == QLatin1String("VTXDownloadScript"))
        return QStringLiteral("VTXDownload");
    if (key == QLatin1String("VTXRCDownloadScript"))
        return QStringLiteral("VTXRemoteDownload");
    return key;
}

// The marker and the indicator that show a script error's line.
constexpr int kErrorMarker = 8;
// Markers and indicators are numbered separately in the editor, so both can use the same value.
// errorLines builds a mask as 1 << kErrorMarker, so the marker number must stay below 32.
constexpr int kErrorIndicator = 8;

} // namespace

Form_Script::Form_Script(ScriptHost *host, QWidget *parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("Form_Script"));
    // The window deletes itself once closeEvent accepts a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(Icons::get(QStringLiteral("Leaf")));

    rtftext = new QsciScintilla(this);
    rtftext->setObjectName(QStringLiteral("rtftext"));
    // With UTF-8 on, editor positions count bytes, not characters. This is why insertContents adds
    // byte counts and characterPosition converts positions for the status line.
    rtftext->setUtf8(true);
    rtftext->setEolMode(QsciScintilla::EolUnix);
    rtftext->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtftext->setMarginType(0, QsciScintilla::NumberMargin);
    rtftext->setMarginLineNumbers(0, true);
    rtftext->setMarginWidth(0, QStringLiteral("00000"));
    // Margin 1 is hidden. The error marker is a background marker, so it needs no symbol margin.
    rtftext->setMarginWidth(1, 0);
    rtftext->setCaretLineVisible(true);
    rtftext->setCaretLineBackgroundColor(QColor(0xee, 0xf3, 0xfb));
    rtftext->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    rtftext->setAutoIndent(true);
    rtftext->setIndentationsUseTabs(false);
    rtftext->setTabWidth(4);
    // Sends right-clicks to customContextMenuRequested and showContextMenu instead of the editor's
    // built-in menu.
    rtftext->setContextMenuPolicy(Qt::CustomContextMenu);
    // The horizontal scroll bar follows the longest line shown instead of a fixed width.
    rtftext->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    rtftext->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Character positions for the status line, without counting from the start of the text.
    rtftext->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX,
                           QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    // Drops and focus arrive at the viewport, not at rtftext itself, so eventFilter watches the
    // viewport.
    rtftext->viewport()->installEventFilter(this);
    // Installed after the editor's own factory, so asked first.
    static const bool largeEditorFactory = (QAccessible::installFactory(largeEditorAccessible), true);
    // The static initialiser above calls installFactory only once per process, on the first
    // window, however many windows are created. The variable exists only to make that call.
    Q_UNUSED(largeEditorFactory);
    // The lambda captures the pointer as a QObject. By the time destroyed fires, the editor is no
    // longer a QsciScintilla, and only the address is needed to remove it from the set.
    connect(rtftext, &QObject::destroyed, [editor = static_cast<QObject *>(rtftext)] { largeEditors().remove(editor); });
    m_lexer = new ScriptLexer(rtftext);
    rtftext->setLexer(m_lexer);
    m_assist = new EditorAssist(rtftext);
    m_insight = new ScriptInsight(rtftext);
    // Completion asks the insight model which names are visible at a byte position, and call tips
    // ask it by function name.
    m_assist->setScopeNames([insight = m_insight](long position) { return insight->namesVisibleAt(position); });
    m_assist->setScriptCallTips([insight = m_insight](const QString &name) { return insight->functionCallTip(name); });
    // The pointer is not stored, and nothing in this window refers to it again.
    new BraceIndent(rtftext);

    m_findBar = new ScriptFindBar(rtftext, this);
    auto *incrementalFind = new QAction(QStringLiteral("Incremental Find"), this);
    incrementalFind->setObjectName(QStringLiteral("actIncrementalFind"));
    incrementalFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    incrementalFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(incrementalFind, &QAction::triggered, m_findBar, &ScriptFindBar::open);
    addAction(incrementalFind);

    // An error's line: a tinted line and a red box around its text, which stays visible when the
    // caret line's colour covers the tint.
    rtftext->markerDefine(QsciScintilla::Background, kErrorMarker);
    rtftext->setMarkerBackgroundColor(QColor(0xff, 0xdd, 0xdd), kErrorMarker);
    rtftext->indicatorDefine(QsciScintilla::StraightBoxIndicator, kErrorIndicator);
    rtftext->setIndicatorForegroundColor(QColor(0xd0, 0x20, 0x20, 0x60), kErrorIndicator);
    rtftext->setIndicatorOutlineColor(QColor(0xd0, 0x20, 0x20), kErrorIndicator);
    // The box is drawn beneath the text, so the line's characters stay readable.
    rtftext->setIndicatorDrawUnder(true, kErrorIndicator);

    sbScriptStatusBar = new QStatusBar(this);
    sbScriptStatusBar->setObjectName(QStringLiteral("sbScriptStatusBar"));
    sbScriptStatusBar->setSizeGripEnabled(false);
    m_status = new QLabel(sbScriptStatusBar);
    m_status->setObjectName(QStringLiteral("sbScriptStatusBarPanel"));
    m_status->setAccessibleName(QStringLiteral("Caret position"));
    sbScriptStatusBar->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The editor takes all spare height. The find bar and the status bar keep their own heights.
    layout->addWidget(rtftext, 1);
    layout->addWidget(m_findBar);
    layout->addWidget(sbScriptStatusBar);

    connect(rtftext, &QsciScintilla::cursorPositionChanged, this, [this] { updateStatusLine(); });
    connect(rtftext, &QsciScintilla::selectionChanged, this, [this] { updateStatusLine(); });
    connect(rtftext, &QsciScintilla::linesChanged, this, [this] { updateStatusLine(); });
    // A zero-interval single shot fires once control returns to the event loop, after the edit is
    // finished. Restarting it on each notice gathers the bursts of a large-text edit into one
    // relayChange.
    m_changeRelay = new QTimer(this);
    m_changeRelay->setSingleShot(true);
    m_changeRelay->setInterval(0);
    connect(m_changeRelay, &QTimer::timeout, this, &Form_Script::relayChange);
    // With the full mask one typed character brings both a before-notice and an after-notice, so
    // the revision grows by 2. With the reduced mask it grows by 1. Callers only compare
    // revisions, so either is enough.
    connect(rtftext, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int change) {
        // A large text reports only the notices before a change (see updateChangeNotices).
        if (change & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
                      QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE))
            ++m_revision;
        if (m_quietNotices)
            m_changeRelay->start();
    });
    // With the full mask, every change rechecks the length, so a paste that crosses 512 KiB
    // switches modes at once. In quiet mode textChanged comes from relayChange, which does its own
    // check.
    connect(rtftext, &QsciScintilla::textChanged, this, [this] {
        if (!m_quietNotices)
            updateChangeNotices(rtftext->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    });
    connect(rtftext, &QsciScintilla::modificationChanged, this, [this](bool modified) { setWindowModified(modified); });
    connect(rtftext, &QWidget::customContextMenuRequested, this, &Form_Script::showContextMenu);

    // The order matters. The start text is inserted, formats are applied, and then the modified
    // flag is cleared so the template does not count as an unsaved edit.
    insertStartText();
    ApplyFormatting();
    setModified(false);
    updateStatusLine();
}

void Form_Script::setCaption(const QString &caption) {
    m_caption = caption;
    // "[*]" is where Qt shows the modified mark that setWindowModified turns on and off.
    setWindowTitle(caption + QStringLiteral("[*]"));
    rtftext->setAccessibleName(caption);
    emit captionChanged(this);
}

// Only records the file. The modified state is left to the caller.
void Form_Script::setFile(const QString &path, ScriptFile::Encoding encoding) {
    m_filePath = path;
    m_encoding = encoding;
}

QString Form_Script::text() const { return rtftext->text(); }

void Form_Script::setText(const QString &text) {
    // Switching the notice mode before the text goes in means a large script is loaded under the
    // reduced mask already.
    updateChangeNotices(text.size());
    rtftext->setText(text);
    // Taking the line count after loading keeps the next relayChange from reporting a line change
    // the load already caused.
    m_lineCount = rtftext->lines();
    rtftext->setCursorPosition(0, 0);
    setModified(false);
    updateStatusLine();
}

bool Form_Script::isModified() const { return rtftext->isModified(); }

void Form_Script::setModified(bool modified) {
    rtftext->setModified(modified);
    setWindowModified(modified);
}

// Removing the selection first turns the insertion into a replacement.
void Form_Script::insertContents(const QString &text) {
    if (rtftext->hasSelectedText())
        rtftext->removeSelectedText();
    int line = 0, index = 0;
    rtftext->getCursorPosition(&line, &index);
    rtftext->insertAt(text, line, index);
    // insertAt leaves the caret before the text; move it behind, as typing would.
    const long position = rtftext->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) +
                          static_cast<long>(text.toUtf8().size());
    rtftext->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
}

QString Form_Script::wordAtCaret() const {
    int line = 0, index = 0;
    rtftext->getCursorPosition(&line, &index);
    return rtftext->wordAtLineIndex(line, index);
}

void Form_Script::goToLine(int line, int column) {
    const int target = qBound(1, line, qMax(1, rtftext->lines())) - 1;
    const long start = rtftext->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, target);
    const long end = rtftext->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, target);
    rtftext->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, qBound(start, start + qMax(0, column - 1), end));
    rtftext->ensureLineVisible(target);
    rtftext->setFocus();
}

// The editor's accessibility layer turns each insertion, deletion and caret move into a character
// offset counted from the start of the text, so every keystroke near the end of a large script costs
// time in proportion to the script. For large texts the editor therefore sends only its notices
// before a change, which that layer ignores (the window relays textChanged and linesChanged once the
// change is done), and the editor's accessible becomes a plain one.
void Form_Script::updateChangeNotices(qint64 length) {
    // For example, at 600 KiB the mode is always quiet. At 300 KiB it is quiet only if it already
    // was. At 200 KiB it is never quiet.
    const bool quiet = length > kQuietNoticesAbove || (m_quietNotices && length > kQuietNoticesBelow);
    // Leaving early keeps an unchanged mode from deleting the accessible on every text change.
    if (quiet == m_quietNotices)
        return;
    m_quietNotices = quiet;
    // relayChange compares against this count, so it is reset each time the mode changes.
    m_lineCount = rtftext->lines();
    if (quiet)
        largeEditors().insert(rtftext);
    else
        largeEditors().remove(rtftext);
    // The next query makes the accessible that fits.
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(rtftext))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
    // In quiet mode only the before-change notices are sent. The other case restores every notice.
    rtftext->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                           quiet ? static_cast<unsigned long>(QsciScintillaBase::SC_MOD_BEFOREINSERT |
                                                              QsciScintillaBase::SC_MOD_BEFOREDELETE)
                                 : static_cast<unsigned long>(QsciScintillaBase::SC_MODEVENTMASKALL));
}

// Emits the editor's own signals for it, so listeners see one change per burst. linesChanged is
// emitted only when the count really moved. The final check restores full notices once the script
// falls below 256 KiB.
void Form_Script::relayChange() {
    emit rtftext->textChanged();
    if (rtftext->lines() != m_lineCount) {
        m_lineCount = rtftext->lines();
        emit rtftext->linesChanged();
    }
    updateChangeNotices(rtftext->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

void Form_Script::markErrorLine(int line) {
    // Out-of-range lines are clamped to the first or last line, so a bad line number still marks
    // something.
    const int target = qBound(1, line, qMax(1, rtftext->lines())) - 1;
    rtftext->markerAdd(target, kErrorMarker);
    const long start = rtftext->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, target);
    const long end = rtftext->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, target);
    rtftext->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorIndicator);
    // The box covers the line from its start to its end, leaving out the line break. On an empty
    // line the length is 0, so only the tint shows.
    rtftext->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
}

void Form_Script::clearErrorMarks() {
    rtftext->markerDeleteAll(kErrorMarker);
    rtftext->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kErrorIndicator);
    // Clears the indicator over the whole text, so each box from markErrorLine goes, wherever
    // edits have moved it.
    rtftext->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L,
                           rtftext->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

QList<int> Form_Script::errorLines() const {
    QList<int> lines;
    // markerFindNext returns -1 when no later line has the marker, which ends the loop. A line
    // marked twice is still listed once.
    for (int line = rtftext->markerFindNext(0, 1 << kErrorMarker); line >= 0;
         line = rtftext->markerFindNext(line + 1, 1 << kErrorMarker))
        lines << line + 1;
    return lines;
}

void Form_Script::insertStartText() {
    // An empty first line, then a main function to start from.
    rtftext->insert(QStringLiteral("\n/* main */\nmain ()\n{\n}\n"));
    rtftext->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                           rtftext->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

int Form_Script::characterPosition(long bytePosition) const {
    const long line = rtftext->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, bytePosition);
    const long lineStart = rtftext->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long lineChars = rtftext->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line,
                                                  QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    return static_cast<int>(lineChars +
                            rtftext->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, lineStart, bytePosition));
}

QString Form_Script::statusText() const { return m_status->text(); }

void Form_Script::updateStatusLine() {
    const long anchor = rtftext->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = rtftext->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    const int start = characterPosition(anchor);
    QString text;
    if (end > anchor)
        text = QStringLiteral("selection: %1 Chars (%2)").arg(characterPosition(end) - start).arg(start);
    else
        text = QStringLiteral("Char: %1").arg(start);
    const long line = rtftext->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, anchor);
    text += QStringLiteral(" Line %1 of %2").arg(line + 1).arg(rtftext->lines());
    m_status->setText(text);
}

void Form_Script::ApplyFormatting() {
    Strings::Trace(QStringLiteral("ApplyFormatting"));
    // The editor draws no picture behind its text: a pattern shows as its dominant colour.
    QColor paper;
    // paper stays an invalid colour unless the host wants a pattern behind the source window.
    if (m_host && m_host->backgroundOnSourceWindow() && m_host->backgroundPattern() != QLatin1String("None"))
        paper = FormatText::PatternPaperColour(m_host->backgroundPattern());
    m_lexer->applyFormats(paper);
    if (m_host) {
        m_lexer->setNames(m_host->keywordNames(), m_host->intrinsicNames());
        m_assist->setNames(m_host->keywordNames(), m_host->intrinsicNames());
    }
    const FontInfo text = FormatText::EffectiveFontInfo(FormatText::kSourceWindow, FormatText::kText);
    // Without a pattern the ground is the text's own background colour.
    const QColor ground = paper.isValid() ? paper : FormatText::ColourFromValue(text.backColour);
    const QColor fore = FormatText::ColourFromValue(text.foreColour);
    rtftext->setCaretForegroundColor(fore);
    // The caret line a shade off the ground, towards the selection colour on light grounds.
    const QColor tint = ground.lightness() > 128 ? QColor(0x3d, 0x7e, 0xd6) : QColor(Qt::white);
    // On a light ground the caret line moves 8% towards blue. On a dark one it moves 14% towards
    // white. For example, a white ground becomes roughly (239, 245, 252).
    const qreal share = ground.lightness() > 128 ? 0.08 : 0.14;
    rtftext->setCaretLineBackgroundColor(QColor::fromRgbF(ground.redF() + (tint.redF() - ground.redF()) * share,
                                                          ground.greenF() + (tint.greenF() - ground.greenF()) * share,
                                                          ground.blueF() + (tint.blueF() - ground.blueF()) * share));
    // Line numbers in the text's family, a little smaller.
    QFont margin = FormatText::FontFromInfo(text);
    margin.setBold(false);
    margin.setItalic(false);
    margin.setUnderline(false);
    // One point below the text size, but never under 6. A 10 pt font gives 9 pt, and 6 pt stays 6
    // pt.
    margin.setPointSize(qMax(6, text.size - 1));
    rtftext->setMarginsFont(margin);
    // The width is measured again because the margin font has changed, so five digits still fit.
    rtftext->setMarginWidth(0, QStringLiteral("00000"));
}

void Form_Script::showContextMenu(const QPoint &position) {
    Strings::Trace(QStringLiteral("rtftext_MouseUp"));
    // The menu is rebuilt on each request, so enabled states follow the current clipboard and
    // shared actions. It lives on the stack and goes away after exec returns.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuScriptContext"));
    const bool clipboardHasText = !QApplication::clipboard()->text().isEmpty();
    for (const MenuEntry &entry : kContextMenu) {
        const QString key = QString::fromLatin1(entry.key);
        QAction *item = menu.addAction(Icons::get(sharedKey(key)), QString::fromLatin1(entry.caption));
        item->setObjectName(key);
        if (key == QLatin1String("Cut"))
            connect(item, &QAction::triggered, rtftext, &QsciScintilla::cut);
        else if (key == QLatin1String("Copy"))
            connect(item, &QAction::triggered, rtftext, &QsciScintilla::copy);
        else if (key == QLatin1String("Undo"))
            connect(item, &QAction::triggered, rtftext, &QsciScintilla::undo);
        else if (key == QLatin1String("Redo"))
            connect(item, &QAction::triggered, rtftext, &QsciScintilla::redo);
        else if (key == QLatin1String("Paste")) {
            // The clipboard is checked again when Paste is triggered, because it may have changed
            // while the menu was open.
            item->setEnabled(clipboardHasText);
            connect(item, &QAction::triggered, rtftext, [this] {
                if (!QApplication::clipboard()->text().isEmpty())
                    rtftext->paste();
            });
        } else if (QAction *shared = m_host ? m_host->sharedAction(sharedKey(key)) : nullptr) {
            item->setEnabled(shared->isEnabled());
            connect(item, &QAction::triggered, shared, &QAction::trigger);
        } else {
            item->setEnabled(false);
        }
    }
    menu.exec(rtftext->mapToGlobal(position));
}

void Form_Script::closeEvent(QCloseEvent *event) {
    // The host is asked only when there are unsaved edits and no earlier decision. Without a host
    // the window closes without asking.
    if (!m_closeConfirmed && isModified() && m_host && !m_host->maybeSave(this)) {
        event->ignore();
        return;
    }
    event->accept();
}

bool Form_Script::eventFilter(QObject *watched, QEvent *event) {
    // DragEnter is accepted too, so the cursor shows that a drop is allowed.
    if (watched == rtftext->viewport() && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        // Only the first URL decides whether to accept. After that, every local file in the drop
        // is opened and other URLs are skipped.
        if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop && m_host) {
                QStringList paths;
                for (const QUrl &url : data->urls())
                    if (url.isLocalFile())
                        paths << url.toLocalFile();
                m_host->openFiles(paths);
            }
            // Consuming the event keeps the editor from inserting the dropped URL as text.
            return true;
        }
    }
    // Focus is reported but not consumed, so the editor still gets it.
    if (watched == rtftext->viewport() && event->type() == QEvent::FocusIn && m_host)
        m_host->scriptActivated(this);
    return QWidget::eventFilter(watched, event);
}
