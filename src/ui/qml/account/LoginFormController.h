#pragma once

#include "AccountProvider.h"

#include <QIODevice>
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
    /// Where the form signs in: the program's account provider.
    Q_PROPERTY(AccountProvider *accountProvider READ accountProvider WRITE setAccountProvider NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// Where the button's result is printed.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// An attempt is running: the button shows its busy look and nothing new starts.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    /// An attempt has failed; stays set while the form lives.
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged FINAL)

public:
    enum class Path { Button, Enter };
    Q_ENUM(Path)

    explicit LoginFormController(QObject *parent = nullptr);

    AccountProvider *accountProvider() const { return m_provider; }
    void setAccountProvider(AccountProvider *provider);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }

    /// Starts a sign-in with the texts exactly as typed. Does nothing (false) while an
    /// attempt runs or when either text is empty (spaces count as text). The button
    /// path prints the result, "true" or "false", when it arrives.
    Q_INVOKABLE bool submit(const QString &username, const QString &password, Path path);

signals:
    void inputsChanged();
    void isLoadingChanged();
    void hasErrorChanged();
    /// An attempt has ended; `success` false means the error line is now shown.
    void finished(bool success);

private:
    void setLoading(bool loading);

    QPointer<AccountProvider> m_provider;
    QPointer<QIODevice> m_standardOutput;
    bool m_loading = false;
    bool m_error = false;
};
