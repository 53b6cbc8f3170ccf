/*
 * Builds the button row in the title of the purchase workspace and runs its clearing actions. The
 * row is assembled once, then two parts of it are refreshed in place: the inbox badge from the
 * latest shared drafts, and the clearing buttons from what the controller says its slots hold.
 * Both refreshes do nothing until their widgets exist, so they can be called before the row is
 * built. Clearing goes from a button to a danger confirmation, then to the controller, and ends
 * with a success message if the screen is still there.
 */
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/screens/purchasing_items_screen_helpers.h"

using namespace purchasing_screen;

// ---- The action row ----

QWidget *PurchasingItemsScreen::_buildActionRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("purchase_action_row"));
    auto *h = new QHBoxLayout(row);
    // In line with the panels below it, clear of the window's edge.
    h->setContentsMargins(10, 0, 10, 0);
    h->setSpacing(0);
    // A purchase workspace offers the way into returns and the history; a return workspace has a
    // back button in their place, which pops the current page.
    if (!controller_->isReturnMode) {
        h->addWidget(_buildIconActionButton(QStringLiteral(":/assets/icons/export.svg"), [] {
            Args args;
            args.type = PurchasingItemsScreenType::refund;
            // The coroutine takes its Args by value, so the local may go out of scope while the
            // opened page is still up. No owner is passed here, unlike the other launches in this
            // row: open is static and uses nothing of this screen.
            startDetached(open(args));
        }, QStringLiteral("purchase_open_returns")));
        h->addSpacing(8);
        auto *history = new BtnWidget([this] {
            BtnWidget::Args a;
            a.icon = QStringLiteral("time");
            a.iconWidth = 22;
            a.iconHeight = 22;
            a.onTap = [this] { startDetached(_openHistory(), this); };
            return a;
        }(), row);
        history->setObjectName(QStringLiteral("purchase_open_history"));
        h->addWidget(history);
    } else {
        h->addWidget(_buildIconActionButton(QStringLiteral(":/assets/icons/arrow-back.svg"), [] { AppNavigator::pop(); },
                                            QStringLiteral("purchase_back")));
    }
    h->addSpacing(8);
    h->addWidget(_buildInboxButton());
    // The clearing buttons get a host of their own so that they can be replaced later without
    // touching the rest of the row. The host and its layout must be in place before
    // rebuildClearButtons runs, which returns at once without them.
    clearHost_ = new QWidget(row);
    clearHost_->setObjectName(QStringLiteral("purchase_clear_buttons"));
    auto *clear = new QHBoxLayout(clearHost_);
    clear->setContentsMargins(0, 0, 0, 0);
    clear->setSpacing(0);
    h->addWidget(clearHost_);
    h->addStretch(1);
    rebuildClearButtons();
    return row;
}

QWidget *PurchasingItemsScreen::_buildIconActionButton(const QString &icon, std::function<void()> onTap, const QString &name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setFixedSize(36, 36);
    // A resource path, or a glyph where the icon set has none.
    if (icon.startsWith(QLatin1Char(':')))
        button->setIcon(QIcon(icon));
    else
        button->setText(icon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // The accent and the light or dark text colour are written into the style sheet here, so a
    // button keeps the colours of the moment it was built.
    button->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:8px;color:%2;font-size:16px;}")
                              .arg(accent().name(), isDarkMode() ? QStringLiteral("#181D25") : QStringLiteral("white")));
    // The screen is the context object of the connection, so the callback, which may hold a raw
    // pointer to the screen, is dropped when the screen is destroyed.
    connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

QWidget *PurchasingItemsScreen::_buildClearButton(const QString &icon, std::function<void()> onTap, const QString &label,
                                                 bool isDestructive, const QString &name)
{
    // Red for a destructive button, orange otherwise, both as 0xAARRGGBB.
    const QColor color = QColor::fromRgba(isDestructive ? 0xFFF75555 : 0xFFF97316);
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setFixedSize(36, 36);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(label);
    button->setCursor(Qt::PointingHandCursor);
    // Each arg call fills both places of its number, so the fill and the border share one tint at
    // different opacities: red gives rgba(247,85,85,0.15) and rgba(247,85,85,0.3).
    button->setStyleSheet(QStringLiteral("QToolButton{background:rgba(%1,%2,%3,0.15);border:1px solid rgba(%1,%2,%3,0.3);"
                                         "border-radius:8px;}")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue()));
    connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

// Zero or less gives an empty text, which updateInboxBadge takes as the sign to hide the badge. 99
// stays "99" and 100 becomes "99+".
QString PurchasingItemsScreen::badgeText(int count)
{
    if (count < 1)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

// The holder has no layout: button and badge are placed by hand so that they can overlap. It is
// larger than the button, 46 against 36, because a child is clipped to its parent and the badge
// sticks out past the button.
QWidget *PurchasingItemsScreen::_buildInboxButton()
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("purchase_inbox_holder"));
    holder->setFixedSize(46, 46);
    QWidget *button = _buildIconActionButton(QStringLiteral("📥"),
                                             [this] { startDetached(_openSharedDraftsInbox(), this); },
                                             QStringLiteral("purchase_inbox_button"));
    // The button was created as a child of the screen; it has to move into the holder for its
    // position to count from there and for the badge to be its sibling.
    button->setParent(holder);
    button->move(0, 10);
    badge_ = new QLabel(holder);
    badge_->setObjectName(QStringLiteral("purchase_inbox_badge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumSize(18, 18);
    badge_->setStyleSheet(QStringLiteral("QLabel{background:#F75555;color:white;font-weight:bold;font-size:9px;"
                                         "border:1.5px solid %1;border-radius:9px;padding:0 3px;}")
                              .arg(isDarkMode() ? QStringLiteral("#181D25") : QStringLiteral("white")));
    badge_->hide();
    updateInboxBadge();
    return holder;
}

void PurchasingItemsScreen::updateInboxBadge()
{
    if (!badge_)
        return;
    int count = 0;
    // Drafts of the other mode are left out. With three purchase drafts and two return drafts
    // waiting, a purchase workspace shows 3 and a return workspace shows 2.
    for (const SharedPurchaseDraft &d : latestDrafts_)
        if (d.isReturnMode == controller_->isReturnMode)
            ++count;
    const QString text = badgeText(count);
    badge_->setText(text);
    badge_->setVisible(!text.isEmpty());
    // The size must be settled before the move, which works from the width. The right edge stays
    // at 41, so an 18 wide badge starts at 23 and a wider one, such as "99+", grows to the left.
    badge_->adjustSize();
    // Over the button's top right corner, 5 outward on both axes.
    badge_->move(36 + 5 - badge_->width(), 0);
    badge_->raise();
}

void PurchasingItemsScreen::rebuildClearButtons()
{
    if (!clearHost_)
        return;
    // Rebuilt only when which buttons show, or their language, changes: not on every commit.
    const QString shown = QString::number(int(controller_->hasCurrentSlotData())) +
                          QString::number(int(controller_->hasAnySlotData())) +
                          tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil");
    // The key is two digits and a translated label, which stands in for the language. "01Delete
    // all data" means the current slot is empty but some slot has data, so just the clear-all
    // button shows. A new condition for these buttons must go into the key too, or its change will
    // not be drawn.
    if (shown == clearButtonsShown_)
        return;
    clearButtonsShown_ = shown;
    // The cast relies on _buildActionRow having given the host a QHBoxLayout.
    auto *layout = static_cast<QHBoxLayout *>(clearHost_->layout());
    // takeAt hands the item over to the caller, and deleting it does not delete its widget, so the
    // two are released separately. The gaps are items without a widget. deleteLater keeps a button
    // alive until control is back in the event loop, in case its own click is still being handled.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (controller_->hasCurrentSlotData()) {
        layout->addSpacing(8);
        layout->addWidget(_buildClearButton(QStringLiteral(":/assets/icons/backspace.svg"),
                                            [this] { startDetached(_onClearCurrentSlot(), this); },
                                            tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"), false,
                                            QStringLiteral("purchase_clear_current")));
    }
    if (controller_->hasAnySlotData()) {
        layout->addSpacing(8);
        layout->addWidget(_buildClearButton(QStringLiteral(":/assets/icons/sweep.svg"),
                                            [this] { startDetached(_onClearAllSlots(), this); },
                                            tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"), true,
                                            QStringLiteral("purchase_clear_all")));
    }
}

// ---- Clearing ----

QCoro::Task<bool> PurchasingItemsScreen::_showClearConfirmation(QString message, std::function<void()> action, QString title)
{
    // The screen can be destroyed while the dialog is open. The action captures the bare screen
    // pointer, so it may run only after this guard has been checked; a confirmation that arrives
    // after the screen is gone counts as false. True therefore means that the action has run.
    QPointer<PurchasingItemsScreen> self(this);
    ConfirmDialogArgs args;
    args.message = message;
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    auto asking = AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return false;
    action();
    co_return true;
}

QCoro::Task<void> PurchasingItemsScreen::_onClearCurrentSlot()
{
    QPointer<PurchasingItemsScreen> self(this);
    // Slots count from 0 and tabs from 1, so slot 0 is shown as tab 1. The number is taken before
    // the wait, so the question and the success message name the same tab.
    const QString n = QString::number(controller_->draftState.activeSlot + 1);
    // The number sits between two translated pieces because its place differs by language: for tab
    // 2 English gives "Do you want to delete tab 2 data?", while Turkish has an empty first piece
    // and starts with "2. sekme".
    const QString message = tx(u"هل تريد حذف بيانات التاب ", u"Do you want to delete tab ", u"") + n +
                            tx(u"؟", u" data?", u". sekme verilerini silmek istiyor musunuz?");
    auto asking = _showClearConfirmation(message, [this] { controller_->clearActiveSlot(); },
                                         tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"));
    const bool cleared = co_await std::move(asking);
    // Checked again here because the message below is given the screen itself.
    if (!self || !cleared)
        co_return;
    startDetached(AppSnackBar::success(tx(u"تم", u"Done", u"Tamam"),
                                       tx(u"تم حذف بيانات التاب ", u"Tab ", u"") + n +
                                           tx(u"", u" data deleted", u". sekme verileri silindi"),
                                       this));
}

QCoro::Task<void> PurchasingItemsScreen::_onClearAllSlots()
{
    QPointer<PurchasingItemsScreen> self(this);
    const QString message = tx(u"هل تريد حذف بيانات كل التابات؟", u"Do you want to delete all tabs data?",
                               u"Tüm sekme verilerini silmek istiyor musunuz?") +
                            QLatin1Char('\n') +
                            tx(u"هذا الإجراء لا يمكن التراجع عنه.", u"This action cannot be undone.", u"Bu işlem geri alınamaz.");
    // The controller is cleared inside the confirmation, before the wait below ends, so the
    // success message follows a clearing that has already been carried out.
    auto asking = _showClearConfirmation(message, [this] { controller_->clearAllSlots(); },
                                         tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"));
    const bool cleared = co_await std::move(asking);
    if (!self || !cleared)
        co_return;
    startDetached(AppSnackBar::success(tx(u"تم", u"Done", u"Tamam"),
                                       tx(u"تم حذف بيانات كل التابات", u"All tabs data deleted", u"Tüm sekme verileri silindi"),
                                       this));
}
