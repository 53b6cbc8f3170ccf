/*
 * Turns one invoice row into a card and decides what a tap on it does. The row's type, status,
 * upload state and return counts choose the colours, pills and buttons. The two buttons start the
 * resell and return actions, while a tap elsewhere opens the details sheet, or only a notice when
 * the invoice is still waiting for upload. The card is built from the row alone and is not updated
 * afterwards, so a changed invoice needs a new card.
 */
#include "views/invoices/invoice_history_screen.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/display_number.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "models/upload/pending_upload_invoices.h"
#include "views/invoices/invoice_card_parts.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// One invoice's card, and what a tap on it does.

using namespace InvoiceCardParts;

QWidget *InvoiceHistoryScreen::_buildOrderCard(const QVariantMap &row)
{
    const QString id = RowValues::toText(row.value(QStringLiteral("id")));
    const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(row);
    const bool isReturn = RowValues::toText(row.value(QStringLiteral("type"))) == QLatin1String("return");
    const bool cancelled = RowValues::toText(row.value(QStringLiteral("status"))) == QLatin1String("cancelled");
    // The two counters exclude each other: a sale shows how many returns it has, a return shows
    // its own number. The one that does not apply is held at 0, so its pill text stays out.
    const int returnCount = isReturn ? 0 : intOf(row.value(QStringLiteral("return_count")));
    const int returnSeq = isReturn ? intOf(row.value(QStringLiteral("return_seq"))) : 0;
    const QString employee = RowValues::toText(row.value(QStringLiteral("employee_name")));
    const bool unsent = isPendingUploadRow(row);
    const QString customerName = RowValues::toText(row.value(QStringLiteral("customer_name")));

    // The first state that holds wins, in the order cancelled, unsent, return, plain. An unsent
    // return thus has an orange border but keeps the green tint set below, and a cancelled one is
    // red whatever else is true.
    const QColor border = cancelled ? kRed : unsent ? kOrange : isReturn ? QColor(kGreen.red(), kGreen.green(), kGreen.blue(), 128)
                                                                         : ColorsManager::grayLight300();
    // Stays an invalid QColor for a sale, so cardFrame gets no colour for the background; a return
    // gets green at 5% opacity.
    QColor background;
    if (isReturn) {
        background = kGreen;
        background.setAlphaF(0.05);
    }
    auto *card = cardFrame(border, background);
    card->setObjectName(QStringLiteral("invoiceCard"));
    card->setProperty("orderId", id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconLabel(isReturn ? QStringLiteral("receipt-refund") : QStringLiteral("receipt-item"), 16,
                              isReturn ? kGreen : palette().color(QPalette::WindowText), card));
    auto *number = label(_shortId(DisplayNumber::ofRow(row)), 14, true, QColor(), card, QStringLiteral("invoiceCardId"));
    // The number is struck out by changing a copy of the label's own font, which keeps the size
    // and weight that label() gave it.
    if (cancelled) {
        QFont f = number->font();
        f.setStrikeOut(true);
        number->setFont(f);
    }
    head->addWidget(number);
    if (cancelled)
        head->addWidget(pill(tx(u"ملغي", u"Cancelled", u"Iptal edildi"), kRed, card, QStringLiteral("pill_cancelled")));
    if (unsent)
        head->addWidget(pill(QStringLiteral("☁ ") + tx(u"لم تُرفع بعد", u"Not uploaded yet", u"Henüz yüklenmedi"), kOrange, card,
                             QStringLiteral("pill_unsent")));
    if (isReturn) {
        QString text = tx(u"مردود", u"Return", u"Geri dönmek");
        // A return with return_seq 2 reads "Return 2"; with 0, as when the row has no number, the
        // pill is the bare word.
        if (returnSeq >= 1)
            text += QLatin1Char(' ') + QString::number(returnSeq);
        head->addWidget(pill(text, kGreen, card, QStringLiteral("pill_return")));
    } else if (returnCount > 0) {
        head->addWidget(pill(tx(u"مُرتجعة", u"Returned", u"İade Edildi") + QLatin1Char(' ') + QString::number(returnCount), kOrange,
                             card, QStringLiteral("pill_returned")));
    }
    head->addStretch(1);
    column->addLayout(head);

    auto *second = new QHBoxLayout;
    second->addWidget(infoChip(QStringLiteral("user"), customerName.isEmpty() ? tx(u"زبون طيار", u"Pilot customer", u"Pilot müşteri")
                                                                         : customerName,
                               card, QStringLiteral("invoiceCardCustomer")));
    second->addStretch(1);
    second->addWidget(label(totalText(row.value(QStringLiteral("total"))), 15, true, isReturn ? kGreen : primaryColor(), card,
                            QStringLiteral("invoiceCardTotal")));
    column->addLayout(second);

    if (!employee.isEmpty())
        column->addWidget(infoChip(QStringLiteral("id-badge"), employee, card, QStringLiteral("invoiceCardEmployee")));

    // Amounts up to 0.005 count as zero, so rounding residue does not bring up a debt line. With
    // cash 20, bank 0, check 0 and debt 30 the row reads paid 20 and debt 30; with nothing paid
    // only the debt is shown. Returns have no such row.
    if (!isReturn && split.debt > 0.005) {
        auto *money = new QHBoxLayout;
        const double paid = split.cash + split.bank + split.check;
        if (paid > 0.005)
            money->addWidget(label(tx(u"المدفوع", u"Paid", u"Paralı") + QStringLiteral(": ") + totalText(paid), 12, true,
                                   kGreen, card, QStringLiteral("invoiceCardPaid")));
        money->addWidget(label(tx(u"دين", u"Debit", u"Borç") + QStringLiteral(": ") + totalText(split.debt), 12, true,
                               kRed, card, QStringLiteral("invoiceCardDebit")));
        money->addStretch(1);
        column->addLayout(money);
    }

    auto *footer = new QHBoxLayout;
    footer->addWidget(infoChip(QStringLiteral("time"), _formatDate(RowValues::toOptionalText(row.value(QStringLiteral("created_at")))),
                               card, QStringLiteral("invoiceCardDate")));
    footer->addStretch(1);
    // Only an uploaded sale that is not cancelled can be resold or returned. The other cards end
    // with the date alone.
    if (!isReturn && !cancelled && !unsent) {
        auto button = [card](const QString &text, const QColor &color, const QString &name) {
            auto *b = outlineButton(text, color, card);
            b->setObjectName(name);
            return b;
        };
        auto *resell = button(QStringLiteral("⟳ ") + tx(u"إعادة البيع", u"Resell", u"Yeniden sat"), primaryColor(),
                              QStringLiteral("invoiceResell"));
        // The handler keeps just the id; the reorder reads the invoice again from the database, so
        // it does not work from the values drawn on the card.
        connect(resell, &QPushButton::clicked, this, [this, id] { startDetached(_openReorderScreen(id), this); });
        footer->addWidget(resell);
        auto *ret = button(QStringLiteral("↩ ") + tx(u"مردود", u"Return", u"Geri dönmek"), kGreen, QStringLiteral("invoiceReturn"));
        // Fixed when the card is built: true when the row already counted at least one return.
        const bool hasReturn = returnCount > 0;
        connect(ret, &QPushButton::clicked, this, [this, id, hasReturn] { startDetached(_openRefundScreen(id, hasReturn), this); });
        footer->addWidget(ret);
    }
    column->addLayout(footer);

    if (cancelled) {
        // The effect applies to the card and everything in it, so pills and texts fade together.
        // The widget takes ownership of the effect.
        auto *fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.6);
        card->setGraphicsEffect(fade);
    }
    // The parameter is a reference that may not outlive this call, so the tap handler keeps its
    // own copy of the row.
    const QVariantMap copy = row;
    auto *tap = new AppTappable(card, [this, copy] { _onCardTap(copy); });
    tap->setChildControlsReachable(true); // Resell and Return act, the rest of the card opens the details
    tap->setObjectName(QStringLiteral("invoiceCardTap"));
    tap->setProperty("orderId", id);
    // The caller gets the tap wrapper, not the card inside it. Both carry the orderId property.
    return tap;
}

void InvoiceHistoryScreen::_onCardTap(const QVariantMap &row)
{
    // A row that waits for upload gets the notice and returns, so its details are never queried
    // from here.
    if (isPendingUploadRow(row)) {
        startDetached(AppSnackBar::info(
            tx(u"لم تُرفع بعد", u"Not uploaded yet", u"Henüz yüklenmedi"),
            tx(u"هذه الفاتورة محفوظة على هذا الجهاز ولم تصل إلى السيرفر بعد، وستُرفع تلقائياً عند توفّر الاتصال — لا تُدخلها مرة أخرى.",
               u"This invoice is saved on this device and has not reached the server yet. It will upload automatically when the "
               u"connection allows — do not enter it again.",
               u"Bu fatura bu cihazda kayıtlı ve henüz sunucuya ulaşmadı. Bağlantı uygun olduğunda otomatik olarak yüklenecek — "
               u"tekrar girmeyin."),
            this));
        return;
    }
    QPointer<InvoiceHistoryScreen> self(this);
    // Screen and row go in as parameters so that the coroutine's frame owns them after this method
    // has returned. The screen is tested before use, and a std::exception, such as the one for a
    // closed database, is reported instead of leaving the detached task.
    startDetached([](QPointer<InvoiceHistoryScreen> screen, QVariantMap r) -> QCoro::Task<void> {
        try {
            if (screen)
                co_await screen->_showInvoiceDetails(r);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen._showInvoiceDetails"));
        }
    }(self, row));
}
