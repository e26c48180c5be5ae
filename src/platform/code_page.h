#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// Code page 936 (GBK), the code page in which character codes and the font face name are
// given. A character that the code page cannot represent becomes '?' (63), as the operating
// system's own conversion writes it, so it takes the single-byte path.
QByteArray ToCp936(const QString& text);
QString FromCp936(const QByteArray& bytes);

}  // namespace kestrova::platform
