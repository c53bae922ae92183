#include "LoginFormController.h"

#include "ControllerInput.h"
#include "StandardOutput.h"

LoginFormController::LoginFormController(QObject *parent)
    : QObject(parent) {}

void LoginFormController::setAccountProvider(AccountProvider *provider) {
    if (setInput(m_provider, provider))
        emit inputsChanged();
}

void LoginFormController::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

bool LoginFormController::submit(const QString &username, const QString &password, Path path) {
    if (m_loading || username.isEmpty() || password.isEmpty() || !m_provider)
        return false;
    // Busy before the call: whatever the provider does, the form never misses the end.
    setLoading(true);
    QPointer<LoginFormController> self(this);
    QPointer<QIODevice> output(m_standardOutput);
    m_provider->login(username, password, [self, output, path](bool success) {
        if (path == Path::Button)
            writeLine(output, success ? QStringLiteral("true") : QStringLiteral("false"));
        if (!self)
            return; // the form was closed meanwhile
        if (!success && !self->m_error) {
            self->m_error = true;
            emit self->hasErrorChanged();
        }
        self->setLoading(false);
        emit self->finished(success);
    });
    return true;
}

void LoginFormController::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit isLoadingChanged();
}
