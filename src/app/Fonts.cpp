#include "Fonts.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>

bool registerBundledFonts() {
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
