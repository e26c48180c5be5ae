/*
 * Builds the ordered list of folders to search by passing each candidate through one helper, which
 * normalises it and drops empty and repeated ones.
 */
#include "platform/library_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "build_info.h"

namespace kestrova::platform {

QStringList LibraryFolders() {
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        const QString native = QDir::toNativeSeparators(QDir::cleanPath(folder));
        if (!folder.isEmpty() && !folders.contains(native)) {
            folders << native;
        }
    };
    const QString program = QCoreApplication::applicationDirPath();
    add(program);
    add(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    add(QDir(program).filePath(QString::fromUtf8(kLibraryFromProgram)));
    // This list normally starts with the user's own folder again; add drops it, so it keeps its
    // earlier place.
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
        add(folder);
    }
    return folders;
}

}  // namespace kestrova::platform
