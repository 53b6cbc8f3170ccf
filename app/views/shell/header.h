#pragma once

#include "core/localization/app_language.h"
#include "core/utils/coalesced_call.h"
#include "models/auth/roles.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QToolButton;
class CrumbTrail;
class DrawerScreenController;
class QuickPharmacySwitcher;

// The bar at the top of every desktop page: navigation button, title or breadcrumb, and at the end
// the operator chip's place, the sync pill, the bell, the language button and the pharmacy logo.
class Header : public QWidget {
    Q_OBJECT
public:
    // The bar's padding and, on desktop, its height (padding, a 44-pixel row, padding).
    static constexpr int kPadding = 16;
    static constexpr int kBandHeight = 76;
    // The free place at the bar's end where the floating assistant button starts, so that it covers
    // none of the bar's controls and none of the page below.
    static constexpr int kAssistantSlot = 56;

    Header(bool breadcrumb = true, std::optional<QString> pageTitle = std::nullopt,
           std::optional<QString> subPageTitle = std::nullopt, bool settings = false,
           std::optional<QString> sectionTitle = std::nullopt, bool hideLeading = false, bool back = false,
           QWidget *parent = nullptr);

    QString sectionName() const;
    // Names the section in place of the drawer entry (none: the drawer entry again), for a page whose
    // name follows the language or is known only once the page is built.
    void setSectionTitle(std::optional<QString> title);
    // The page's titles in the active language, read again at each language switch, for a page whose
    // header stands through the switch.
    using Titles = std::pair<std::optional<QString>, std::optional<QString>>;
    void setTitleSource(std::function<Titles()> source);
    QString breadcrumbText() const;
    // The name this header gives its page in a crumb: the last of its own parts.
    QString pageName() const;
    // The name a page of the page stack goes by in the crumbs of the pages opened over it.
    static QString pageNameOf(const QWidget *page);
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

public:
    ~Header() override;

private:
    // Tells the shell's frame around this bar, if any, that a header came, went, showed or hid.
    void tellFrame();
    void rebuild();
    void rebuildBell();
    DrawerScreenController &controller() const;
    bool inShell() const;
    void goHome();
    static std::optional<QList<Roles>> signedInRoles();
    static std::optional<QString> currentRoleId();

    bool breadcrumb_;
    std::optional<QString> pageTitle_, subPageTitle_, sectionTitle_;
    std::function<Titles()> titleSource_;
    // The language the titles above were given in: at a switch a known text among them turns too.
    AppLanguage titlesLanguage_ = activeLanguage();
    bool settings_, hideLeading_, back_;
    QString navKind_;
    QHBoxLayout *row_ = nullptr;
    QToolButton *nav_ = nullptr;
    CrumbTrail *title_ = nullptr;
    QWidget *chipSlot_ = nullptr;
    QWidget *switcherSlot_ = nullptr;
    QToolButton *bell_ = nullptr;
    QLabel *bellBadge_ = nullptr;
    QToolButton *language_ = nullptr;
    QToolButton *logo_ = nullptr;
    QWidget *assistantSlot_ = nullptr;
    QuickPharmacySwitcher *switcher_ = nullptr;
    QString section_;
};

// The screen as the shell frames it: the screen itself when it shows a header of its own, else a page
// with the shell's header above the screen, so that the rail, back and the rest of the bar stay within
// reach whatever the screen's own layout. A screen that builds its own header only later (a report that
// lays itself out once it knows its width or its rights) hides the frame's, so that a page never shows
// two; a screen that drops its own gets the frame's back.
QWidget *framedUnderHeader(QWidget *screen);

class ShellHeaderFrame : public QWidget {
    Q_OBJECT
public:
    explicit ShellHeaderFrame(QWidget *screen);
    Header *header() const { return header_; }
    // Shows the frame's header exactly while the screen holds none of its own; run a turn later, once
    // the screen's rebuild is done.
    void scheduleSync() { sync_.schedule(); }
    void sync();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The screen's own title (its window title), which names the page in the crumb: a page pushed
    // over a section is not that section.
    void nameSection();
    Header *header_ = nullptr;
    QPointer<QWidget> screen_;
    CoalescedCall sync_{this, [this] { sync(); }};
};
