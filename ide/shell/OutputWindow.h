// OutputWindow.h - the output window of the main window: script output, errors, port scans.
//
// Read-only for the user; the IDE replaces or appends its text.
#pragma once

#include <QPlainTextEdit>

class OutputWindow : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OutputWindow(QWidget *parent = nullptr);

    // Appends text as it comes (line feeds start new lines) and keeps the end in view.
    void appendOutput(const QString &text);
    // Replaces the whole text.
    void setOutputText(const QString &text);
    QString outputText() const { return toPlainText(); }
};
