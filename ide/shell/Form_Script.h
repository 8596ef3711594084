// Form_Script.h - a script window: one script's editor and its status line.
//
// The window owns its document: the file path, whether it is untitled, the encoding it was read
// in and its modified state. The caption is only what the window shows.
#pragma once

#include "ScriptFile.h"

#include <QWidget>

class EditorAssist;
class QLabel;
class QStatusBar;
class QTimer;
class QsciScintilla;
class ScriptFindBar;
class ScriptHost;
class ScriptInsight;
class ScriptLexer;

class Form_Script : public QWidget {
    Q_OBJECT
public:
    explicit Form_Script(ScriptHost *host, QWidget *parent = nullptr);

    QsciScintilla *editor() const { return rtftext; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // The file the window saves to; empty while untitled.
    QString filePath() const { return m_filePath; }
    bool isUntitled() const { return m_filePath.isEmpty(); }
    ScriptFile::Encoding encoding() const { return m_encoding; }
    // Gives the window a file after a successful load or save.
    void setFile(const QString &path, ScriptFile::Encoding encoding);

    // "Debug" when created; the name of the window's built file after a build.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // The editor's whole text and its replacement (clears the modified state).
    QString text() const;
    void setText(const QString &text);

    bool isModified() const;
    void setModified(bool modified);
    // Grows with every change of the text: a save that took a while compares it with the one it
    // began at before it calls the window saved.
    quint64 revision() const { return m_revision; }

    // Inserts plain text at the caret, replacing the selection.
    void insertContents(const QString &text);
    // The word at the caret (letters, digits and '_'), or an empty text.
    QString wordAtCaret() const;
    // Moves the caret to a line (1-based) and shows it; to a byte column (1-based) of the line
    // when one is given.
    void goToLine(int line, int column = 0);

    // Marks a line (1-based) as the place of a script error; clearErrorMarks() removes every mark.
    void markErrorLine(int line);
    void clearErrorMarks();
    // The marked lines (1-based), in order.
    QList<int> errorLines() const;

    // The status line's text ("Char: 12 Line 3 of 10").
    QString statusText() const;

    // Applies the current formats and background to this window.
    void ApplyFormatting();
    ScriptLexer *lexer() const { return m_lexer; }
    EditorAssist *assist() const { return m_assist; }
    // The script model of the editor's text, kept current while typing.
    ScriptInsight *insight() const { return m_insight; }
    ScriptFindBar *findBar() const { return m_findBar; }

    // Set once the user has decided about unsaved edits, so closing does not ask again.
    void setCloseConfirmed(bool confirmed) { m_closeConfirmed = confirmed; }

signals:
    void captionChanged(Form_Script *script);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertStartText();
    void updateChangeNotices(qint64 length);
    void relayChange();
    void updateStatusLine();
    void showContextMenu(const QPoint &position);
    int characterPosition(long bytePosition) const;

    ScriptHost *m_host;
    QsciScintilla *rtftext;
    ScriptLexer *m_lexer;
    EditorAssist *m_assist;
    ScriptInsight *m_insight;
    ScriptFindBar *m_findBar;
    QStatusBar *sbScriptStatusBar;
    QLabel *m_status;
    QString m_caption;
    QString m_filePath;
    QString m_tag = QStringLiteral("Debug");
    ScriptFile::Encoding m_encoding = ScriptFile::Encoding::Utf8;
    bool m_closeConfirmed = false;
    bool m_quietNotices = false;   // the editor reports changes before they happen only (large texts)
    int m_lineCount = 0;
    quint64 m_revision = 0;
    QTimer *m_changeRelay;
};
