#include "account/LoginFormController.h"

#include "account/AccountProvider.h"
#include "state/Store.h"

LoginFormController::LoginFormController(QObject *parent)
    : QObject(parent) {}

void LoginFormController::setStore(Store *store) {
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

bool LoginFormController::submit(const QString &username, const QString &password, Path path) {
    if (m_loading || username.isEmpty() || password.isEmpty() || !m_store)
        return false;
    // Busy before the call: whatever the provider does, the form never misses the end.
    setLoading(true);
    QPointer<LoginFormController> self(this);
    QPointer<Store> store(m_store);
    m_store->accountProvider()->login(username, password, [self, store, path](bool success) {
        if (path == Path::Button && store)
            store->printLine(success ? QStringLiteral("true") : QStringLiteral("false"));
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
