// BraceIndent.h - indentation that follows the braces as they are typed: a new line after a line
// ending in "{" is indented one step more than that line, and a "}" typed first on its line is
// set at the indentation of the line holding its "{".
#pragma once

#include <QObject>

class QsciScintilla;

class BraceIndent : public QObject {
    Q_OBJECT
public:
    explicit BraceIndent(QsciScintilla *editor);

private:
    void charAdded(int ch);

    QsciScintilla *m_editor;
};
