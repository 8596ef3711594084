// ScriptFindBar.cpp - the incremental find bar.
#include "ScriptFindBar.h"

#include "Icons.h"
#include "ScriptSearch.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Makes a flat (auto-raised) tool button. The object name, accessible name and tool tip are set,
// and `parent` becomes its owner.
QToolButton *button(const QString &name, const QString &accessibleName, const QString &tip, QWidget *parent) {
    auto *tool = new QToolButton(parent);
    tool->setObjectName(name);
    tool->setAccessibleName(accessibleName);
    tool->setToolTip(tip);
    tool->setAutoRaise(true);
    return tool;
}
} // namespace

// Searches are driven by `textEdited`, not `textChanged`. `textEdited` fires only for the user's
// own edits, so the `setText` that `open()` does to prefill the box starts no search.
ScriptFindBar::ScriptFindBar(QsciScintilla *editor, QWidget *parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("picIncrementalFind"));
    auto *label = new QLabel(QStringLiteral("F&ind:"), this);
    txtIncrementalFind = new QLineEdit(this);
    txtIncrementalFind->setObjectName(QStringLiteral("txtIncrementalFind"));
    txtIncrementalFind->setAccessibleName(QStringLiteral("Find"));
    txtIncrementalFind->setClearButtonEnabled(true);
    label->setBuddy(txtIncrementalFind);
    auto *previous = button(QStringLiteral("cmdIncrementalPrevious"), QStringLiteral("Previous"),
                            QStringLiteral("Previous (Shift+Enter)"), this);
    previous->setArrowType(Qt::UpArrow);
    auto *next = button(QStringLiteral("cmdIncrementalNext"), QStringLiteral("Next"), QStringLiteral("Next (Enter)"), this);
    next->setArrowType(Qt::DownArrow);
    chkIncrementalMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkIncrementalMatchCase->setObjectName(QStringLiteral("chkIncrementalMatchCase"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblIncrementalStatus"));
    auto *closeButton = button(QStringLiteral("cmdIncrementalClose"), QStringLiteral("Close"),
                               QStringLiteral("Close (Esc)"), this);
    closeButton->setIcon(Icons::get(QStringLiteral("Close")));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(label);
    layout->addWidget(txtIncrementalFind, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(chkIncrementalMatchCase);
    layout->addWidget(m_status);
    layout->addWidget(closeButton);

    connect(txtIncrementalFind, &QLineEdit::textEdited, this, &ScriptFindBar::search);
    connect(chkIncrementalMatchCase, &QCheckBox::toggled, this, &ScriptFindBar::search);
    connect(previous, &QToolButton::clicked, this, &ScriptFindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &ScriptFindBar::findNext);
    connect(closeButton, &QToolButton::clicked, this, &ScriptFindBar::close);
    // The box's keys pass through `eventFilter` first, so Enter, Shift+Enter and Esc are handled
    // here and never reach the line edit.
    txtIncrementalFind->installEventFilter(this);
    hide();
}

void ScriptFindBar::open() {
    using namespace ScriptSearch;
    // Every typed search restarts from this point. Each keystroke therefore refines one match in
    // place instead of moving on from the last one.
    m_origin = SelectionStart(m_editor);
    // Only a selection within one line fills the box. A multi-line selection leaves the previous
    // text there.
    if (m_editor->hasSelectedText() && !m_editor->selectedText().contains(QLatin1Char('\n')))
        txtIncrementalFind->setText(m_editor->selectedText());
    show();
    txtIncrementalFind->selectAll();
    txtIncrementalFind->setFocus();
    // The box starts untinted each time the bar opens, even if the last search failed.
    showResult(true);
}

void ScriptFindBar::close() {
    hide();
    m_editor->setFocus();
}

int ScriptFindBar::options() const {
    // `kForward` is always set. `findPrevious` passes these options as well and goes backwards by
    // calling `FindTextBackwards`.
    return ScriptSearch::kForward | (chkIncrementalMatchCase->isChecked() ? ScriptSearch::kMatchCase : 0);
}

void ScriptFindBar::search() {
    using namespace ScriptSearch;
    const QString what = txtIncrementalFind->text();
    // With an empty box, the selection collapses back to the starting point and no tint shows.
    if (what.isEmpty()) {
        Select(m_editor, {m_origin, m_origin});
        showResult(true);
        return;
    }
    // The search runs from the origin to the end first, then wraps to the start. The wrap's end is
    // the origin plus the UTF-8 byte length of the text. For example, with origin 100 and "abc",
    // it searches 0 to 103, so a match that reaches the origin is still found.
    Range match = FindText(m_editor, what, options(), m_origin, Length(m_editor));
    if (!match.found())
        match = FindText(m_editor, what, options(), 0, m_origin + what.toUtf8().size());
    if (match.found())
        Select(m_editor, match);
    showResult(match.found());
}

void ScriptFindBar::findNext() {
    using namespace ScriptSearch;
    const QString what = txtIncrementalFind->text();
    // The search starts at the selection's end, so the match now selected is skipped. If that
    // match is the only one, the wrap from 0 finds it again.
    Range match = FindText(m_editor, what, options(), SelectionEnd(m_editor), Length(m_editor));
    if (!match.found())
        match = FindText(m_editor, what, options(), 0, Length(m_editor));
    if (match.found()) {
        Select(m_editor, match);
        // The origin follows the match, so typing after Enter refines the search from here.
        m_origin = match.start;
    }
    showResult(match.found());
}

void ScriptFindBar::findPrevious() {
    using namespace ScriptSearch;
    const QString what = txtIncrementalFind->text();
    // This finds the last match ending before the selection. If there is none, the whole text is
    // searched, which wraps to the last match in the text.
    Range match = FindTextBackwards(m_editor, what, options(), 0, SelectionStart(m_editor));
    if (!match.found())
        match = FindTextBackwards(m_editor, what, options(), 0, Length(m_editor));
    if (match.found()) {
        Select(m_editor, match);
        m_origin = match.start;
    }
    showResult(match.found());
}

void ScriptFindBar::showResult(bool found) {
    m_notFound = !found;
    m_status->setText(found ? QString() : QStringLiteral("Not found"));
    // The parent's palette is taken afresh each time, so a found result clears an earlier tint. A
    // failed one paints the box's base colour pink.
    QPalette palette = txtIncrementalFind->parentWidget()->palette();
    if (!found)
        palette.setColor(QPalette::Base, QColor(255, 220, 220));
    txtIncrementalFind->setPalette(palette);
}

bool ScriptFindBar::eventFilter(QObject *watched, QEvent *event) {
    // Esc and Enter are consumed by returning true. All other events go on to the line edit.
    if (watched == txtIncrementalFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
