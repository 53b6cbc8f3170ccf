/*
 * Builds the inbox panel and redraws its list whenever the feed delivers drafts. The constructor
 * lays out the fixed header and an empty list host, connects the feed's results signal to
 * setDrafts, then calls rebuild so the empty state shows until a list arrives. setDrafts filters
 * by mode into shown_, and rebuild turns shown_ into one card per draft. The cards change no data
 * themselves: a click calls args_.onOpen or args_.onDiscard with the card's own copy of the draft.
 */
#include "views/purchasing_items/widgets/purchase_drafts_inbox_sheet.h"

#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/app_sheet.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "views/sync/first_sync_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kDiscardRed = QColor::fromRgba(0xFFF75555);

// A card that runs its action on a click anywhere outside its own controls.
class TappableCard : public QFrame {
public:
    // The action is stored by value, so whatever the callable captured lives as long as the card.
    TappableCard(std::function<void()> onTap, QWidget *parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is in the card's own coordinates, so a press that is dragged off the card
        // before release does nothing. Tool buttons accept their own mouse events, so a click on a
        // control does not also count as a tap on the card, while a click on a plain label passes
        // up to it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
        // The base handler runs after the action, so the card must still exist when onTap_
        // returns. That holds even if the action refreshes the list, because rebuild deletes cards
        // with deleteLater.
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// Makes a borderless glyph button. The object name identifies the control from outside, and an
// empty action is allowed: the click is then ignored.
QToolButton *control(QWidget *parent, const QString &name, const QString &glyph, const QColor &color,
                     const QString &tooltip, std::function<void()> action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(color.name(QColor::HexArgb)));
    // The parent is the connection's context object, so the connection ends with the card that
    // holds the button.
    QObject::connect(button, &QToolButton::clicked, parent, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace

// The feed may be null. args_ is moved in before the body runs, so everything below must read
// args_, since args has been moved from.
PurchaseDraftsInboxSheet::PurchaseDraftsInboxSheet(SharedDraftsWatch *drafts, Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("PurchaseDraftsInboxSheet"));
    auto *column = new QVBoxLayout(this);
    if (args_.showGrabber)
        column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout();
    auto *icon = new QLabel(QStringLiteral("📥"), this);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(args_.accent.name(QColor::HexArgb)));
    header->addWidget(icon);
    auto *title = new QLabel(tx(u"طلبيات بانتظار الحفظ", u"Orders awaiting save", u"Kaydedilmeyi bekleyen siparişler"), this);
    title->setObjectName(QStringLiteral("inbox_title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), this));
    column->addLayout(header);

    // The list has its own host widget, so rebuild can clear and refill it without touching the
    // header or the closing stretch.
    listHost_ = new QWidget(this);
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    column->addWidget(listHost_);
    column->addStretch(1);
    if (drafts)
        connect(drafts, &SharedDraftsWatch::results, this, &PurchaseDraftsInboxSheet::setDrafts);
    // Runs even without a feed, so the panel opens with the empty message instead of a blank area.
    rebuild();
}

// Replaces the whole list; nothing is merged with what was shown before. The feed's order is kept,
// and a list with no draft of this mode leads to the empty state.
void PurchaseDraftsInboxSheet::setDrafts(const QList<SharedPurchaseDraft> &drafts)
{
    shown_.clear();
    for (const SharedPurchaseDraft &draft : drafts)
        if (draft.isReturnMode == args_.isReturnMode)
            shown_ << draft;
    rebuild();
}

QString PurchaseDraftsInboxSheet::supplierText(const SharedPurchaseDraft &draft)
{
    const QString name = draft.summarySupplierName.value_or(QString()).trimmed();
    return name.isEmpty() ? tx(u"بدون مورد", u"No supplier", u"Tedarikçi yok") : name;
}

// The word order differs by language, so each case builds its own sentence. With a blank creator
// and 3 items, English gives "From an employee · 3 items" and Turkish "bir çalışan tarafından · 3
// ürün".
QString PurchaseDraftsInboxSheet::creatorLine(const SharedPurchaseDraft &draft)
{
    QString creator = draft.creatorName.value_or(QString()).trimmed();
    if (creator.isEmpty())
        creator = tx(u"موظف", u"an employee", u"bir çalışan");
    const QString count = QString::number(draft.summaryItemCount);
    switch (activeLanguage()) {
    case AppLanguage::Arabic:
        return QStringLiteral("من ") + creator + QStringLiteral(" · ") + count + QStringLiteral(" صنف");
    case AppLanguage::Turkish:
        return creator + QStringLiteral(" tarafından · ") + count + QStringLiteral(" ürün");
    default:
        return QStringLiteral("From ") + creator + QStringLiteral(" · ") + count + QStringLiteral(" items");
    }
}

// Drops every row and builds the list again from shown_, so shown_ has to be up to date before the
// call.
void PurchaseDraftsInboxSheet::rebuild()
{
    while (QLayoutItem *item = list_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are released. The widget goes
        // through deleteLater because this may run from inside a click handler of the very card
        // being removed.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (shown_.isEmpty()) {
        auto *empty = new QWidget();
        auto *layout = new QVBoxLayout(empty);
        auto *icon = new QLabel(QStringLiteral("📥"), empty);
        icon->setAlignment(Qt::AlignCenter);
        QFont big = icon->font();
        big.setPixelSize(48);
        icon->setFont(big);
        auto *text = new QLabel(tx(u"لا توجد طلبيات مُرسلة حالياً", u"No submitted orders right now",
                                   u"Şu anda gönderilmiş sipariş yok"),
                                empty);
        text->setObjectName(QStringLiteral("inbox_empty_text"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        layout->addWidget(text);
        auto *gate = new FirstSyncGate(empty, true, false, listHost_);
        gate->setObjectName(QStringLiteral("inbox_empty_gate"));
        list_->addWidget(gate);
        // With no drafts the gate holding the message is the only row.
        return;
    }
    for (const SharedPurchaseDraft &draft : shown_)
        list_->addWidget(_draftCard(draft));
}

QWidget *PurchaseDraftsInboxSheet::_draftCard(const SharedPurchaseDraft &draft)
{
    // Captures the draft by value, because setDrafts can replace shown_ while this card still
    // exists. The card tap and the open control share this one action.
    const auto open = [this, draft] {
        if (args_.onOpen)
            args_.onOpen(draft);
    };
    auto *card = new TappableCard(open, listHost_);
    card->setObjectName(QStringLiteral("inbox_draft_card"));
    // Lets a card be matched to its draft without reading its labels.
    card->setProperty("draftId", draft.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);

    auto *first = new QHBoxLayout();
    auto *supplier = new QLabel(supplierText(draft), card);
    supplier->setObjectName(QStringLiteral("inbox_supplier"));
    QFont bold = supplier->font();
    bold.setBold(true);
    supplier->setFont(bold);
    first->addWidget(supplier, 1);
    // Two decimals, then the trimmed symbol if there is one: 12.5 with " $ " becomes "12.50 $",
    // and with a blank symbol "12.50".
    QString total = QString::number(draft.summaryTotal, 'f', 2);
    if (!args_.currencySymbol.trimmed().isEmpty())
        total += QLatin1Char(' ') + args_.currencySymbol.trimmed();
    auto *totalLabel = new QLabel(total, card);
    totalLabel->setObjectName(QStringLiteral("inbox_total"));
    totalLabel->setFont(bold);
    totalLabel->setStyleSheet(QStringLiteral("color: %1;").arg(args_.accent.name(QColor::HexArgb)));
    first->addWidget(totalLabel);
    column->addLayout(first);

    auto *second = new QHBoxLayout();
    second->addWidget(new QLabel(QStringLiteral("👤"), card));
    auto *creator = new QLabel(creatorLine(draft), card);
    creator->setObjectName(QStringLiteral("inbox_creator"));
    second->addWidget(creator, 1);
    // Only the glyph, colour and tooltip differ between the two branches. A draft that is already
    // open still calls onOpen, so the receiver decides what opening it again means.
    if (args_.openDraftIds.contains(draft.id)) {
        const QColor green = QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
        second->addWidget(control(card, QStringLiteral("inbox_already_open"), QStringLiteral("✔"), green,
                                  tx(u"الطلبية مفتوحة في تاب مسبقاً", u"Already open in a tab", u"Zaten bir sekmede açık"),
                                  open));
    } else {
        second->addWidget(control(card, QStringLiteral("inbox_open"), QStringLiteral("↗"), args_.accent,
                                  tx(u"فتح في تاب", u"Open in a tab", u"Sekmede aç"), open));
    }
    // The card is not removed here; it goes when a later setDrafts delivers a list without this
    // draft.
    second->addWidget(control(card, QStringLiteral("inbox_discard"), QStringLiteral("🗑"), kDiscardRed,
                              tx(u"تجاهل", u"Discard", u"Discard"), [this, draft] {
                                  if (args_.onDiscard)
                                      args_.onDiscard(draft);
                              }));
    column->addLayout(second);

    const QString note = draft.noteToManager.value_or(QString());
    // Trimming is used only for the test, so a note of nothing but spaces is left out while a real
    // note keeps its own spacing and line breaks.
    if (!note.trimmed().isEmpty()) {
        auto *noteLabel = new QLabel(note, card);
        noteLabel->setObjectName(QStringLiteral("inbox_note"));
        noteLabel->setWordWrap(true);
        QFont italic = noteLabel->font();
        italic.setItalic(true);
        noteLabel->setFont(italic);
        noteLabel->setStyleSheet(QStringLiteral("background: #0F000000; padding: 6px; border-radius: 6px;"));
        column->addWidget(noteLabel);
    }
    return card;
}
