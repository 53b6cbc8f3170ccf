#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CustomDesktopLabel;
class Header;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The frame of a report page. On a desktop-wide window: the shell header in its breadcrumb form (with
// the section, which goes back one page when tapped) and, when asked, the large page title; below that
// width an app bar with the page title and a back button, or, for a hub without one, a bold title row,
// then a 22 px gap above the body. The body scrolls in a ReportScrollView, inset 32 px on desktop and 16 px otherwise.
class ReportPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;
        std::optional<QString> section;      // breadcrumb after the drawer entry
        std::optional<QString> sectionTitle; // none: the breadcrumb names the drawer entry
        bool desktopLabel = true;            // the large title under the desktop header
        bool desktopLabelGap = true;
        bool narrowAppBar = true;            // false: a title row without a back button
        std::optional<bool> desktop;         // none: desktopWindow()
        int spacing = 0;                     // between the parts of the body
    };
    explicit ReportPageFrame(Args args, QWidget *parent = nullptr);

    // The scrolling column the page fills.
    QVBoxLayout *body() const { return body_; }
    bool desktop() const { return desktop_; }
    // Below desktop width: the app bar (or title row), its back button and its title; else none.
    QWidget *appBar() const { return appBar_; }
    QToolButton *backButton() const { return back_; }
    QLabel *titleLabel() const { return title_; }
    // The shell header of a report page in its breadcrumb form: "Home / " and the drawer section the
    // reports were opened from, then the hub the page belongs to (a report hub such as "Sales
    // Reports"), then the page itself; either may be absent, and a page named as its hub is named once.
    static Header *header(const std::optional<QString> &hub, const std::optional<QString> &page, QWidget *parent);
    // The same header with its hub and page read again at each language switch.
    static Header *followingHeader(std::function<std::optional<QString>()> hub, std::function<std::optional<QString>()> page,
                                   QWidget *parent);
    // Names the page again (after a language switch): the header's crumb, the large title and the app
    // bar's title.
    void retitle(const QString &title, const std::optional<QString> &section, const std::optional<QString> &sectionTitle);
    // Whether report pages are laid out for a desktop-wide window now.
    static bool desktopWindow();
    // The width class of a report screen: its window's once it stands in one, before that the window
    // of the page stack it will be shown in (a screen being built has no window of its own yet).
    static bool desktopFor(const QWidget *screen);
    // Puts `next` into the host's layout in place of `current`, which then is `next`. The page that
    // goes may be running the tap that asked for the redraw: it leaves the host now and is deleted
    // once back in the event loop.
    static void replacePage(QWidget *host, QWidget *&current, QWidget *next);

private:
    QVBoxLayout *body_ = nullptr;
    bool desktop_ = true;
    QWidget *appBar_ = nullptr;
    QToolButton *back_ = nullptr;
    QLabel *title_ = nullptr;
    Header *header_ = nullptr;
    CustomDesktopLabel *desktopLabel_ = nullptr;
};
