#pragma once

#include "models/auth/roles.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class DrawerScreenController;
class QuickPharmacySwitcher;

// The bar at the top of every desktop page: navigation button, title or breadcrumb, and at the end
// the operator chip's place, the sync pill, the bell, the language button and the pharmacy logo.
class Header : public QWidget {
    Q_OBJECT
public:
    Header(bool breadcrumb = true, std::optional<QString> pageTitle = std::nullopt,
           std::optional<QString> subPageTitle = std::nullopt, bool settings = false,
           std::optional<QString> sectionTitle = std::nullopt, bool hideLeading = false, bool back = false,
           QWidget *parent = nullptr);

    QString sectionName() const;
    QString breadcrumbText() const;
    // "back", "rail" or "grid"; empty with no button.
    QString navigationKind() const { return navKind_; }
    QString bellBadgeText() const;
    bool bellBadgeShown() const;
    // The places the operator chip and the quick pharmacy switcher go into.
    QWidget *operatorChipSlot() const { return chipSlot_; }
    QWidget *pharmacySwitcherSlot() const { return switcherSlot_; }
    QuickPharmacySwitcher *pharmacySwitcher() const { return switcher_; }
    static QString nextLanguage(const QString &code);
    static QString badgeText(int count);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void rebuildBell();
    DrawerScreenController &controller() const;
    bool inShell() const;
    void goHome();
    static std::optional<QList<Roles>> signedInRoles();
    static std::optional<QString> currentRoleId();

    bool breadcrumb_;
    std::optional<QString> pageTitle_, subPageTitle_, sectionTitle_;
    bool settings_, hideLeading_, back_;
    QString navKind_;
    QHBoxLayout *row_ = nullptr;
    QToolButton *nav_ = nullptr;
    QWidget *title_ = nullptr;
    QHBoxLayout *titleRow_ = nullptr;
    QWidget *chipSlot_ = nullptr;
    QWidget *switcherSlot_ = nullptr;
    QToolButton *bell_ = nullptr;
    QLabel *bellBadge_ = nullptr;
    QToolButton *language_ = nullptr;
    QToolButton *logo_ = nullptr;
    QuickPharmacySwitcher *switcher_ = nullptr;
    QString section_;
};

// The screen as the shell frames it: the screen itself when it shows a header of its own, else a page
// with the shell's header above the screen, so that the rail, back and the rest of the bar stay within
// reach whatever the screen's own layout.
QWidget *framedUnderHeader(QWidget *screen);
