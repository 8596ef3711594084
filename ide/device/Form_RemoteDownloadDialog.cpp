// Form_RemoteDownloadDialog.cpp - the data number dialog of a remote connection.
#include "Form_RemoteDownloadDialog.h"

#include "Dialogs.h"
#include "Strings.h"
#include "VTX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Form_RemoteDownloadDialog::Form_RemoteDownloadDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_RemoteDownloadDialog"));
    setWindowTitle(QStringLiteral("Enter Data Number (Remote Download)"));
    // Application-modal, so the rest of the program is blocked even though the dialog is opened
    // with show().
    setWindowModality(Qt::ApplicationModal);

    auto *label = new QLabel(QStringLiteral("Data Number:"), this);
    label->setObjectName(QStringLiteral("lblRemoteDataNumber"));
    txtRemoteDataNumber = new QLineEdit(this);
    txtRemoteDataNumber->setObjectName(QStringLiteral("txtRemoteDataNumber"));
    txtRemoteDataNumber->setAccessibleName(QStringLiteral("Data Number:"));
    txtRemoteDataNumber->setMinimumWidth(220);
    label->setBuddy(txtRemoteDataNumber);
    cmdRemoteDownloadOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdRemoteDownloadOk->setObjectName(QStringLiteral("cmdRemoteDownloadOk"));
    cmdRemoteDownloadOk->setDefault(true);
    cmdRemoteDownloadCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdRemoteDownloadCancel->setObjectName(QStringLiteral("cmdRemoteDownloadCancel"));
    // With auto-default off on Cancel, Enter in the field activates Ok, the default button.
    cmdRemoteDownloadCancel->setAutoDefault(false);

    auto *entry = new QHBoxLayout;
    entry->addWidget(label);
    entry->addWidget(txtRemoteDataNumber, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRemoteDownloadOk);
    buttons->addWidget(cmdRemoteDownloadCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRemoteDownloadOk, &QPushButton::clicked, this, &Form_RemoteDownloadDialog::ok);
    connect(cmdRemoteDownloadCancel, &QPushButton::clicked, this, &Form_RemoteDownloadDialog::cancel);
}

void Form_RemoteDownloadDialog::showDialog() {
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    txtRemoteDataNumber->setFocus();
}

void Form_RemoteDownloadDialog::ok() {
    Strings::Trace(QStringLiteral("cmdRemoteDownloadOk_Click"));
    std::string number;
    // CleanDataNumber both checks the entry and yields the number that is emitted; on failure the
    // dialog stays open with its text.
    if (!vtxhost::CleanDataNumber(txtRemoteDataNumber->text().toStdString(), number)) {
        Dialogs::Message(this, QMessageBox::Warning, QStringLiteral("Not a valid data Number"));
        return;
    }
    // The dialog is hidden, not closed. The outcome of the confirmation comes back through
    // confirmationEnded.
    hide();
    emit ConfirmRemoteDownload(QString::fromStdString(number));
}

void Form_RemoteDownloadDialog::confirmationEnded(bool isActivated) {
    // On success the dialog ends accepted. Otherwise it warns and reappears so another number can
    // be entered.
    if (isActivated) {
        accept();
        return;
    }
    Dialogs::Message(this, QMessageBox::Warning, QStringLiteral("Error Unable to Activate Remote Connection"));
    showDialog();
}

void Form_RemoteDownloadDialog::cancel() {
    Strings::Trace(QStringLiteral("cmdRemoteDownloadCancel_Click"));
    reject();
}
