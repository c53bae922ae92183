#include "AccountProvider.h"

#include "HttpsClient.h"
#include "JsonText.h"
#include "Settings.h"
#include "StandardOutput.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

struct AccountProvider::Answer {
    enum class Kind {
        Answered, ///< the server answered with a status; `status` and `body` hold it
        Failed,   ///< no usable answer (no connection, TLS, cut off); already reported
        Dropped,  ///< answered after a logout: the answer must not touch the state
    };
    Kind kind = Kind::Failed;
    int status = 0;
    QString body;
    /// The body was longer than answerLimit; `body` holds its start.
    bool cut = false;
};

namespace {

// The charset the content type names, ISO-8859-1 when it names none or one that we
// cannot decode.
QString decodeBody(const QByteArray &body, const QByteArray &contentType) {
    const QList<QByteArray> parameters = contentType.split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals <= 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = parameter.mid(equals + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        break;
    }
    return QString::fromLatin1(body);
}

// A token goes into a header line, so it must not be able to end that line or
// carry anything a header cannot: printable ASCII only.
bool fitsInHeader(const QString &token) {
    for (QChar c : token) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A refused body as one line for the terminal: its line breaks become spaces, every
// other control character is written as \xHH (an escape byte must not reach the
// terminal), and only its first bodyLineLimit characters are shown.
QString bodyLine(QString text, bool cut) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    QString line;
    qsizetype shown = 0;
    for (; shown < text.size() && line.size() < AccountProvider::bodyLineLimit; ++shown) {
        const QChar c = text[shown];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            line += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control)
            line += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            line += c;
    }
    if (shown < text.size() || cut)
        line += QStringLiteral(" ... (cut)");
    return line;
}

bool isTransportError(QNetworkReply::NetworkError error) {
    // Codes below 200 are connection, TLS and proxy failures; from 200 on Qt reports
    // an HTTP status that the server did send, which the caller judges itself.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

AccountProvider::AccountProvider(const Settings &settings, QIODevice &standardOutput, QObject *parent,
                                 std::chrono::milliseconds renewalPeriod)
    : QObject(parent)
    , m_settings(settings)
    , m_standardOutput(standardOutput)
    , m_network(new QNetworkAccessManager(this)) {
    m_renewalTimer.setInterval(renewalPeriod);
    // Each firing presents the token held at that moment and does not wait for the answer.
    connect(&m_renewalTimer, &QTimer::timeout, this, [this] { refreshJWT(m_jwt.value_or(QString())); });
}

AccountProvider::~AccountProvider() = default;

void AccountProvider::login(const QString &username, const QString &password,
                            std::function<void(bool)> done) {
    getJWT(username, password, [this, done = std::move(done)](std::optional<QString> token) {
        if (!token) {
            done(false);
            return;
        }
        getAccount([this, done](std::optional<Account> account) {
            if (!account) {
                done(false);
                return;
            }
            emit changed();
            m_renewalTimer.start();
            done(true);
        });
    });
}

void AccountProvider::getJWT(const QString &username, const QString &password,
                             std::function<void(std::optional<QString>)> done) {
    // QJsonObject would sort "password" first; the server gets "username" first.
    const QByteArray body = JsonText::OrderedObject()
                                .add(QStringLiteral("username"), username)
                                .add(QStringLiteral("password"), password)
                                .toCompactJson();
    send(Method::Post, QStringLiteral("/auth/login"),
         {{"Accept", "application/json"}, {"content-type", "application/json; charset=utf-8"}}, body,
         [this, done = std::move(done)](const Answer &answer) {
             if (answer.kind != Answer::Kind::Answered) {
                 done(std::nullopt);
                 return;
             }
             if (answer.status != 200) {
                 printLine(QString::number(answer.status));
                 done(std::nullopt);
                 return;
             }
             std::optional<QString> token;
             if (!readToken(answer, true, &token)) {
                 done(std::nullopt);
                 return;
             }
             m_jwt = token;
             done(token);
         });
}

void AccountProvider::getAccount(std::function<void(std::optional<Account>)> done) {
    if (!m_jwt || m_jwt->isEmpty()) {
        done(std::nullopt);
        return;
    }
    send(Method::Get, QStringLiteral("/api/account/me"),
         {{"Accept", "*/*"}, {"Authorization", "Bearer " + m_jwt->toLatin1()}}, {},
         [this, done = std::move(done)](const Answer &answer) {
             if (answer.kind != Answer::Kind::Answered) {
                 done(std::nullopt);
                 return;
             }
             if (answer.status != 200) {
                 printLine(bodyLine(answer.body, answer.cut));
                 done(std::nullopt);
                 return;
             }
             const Result<Account> account = Account::fromJsonText(answer.body.toUtf8());
             if (!account.ok()) {
                 printLine(QStringLiteral("Unreadable answer from the account server: %1")
                               .arg(account.failure().reason));
                 done(std::nullopt);
                 return;
             }
             m_account = account.value();
             done(account.value());
         });
}

void AccountProvider::refreshJWT(const QString &token, std::function<void(std::optional<QString>)> done) {
    auto yield = [done = std::move(done)](std::optional<QString> result) {
        if (done)
            done(std::move(result));
    };
    send(Method::Post, QStringLiteral("/auth/refresh-token"),
         {{"Accept", "application/json"},
          {"content-type", "application/json"},
          {"Authorization", "Bearer " + token.toLatin1()}},
         {}, [this, yield](const Answer &answer) {
             if (answer.kind != Answer::Kind::Answered) {
                 yield(std::nullopt);
                 return;
             }
             if (answer.status != 200) {
                 printLine(QStringLiteral("Token renewal refused by the account server"));
                 yield(std::nullopt);
                 return;
             }
             std::optional<QString> renewed;
             if (!readToken(answer, false, &renewed)) {
                 yield(std::nullopt);
                 return;
             }
             m_jwt = renewed;
             yield(renewed);
         });
}

void AccountProvider::logout() {
    m_account.reset();
    m_jwt.reset();
    m_renewalTimer.stop();
    ++m_generation;
    emit changed();
}

void AccountProvider::printLine(const QString &line) const {
    writeLine(&m_standardOutput, line);
}

void AccountProvider::send(Method method, const QString &path, const HttpsClient::Headers &headers,
                           const QByteArray &body, std::function<void(const Answer &)> handle) {
    const Result<HttpsServer> server = HttpsServer::account(m_settings);
    if (!server.ok()) {
        printLine(server.failure().reason);
        // Completions always arrive later, never inside the call that asked.
        QTimer::singleShot(0, this, [handle = std::move(handle)] { handle(Answer{}); });
        return;
    }

    // Status 200 is the only success; a redirect is an answer like any other. The idle
    // limit keeps a server that takes the request and then says nothing from leaving the
    // login waiting for ever.
    const HttpsClient client(m_network, server.value());
    const QNetworkRequest request = client.request(server.value().url(path), headers);
    QNetworkReply *reply = method == Method::Get ? client.get(request) : client.post(request, body);
    const quint64 generation = m_generation;
    // The body is taken as it arrives, so that no more than answerLimit of it is ever held.
    auto received = std::make_shared<QByteArray>();
    auto cut = std::make_shared<bool>(false);
    auto cutOff = [reply, cut] {
        *cut = true;
        reply->abort();
    };
    // A refusal is read up to the limit all the same: the start of its body is shown.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, cutOff] {
        bool announced = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (announced && length > answerLimit &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            cutOff();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, received, cut, cutOff] {
        if (*cut)
            return;
        *received += reply->read(answerLimit + 1 - received->size());
        if (received->size() > answerLimit) {
            received->truncate(answerLimit);
            cutOff();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, client, generation, received, cut, handle = std::move(handle)] {
                reply->deleteLater();
                Answer answer;
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (generation != m_generation) {
                    answer.kind = Answer::Kind::Dropped;
                } else if (status.isValid() && (*cut || !isTransportError(reply->error()))) {
                    QByteArray bytes = *received + reply->readAll();
                    if (bytes.size() > answerLimit) {
                        bytes.truncate(answerLimit);
                        *cut = true;
                    }
                    if (*cut && status.toInt() == 200) {
                        // Nothing a record or a token could be: refused without reading it.
                        printLine(QStringLiteral("Unreadable answer from the account server: larger than %1 KiB")
                                      .arg(answerLimit / 1024));
                    } else {
                        answer.kind = Answer::Kind::Answered;
                        answer.status = status.toInt();
                        answer.body = decodeBody(bytes, reply->rawHeader("Content-Type"));
                        answer.cut = *cut;
                    }
                } else {
                    // Our one abort, the cut above, is an answer: a cancelled request here
                    // is the idle limit's doing.
                    const QString what = QStringLiteral("Account server not reachable");
                    printLine(client.transportFailure(what, reply).reason);
                }
                handle(answer);
            });
}

bool AccountProvider::readToken(const Answer &answer, bool nullAllowed, std::optional<QString> *token) {
    auto unreadable = [this](const QString &reason) {
        printLine(QStringLiteral("Unreadable answer from the account server: %1").arg(reason));
        return false;
    };
    const Result<QJsonObject> object = JsonText::parseObject(answer.body.toUtf8());
    if (!object.ok())
        return unreadable(object.failure().reason);
    const QJsonValue value = object.value().value(QStringLiteral("jwt_token"));
    if (value.isString()) {
        if (!fitsInHeader(value.toString()))
            return unreadable(QStringLiteral("\"jwt_token\" holds characters a header cannot carry"));
        *token = value.toString();
        return true;
    }
    if (nullAllowed && (value.isNull() || value.isUndefined())) {
        token->reset();
        return true;
    }
    return unreadable(QStringLiteral("\"jwt_token\" is not a string"));
}

QVariant AccountProvider::accountForViews() const {
    return m_account ? QVariant(m_account->toVariantMap()) : QVariant::fromValue(nullptr);
}
