#pragma once

#include "state/Store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The login form's own state and its submission rules. One lives inside each shown
/// form and goes away with it; a sign-in result that arrives after that is dropped
/// here, while the account provider is updated regardless.
class LoginFormController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Where the form signs in and prints; the program's `Store`.
    Q_PROPERTY(Store *store READ store WRITE setStore NOTIFY storeChanged FINAL)
    /// An attempt is running: the button shows its busy look and nothing new starts.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    /// An attempt has failed; stays set while the form lives.
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged FINAL)

public:
    enum class Path { Button, Enter };
    Q_ENUM(Path)

    explicit LoginFormController(QObject *parent = nullptr);

    Store *store() const { return m_store; }
    void setStore(Store *store);
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }

    /// Starts a sign-in with the texts exactly as typed. Does nothing (false) while an
    /// attempt runs or when either text is empty (spaces count as text). The button
    /// path prints the result, "true" or "false", when it arrives.
    Q_INVOKABLE bool submit(const QString &username, const QString &password, Path path);

signals:
    void storeChanged();
    void isLoadingChanged();
    void hasErrorChanged();
    /// An attempt has ended; `success` false means the error line is now shown.
    void finished(bool success);

private:
    void setLoading(bool loading);

    QPointer<Store> m_store;
    bool m_loading = false;
    bool m_error = false;
};
