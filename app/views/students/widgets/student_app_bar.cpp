/*
 * Builds the bar on top of the student pages, with optional back and log-out buttons around a
 * title and subtitle, and offers a helper that makes a centred scrolling column. The full title is
 * kept in fullTitle_, and elide cuts the label's text from it whenever the title or the bar's size
 * changes. The button callbacks are copied out of args, which does not outlive the constructor.
 */
#include "views/students/widgets/student_app_bar.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

StudentAppBar::StudentAppBar(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("student_app_bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    if (args.back) {
        auto *back = new QToolButton(this);
        back->setObjectName(QStringLiteral("student_app_bar_back"));
        back->setAutoRaise(true);
        // Points to the side where the row begins; the arrow is chosen once, at construction.
        back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        std::function<void()> onBack = args.onBack ? args.onBack : [] { AppNavigator::pop(); };
        connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
        row->addWidget(back);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("student_app_bar_title"));
    QFont f = title_->font();
    f.setPixelSize(18);
    f.setBold(true);
    title_->setFont(f);
    // Without a minimum of its own the label would ask for the width of its whole text and keep
    // the bar from getting narrower.
    title_->setMinimumWidth(40);
    column->addWidget(title_);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("student_app_bar_subtitle"));
    QFont s = subtitle_->font();
    s.setPixelSize(12);
    subtitle_->setFont(s);
    subtitle_->hide();
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    if (args.onLogOut) {
        logOut_ = new QToolButton(this);
        logOut_->setObjectName(QStringLiteral("student_log_out_action"));
        logOut_->setAutoRaise(true);
        logOut_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("arrow-left"), ColorsManager::brandBlue(), 22, 22)));
        std::function<void()> onLogOut = args.onLogOut;
        connect(logOut_, &QToolButton::clicked, this, [onLogOut] { onLogOut(); });
        row->addWidget(logOut_);
    }
}

void StudentAppBar::setTitle(const QString &title)
{
    fullTitle_ = title;
    elide();
}

void StudentAppBar::setSubtitle(const std::optional<QString> &subtitle)
{
    subtitle_->setText(subtitle.value_or(QString()));
    // A missing and an empty subtitle both hide the label.
    subtitle_->setVisible(subtitle && !subtitle->isEmpty());
}

void StudentAppBar::setLogOutTooltip(const QString &tooltip)
{
    // Null when the bar was built without onLogOut.
    if (logOut_)
        logOut_->setToolTip(tooltip);
}

void StudentAppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void StudentAppBar::elide()
{
    // Cutting starts from fullTitle_, not from the shown text, so a shortened title grows back
    // when the bar widens. A label 10 px wide is treated as 40.
    const int width = std::max(40, title_->width());
    title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, width));
    title_->setToolTip(fullTitle_);
}

QVBoxLayout *studentScrollingColumn(QWidget *screen, QVBoxLayout *outer, int maxWidth)
{
    auto *scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *centre = new QHBoxLayout(page);
    auto *content = new QWidget(page);
    // The stretches 1:8:1 give the content 80% of the width up to this cap. Margins and spacing
    // aside, 1000 px with a maxWidth of 720 would give 800, so the content stops at 720.
    content->setMaximumWidth(maxWidth);
    centre->addStretch(1);
    centre->addWidget(content, 8);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    return column;
}
