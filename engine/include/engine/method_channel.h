#pragma once

#include "engine/binary_messenger.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace engine {

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;   // on success
    QString code;     // on error
    QString message;  // on error
    QVariant details; // on error

    bool isSuccess() const { return kind == Kind::Success; }
    static MethodResponse success(QVariant v) { return {Kind::Success, std::move(v), {}, {}, {}}; }
    static MethodResponse error(QString c, QString m = {}, QVariant d = {})
    {
        return {Kind::Error, {}, std::move(c), std::move(m), std::move(d)};
    }
};

// The encoding of method calls and result envelopes over the standard message codec.
class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes);
    static QByteArray encodeSuccess(const QVariant &value);
    static QByteArray encodeError(const QString &code, const QString &message, const QVariant &details);
    // An absent reply is "not implemented"; a malformed one is an error "malformed_reply".
    static MethodResponse decodeResponse(const std::optional<QByteArray> &bytes);
};

// The answer handed to a method-call handler; the first call wins, later ones are ignored. A result
// dropped without an answer replies "not implemented".
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    void success(const QVariant &value = {}) const;
    void error(const QString &code, const QString &message = {}, const QVariant &details = {}) const;
    void notImplemented() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall &call, MethodResult result)>;

    MethodChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return name_; }
    void setMethodCallHandler(Handler handler);
    void invokeMethod(const QString &method, const QVariant &arguments,
                      std::function<void(MethodResponse)> onResponse = {});
    QCoro::Task<MethodResponse> invoke(QString method, QVariant arguments = {});

private:
    BinaryMessenger *messenger_;
    QString name_;
};

} // namespace engine
