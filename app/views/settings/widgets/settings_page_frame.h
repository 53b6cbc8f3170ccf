#pragma once

#include "core/utils/width_forms.h"
#include "core/widgets/app_snack_bar.h"
#include "views/settings/widgets/live_text.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The frame every settings page shares. Inside the right pane of the desktop settings screen
// (inSettingsPane on a desktop-wide window) the page is only its content. Otherwise, on a desktop-wide
// window: the logo beside the settings header (breadcrumb "Home", "Personal Account", the page
// title), then at once the settings menu beside the content, 3 : 10, as the settings screen has
// them; on a narrower window an app bar with the title, a back button and the button of the page's
// pull-out drawer above the content.
// A framed page lays its frame out again when the window crosses the desktop width, and sets the
// forms of its content (WidthForms) to the new width; the content, with whatever was typed, picked
// and scrolled in it, stays.
class SettingsPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;                    // the app bar title and the header's page title
        std::optional<QString> crumbTitle; // the header's page title when it differs from the title
        bool inSettingsPane = false;
        bool bottomActions = true;         // the settings menu carries SettingsBottomActions
        bool back = true;                  // the app bar's back button
        bool drawer = true;                // narrow windows: the page has the main navigation drawer
        bool followWidth = true;           // laid out again when the window crosses the desktop width
        // The start of the desktop top band; none: the application logo.
        std::function<QWidget *(QWidget *parent)> bandLogo;
    };
    SettingsPageFrame(Args args, QWidget *content, QWidget *parent = nullptr);

    bool framed() const { return framed_; }
    bool desktop() const { return desktop_; }
    // The title in another language: the app bar's title, or on a desktop-wide window the header and
    // the settings menu made again (at the next turn, so that a tap inside them ends first).
    void retitle(const QString &title, std::optional<QString> crumbTitle = std::nullopt);
    // Makes the desktop top band again (its logo may have changed).
    void refreshBand();
    // While loading, the standalone desktop frame shows only a centred loading indicator of size 40
    // in place of the band, the menu and the content; on a narrower window the app bar stays and
    // the page's content shows its own indicator.
    void setLoading(bool loading);
    bool loadingShown() const;
    QWidget *content() const { return content_; }
    // Whether the page is laid out for a desktop-wide window: the width of the window the navigator
    // shows pages in (tests may fix it).
    static bool isDesktop(const QWidget *context = nullptr);
    static std::optional<bool> &desktopForTests();
    // True when a page with this flag is shown as bare content in the desktop settings pane.
    static bool bareInPane(bool inSettingsPane, const QWidget *context = nullptr)
    {
        return inSettingsPane && isDesktop(context);
    }

protected:
    void changeEvent(QEvent *event) override;

private:
    void arrange(bool desktop);
    void showContent(QWidget *focused);
    QWidget *makeBand();
    void applyLoading();

    Args args_;
    QWidget *content_;
    bool framed_ = false;
    bool desktop_ = true;
    bool loading_ = false;
    QWidget *chrome_ = nullptr;
    QWidget *band_ = nullptr;
    QWidget *menu_ = nullptr;
    QWidget *menuRow_ = nullptr;
    QWidget *spinner_ = nullptr;
    QHBoxLayout *row_ = nullptr;
    QLabel *barTitle_ = nullptr;
    QToolButton *back_ = nullptr;
};

// The forms of a part of a settings page, made for the width class the part is built for.
inline WidthForms &settingsForms(QWidget *owner) { return WidthForms::of(owner, SettingsPageFrame::isDesktop(owner)); }

// The desktop settings menu: the settings drawer over drawerSettingsList, with the bottom actions
// at its foot when asked.
QWidget *settingsMenu(bool bottomActions, bool hosted, QWidget *parent);
// The logo of the signed-in role's pharmacy, or empty when it has none.
QString currentPharmacyLogoUrl();
// The start of the desktop top band: the pharmacy's logo where it has one, else the application's mark.
QWidget *settingsBandLogo(const QString &pharmacyLogoUrl, QWidget *parent = nullptr);
// The logo (or the given start of the band; none: the current pharmacy's) and the settings header, 3 : 10.
QWidget *settingsTopBand(const QString &pageTitle, QWidget *parent, QWidget *logo = nullptr);

// A snack bar over the page, started without waiting for it.
void settingsSnack(QWidget *context, AppSnackBarType type, const QString &title,
                   std::optional<QString> message = std::nullopt);

// Lays the page out as its frame around the content, which sits in its container in a scroll view.
SettingsPageFrame *setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content);
// The same with the title (and the header's page title) following the language.
SettingsPageFrame *setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content, LiveText title,
                                   std::optional<LiveText> crumbTitle = std::nullopt);
