#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class AppDrawer;

// The hub of the settings area. On a desktop-wide window the settings menu (with the bottom actions)
// beside the page of the selected entry; on a narrower window the grouped list whose rows push each
// page. Opens on "Personal Data".
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    // The page of a route for the right pane.
    static QWidget *_buildSettingsContent(const QString &routeName);
    bool desktop() const { return desktop_; }
    QWidget *pane() const { return paneContent_; }
    QString paneRoute() const { return paneRoute_; }
    AppDrawer *menu() const { return menu_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildDesktop();
    void buildNarrow();
    // Lays the screen out for the other width class; the selection stays in its controller.
    void relayout(bool desktop);
    void rebuildMenu();
    void rebuildBand();
    QString selectedTitle() const;
    void showSelected();
    QWidget *narrowList();

    bool desktop_;
    QVBoxLayout *column_ = nullptr;
    QWidget *band_ = nullptr;
    QHBoxLayout *body_ = nullptr;
    QWidget *menuScope_ = nullptr;
    AppDrawer *menu_ = nullptr;
    QWidget *paneHost_ = nullptr;
    QPointer<QWidget> paneContent_;
    QString paneRoute_;
    QWidget *narrow_ = nullptr;
};

// Opens a settings page as a page of its own (inSettingsPane false).
void pushSettingsPage(const QString &routeName);
