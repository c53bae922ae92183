#pragma once

#include <QObject>

class SystemColorSchemeReader;

/// Whether the system prefers a dark look, followed while the program runs.
///
/// Linux and other desktops with the portal: the `color-scheme` setting of the
/// desktop portal on the session bus, and its change signal. Windows: Qt's own
/// reading of the user's choice for apps (QStyleHints::colorScheme) and its change
/// signal. Where neither answers, the look is light.
class SystemColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged FINAL)

public:
    /// Reads the current setting (waiting briefly for the answer, so that the first
    /// frame already has the right look) and starts following it.
    explicit SystemColorScheme(QObject *parent = nullptr);
    ~SystemColorScheme() override;

    bool dark() const { return m_dark; }

signals:
    void darkChanged();

private:
    friend class SystemColorSchemeReader;
    void setDark(bool dark);

    bool m_dark = false;
};
