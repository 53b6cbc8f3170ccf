#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QScrollArea;
class QTabBar;

// Wraps a page's body: unchanged inside the desktop shell, in a safe area otherwise.
class DesktopLayout : public QWidget {
    Q_OBJECT
public:
    explicit DesktopLayout(QWidget *content, QWidget *parent = nullptr);
    bool wrapped() const { return wrapped_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void arrange();
    QWidget *content_;
    bool wrapped_ = false;
};

// Two panes side by side on wide windows, one under the other otherwise.
class DesktopTwoColumn : public QWidget {
    Q_OBJECT
public:
    DesktopTwoColumn(bool wide, QWidget *startColumn, QWidget *endColumn, int startFlex = 5, int endFlex = 5,
                     bool scroll = false, QScrollArea *startScroll = nullptr, QScrollArea *endScroll = nullptr,
                     QWidget *footer = nullptr, QWidget *parent = nullptr);
};

// A whole page frame: on desktop the header, a title row with back button and actions, the tabs and
// the body; on narrower windows an app bar.
class DesktopPageScaffold : public QWidget {
    Q_OBJECT
public:
    DesktopPageScaffold(std::optional<QString> title, QWidget *body, QList<QWidget *> actions = {},
                        std::optional<QColor> background = std::nullopt, QWidget *floatingButton = nullptr,
                        bool back = false, std::function<void()> backAction = {}, QTabBar *tabBar = nullptr,
                        QWidget *parent = nullptr);
    // Tests pick the width class; the window's width by default.
    static std::optional<bool> &desktopForTests();
    // The width class a frame made now takes: the desktop frame, or the narrow app bar.
    static bool desktopNow();

protected:
    // The floating button keeps its own size at the bottom end corner.
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFloatingButton();
    QWidget *floating_ = nullptr;
};
