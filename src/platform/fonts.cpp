#include "platform/fonts.h"

#include <QFontDatabase>
#include <QHash>

namespace kestrova::platform {

namespace {

QString ResolveSong() {
    const QStringList families = QFontDatabase::families();
    for (const char* preferred : {"SimSun", "宋体", "NSimSun", "AR PL UMing CN", "AR PL UMing TW",
                                  "Noto Serif CJK SC", "Source Han Serif SC"}) {
        const QString name = QString::fromUtf8(preferred);
        if (families.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
    }
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (!chinese.isEmpty()) {
        return chinese.first();
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

QString ResolveFace(const QString& face) {
    static const QString song = QString::fromUtf8("宋体");
    if (face.compare(song) == 0 ||
        face.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0) {
        static const QString resolved = ResolveSong();
        return resolved;
    }
    return face;
}

QFont SongFont(double pointSize, bool bold, bool italic, bool underline, bool strikeOut) {
    QFont font(ResolveFace(QString::fromUtf8("宋体")));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

}  // namespace kestrova::platform
