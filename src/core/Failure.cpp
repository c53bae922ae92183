#include "Failure.h"

QString causeFromSystemText(QString text) {
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Only a capital that starts an ordinary word is lowered: "SSL handshake failed"
    // keeps its abbreviation.
    if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}
