// Form_About.h - the About box: title, version, maker, description, legal text, System Info.
#pragma once

#include <QDialog>
#include <QStringList>

class Form_About : public QDialog {
    Q_OBJECT
public:
    explicit Form_About(QWidget *parent = nullptr);

    // The system-information programs looked for on the PATH, in order.
    static QStringList systemInfoPrograms();
    // Starts the first one found; shows "System Information Is Unavailable At This Time" otherwise.
    void startSystemInfo();
};
