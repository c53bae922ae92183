#include "Fonts.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>

bool registerBundledFonts() {
    // Where the system has the same families, the faces registered last are the ones
    // drawn. The system's are read in lazily, so without this they would come after
    // ours and win: other versions of the faces than we tested with, and here and there
    // a compressed copy (WOFF2) that takes longer to open than the plain face we ship.
    QFontDatabase::families();
    bool allLoaded = true;
    const QDir fonts(QStringLiteral(":/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0) {
            qWarning().noquote() << "Could not load the bundled font" << file;
            allLoaded = false;
        }
    }
    return allLoaded && !files.isEmpty();
}
