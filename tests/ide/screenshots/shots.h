// shots.h - the pictures the screenshot program takes. Each area of the IDE adds a file that
// registers its shots; the program runs them in the order of their names.
#pragma once

#include "ide_fixture.h"

#include <QString>

namespace shots {

struct Context {
    Form_VTXMain *main;
    idetest::Session *session;
    QString folder;
};

// Lets pending events run, then saves the widget's picture as FOLDER/NAME.png.
void Save(const Context &context, QWidget *widget, const QString &name);

using Shot = void (*)(const Context &context);

struct Registration {
    Registration(const char *name, Shot shot);
};

} // namespace shots

// Registers a shot function under a name that orders it among the others ("10-main-window").
#define VTX_SHOT(name, function) static const shots::Registration function##_registration(name, function)
