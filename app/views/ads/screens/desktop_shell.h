#pragma once

#include "views/ads/screens/drawer_items.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class DrawerScreenController;
namespace syncdb { class Watch; }

// Marks the widgets below it as shown inside the desktop shell.
class DesktopShellScope : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShellScope(QWidget *child, QWidget *parent = nullptr);
    // The nearest scope above the widget, or null outside the shell.
    static DesktopShellScope *of(const QWidget *widget);
};

// The side drawer: the main sections (pharmacy logo on top) or the settings pages ("Settings").
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    AppDrawer(bool mainDrawer, std::optional<QColor> itemColour, QList<DrawerEntity> entries, bool hosted,
              QWidget *bottom = nullptr, QWidget *parent = nullptr);
    const QList<DrawerEntity> &entries() const { return entries_; }
    int selectedPosition() const { return selected_; }
    void tap(int position);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    DrawerScreenController &controller() const;
    bool inShell() const;
    void rebuildList();
    void watchFlags();

    bool main_;
    std::optional<QColor> itemColour_;
    QList<DrawerEntity> given_;
    QList<DrawerEntity> entries_;
    bool hosted_;
    QWidget *top_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    int selected_ = -1;
    QPointer<syncdb::Watch> flagsWatch_;
    bool seenFirstResult_ = false;
};

// A pharmacy feature flag of the organisation row: on exactly when the column is the number 1.
bool orgFlagOn(const QList<QVariantMap> &rows, const char *column);

// The home of a desktop-wide window: the rail of main sections and the sections, each built on its
// first visit and kept alive.
class DesktopShell : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShell(QWidget *parent = nullptr);
    ~DesktopShell() override;

    QWidget *rail() const { return rail_; }
    QStackedWidget *content() const { return content_; }
    QList<int> builtOrder() const { return builtOrder_; }
    AppDrawer *drawer() const { return drawer_; }
    // Flag-watch retries: delay between attempts (tests shorten it).
    static int &retryDelayMs();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void ensureBuilt(int index, const QList<DrawerEntity> &entries);
    void startFlagsWatch(int attempt);
    void waitForDatabase();
    QCoro::Task<void> onFlags(bool multiOn, bool studentsOn);
    void clearPages();

    DrawerScreenController &controller_;
    QWidget *rail_ = nullptr;
    QVBoxLayout *railLayout_ = nullptr;
    AppDrawer *drawer_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QMap<int, QWidget *> pages_;
    QList<int> builtOrder_;
    QPointer<syncdb::Watch> flagsWatch_;
    bool seenFirstResult_ = false;
    QMetaObject::Connection dbReady_;
    std::optional<bool> lastChainTransfer_;
    QStringList drawerRoutes_;
};

// Shows the page it was given.
class SetupGate : public QWidget {
    Q_OBJECT
public:
    explicit SetupGate(QWidget *page, QWidget *parent = nullptr);
};

// The home of a student role: the notice that the pharmacy's student access is off, the catalogue
// of an approved student, or the request's status; chosen again whenever the signed-in state
// changes (student_shell.cpp).
class StudentShell : public QWidget {
    Q_OBJECT
public:
    enum class Page { none, gatewayDisabled, catalog, status };
    explicit StudentShell(QWidget *parent = nullptr);
    Page page() const { return page_; }
    QWidget *current() const { return current_; }
    // Decides the page from the signed-in role and shows it (kept when it is the same page).
    void rebuild();

private:
    QCoro::Task<void> openCatalogDatabase();
    Page page_ = Page::none;
    QWidget *current_ = nullptr;
    bool openedDatabase_ = false;
};

// The home: the student shell for a student, else the desktop shell on a wide window or the home
// feed, behind the setup and organisation gates.
class HomeEntry : public QWidget {
    Q_OBJECT
public:
    explicit HomeEntry(QWidget *parent = nullptr);
    // The window width the choice is made for (the navigator's window by default).
    static std::optional<int> &widthForTests();
};
