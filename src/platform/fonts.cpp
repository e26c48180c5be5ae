#include "platform/fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <vector>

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

bool HasFamily(const QString& family) {
    return !family.isEmpty() && QFontDatabase::hasFamily(family);
}

QString ClosestFamily(const QString& family) {
    const QString wanted = family.toCaseFolded();
    QString closest;
    qsizetype best = -1;
    for (const QString& candidate : QFontDatabase::families()) {
        // The edit distance between the two names, one row of the table at a time.
        const QString name = candidate.toCaseFolded();
        std::vector<qsizetype> row(static_cast<std::size_t>(name.size()) + 1);
        for (qsizetype j = 0; j <= name.size(); ++j) {
            row[static_cast<std::size_t>(j)] = j;
        }
        for (qsizetype i = 1; i <= wanted.size(); ++i) {
            qsizetype diagonal = row[0];
            row[0] = i;
            for (qsizetype j = 1; j <= name.size(); ++j) {
                const auto at = static_cast<std::size_t>(j);
                const qsizetype above = row[at];
                const qsizetype change = diagonal + (wanted[i - 1] == name[j - 1] ? 0 : 1);
                row[at] = std::min({above + 1, row[at - 1] + 1, change});
                diagonal = above;
            }
        }
        const qsizetype distance = row.back();
        if (best < 0 || distance < best) {
            best = distance;
            closest = candidate;
        }
    }
    return closest;
}

QString LoadFontFile(const QString& path, QString& error) {
    struct Loaded {
        QString family;
        QString error;
    };
    static QHash<QString, Loaded> loaded;
    const auto known = loaded.constFind(path);
    if (known != loaded.constEnd()) {
        error = known->error;
        return known->family;
    }
    Loaded result;
    QFile file(path);
    const QString cannotRead = QStringLiteral("cannot read the font file ") + path;
    if (QFileInfo(path).isDir()) {
        result.error = cannotRead + QStringLiteral(": it is a folder");
    } else if (!file.open(QIODevice::ReadOnly)) {
        result.error = cannotRead + QStringLiteral(": ") + file.errorString();
    } else {
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        const QStringList families =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            result.error = QStringLiteral("the font file ") + path +
                           QStringLiteral(
                               " holds no face that Qt reads; give a TrueType or "
                               "OpenType file");
        } else {
            result.family = families.first();
        }
    }
    loaded.insert(path, result);
    error = result.error;
    return result.family;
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
