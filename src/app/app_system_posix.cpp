#include "app_system.h"

#include <QApplication>
#include <QIcon>

namespace kestrova {

void ChooseWindowPlatform() {}

void SetProgramIcon() {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.svg")));
}

}  // namespace kestrova
