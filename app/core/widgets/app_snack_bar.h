#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVariantAnimation;

// Kinds of snack bar; the look goes by the position (first to fourth).
enum class AppSnackBarType { success, warning, danger, info };
QString toString(AppSnackBarType type);  // "AppSnackBarType.success", …
QString typeName(AppSnackBarType type);  // "success", …

// The filled icon of a snack bar type, in its accent colour.
class SnackBarTypeIcon : public QWidget {
    Q_OBJECT
public:
    SnackBarTypeIcon(AppSnackBarType type, QColor color, int size, QWidget *parent = nullptr);
    AppSnackBarType type() const { return type_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppSnackBarType type_;
    QColor color_;
};

// The body of a snack bar: icon, title and, when not blank, the message; always left to right.
class AppSnackBarContent : public QWidget {
    Q_OBJECT
public:
    AppSnackBarContent(const QString &title, const std::optional<QString> &message, AppSnackBarType icon, QColor color, QWidget *parent = nullptr);
};

// One bar on screen: slides in at the top of its window, stays for the display time, slides out
// and reports closed() once. A drag upwards dismisses it.
class AppSnackBarView : public QWidget {
    Q_OBJECT
public:
    AppSnackBarView(QWidget *host, const QString &title, const std::optional<QString> &message, AppSnackBarType type);

    AppSnackBarType type() const { return type_; }
    QString title() const { return title_; }
    bool isClosing() const { return closing_; }
    void present();
    // Slides out, then closes.
    void requestClose();
    // Closes at once (a newer bar takes the place).
    void closeNow();
    QRect targetGeometry() const;
    // Where the card is now, in the window (the widget also holds its shadow).
    QRect cardGeometry() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishClose();
    void setSlide(double v);

    QPointer<QWidget> host_;
    QString title_;
    AppSnackBarType type_;
    QColor accent_;
    QTimer display_;
    QVariantAnimation *anim_ = nullptr;
    double slide_ = 1.0;
    bool closing_ = false;
    bool closedEmitted_ = false;
    int pressY_ = 0;
};

// The one channel for short feedback: a floating bar at the top of the window. It never stacks
// bars and drops a repeat of the bar on screen.
class AppSnackBar {
public:
    AppSnackBar() = delete;

    struct Timing {
        int displayMs = 3000;
        int animationMs = 1000;
        int guardMs = 3300;
    };
    static void setTiming(Timing timing) { timing_ = timing; }
    static Timing timing() { return timing_; }
    // The widget used when a call gives no context (the root view registers itself).
    static void setDefaultHost(QWidget *host) { defaultHost_ = host; }

    // Completes when the bar's lifetime has run out, or at once when nothing was shown.
    static QCoro::Task<void> show(QWidget *context, QString title, AppSnackBarType type, std::optional<QString> message = std::nullopt);
    static QCoro::Task<void> success(QString title, std::optional<QString> message = std::nullopt, QWidget *context = nullptr);
    static QCoro::Task<void> warning(QString title, std::optional<QString> message = std::nullopt, QWidget *context = nullptr);
    static QCoro::Task<void> danger(QString title, std::optional<QString> message = std::nullopt, QWidget *context = nullptr);
    static QCoro::Task<void> info(QString title, std::optional<QString> message = std::nullopt, QWidget *context = nullptr);

    static QString keyFor(AppSnackBarType type, const QString &title, const std::optional<QString> &message);
    static QColor accentFor(AppSnackBarType type);
    static QColor _backgroundFor(AppSnackBarType type);

    static bool isShowing() { return _showing; }
    static std::optional<QString> currentKey() { return _currentKey; }
    static int sequence() { return _sequence; }
    static AppSnackBarView *currentBar() { return current_; }

private:
    static QWidget *resolveHost(QWidget *context);
    static void clearState();

    static bool _showing;
    static std::optional<QString> _currentKey;
    static int _sequence;
    static Timing timing_;
    static QPointer<QWidget> defaultHost_;
    static QPointer<AppSnackBarView> current_;
};

// The older two-way entry: a danger bar when isError, else a success bar, with text as title.
void showFlushBarMessage(QWidget *context, const QString &text, bool isError = false);
