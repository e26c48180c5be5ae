#include "support/qt_support.h"

#include <QTest>

namespace kestrova::test {

void TypeOver(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
}

}  // namespace kestrova::test
