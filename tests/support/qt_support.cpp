#include "support/qt_support.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTest>

namespace kestrova::test {

void TypeOver(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
}

bool AnyInstalledFaceHas(char32_t codePoint) {
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        QFont font(family);
        font.setPixelSize(16);
        // Each face that holds a glyph for it maps it in its character map.
        if (QRawFont::fromFont(font).supportsCharacter(codePoint)) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrova::test
