// Form_VTXMain_Host.cpp - the main window's side of the controllers' interface (ControllerHost.h).
#include "Form_VTXMain.h"
#include "WindowSizes.h"

#include "Form_Script.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>

// Finds a menu among all descendants by object name; returns null when there is none.
QMenu *Form_VTXMain::menu(const QString &name) const { return findChild<QMenu *>(name); }

void Form_VTXMain::showStatusMessage(const QString &text, int timeoutMs) { statusBar()->showMessage(text, timeoutMs); }

void Form_VTXMain::showInWorkspace(QWidget *window, const QSize &size) {
    // Such windows hold no Form_Script, so activeScript and scripts() ignore them.
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(window);
    sub->show();
    WindowSizes::FitInside(m_mdiArea, sub, size);
}

void Form_VTXMain::watchBusy(QObject *context, std::function<void(bool busy)> changed) {
    // The connection ends when context is destroyed, so subscribers need not disconnect.
    connect(this, &Form_VTXMain::busyChanged, context, std::move(changed));
}

void Form_VTXMain::watchFormats(QObject *context, std::function<void()> applied) {
    connect(this, &Form_VTXMain::formatsChanged, context, std::move(applied));
}

void Form_VTXMain::watchActiveScript(QObject *context, std::function<void(Form_Script *script)> changed) {
    connect(this, &Form_VTXMain::activeScriptChanged, context, std::move(changed));
}
