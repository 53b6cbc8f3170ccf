#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The bar over a student-mode page: an optional back control, the title on one line (cut with an
// ellipsis), an optional small line under it, and an optional log-out action at the end.
class StudentAppBar : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool back = false;
        std::function<void()> onBack;   // none: the page stack's back
        std::function<void()> onLogOut; // none: no action
    };
    StudentAppBar(Args args, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const std::optional<QString> &subtitle);
    void setLogOutTooltip(const QString &tooltip);
    QString title() const { return fullTitle_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    QToolButton *logOutButton() const { return logOut_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QToolButton *logOut_ = nullptr;
    QString fullTitle_;
};

// Under the bar of outer: a scrolling page whose content column, centred, is at most maxWidth wide.
QVBoxLayout *studentScrollingColumn(QWidget *screen, QVBoxLayout *outer, int maxWidth);
