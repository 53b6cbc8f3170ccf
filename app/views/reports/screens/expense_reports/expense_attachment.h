#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Where the picture of an expense's attachment text comes from, in this order: a blank text has
// none; a text starting with "http://" or "https://" (any letter case) is a web address; otherwise the
// text after its last "," is strict Base64 of the picture; when that does not decode, the text is a
// path on the server, read from the origin of the API's base address (scheme, host and port) and
// unavailable without one.
struct ExpenseAttachmentSource {
    enum class Kind { none, remote, inlineData, unavailable };
    Kind kind = Kind::none;
    QUrl url;
    QByteArray data;

    static bool isRemote(const QString &text);
    // Strict Base64 of the part after the last ","; none when it does not decode (or decodes to nothing).
    static std::optional<QByteArray> decodeInline(const QString &text);
    // The server address of a path: the origin of the base address and the path (with a "/" put in
    // front when it has none); none without a base address, or when the result would leave the API's
    // scheme, host or port.
    static std::optional<QUrl> serverUrl(const QString &path, const QString &apiBaseUrl);
    static ExpenseAttachmentSource resolve(const QString &text, const QString &apiBaseUrl);
};

// The one loader of expense attachment pictures: each text is decoded or fetched once and kept as a
// small thumbnail (a cache by text: short texts by themselves, long ones, such as inline pictures,
// by a digest worked out on a worker thread); decoding runs on a worker thread too. Web pictures come through a
// plain network manager of its own (never the signed-in client, so no token or pharmacy header
// goes out): http(s) only, no redirects, bodies up to 8 MB, a 10 s time-out, decoded under an
// allocation limit. Any failure gives no picture.
class ExpenseAttachmentLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QImage> &)>;
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kTimeoutMs = 10'000;
    static constexpr int kAllocationLimitMb = 64;
    static constexpr int kThumbnailPx = 128;
    // Texts up to this length are their own key; longer ones are keyed by their digest.
    static constexpr int kPlainKeyLength = 1024;
    // Past this many pictures the finished ones are dropped.
    static constexpr int kMaxEntries = 4096;

    static ExpenseAttachmentLoader &instance();

    // Calls done later, on the event loop and while context lives, with the thumbnail or none.
    void load(const QString &text, QObject *context, Done done);
    // Whether a short text's picture is known (loaded or failed) and what it is; none for a long text.
    std::optional<std::optional<QImage>> cached(const QString &text) const;
    // The picture's bytes cut to a square thumbnail covering kThumbnailPx, or none when they are no picture.
    static std::optional<QImage> thumbnail(const QByteArray &bytes);

    int networkRequests() const { return requests_; }
    int decodes() const { return decodes_; }
    // Forgets every picture and closes the network connections.
    void clearForTests();

private:
    ExpenseAttachmentLoader();
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    struct Entry {
        bool finished = false;
        std::optional<QImage> image;
        QList<Waiter> waiters;
    };
    void attach(const QString &key, const QString &text, Waiter waiter);
    void start(const QString &key, const QString &text);
    void decodeLater(const QString &key, QByteArray bytes);
    void fetch(const QString &key, const QUrl &url);
    void finish(const QString &key, const std::optional<QImage> &image);
    QNetworkAccessManager *network();

    QHash<QString, Entry> entries_;
    QPointer<QNetworkAccessManager> network_;
    int requests_ = 0;
    int decodes_ = 0;
    quint64 epoch_ = 0;
};

// The thumbnail of an attachment, cropped to cover, with rounded corners: 64 × 64, or the cell's
// height where the cell is lower, at the start of the cell it covers; "-" when the picture cannot be
// shown.
class ExpenseAttachmentThumbnail : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };
    explicit ExpenseAttachmentThumbnail(const QString &text, QWidget *parent = nullptr);
    State state() const { return state_; }
    // As large as the table cell it stands in (the table bounds it by the cell).
    QSize sizeHint() const override { return {4096, 4096}; }
    // The picture's square in a box of that size.
    static QRect pictureRect(const QRect &box, Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setImage(const std::optional<QImage> &image);
    State state_ = State::loading;
    QImage image_;
};
