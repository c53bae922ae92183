#pragma once

#include "Account.h"
#include "HttpsClient.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class Settings;

/// The optional sign-in state (the signed-in account, its token, the token's renewal
/// timer) and the client of the account API that fills it. It lives in memory only:
/// every start of the program begins signed out. Views watch `changed`, which fires
/// after a successful login and after logout, and read the properties again.
class AccountProvider : public QObject {
    Q_OBJECT
    /// Signed in exactly when an account is held; a token alone does not count.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed FINAL)
    /// The account's display name; empty while signed out.
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    /// The account keyed like its JSON ("name", "username", ...); null while signed out.
    Q_PROPERTY(QVariant account READ accountForViews NOTIFY changed FINAL)

public:
    static constexpr std::chrono::milliseconds defaultRenewalPeriod = std::chrono::seconds(120);
    /// The most of an answer that is read. An account record or a token answer is a few
    /// hundred bytes, an error page a few KiB; 64 KiB is ten times the largest of them,
    /// and even the slowest text of that size is read quickly enough that the window
    /// never waits long (bench/README.md). A larger answer is cut off as it arrives
    /// (when its announced length or the bytes received say so): a 200 answer is
    /// refused with one line, a refusal keeps the start of its body for its line.
    static constexpr qsizetype answerLimit = 64 * 1024;
    /// The most of a refused body that its diagnostic line shows, in characters.
    static constexpr qsizetype bodyLineLimit = 4096;

    /// Talks to the account host that `settings` name at the time of each request and
    /// prints its diagnostic lines to `standardOutput`; both must outlive it.
    /// `renewalPeriod` is the token renewal's period, the program's two minutes unless
    /// a test needs a shorter wait.
    AccountProvider(const Settings &settings, QIODevice &standardOutput, QObject *parent = nullptr,
                    std::chrono::milliseconds renewalPeriod = defaultRenewalPeriod);
    ~AccountProvider() override;

    const std::optional<Account> &account() const { return m_account; }
    /// The token for requests; never shown, printed or written anywhere.
    const std::optional<QString> &jwt() const { return m_jwt; }
    bool signedIn() const { return m_account.has_value(); }
    QString name() const { return m_account ? m_account->name : QString(); }
    bool isRenewing() const { return m_renewalTimer.isActive(); }
    std::chrono::milliseconds renewalPeriod() const { return m_renewalTimer.intervalAsDuration(); }

    /// Gets a token, then the account; on success notifies once, starts the renewal
    /// timer and completes with true. Any refusal, transport failure or unreadable
    /// answer completes with false.
    void login(const QString &username, const QString &password, std::function<void(bool)> done);
    /// Sends the login request; stores and yields the answer's token (none when it has
    /// none). A refused or failed request leaves the stored token as it was.
    void getJWT(const QString &username, const QString &password,
                std::function<void(std::optional<QString>)> done);
    /// Fetches the account with the stored token and stores it; none at once, without
    /// a request, when there is no token or it is empty.
    void getAccount(std::function<void(std::optional<Account>)> done);
    /// Presents `token` for a new one, which is stored and yielded.
    void refreshJWT(const QString &token, std::function<void(std::optional<QString>)> done = {});
    /// Drops the account and the token, stops the renewal and notifies. Answers to
    /// requests sent before are dropped when they arrive.
    Q_INVOKABLE void logout();

    /// Writes one diagnostic line to the program's standard output.
    void printLine(const QString &line) const;

signals:
    void changed();

private:
    struct Answer;
    enum class Method { Get, Post };
    /// Sends a request for `path` ("/auth/login") to the account host the settings name
    /// now; `handle` always runs later, never inside the call.
    void send(Method method, const QString &path, const HttpsClient::Headers &headers, const QByteArray &body,
              std::function<void(const Answer &)> handle);
    /// Reads a 200 answer's "jwt_token": a string, or none for null/missing when `nullAllowed`.
    /// Fails (returns false) for an answer that is not an object or a token of another type.
    bool readToken(const Answer &answer, bool nullAllowed, std::optional<QString> *token);
    QVariant accountForViews() const;

    const Settings &m_settings;
    QIODevice &m_standardOutput;
    QNetworkAccessManager *m_network;
    QTimer m_renewalTimer;
    std::optional<Account> m_account;
    std::optional<QString> m_jwt;
    // Bumped by logout: an answer to a request sent under an older generation is dropped.
    quint64 m_generation = 0;
};
