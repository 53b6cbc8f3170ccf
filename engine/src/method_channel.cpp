#include "engine/method_channel.h"

#include "engine/standard_codec.h"

#include <QCoroSignal>
#include <QPointer>

namespace engine {

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    StandardMessageCodec::writeValue(out, call.method);
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray &bytes)
{
    qsizetype pos = 0;
    QVariant method, args;
    if (!StandardMessageCodec::readValue(bytes, pos, method) || method.typeId() != QMetaType::QString)
        return std::nullopt;
    if (!StandardMessageCodec::readValue(bytes, pos, args) || pos != bytes.size())
        return std::nullopt;
    return MethodCall{method.toString(), args};
}

QByteArray StandardMethodCodec::encodeSuccess(const QVariant &value)
{
    QByteArray out(1, '\0');
    StandardMessageCodec::writeValue(out, value);
    return out;
}

QByteArray StandardMethodCodec::encodeError(const QString &code, const QString &message,
                                            const QVariant &details)
{
    QByteArray out(1, '\1');
    StandardMessageCodec::writeValue(out, code);
    StandardMessageCodec::writeValue(out, message.isNull() ? QVariant() : QVariant(message));
    StandardMessageCodec::writeValue(out, details);
    return out;
}

MethodResponse StandardMethodCodec::decodeResponse(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    qsizetype pos = 1;
    const char tag = bytes->at(0);
    if (tag == 0) {
        QVariant value;
        if (StandardMessageCodec::readValue(*bytes, pos, value) && pos == bytes->size())
            return MethodResponse::success(value);
    } else if (tag == 1) {
        QVariant code, message, details;
        if (StandardMessageCodec::readValue(*bytes, pos, code)
            && StandardMessageCodec::readValue(*bytes, pos, message)
            && StandardMessageCodec::readValue(*bytes, pos, details) && pos == bytes->size())
            return MethodResponse::error(code.toString(), message.toString(), details);
    }
    return MethodResponse::error(QStringLiteral("malformed_reply"), QStringLiteral("The reply could not be decoded."));
}

struct MethodResult::State {
    BinaryReply reply;
    bool answered = false;
    ~State()
    {
        if (!answered && reply)
            reply(std::nullopt);
    }
};

MethodResult::MethodResult(BinaryReply reply) : state_(std::make_shared<State>())
{
    state_->reply = std::move(reply);
}

void MethodResult::success(const QVariant &value) const
{
    if (state_->answered)
        return;
    state_->answered = true;
    if (state_->reply)
        state_->reply(StandardMethodCodec::encodeSuccess(value));
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    if (state_->answered)
        return;
    state_->answered = true;
    if (state_->reply)
        state_->reply(StandardMethodCodec::encodeError(code, message, details));
}

void MethodResult::notImplemented() const
{
    if (state_->answered)
        return;
    state_->answered = true;
    if (state_->reply)
        state_->reply(std::nullopt);
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name)
    : messenger_(messenger), name_(std::move(name))
{
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const QByteArray &message, BinaryReply reply) {
        const auto call = StandardMethodCodec::decodeMethodCall(message);
        MethodResult result(std::move(reply));
        if (!call) {
            result.error(QStringLiteral("malformed_call"), QStringLiteral("The method call could not be decoded."));
            return;
        }
        handler(*call, result);
    });
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 std::function<void(MethodResponse)> onResponse)
{
    messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}),
                     [onResponse = std::move(onResponse)](std::optional<QByteArray> reply) {
                         if (onResponse)
                             onResponse(StandardMethodCodec::decodeResponse(reply));
                     });
}

namespace {
// Carries one response from a callback to an awaiting coroutine.
class ResponseSink : public QObject {
    Q_OBJECT
public:
    MethodResponse response;
    bool done = false;
signals:
    void finished();
};
} // namespace

QCoro::Task<MethodResponse> MethodChannel::invoke(QString method, QVariant arguments)
{
    auto sink = std::make_unique<ResponseSink>();
    QPointer<ResponseSink> guard(sink.get());
    invokeMethod(method, arguments, [guard](MethodResponse r) {
        if (!guard)
            return;
        guard->response = std::move(r);
        guard->done = true;
        emit guard->finished();
    });
    if (!sink->done)
        co_await qCoro(sink.get(), &ResponseSink::finished);
    co_return sink->response;
}

} // namespace engine

#include "method_channel.moc"
