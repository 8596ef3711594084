// Form_Splash.h - the window shown for two seconds while the program starts.
#pragma once

#include <QWidget>

class QTimer;

class Form_Splash : public QWidget {
    Q_OBJECT
public:
    explicit Form_Splash(QWidget *parent = nullptr);
    // Shows the window and starts tmrSplash; finished() follows after 2000 ms.
    void start();

signals:
    void finished();

private:
    QTimer *tmrSplash;
};
