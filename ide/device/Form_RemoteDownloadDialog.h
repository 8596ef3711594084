// Form_RemoteDownloadDialog.h - asks for the data number the module dials for a remote connection.
//
// "Ok" checks the entry and raises ConfirmRemoteDownload with the number; the main window dials on
// its worker and answers with confirmationEnded(isActivated).
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class Form_RemoteDownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit Form_RemoteDownloadDialog(QWidget *parent = nullptr);

    // Shows the dialog, modal to the application without a nested event loop, centred on its owner.
    void showDialog();
    void ok();
    void cancel();
    // The end of the dial attempt: closes when the channel opened (isActivated); otherwise tells
    // "Error Unable to Activate Remote Connection" and shows the dialog again.
    void confirmationEnded(bool isActivated);

    QLineEdit *numberBox() const { return txtRemoteDataNumber; }

signals:
    void ConfirmRemoteDownload(const QString &dataNumber);

private:
    QLineEdit *txtRemoteDataNumber;
    QPushButton *cmdRemoteDownloadOk;
    QPushButton *cmdRemoteDownloadCancel;
};
