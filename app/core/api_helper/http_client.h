#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class CancelToken;

using HttpHeaders = QMap<QString, QString>;

// A file part of a multipart form: the file at filePath, or the given bytes.
struct FormFile {
    QString filePath;
    QByteArray bytes;
    QString fileName;
    QString contentType = QStringLiteral("application/octet-stream");
};

// One request as the stages see it; stages may change it before it is sent.
struct RequestOptions {
    using Json = nlohmann::ordered_json;

    QString method = QStringLiteral("GET");
    QString path;
    QString baseUrl;
    Json queryParameters = Json::object();
    HttpHeaders headers;
    std::optional<Json> data;       // the JSON body
    bool isFormData = false;        // send data (a map) and files as multipart/form-data
    QMap<QString, FormFile> files;  // file parts of a multipart form
    int connectTimeoutMs = 15000;
    int sendTimeoutMs = 30000;
    int receiveTimeoutMs = 30000;
    // Every status counts as an answer: it passes the response stage, never the error stage.
    bool acceptEveryStatus = false;
    // When it fires, the request is aborted and fails with a cancellation.
    std::shared_ptr<CancelToken> cancelToken;
    // The session generation the request belongs to (see SessionContext); the request stage sets it
    // when the caller did not. A 401 to a request of a session that has ended is that request's own
    // failure, never the end of the session signed in now.
    std::optional<quint64> sessionGeneration;

    // The full address: base and path joined, then the query parameters.
    QString url() const;
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    nlohmann::ordered_json data; // decoded body: JSON when the answer says so, else text; null when empty
    QByteArray rawBody;
};

// An error of the HTTP client: a transport failure, a time-out, or a status outside 200 to 299.
class HttpError : public std::exception {
public:
    enum class Type { ConnectionTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancel, ConnectionError, Unknown };

    HttpError(Type type, RequestOptions request, std::optional<HttpResponse> response, QString message);
    const char *what() const noexcept override { return what_.c_str(); }

    Type type;
    RequestOptions request;
    std::optional<HttpResponse> response; // present when an answer arrived
    QString message;

private:
    std::string what_;
};

// A request stage: sees every request before it is sent, every answer and every error before the
// caller does.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<void> onRequest(RequestOptions &options);
    virtual QCoro::Task<void> onResponse(const RequestOptions &options, HttpResponse &response);
    virtual QCoro::Task<void> onError(HttpError &error);
};

// The shared HTTP client of the REST server: base address, default headers, per-phase time-outs
// (connect, send, receive, each restarted by progress), no redirects, 2xx only.
class HttpClient : public QObject {
    Q_OBJECT
public:
    struct BaseOptions {
        QString baseUrl;
        HttpHeaders headers{{QStringLiteral("Accept-Language"), QStringLiteral("ar")},
                            {QStringLiteral("Accept"), QStringLiteral("application/json")}};
        int connectTimeoutMs = 15000;
        int sendTimeoutMs = 30000;
        int receiveTimeoutMs = 30000;
    };

    // Answers larger than this are refused (as an unknown error) instead of filling memory.
    static constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // The one instance of the process, created on first use.
    static HttpClient &shared();

    BaseOptions &options() { return options_; }
    // Replaces the default headers as a whole.
    void setDefaultHeaders(HttpHeaders headers) { options_.headers = std::move(headers); }
    void addInterceptor(std::shared_ptr<Interceptor> interceptor) { interceptors_.push_back(std::move(interceptor)); }
    // Requests under way keep the stages they started with.
    void removeInterceptor(const std::shared_ptr<Interceptor> &interceptor) { std::erase(interceptors_, interceptor); }
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const { return interceptors_; }

    // Options for a request with the current defaults; extra headers are merged over the defaults.
    RequestOptions prepare(QString method, QString path, HttpHeaders extraHeaders = {}) const;

    // Runs the stages, sends, and returns the answer; throws HttpError.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

    // Base and path joined as text: "//" after the scheme reduced to "/" when the text holds ":/"
    // exactly once; an absolute "http:"/"https:" path is used unchanged; then the query.
    static QString joinUrl(const QString &base, const QString &path, const nlohmann::ordered_json &query = {});

private:
    // The options are the caller's, who awaits the answer: not copied (a body may be large).
    QCoro::Task<HttpResponse> send(const RequestOptions &options);

    BaseOptions options_;
    std::vector<std::shared_ptr<Interceptor>> interceptors_;
    QNetworkAccessManager *nam_;
};
