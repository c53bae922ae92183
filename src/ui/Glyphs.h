#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// Code points of the Material Icons font, for every glyph the program draws. The font's
/// ligature names are not reliable across renderers, so glyphs are named here once.
/// QML sees them as the singleton `Glyphs`; C++ (for instance a step's icon) calls
/// the static functions.
class Glyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString success READ success CONSTANT FINAL)
    Q_PROPERTY(QString failure READ failure CONSTANT FINAL)
    Q_PROPERTY(QString waiting READ waiting CONSTANT FINAL)
    Q_PROPERTY(QString start READ start CONSTANT FINAL)
    Q_PROPERTY(QString erase READ erase CONSTANT FINAL)
    Q_PROPERTY(QString console READ console CONSTANT FINAL)
    Q_PROPERTY(QString person READ person CONSTANT FINAL)
    Q_PROPERTY(QString personOutline READ personOutline CONSTANT FINAL)
    Q_PROPERTY(QString key READ key CONSTANT FINAL)
    Q_PROPERTY(QString error READ error CONSTANT FINAL)
    Q_PROPERTY(QString forward READ forward CONSTANT FINAL)
    Q_PROPERTY(QString login READ login CONSTANT FINAL)
    Q_PROPERTY(QString logout READ logout CONSTANT FINAL)
    Q_PROPERTY(QString comingSoon READ comingSoon CONSTANT FINAL)
    Q_PROPERTY(QString minimizeMenu READ minimizeMenu CONSTANT FINAL)
    Q_PROPERTY(QString expandMenu READ expandMenu CONSTANT FINAL)
    Q_PROPERTY(QString downloadFiles READ downloadFiles CONSTANT FINAL)
    Q_PROPERTY(QString downloadTool READ downloadTool CONSTANT FINAL)
    Q_PROPERTY(QString install READ install CONSTANT FINAL)
    Q_PROPERTY(QString port READ port CONSTANT FINAL)
    Q_PROPERTY(QString refresh READ refresh CONSTANT FINAL)
    Q_PROPERTY(QString disconnectPort READ disconnectPort CONSTANT FINAL)
    Q_PROPERTY(QString vendorId READ vendorId CONSTANT FINAL)

public:
    using QObject::QObject;

    /// check
    static QString success() { return QStringLiteral("\ue5ca"); }
    /// close
    static QString failure() { return QStringLiteral("\ue5cd"); }
    /// schedule (a clock face)
    static QString waiting() { return QStringLiteral("\ue8b5"); }
    /// play_arrow
    static QString start() { return QStringLiteral("\ue037"); }
    /// delete_sweep: the console's Clear button and the "Erase Chip" step.
    static QString erase() { return QStringLiteral("\ue16c"); }
    /// terminal: the empty console's placeholder.
    static QString console() { return QStringLiteral("\ueb8e"); }
    /// person: the signed-in avatar.
    static QString person() { return QStringLiteral("\ue7fd"); }
    /// person_outline: the user name field and the signed-out avatar.
    static QString personOutline() { return QStringLiteral("\ue7ff"); }
    /// key: the password field.
    static QString key() { return QStringLiteral("\ue73c"); }
    /// error_outline: the login form's error line.
    static QString error() { return QStringLiteral("\ue001"); }
    /// arrow_forward: the login form's "Continue".
    static QString forward() { return QStringLiteral("\ue5c8"); }
    /// login: the signed-out user card's trailing hint.
    static QString login() { return QStringLiteral("\uea77"); }
    /// logout
    static QString logout() { return QStringLiteral("\ue9ba"); }

    // The menu's pages.
    /// flash_on
    static QString flashPage() { return QStringLiteral("\ue3e7"); }
    /// restart_alt
    static QString resetPage() { return QStringLiteral("\uf053"); }
    /// app_registration
    static QString registerPage() { return QStringLiteral("\uef40"); }
    /// science
    static QString testPage() { return QStringLiteral("\uea4b"); }
    /// construction: the placeholder of pages still to come.
    static QString comingSoon() { return QStringLiteral("\uea3c"); }
    /// keyboard_double_arrow_left: the expanded menu's toggle.
    static QString minimizeMenu() { return QStringLiteral("\ueac3"); }
    /// keyboard_double_arrow_right: the collapsed menu's toggle.
    static QString expandMenu() { return QStringLiteral("\ueac9"); }
    /// file_download: the "Download Files" step.
    static QString downloadFiles() { return QStringLiteral("\ue2c4"); }
    /// system_update_alt (an arrow into a box): the "Download Tools" step.
    static QString downloadTool() { return QStringLiteral("\ue8d7"); }
    /// install_desktop: the "Install Firmware" step.
    static QString install() { return QStringLiteral("\ueb71"); }
    /// The glyph of the step of that key (ActionItem::key); empty for a key without one.
    static QString ofStep(const QString &key) {
        if (key == QLatin1String("downloadFiles"))
            return downloadFiles();
        if (key == QLatin1String("downloadTools"))
            return downloadTool();
        if (key == QLatin1String("eraseChip"))
            return erase();
        if (key == QLatin1String("installFirmware"))
            return install();
        return {};
    }
    /// ofStep() for the views.
    Q_INVOKABLE QString step(const QString &key) const { return ofStep(key); }

    // The serial card.
    /// usb: a serial port, on the card's disc while none is chosen and on the port line.
    static QString port() { return QStringLiteral("\ue1e0"); }
    /// refresh: reads the adapter's ports again.
    static QString refresh() { return QStringLiteral("\ue5d5"); }
    /// usb_off: Disconnect.
    static QString disconnectPort() { return QStringLiteral("\ue4fa"); }
    /// memory (a chip): the vendor id line.
    static QString vendorId() { return QStringLiteral("\ue322"); }
};
