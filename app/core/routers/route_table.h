#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;

// Every screen that can be opened by name. A name maps to the screen class it opens; the screen is
// built by the builder its owner installs, and until then the name opens the unknown-route page.
class RouteTable {
public:
    RouteTable() = delete;
    using Builder = std::function<QWidget *(const QVariantMap &arguments)>;
    struct Entry {
        QString routeName;
        QString screenClass;
    };

    static const QList<Entry> &entries();
    static QStringList routeNames();
    static bool contains(const QString &routeName);
    // The screen class a route opens (empty for names not in the table).
    static QString screenClassOf(const QString &routeName);
    // Installs the builder of a route's screen; names not in the table are refused.
    static bool setScreen(const QString &routeName, Builder builder);
    static bool hasScreen(const QString &routeName);
    // What every route's screen opens inside (the shell installs its organisation gate); unset, the
    // bare screen.
    static std::function<QWidget *(QWidget *screen)> &screenGate();
    // The bar the unknown-route page stands under (the shell installs its header); unset or null, none.
    static std::function<QWidget *(QWidget *parent)> &unknownRouteHeader();
};

// The screen of the route inside the installed gate (the shell's organisation gate); never fails.
QWidget *getScreenForRoute(const QString &routeName, const QVariantMap &arguments = {});
// The screen of the route (the unknown-route page for names not in the table or not built yet).
QWidget *_screenForRoute(const QString &routeName, const QVariantMap &arguments = {});

class Routes {
public:
    Routes() = delete;
    // The route of the drawer section owning a sub-page's route.
    static QString drawerSectionRoute(const QString &routeName);
};

// The page shown for a route name that has no screen.
class _UnknownRouteScreen : public QWidget {
    Q_OBJECT
public:
    explicit _UnknownRouteScreen(QString routeName, QWidget *parent = nullptr);
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString routeName_;
    QString text_;
    QLabel *label_ = nullptr;
};
