#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Clipboard::copyText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
