#include "views/shell/page_drawer.h"

#include "core/helper/image_helper.h"
#include "core/utils/responsive.h"
#include "core/utils/width_class_watch.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_stack.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/drawer_items.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kCardName = "page_drawer";

// Closes the drawer once its window is desktop-wide.
class WideWindowCloser : public QObject {
public:
    WideWindowCloser(QWidget *host, QWidget *card) : QObject(card), host_(host), card_(card) { host->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == host_ && event->type() == QEvent::Resize && card_ && Responsive::isDesktop(host_.data()))
            ModalLayer::close(card_);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> host_;
    QPointer<QWidget> card_;
};

// The drawer's card asks for the whole height it is given.
class DrawerCard : public QWidget {
public:
    QSize sizeHint() const override { return QSize(PageDrawer::kWidth, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

bool PageDrawer::available(const QWidget *context)
{
    return context && !Responsive::isDesktop(context);
}

AppDrawer *PageDrawer::opened(const QWidget *context)
{
    ModalLayer *layer = context ? ModalLayer::topmost(context) : nullptr;
    if (!layer || !layer->card() || layer->card()->objectName() != QLatin1String(kCardName))
        return nullptr;
    return layer->card()->findChild<AppDrawer *>();
}

AppDrawer *PageDrawer::open(QWidget *context)
{
    if (!available(context))
        return nullptr;
    if (AppDrawer *drawer = opened(context))
        return drawer;
    QWidget *host = OverlayStack::hostFor(context);
    if (!host)
        return nullptr;
    auto *card = new DrawerCard;
    card->setObjectName(QString::fromLatin1(kCardName));
    card->setAutoFillBackground(true);
    card->setLayoutDirection(context->layoutDirection());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    // Over a section of the desktop shell (a window that narrowed while it was shown) an entry
    // switches the shell's section, as the rail does, rather than replacing the shell.
    const bool inShell = DesktopShellScope::of(context) != nullptr;
    const QList<DrawerEntity> entries = inShell ? OrgFeatureDrawerFilter::apply(getDrawerItems()) : getDrawerItems();
    auto *drawer = new AppDrawer(true, std::nullopt, entries, inShell, nullptr, card);
    column->addWidget(drawer);
    new WideWindowCloser(host, card);
    // The card is as tall as the window and stands against its start edge: the layer places it in
    // the strip its margins leave at that edge.
    ModalLayer::Options options;
    options.width = kWidth;
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) {
        const int rest = std::max(0, layer->width() - kWidth);
        o.margins = layer->layoutDirection() == Qt::RightToLeft ? QMargins(rest, 0, 0, 0) : QMargins(0, 0, rest, 0);
    };
    // Nobody waits for its result: it finishes when an entry is chosen, the barrier is clicked,
    // Escape is pressed or the window becomes desktop-wide.
    new ModalLayer(host, card, std::move(options), nullptr);
    return drawer;
}

bool PageDrawer::closeFrom(const QWidget *inside)
{
    ModalLayer *layer = ModalLayer::of(inside);
    if (!layer || !layer->card() || layer->card()->objectName() != QLatin1String(kCardName))
        return false;
    layer->finish();
    return true;
}

QToolButton *pageDrawerButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("page_drawer_button"));
    button->setAutoRaise(true);
    button->setMinimumSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    const QPixmap icon = ImageHelper::appSvgImage(QStringLiteral("menu"), button->palette().color(QPalette::WindowText), 20, 20);
    if (icon.isNull())
        button->setText(QStringLiteral("☰"));
    else
        button->setIcon(QIcon(icon));
    button->setIconSize(QSize(20, 20));
    QObject::connect(button, &QToolButton::clicked, button, [button] { PageDrawer::open(button); });
    const bool shown = PageDrawer::available(parent ? parent : button);
    button->setVisible(shown);
    new WidthClassWatch(button, !shown, [button](bool desktop) { button->setVisible(!desktop); });
    return button;
}
