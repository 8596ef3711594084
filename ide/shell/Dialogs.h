// Dialogs.h - the IDE's message boxes and file dialogs, shown through one place.
//
// Message boxes are captioned with the application title unless a caption is given. Tests install a
// handler that answers instead of a person, so the real windows can be driven without modal loops.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace Dialogs {

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

enum class FileKind { Open, Save };

struct FileRequest {
    FileKind kind = FileKind::Open;
    QString caption;   // "Open", "Save", "Save As"
    QString folder;
    QString filter;
};

QMessageBox::StandardButton Message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                    const QString &caption = {});

inline void Inform(QWidget *parent, const QString &text) { Message(parent, QMessageBox::Information, text); }
inline void Warn(QWidget *parent, const QString &text) { Message(parent, QMessageBox::Warning, text); }

// The chosen file's full path, or an empty text when the user cancelled.
QString FileName(QWidget *parent, const FileRequest &request);

// Asks for a text file and writes `text` there whole (or not at all); a failure is shown as
// `failure`, then the path and the system's reason. Used by the output views' Save commands.
void SaveText(QWidget *parent, const QString &caption, const QString &text, const QString &failure);

// The script file filter of the Open and Save dialogs.
QString ScriptFilter();

// Test seams: each handler, when set, answers in place of the user.
void SetMessageHandler(std::function<QMessageBox::StandardButton(const MessageRequest &)> handler);
void SetFileHandler(std::function<QString(const FileRequest &)> handler);

} // namespace Dialogs
