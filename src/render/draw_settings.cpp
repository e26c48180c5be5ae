#include "render/draw_settings.h"

#include "platform/fonts.h"

namespace kestrova {

QString DrawFamily(const DrawFace& face, std::string& error) {
    error.clear();
    if (!face.file.empty()) {
        QString reason;
        const QString family = platform::LoadFontFile(QString::fromStdString(face.file), reason);
        if (family.isEmpty()) {
            error = reason.toStdString();
        }
        return family;
    }
    if (face.family.empty()) {
        return QString::fromUtf8("宋体");
    }
    const QString family = QString::fromStdString(face.family);
    if (platform::HasFamily(family)) {
        return family;
    }
    const QString closest = platform::ClosestFamily(family);
    error = "no font family '" + face.family + "' is installed";
    if (!closest.isEmpty()) {
        error += "; the closest is '";
        error += closest.toStdString();
        error += "'";
    }
    return {};
}

}  // namespace kestrova
