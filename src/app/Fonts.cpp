#include "Fonts.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QResource>

namespace {
/// The face's bytes where the program's image holds them, when they are stored as they
/// are. Read in place, only the parts of a face that are used are ever paged in; read
/// into a copy of its own, every face is held whole from the start.
QByteArray faceData(const QString &path) {
    const QResource resource(path);
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    return resource.uncompressedData();
}
} // namespace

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
        if (QFontDatabase::addApplicationFontFromData(faceData(fonts.filePath(file))) < 0) {
            qWarning().noquote() << "Could not load the bundled font" << file;
            allLoaded = false;
        }
    }
    return allLoaded && !files.isEmpty();
}
