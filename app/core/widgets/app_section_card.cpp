/*
 * Switches a widget between a decorated card on desktop and the bare child on smaller windows, and
 * provides a padded vertical scroll view whose bar stays visible.
 */
#include "core/widgets/app_section_card.h"

#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

AppSectionCard::AppSectionCard(QWidget *child, QMargins margin, QMargins padding, QWidget *parent)
    : QWidget(parent), margin_(margin), padding_(padding)
{
    setObjectName(QStringLiteral("AppSectionCard"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(child);
    apply();
}

// The one place that sets card_, so the margins and the decoration painted from it change
// together.
void AppSectionCard::apply()
{
    const bool card = Responsive::isDesktop(this);
    card_ = card;
    layout()->setContentsMargins(card ? margin_ + padding_ : QMargins());
    update();
}

void AppSectionCard::resizeEvent(QResizeEvent *)
{
    // Margins are set again only when the desktop limit has been crossed, not at each resize.
    if (card_ != Responsive::isDesktop(this))
        apply();
}

// The constructor may run before the widget sits in its final window, so the choice is made again
// here.
void AppSectionCard::showEvent(QShowEvent *) { apply(); }

void AppSectionCard::paintEvent(QPaintEvent *)
{
    if (!card_)
        return;
    QPainter p(this);
    // The margin stays outside the decoration; the padding lies between its edge and the child.
    StyleHelper::buildBoxDecoration().paint(p, QRectF(rect().marginsRemoved(margin_)), layoutDirection());
}

AppScrollView::AppScrollView(QWidget *child, QMargins padding, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("AppScrollView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *padded = new QWidget;
    auto *l = new QVBoxLayout(padded);
    l->setContentsMargins(padding);
    l->addWidget(child);
    l->addStretch(1);
    setWidget(padded);
    AppScrollbar::apply(this);
    viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns background filling on for the content.
    padded->setAutoFillBackground(false);
}

void AppScrollbar::apply(QAbstractScrollArea *view, Qt::Orientations orientations)
{
    if (orientations & Qt::Vertical)
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (orientations & Qt::Horizontal)
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
