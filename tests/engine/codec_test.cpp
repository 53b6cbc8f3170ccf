/*
 * Checks the binary form that QVariant values are encoded to and, separately, the message passing
 * built around it: a messenger that delivers bytes by channel name, and a method channel that
 * turns calls and answers into such messages. The codec tests call encode and decode directly and
 * need no event loop. The channel and messenger tests send first and then wait, because replies
 * arrive on a later turn of the event loop.
 */
#include "engine/method_channel.h"
#include "engine/standard_codec.h"

#include <QTest>
#include "support/eventually.h"

#include <gtest/gtest.h>

using engine::StandardMessageCodec;

TEST(StandardMessageCodec, RoundTripsEveryKindOfValue)
{
    // A map inside a map, with a list that ends in an invalid QVariant, so decoding has to recurse
    // and keep the null item in its place.
    const QVariantMap nested{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("n"), 7}, {QStringLiteral("l"), QVariantList{1, QStringLiteral("x"), QVariant()}}}}};
    const QList<QVariant> cases = {
        QVariant(),
        true,
        false,
        0,
        -1,
        std::numeric_limits<int>::max(),
        QVariant::fromValue<qlonglong>(std::numeric_limits<qlonglong>::max()),
        QVariant::fromValue<qlonglong>(std::numeric_limits<qlonglong>::min()),
        3.25,
        -0.0,
        QString(),
        QStringLiteral("صيدلية كافيلو – eczane"),
        QString(300, QChar(u'ع')), // size needs the two-byte form
        QByteArray("\x00\x01\xff", 3),
        QVariantList{1, 2.5, QStringLiteral("a"), QVariantList{}},
        nested,
    };
    for (const QVariant &value : cases) {
        bool ok = false;
        const QVariant back = StandardMessageCodec::decode(StandardMessageCodec::encode(value), &ok);
        ASSERT_TRUE(ok) << value.typeName();
        // The type is compared as well as the value, because QVariant equality converts between
        // numeric types: an int 7 that came back as a qlonglong 7 would still pass the comparison
        // below.
        EXPECT_EQ(back.typeId(), value.isValid() ? value.typeId() : QMetaType::UnknownType) << value.typeName();
        EXPECT_EQ(back, value) << value.typeName();
    }
}

TEST(StandardMessageCodec, KnownWireForm)
{
    // 2.0 is a double aligned to 8 bytes after its type byte; small sizes take one byte.
    EXPECT_EQ(StandardMessageCodec::encode(2.0).toHex(), QByteArray("0600000000000000" "0000000000000040"));
    // Type byte 07, size 02, then the two characters as 68 69.
    EXPECT_EQ(StandardMessageCodec::encode(QStringLiteral("hi")).toHex(), QByteArray("07026869"));
    // The eight bytes of the integer follow the type byte at once, lowest byte first; unlike the
    // double above, there is no padding.
    EXPECT_EQ(StandardMessageCodec::encode(QVariant::fromValue<qlonglong>(5)).toHex(), QByteArray("040500000000000000"));
}

// The ok flag is what tells a failure from a decoded null: an invalid QVariant is also a
// legitimate value, which the round trip above decodes with ok true.
TEST(StandardMessageCodec, RejectsMalformedInput)
{
    const QList<QByteArray> bad = {
        QByteArray(),
        QByteArray::fromHex("07"),        // string without size
        QByteArray::fromHex("0705616263"), // size beyond the end
        QByteArray::fromHex("0c05"),      // list of five with no items
        QByteArray::fromHex("63"),        // unknown type
        QByteArray::fromHex("0000"),      // trailing bytes
        QByteArray::fromHex("0dffffffff7f"), // huge map size
    };
    for (const QByteArray &b : bad) {
        // Starts out true, so the check below passes only if decode itself clears it.
        bool ok = true;
        EXPECT_FALSE(StandardMessageCodec::decode(b, &ok).isValid());
        EXPECT_FALSE(ok) << b.toHex().constData();
    }
}

// host and app are two channels with the same name on one messenger, so a call made through app
// reaches the handler set on host.
TEST(MethodChannel, CallReachesHandlerAndAnswersOnce)
{
    engine::BinaryMessenger messenger;
    engine::MethodChannel host(&messenger, QStringLiteral("kavelo/test"));
    host.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == QLatin1String("echo")) {
            result.success(call.arguments);
            result.error(QStringLiteral("late")); // ignored: the first answer wins
        } else if (call.method == QLatin1String("fail")) {
            result.error(QStringLiteral("bad"), QStringLiteral("went wrong"), 42);
        }
        // any other method: the result is dropped, which answers "not implemented"
    });

    engine::MethodChannel app(&messenger, QStringLiteral("kavelo/test"));
    QList<engine::MethodResponse> got;
    const QVariantMap args{{QStringLiteral("path"), QStringLiteral("C:/صيدلية")}};
    app.invokeMethod(QStringLiteral("echo"), args, [&](engine::MethodResponse r) { got << r; });
    app.invokeMethod(QStringLiteral("fail"), {}, [&](engine::MethodResponse r) { got << r; });
    app.invokeMethod(QStringLiteral("other"), {}, [&](engine::MethodResponse r) { got << r; });
    // No handler is registered under this name, yet the caller still gets an answer,
    // NotImplemented.
    engine::MethodChannel nobody(&messenger, QStringLiteral("kavelo/none"));
    nobody.invokeMethod(QStringLiteral("x"), {}, [&](engine::MethodResponse r) { got << r; });
    EXPECT_TRUE(got.isEmpty()); // never answered re-entrantly
    ASSERT_EVENTUALLY((got.size()) == (4));

    // The indexes rely on the answers arriving in the order of the calls: echo, fail, other, then
    // the channel without a handler.
    EXPECT_EQ(got[0].kind, engine::MethodResponse::Kind::Success);
    EXPECT_EQ(got[0].value, QVariant(args));
    EXPECT_EQ(got[1].kind, engine::MethodResponse::Kind::Error);
    EXPECT_EQ(got[1].code, QStringLiteral("bad"));
    EXPECT_EQ(got[1].message, QStringLiteral("went wrong"));
    EXPECT_EQ(got[1].details, QVariant(42));
    EXPECT_EQ(got[2].kind, engine::MethodResponse::Kind::NotImplemented);
    EXPECT_EQ(got[3].kind, engine::MethodResponse::Kind::NotImplemented);
}

TEST(BinaryMessenger, EachSideOwnsItsCopy)
{
    engine::BinaryMessenger messenger;
    QByteArray received;
    messenger.setMessageHandler(QStringLiteral("c"), [&](const QByteArray &m, engine::BinaryReply reply) {
        received = m;
        reply(QByteArray("ok"));
    });
    QByteArray message("hello");
    std::optional<QByteArray> answer;
    messenger.send(QStringLiteral("c"), message, [&](std::optional<QByteArray> r) { answer = r; });
    // Delivery is still pending here, so the handler sees "hello" only if this write does not
    // reach the bytes already sent.
    message[0] = 'j'; // the sender changes its buffer after sending
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_EQ(received, QByteArray("hello"));
    EXPECT_NE(received.constData(), message.constData());
    EXPECT_EQ(*answer, QByteArray("ok"));
}
