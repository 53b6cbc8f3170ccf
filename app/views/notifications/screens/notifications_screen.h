#pragma once

#include "models/notifications/app_notification.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Header;
class ClampedLabel;
class ColorDot;
class NotificationsController;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// One notification of the feed: type badge, title with its age and unread dot, the text in at most
// three lines (or all of them once opened). Kept by the notification's id while the list changes.
class _NotificationTile : public QWidget {
    Q_OBJECT
public:
    _NotificationTile(AppNotification notification, QString languageCode, std::function<void()> onTap,
                      QWidget *parent = nullptr);

    const AppNotification &notification() const { return notification_; }
    // Re-renders only when the notification changed.
    void setNotification(const AppNotification &notification);
    bool expanded() const { return _expanded; }
    bool bodyOverflows() const { return _bodyOverflows; }
    int renderCount() const { return renders_; }

    void _handleTap();
    void _toggle();

    static QString _typeIcon(const QString &type);
    static QColor _typeColor(const QString &type);
    // The age of a time at "now", in the active language.
    static QString _relativeTime(const QDateTime &time, const QDateTime &now);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void render();
    void measureBody();

    AppNotification notification_;
    QString languageCode_;
    std::function<void()> onTap_;
    bool _expanded = false;
    bool _bodyOverflows = false;
    int renders_ = 0;
    QVBoxLayout *column_ = nullptr;
    QWidget *badge_ = nullptr;
    QLabel *adminPill_ = nullptr;
    QLabel *sender_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *age_ = nullptr;
    ColorDot *dot_ = nullptr;
    ClampedLabel *body_ = nullptr;
    QPushButton *seeMore_ = nullptr;
    struct Measure {
        QString text;
        int width = -1;
        bool expanded = false;
        const QWidget *body = nullptr;
        bool operator==(const Measure &) const = default;
    };
    Measure measured_;
};

// The in-app notification feed of the signed-in user for the selected pharmacy, grouped by day,
// with the unread count and "Mark all read".
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget *parent = nullptr);

    // The day heading of a time at "now": "Today", "Yesterday" or the date; none without a time.
    static std::optional<QString> _dayLabel(const std::optional<QDateTime> &time, const QDateTime &now);
    // The entries in order: a day label (text) or a notification.
    struct Entry {
        std::optional<QString> label;
        std::optional<AppNotification> notification;
    };
    static QList<Entry> _buildEntries(const QList<AppNotification> &notifications, const QDateTime &now);

    _NotificationTile *tileFor(const QString &id) const { return tiles_.value(id); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void _body();
    void rebuildList();
    // Lays out the entries from laidOut_ on, within one turn's time (see rebuildList).
    void layOutMore();
    static QString keyOf(const Entry &entry);
    void arrangeBars();
    QString _lang() const;
    NotificationsController *_controller() const;

    QPointer<NotificationsController> controller_;
    Header *header_ = nullptr;
    QWidget *narrowBar_ = nullptr;
    QPushButton *narrowMarkAll_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QWidget *listPage_ = nullptr;
    QWidget *titleRow_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *unreadPill_ = nullptr;
    QPushButton *markAll_ = nullptr;
    QScrollArea *_scrollController = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QList<QWidget *> separators_;
    QHash<QString, _NotificationTile *> tiles_;
    // The entries the list shows (or is laying out), their keys, how many stand in the column.
    QList<Entry> entries_;
    QStringList entryKeys_;
    int laidOut_ = 0;
    int layoutRound_ = 0;
    bool previousWasTile_ = false;
    QWidget *emptyPage_ = nullptr;
    QWidget *errorPage_ = nullptr;
    QLabel *errorLabel_ = nullptr;
    QWidget *loadingPage_ = nullptr;
};
