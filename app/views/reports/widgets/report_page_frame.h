#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The frame of a report page. On a desktop-wide window: the shell header in its breadcrumb form (with
// the section, which goes back one page when tapped) and, when asked, the large page title; below that
// width an app bar with the page title and a back button, or, for a hub without one, a bold title row,
// then a 22 px gap. The body scrolls in a ReportScrollView, inset 32 px on desktop and 16 px otherwise.
class ReportPageFrame : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;
        std::optional<QString> section;  // breadcrumb after the drawer entry
        bool desktopLabel = true;        // the large title under the desktop header
        bool desktopLabelGap = true;
        bool narrowAppBar = true;        // false: a title row without a back button
    };
    explicit ReportPageFrame(Args args, QWidget *parent = nullptr);

    // The scrolling column the page fills.
    QVBoxLayout *body() const { return body_; }
    bool desktop() const { return desktop_; }
    // Whether report pages are laid out for a desktop-wide window now.
    static bool desktopWindow();

private:
    QVBoxLayout *body_ = nullptr;
    bool desktop_ = true;
};
