// Icons.h - the IDE's icons by key ("Open", "VTXRunLocal", "Leaf", ...), drawn for the project.
#pragma once

#include <QIcon>
#include <QString>

namespace Icons {
QIcon get(const QString &key);
}
