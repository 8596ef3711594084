// BraceIndent.cpp - indentation that follows the braces as they are typed.
#include "BraceIndent.h"

#include <Qsci/qsciscintilla.h>

BraceIndent::BraceIndent(QsciScintilla *editor) : QObject(editor), m_editor(editor) {
    connect(m_editor, &QsciScintillaBase::SCN_CHARADDED, this, &BraceIndent::charAdded);
}

void BraceIndent::charAdded(int ch) {
    int line = 0, column = 0;
    m_editor->getCursorPosition(&line, &column);
    const int step = m_editor->indentationWidth() > 0 ? m_editor->indentationWidth() : m_editor->tabWidth();
    if (ch == '\n' && line > 0) {
        // The editor's own auto-indent has copied the previous line's indentation already.
        if (!m_editor->text(line - 1).trimmed().endsWith('{'))
            return;
        const int indent = m_editor->indentation(line - 1) + step;
        m_editor->setIndentation(line, indent);
        m_editor->setCursorPosition(line, indent);
        return;
    }
    if (ch != '}' || !m_editor->text(line).left(column).trimmed().startsWith('}') ||
        m_editor->text(line).left(column).trimmed().size() != 1)
        return;
    // The matching "{" gives the indentation; without one the line steps back once.
    const long brace = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) - 1;
    const long open = m_editor->SendScintilla(QsciScintillaBase::SCI_BRACEMATCH, static_cast<unsigned long>(brace), 0L);
    const int indent = open >= 0 ? m_editor->indentation(static_cast<int>(m_editor->SendScintilla(
                                       QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(open))))
                                 : qMax(0, m_editor->indentation(line) - step);
    m_editor->setIndentation(line, indent);
    m_editor->setCursorPosition(line, indent + 1);
}
