/*
 * Sends HTTP requests through Qt as coroutines and turns the outcome into an HttpResponse or an
 * HttpError. A caller builds options with prepare and passes them to fetch, which runs the request
 * stages, calls send, and then runs the response stages or the error stages. Inside send, timers,
 * the size limit and the cancel token can each abort the reply, and a small shared record tells
 * afterwards whether one of the first two did it. Defaults are copied into the options, so
 * changing them later leaves prepared requests as they are.
 */
#include "core/api_helper/http_client.h"

#include "core/api_helper/cancel_token.h"
#include "core/utils/json_qt.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

const char *typeName(HttpError::Type type)
{
    switch (type) {
    case HttpError::Type::ConnectionTimeout:
        return "connection timeout";
    case HttpError::Type::SendTimeout:
        return "send timeout";
    case HttpError::Type::ReceiveTimeout:
        return "receive timeout";
    case HttpError::Type::BadCertificate:
        return "bad certificate";
    case HttpError::Type::BadResponse:
        return "bad response";
    case HttpError::Type::Cancel:
        return "cancelled";
    case HttpError::Type::ConnectionError:
        return "connection error";
    case HttpError::Type::Unknown:
        return "unknown";
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new type is left out.
    return "unknown";
}

// Serves both query values and the plain fields of a multipart form, so a change here alters both
// encodings.
QString queryValueText(const nlohmann::ordered_json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return JsonQt::textForm(value);
}

// An array repeats its key and a null member is left out: {"f":[true,false],"x":null} gives
// "f=true&f=false". An empty array adds nothing, but a null inside an array still yields a part.
// Members keep the order in which they were inserted.
QString encodeQuery(const nlohmann::ordered_json &query)
{
    QStringList parts;
    // Covers joinUrl's default query, which is a JSON null and not an empty object.
    if (!query.is_object())
        return QString();
    for (auto it = query.begin(); it != query.end(); ++it) {
        const QString key = QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(it.key())));
        if (it->is_null())
            continue;
        if (it->is_array()) {
            for (const auto &e : *it)
                parts << key + QLatin1Char('=') + QString::fromUtf8(QUrl::toPercentEncoding(queryValueText(e)));
        } else {
            parts << key + QLatin1Char('=') + QString::fromUtf8(QUrl::toPercentEncoding(queryValueText(*it)));
        }
    }
    return parts.join(QLatin1Char('&'));
}

bool is2xx(int status)
{
    return status >= 200 && status <= 299;
}

// The body is parsed only when the content type mentions "json", which also matches
// "application/problem+json". A body that fails to parse comes back as text, so callers must check
// the type before reading members. Going through QString replaces invalid UTF-8, which keeps the
// stored string valid.
nlohmann::ordered_json decodeBody(const QByteArray &raw, const QString &contentType)
{
    if (raw.isEmpty())
        return nullptr;
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        if (auto parsed = JsonQt::parse(raw))
            return *parsed;
    }
    return QString::fromUtf8(raw).toStdString();
}

// Records why the client itself aborted a reply. Qt reports OperationCanceledError for any abort,
// so without this record a time-out could not be told from a cancellation.
struct Watch {
    std::optional<HttpError::Type> timedOut;
    bool tooLarge = false;
};

} // namespace

QString RequestOptions::url() const
{
    return HttpClient::joinUrl(baseUrl, path, queryParameters);
}

HttpError::HttpError(Type type, RequestOptions request, std::optional<HttpResponse> response, QString message)
    : type(type), request(std::move(request)), response(std::move(response)), message(std::move(message))
{
    // The parameter of the same name was moved from in the initialiser list, so the text has to be
    // read from the member.
    what_ = std::string("HttpError (") + typeName(type) + "): " + this->message.toStdString();
}

// The default stages change nothing, so a subclass overrides just the hooks it needs; co_return is
// what makes the empty body a coroutine.
QCoro::Task<void> Interceptor::onRequest(RequestOptions &)
{
    co_return;
}

QCoro::Task<void> Interceptor::onResponse(const RequestOptions &, HttpResponse &)
{
    co_return;
}

QCoro::Task<void> Interceptor::onError(HttpError &)
{
    co_return;
}

HttpClient::HttpClient(QObject *parent) : QObject(parent), nam_(new QNetworkAccessManager(this))
{
    // A 3xx answer is not followed. It reaches send as an ordinary status and fails there as a
    // BadResponse unless acceptEveryStatus is set.
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

HttpClient &HttpClient::shared()
{
    // The network manager belongs to the thread that makes the first call, so requests must be
    // made from that thread.
    static HttpClient *client = new HttpClient; // lives for the whole process
    return *client;
}

QString HttpClient::joinUrl(const QString &base, const QString &path, const nlohmann::ordered_json &query)
{
    QString url;
    if (path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:"))) {
        url = path;
    } else {
        url = base + path;
        const int first = url.indexOf(QLatin1String(":/"));
        if (first >= 0 && url.indexOf(QLatin1String(":/"), first + 1) < 0) {
            QString head = url.left(first + 2);
            QString tail = url.mid(first + 2);
            // One pass is not enough: "///" becomes "//" first and "/" only in the next round.
            while (tail.contains(QLatin1String("//")))
                tail.replace(QLatin1String("//"), QLatin1String("/"));
            url = head + tail;
        }
    }
    const QString q = encodeQuery(query);
    // A path may already carry a query, in which case the parameters are appended with "&".
    if (!q.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + q;
    return url;
}

RequestOptions HttpClient::prepare(QString method, QString path, HttpHeaders extraHeaders) const
{
    RequestOptions o;
    o.method = std::move(method);
    o.path = std::move(path);
    o.baseUrl = options_.baseUrl;
    o.headers = options_.headers;
    // Keys are compared with case, so "accept" does not replace a default "Accept" here. Both
    // entries stay, and send sets the later one in key order last, which wins.
    for (auto it = extraHeaders.begin(); it != extraHeaders.end(); ++it)
        o.headers.insert(it.key(), it.value());
    o.connectTimeoutMs = options_.connectTimeoutMs;
    o.sendTimeoutMs = options_.sendTimeoutMs;
    o.receiveTimeoutMs = options_.receiveTimeoutMs;
    return o;
}

// Stages run in the order they were added. The request stages run outside the try block, so what
// they throw goes straight to the caller without onError; an HttpError from send or from a
// response stage does pass through onError. The options are held by value here, which keeps the
// reference taken by send valid across its waits.
QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options)
{
    // Copies keep the stages alive should one be removed while a request runs.
    const auto stages = interceptors_;
    for (const auto &stage : stages)
        co_await stage->onRequest(options);

    // co_await is not allowed in a catch handler, so the error is carried out of it before the
    // error stages run.
    std::optional<HttpError> error;
    try {
        HttpResponse response = co_await send(options);
        for (const auto &stage : stages)
            co_await stage->onResponse(options, response);
        co_return response;
    } catch (const HttpError &e) {
        error = e;
    }
    for (const auto &stage : stages)
        co_await stage->onError(*error);
    // Stages get the error by reference, so the caller sees what they changed in it. A stage that
    // throws ends the loop, and its own exception is what arrives.
    throw *error;
}

QCoro::Task<HttpResponse> HttpClient::send(const RequestOptions &options)
{
    const QUrl url(options.url());
    if (!url.isValid() || url.scheme().isEmpty())
        throw HttpError(HttpError::Type::Unknown, options, std::nullopt, QStringLiteral("Invalid address: ") + options.url());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (auto it = options.headers.begin(); it != options.headers.end(); ++it) {
        if (options.isFormData && it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
            continue; // the multipart body sets its own, with the boundary
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }

    const QByteArray verb = options.method.toUpper().toUtf8();
    QNetworkReply *reply = nullptr;
    if (options.isFormData) {
        // Nothing owns the multipart body until a reply exists, so the failure path below must
        // delete it; after sending, the reply becomes its parent.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        if (options.data && options.data->is_object()) {
            for (auto it = options.data->begin(); it != options.data->end(); ++it) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(QString::fromStdString(it.key())));
                part.setBody(queryValueText(*it).toUtf8());
                multi->append(part);
            }
        }
        for (auto it = options.files.begin(); it != options.files.end(); ++it) {
            QHttpPart part;
            QString fileName = it->fileName;
            if (fileName.isEmpty() && !it->filePath.isEmpty())
                fileName = QFileInfo(it->filePath).fileName();
            // A quote inside the name would end the quoted filename parameter early.
            fileName.replace(QLatin1Char('"'), QLatin1Char('_'));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(it.key(), fileName));
            part.setHeader(QNetworkRequest::ContentTypeHeader, it->contentType);
            if (!it->filePath.isEmpty()) {
                // setBodyDevice does not take ownership. As a child of the multipart body the file
                // stays open while it is uploaded and goes away with it.
                auto *file = new QFile(it->filePath, multi);
                if (!file->open(QIODevice::ReadOnly)) {
                    delete multi;
                    throw HttpError(HttpError::Type::Unknown, options, std::nullopt,
                                    QStringLiteral("File cannot be read: ") + it->filePath);
                }
                part.setBodyDevice(file);
            } else {
                part.setBody(it->bytes);
            }
            multi->append(part);
        }
        reply = nam_->sendCustomRequest(request, verb, multi);
        multi->setParent(reply);
    } else if (options.data) {
        if (!request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "application/json");
        // The replace handler puts a substitute character for invalid UTF-8, where the default
        // handler would throw.
        const QByteArray body = QByteArray::fromStdString(
            options.data->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        reply = nam_->sendCustomRequest(request, verb, body);
    } else if (verb == "GET") {
        reply = nam_->get(request);
    } else if (verb == "HEAD") {
        reply = nam_->head(request);
    } else if (verb == "DELETE") {
        reply = nam_->deleteResource(request);
    } else if (verb == "POST" || verb == "PUT" || verb == "PATCH") {
        // Without a body: say so with Content-Length 0, or the server waits for one.
        reply = nam_->sendCustomRequest(request, verb, QByteArray());
    } else {
        reply = nam_->sendCustomRequest(request, verb);
    }

    auto watch = std::make_shared<Watch>();
    QPointer<QNetworkReply> guard(reply);
    // The first timer to expire wins. The type is stored before abort, because abort emits
    // finished and may resume send, which reads the record.
    auto expire = [watch, guard](HttpError::Type type) {
        if (!watch->timedOut && guard) {
            watch->timedOut = type;
            guard->abort();
        }
    };
    auto makeTimer = [reply, expire](int ms, HttpError::Type type) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setInterval(ms);
        QObject::connect(timer, &QTimer::timeout, reply, [expire, type] { expire(type); });
        return timer;
    };
    QTimer *connectTimer = makeTimer(options.connectTimeoutMs, HttpError::Type::ConnectionTimeout);
    QTimer *sendTimer = makeTimer(options.sendTimeoutMs, HttpError::Type::SendTimeout);
    QTimer *receiveTimer = makeTimer(options.receiveTimeoutMs, HttpError::Type::ReceiveTimeout);
    // An interval of 0 or less switches that phase's limit off; start on a running timer restarts
    // it.
    auto armed = [](QTimer *t) {
        if (t->interval() > 0)
            t->start();
    };
    // Each sign of data restarts the receive timer, so it limits silence and not the whole
    // download. Nothing is read before the end, so bytesAvailable is the size received so far.
    auto received = [=] {
        connectTimer->stop();
        sendTimer->stop();
        armed(receiveTimer);
        if (guard && guard->bytesAvailable() > kMaxAnswerBytes && !watch->tooLarge) {
            watch->tooLarge = true;
            guard->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [=](qint64 sent, qint64) {
        if (sent > 0) {
            connectTimer->stop();
            armed(sendTimer);
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [=] {
        connectTimer->stop();
        sendTimer->stop();
        armed(receiveTimer);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, received);
    // The total is the announced length, or -1 when unknown, so an oversized answer can be refused
    // before its body has arrived.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [=](qint64 got, qint64 total) {
        received();
        if ((got > kMaxAnswerBytes || total > kMaxAnswerBytes) && !watch->tooLarge && guard) {
            watch->tooLarge = true;
            guard->abort();
        }
    });
    armed(connectTimer);
    // A token cancelled earlier will not signal again for this request, so its state is checked
    // before connecting.
    if (options.cancelToken) {
        if (options.cancelToken->isCancelled())
            reply->abort();
        else
            QObject::connect(options.cancelToken.get(), &CancelToken::cancelled, reply, [guard] {
                if (guard)
                    guard->abort();
            });
    }

    // The abort above may already have finished the reply; waiting for a signal that has passed
    // would never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);

    connectTimer->stop();
    sendTimer->stop();
    receiveTimer->stop();
    // Deletion waits for the event loop and no co_await follows, so the reply can still be read
    // below.
    reply->disconnect();
    reply->deleteLater();

    // These checks come before the network error, which after an abort would read as Cancel.
    if (watch->timedOut)
        throw HttpError(*watch->timedOut, options, std::nullopt, QString::fromUtf8(typeName(*watch->timedOut)));
    if (watch->tooLarge)
        throw HttpError(HttpError::Type::Unknown, options, std::nullopt, QStringLiteral("The answer is too large"));

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    const QNetworkReply::NetworkError err = reply->error();
    const int code = static_cast<int>(err);
    // Qt numbers network and proxy errors below 200 and derives the higher ones from the answer. A
    // 404 sets ContentNotFoundError, 203, and is therefore handled by its status further down.
    const bool transport = err != QNetworkReply::NoError && (code < 200);
    // A transport error after a 2xx status means the body broke off, so the partial answer is not
    // returned. With another status, the status decides the outcome.
    if (transport && (status == 0 || is2xx(status))) {
        HttpError::Type type = HttpError::Type::ConnectionError;
        if (err == QNetworkReply::SslHandshakeFailedError)
            type = HttpError::Type::BadCertificate;
        else if (err == QNetworkReply::OperationCanceledError)
            type = HttpError::Type::Cancel;
        throw HttpError(type, options, std::nullopt, reply->errorString());
    }
    if (status == 0)
        throw HttpError(HttpError::Type::Unknown, options, std::nullopt, reply->errorString());

    HttpResponse response;
    response.statusCode = status;
    // Header names are stored as Qt reports them in a map that compares case, so a lookup must use
    // the same spelling.
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    response.rawBody = reply->readAll();
    response.data = decodeBody(response.rawBody, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (!is2xx(status) && !options.acceptEveryStatus) {
        const QString message = QStringLiteral("The server answered with status %1").arg(status);
        // The answer travels inside the error, so stages and callers can read the server's body.
        throw HttpError(HttpError::Type::BadResponse, options, std::move(response), message);
    }
    co_return response;
}
