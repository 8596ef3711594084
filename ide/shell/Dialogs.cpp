// Dialogs.cpp - message boxes and file dialogs.
#include "Dialogs.h"

#include "Strings.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>

namespace Dialogs {

namespace {
// While these are empty, Message and FileName show the real modal dialogs.
std::function<QMessageBox::StandardButton(const MessageRequest &)> g_messageHandler;
std::function<QString(const FileRequest &)> g_fileHandler;
} // namespace

QMessageBox::StandardButton Message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString &caption) {
    // The request is built before the handler check, so a test handler sees the same caption a
    // real box would, with the application title used when the caption is empty.
    MessageRequest request{icon, caption.isEmpty() ? Strings::kAppTitle : caption, text, buttons};
    if (g_messageHandler)
        return g_messageHandler(request);
    QMessageBox box(icon, request.caption, text, buttons, parent);
    // NoButton means the caller named no default, so QMessageBox keeps its own choice.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the clicked standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString FileName(QWidget *parent, const FileRequest &request) {
    if (g_fileHandler)
        return g_fileHandler(request);
    // Every kind other than Open gets the save dialog.
    if (request.kind == FileKind::Open)
        return QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.filter);
    return QFileDialog::getSaveFileName(parent, request.caption, request.folder, request.filter);
}

QString ScriptFilter() { return QStringLiteral("Script Files (*.sc)"); }

void SetMessageHandler(std::function<QMessageBox::StandardButton(const MessageRequest &)> handler) {
    // Passing an empty function restores the real dialogs.
    g_messageHandler = std::move(handler);
}

void SetFileHandler(std::function<QString(const FileRequest &)> handler) { g_fileHandler = std::move(handler); }

void SaveText(QWidget *parent, const QString &caption, const QString &text, const QString &failure) {
    FileRequest request;
    request.kind = FileKind::Save;
    request.caption = caption;
    request.folder = QDir::currentPath();
    request.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    // Going through FileName lets a test file handler answer; an empty path means the user
    // cancelled, and nothing is written.
    const QString path = FileName(parent, request);
    if (path.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so a failure at the open, write or commit step
    // leaves any existing file as it was; the warning then shows the failure text, the native path
    // and the error string.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        Message(parent, QMessageBox::Warning,
                QStringLiteral("%1\n\n%2: %3").arg(failure, QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace Dialogs
