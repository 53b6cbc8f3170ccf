/*
 * Builds the modal panels shown around the stocktaking server calls: a loader, a list of lines
 * with bad expiry dates, a refusal with its reason, and the confirmation of an unapproval. Each
 * dialog function fills a plain QWidget or an argument struct, hands it to the modal helpers and
 * awaits it, so the caller's coroutine goes on after the dialog. The loader instead runs detached
 * and is ended by hide(). The unapproval path looks at the preview's blocked flag first, and only
 * an unblocked preview is turned into warnings and a question. Nothing here calls the server;
 * callers get at most a bool back.
 */
#include "views/inventory/widgets/stocktaking_server_dialogs.h"

#include "core/localization/app_language.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the wrong dates and the block icon. The tint of the reason box is the same colour in
// decimal: F7 is 247 and 55 is 85.
const QString kRed = QStringLiteral("#F75555");

// Word wrap is on for each label made here, so long translated sentences grow downwards instead of
// widening the panel. The object name lets style sheets and findChild address the label.
QLabel *label(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

// A coroutine of its own so that show() can stay an ordinary function: the options live in this
// coroutine's frame for as long as the open call is awaited.
QCoro::Task<void> openLoader(QWidget *screen, QWidget *panel)
{
    ModalLayer::Options options;
    // Both ways for the user to dismiss the layer are turned off, which leaves closing it to
    // StocktakingLoader::hide().
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.width = 96;
    co_await ModalLayer::open(screen, panel, options);
}

} // namespace

void StocktakingLoader::show()
{
    // Does nothing when the screen is already destroyed or a loader is still up. Both members are
    // QPointers, so a panel destroyed by other means reads as null and a later call can open a new
    // one.
    if (!screen_ || panel_)
        return;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("stocktaking_loader"));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(new CustomLoadingWidget(36, QColor(), panel), 0, Qt::AlignCenter);
    // Stored before the coroutine starts, so a hide() that follows at once finds the panel, and a
    // second show() stops at the guard above.
    panel_ = panel;
    startDetached(openLoader(screen_.data(), panel), screen_.data());
}

// Can be called at any time and repeatedly: without a panel it returns at once. The destructor
// relies on this when the loader was closed earlier or never opened.
void StocktakingLoader::hide()
{
    if (!panel_)
        return;
    QWidget *panel = panel_.data();
    // Cleared before closing, so shown() is already false and a nested hide() returns early if
    // closing leads back into this object. The local pointer keeps the target for the close call.
    panel_.clear();
    ModalLayer::close(panel);
}

QString InvalidExpiryLinesDialog::_readableDate(const QString &text)
{
    // The parsed value also has a time; only its day is shown. Text that cannot be parsed is
    // passed through, so the user still sees what has to be corrected.
    const std::optional<QDateTime> parsed = tryParseAnyDate(text);
    return parsed ? formatDdMmYyyy(parsed->date()) : text;
}

// Takes the failure by value, so the coroutine owns the lines it reads. The panel is built
// completely before the only suspension point, the alert at the end.
QCoro::Task<void> InvalidExpiryLinesDialog::show(QWidget *context, InvalidExpiryLinesFailure failure)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("invalid_expiry_dialog"));
    auto *column = new QVBoxLayout(panel);
    auto *titleRow = new QHBoxLayout;
    auto *icon = label(QStringLiteral("📅"), QStringLiteral("invalid_expiry_icon"), panel);
    icon->setStyleSheet(QStringLiteral("color:#FF9800;font-size:22px;"));
    titleRow->addWidget(icon);
    auto *title = label(tx(u"صحّح تواريخ الانتهاء أولاً", u"Fix these expiry dates first",
                           u"Önce bu son kullanma tarihlerini düzeltin"),
                        QStringLiteral("invalid_expiry_title"), panel);
    // font() gives a copy, so the bold version has to be set back on the label. Starting from the
    // label's own font keeps its family and size.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(label(tx(u"هذه الأسطر تحمل تاريخاً لا يمكن أن يكون حقيقياً. افتح كل سطر، صحّح تاريخه، ثم اعتمد مرة أخرى.",
                               u"These counted lines carry a date that cannot be real. Open each one, correct the date, "
                               u"then approve again.",
                               u"Bu sayım satırları gerçek olamayacak bir tarih taşıyor. Her birini açın, tarihi düzeltin, "
                               u"sonra tekrar onaylayın."),
                            QStringLiteral("invalid_expiry_explanation"), panel));
    // Stops at whichever comes first, the end of the list or kShownLines. With 10 lines, indexes 0
    // to 7 get a row and the tail below says "and 2 more"; with exactly 8 there is no tail.
    for (int i = 0; i < failure.lines.size() && i < kShownLines; ++i) {
        const InvalidExpiryLine &line = failure.lines.at(i);
        auto *row = new QWidget(panel);
        row->setObjectName(QStringLiteral("invalid_expiry_row"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // The trimmed name is used only for the test: a name of nothing but spaces becomes a dash,
        // while any other name is shown with its spacing untouched.
        const QString name = line.productName.trimmed().isEmpty() ? QStringLiteral("—") : line.productName;
        h->addWidget(label(QStringLiteral("•  ") + name, QStringLiteral("invalid_expiry_name"), row), 1);
        auto *date = label(_readableDate(line.expireDate), QStringLiteral("invalid_expiry_date"), row);
        date->setStyleSheet(QStringLiteral("color:") + kRed + QStringLiteral(";"));
        h->addWidget(date);
        column->addWidget(row);
    }
    if (failure.lines.size() > kShownLines) {
        const QString n = QString::number(failure.lines.size() - kShownLines);
        column->addWidget(label(tx(u"و", u"and ", u"ve ") + n + tx(u" غيرها", u" more", u" tane daha"),
                                QStringLiteral("invalid_expiry_more"), panel));
    }
    auto *ok = new QPushButton(tx(u"حسناً", u"OK", u"Tamam"), panel);
    ok->setObjectName(QStringLiteral("invalid_expiry_ok"));
    // The panel is also the connection's context object, so the connection ends with the panel and
    // the lambda cannot run on a destroyed one.
    QObject::connect(ok, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    column->addWidget(ok);
    co_await CustomAlertMixin::showAlert(context, panel, 0.4);
}

// Also used by _showBlocked(). Title and reason are taken by value, so they stay valid in the
// coroutine's frame while the alert is awaited.
QCoro::Task<void> showStocktakingBlockedDialog(QWidget *context, QString title, QString reason)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("stocktaking_blocked_dialog"));
    auto *column = new QVBoxLayout(panel);
    auto *icon = label(QStringLiteral("⛔"), QStringLiteral("blocked_icon"), panel);
    icon->setStyleSheet(QStringLiteral("color:") + kRed + QStringLiteral(";font-size:44px;"));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *heading = label(title, QStringLiteral("blocked_title"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    // A reason that is empty or only spaces adds no box; otherwise an empty tinted strip would
    // stand between the title and the button.
    if (!reason.trimmed().isEmpty()) {
        auto *box = label(reason, QStringLiteral("blocked_reason"), panel);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("background:rgba(247,85,85,0.08);border-radius:10px;padding:10px;"));
        column->addWidget(box);
    }
    auto *close = new QPushButton(tx(u"إغلاق", u"Close", u"Close"), panel);
    close->setObjectName(QStringLiteral("blocked_close"));
    QObject::connect(close, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    column->addWidget(close);
    co_await CustomAlertMixin::showAlert(context, panel, 0.4);
}

// Derives the texts from the preview's numbers and the active language alone. The checks run in a
// fixed order, which is also the order on screen, since show() joins the list with line breaks. An
// empty list is a normal result, and show() then puts a general note in its place.
QStringList UnapproveStocktakingDialog::warningsFor(const StocktakingUnapprovalPreview &p)
{
    QStringList w;
    const auto n = [](int v) { return QString::number(v); };
    if (p.mode == QStringLiteral("legacy"))
        w << tx(u"اعتماد قديم بلا ربط مباشر — تمّت مطابقة حركاته بالوصف والعدد.",
                u"Legacy approval with no direct link — its movements were matched by description and count-verified.",
                u"Doğrudan bağlantısı olmayan eski onay — hareketleri açıklama ve adet ile eşleştirildi.");
    if (p.negativeCount > 0)
        w << n(p.negativeCount) + tx(u" صنف سيصبح رصيده بالسالب (بِيع بعد الاعتماد).",
                                     u" item(s) will go into negative stock (sold since the approval).",
                                     u" ürünün stoğu eksiye düşecek (onaydan sonra satıldı).");
    // show() applies the same test to flag its row of restored items, so the two should change
    // together.
    if (p.restorableCount == 0)
        w << tx(u"لا يمكن استعادة سعر التكلفة والصلاحية لهذا الاعتماد (لا توجد نسخة سابقة محفوظة).",
                u"Cost price and expiry cannot be restored for this approval (no saved snapshot).",
                u"Bu onay için maliyet ve son kullanma tarihi geri alınamıyor (kayıtlı önceki değer yok).");
    if (p.openCountingLines > 0) {
        const QString count = n(p.openCountingLines);
        const QString sessions = p.openCountingSessions.join(QStringLiteral("، "));
        // Whole sentences are chosen per language because the order of the values differs: Turkish
        // names the sessions before the count, Arabic and English the count first. Any further
        // language falls to the English text.
        switch (activeLanguage()) {
        case AppLanguage::Arabic:
            w << count + QStringLiteral(" سطر في جرد قيد التنفيذ الآن (") + sessions +
                     QStringLiteral(") سيتم تصحيح كمياته تلقائياً.");
            break;
        case AppLanguage::Turkish:
            w << QStringLiteral("Şu anda sayılmakta olan bir sayımdaki (") + sessions + QStringLiteral(") ") + count +
                     QStringLiteral(" satırın miktarları otomatik olarak düzeltilecek.");
            break;
        default:
            w << count + QStringLiteral(" line(s) in a stocktaking being counted right now (") + sessions +
                     QStringLiteral(") will have their quantities corrected automatically.");
        }
    }
    // The exact opposite of the sellable test in the next check, so at most one of the two texts
    // appears. With 40 sellable before, 12 after and 3 zeroed, this one says 3. With nothing
    // sellable before, there was no stock to lose and this milder text is used as well.
    if ((p.sellableBefore <= 0 || p.sellableAfter != 0) && p.zeroedCount > 0)
        w << n(p.zeroedCount) + tx(u" صنف سيصير رصيده صفراً حتى يُعاد الاعتماد.",
                                   u" item(s) will drop to zero stock until the count is approved again.",
                                   u" ürünün stoğu, sayım yeniden onaylanana kadar sıfır olacak.");
    if (p.sellableBefore > 0 && p.sellableAfter == 0) {
        // Items that end below zero and items that end at zero are added: 2 negative and 3 zeroed
        // give "every item (5)". The separate warning about the 2 negative items still appears
        // above it.
        const QString m = n(p.negativeCount + p.zeroedCount);
        w << tx(u"الصيدلية ستبقى بلا أي مخزون قابل للبيع بعد فك الاعتماد — كل الأصناف (",
                u"The pharmacy will be left with no sellable stock at all after unapproving — every item (",
                u"Onay kaldırıldıktan sonra eczanede satılabilir hiç stok kalmayacak — tüm ürünler (") +
                 m +
                 tx(u") تصير صفراً أو أقل حتى يُعاد الاعتماد.", u") goes to zero or below until the count is approved again.",
                    u"), sayım yeniden onaylanana kadar sıfır veya altına düşecek.");
    }
    if (p.restatementCount > 0) {
        const QString count = n(p.restatementCount);
        // Turkish needs the count in the middle of the sentence, the other languages at its start.
        // As Turkish is handled here, its text in the other branch is left empty.
        if (activeLanguage() == AppLanguage::Turkish)
            w << QStringLiteral("Bu hareketler üzerindeki ") + count +
                     QStringLiteral(" maliyet düzeltmesi kalıcı olarak KAYBOLACAK ve yeniden onayda geri gelmeyecek.");
        else
            w << count + tx(u" تصحيح تكلفة على هذه الحركات سيُفقد نهائياً ولن يعود عند إعادة الاعتماد.",
                            u" cost correction(s) on these movements will be LOST permanently and will not return on "
                            u"re-approval.",
                            u"");
    }
    return w;
}

QCoro::Task<void> UnapproveStocktakingDialog::_showBlocked(QWidget *context, QString reason)
{
    const QString title = tx(u"لا يمكن فك الاعتماد", u"Unapproval is blocked", u"Onay kaldırılamıyor");
    co_await showStocktakingBlockedDialog(context, title, reason);
}

// Gives back only the user's answer; carrying out the unapproval is left to the caller. Returning
// false covers both a blocked preview and a question that was not confirmed.
QCoro::Task<bool> UnapproveStocktakingDialog::show(QWidget *context, StocktakingUnapprovalPreview preview)
{
    if (preview.blocked) {
        // A missing reason becomes an empty string, for which the blocked dialog leaves out the
        // reason box.
        const QString reason = preview.blockReason.value_or(QString());
        co_await _showBlocked(context, reason);
        co_return false;
    }
    const QStringList warnings = warningsFor(preview);
    ConfirmDialogArgs args;
    args.message = tx(u"سيتم عكس أثر هذا الاعتماد على المخزون بحركات عكسية (بدون حذف أي حركة)، ويرجع الجرد قيد التنفيذ قابلاً "
                      u"للتعديل وإعادة الاعتماد.",
                      u"The approval's stock effect will be reversed with opposite movements (nothing is deleted), and the "
                      u"stocktaking returns to pending — editable and re-approvable.",
                      u"Onayın stok etkisi ters hareketlerle geri alınacak (hiçbir hareket silinmez) ve sayım beklemede "
                      u"durumuna döner — düzenlenebilir ve yeniden onaylanabilir.");
    args.details << ConfirmDetail{tx(u"حركات مخزون عكسية", u"Reversal stock movements", u"Ters stok hareketi"),
                                  QString::number(preview.reversalCount), false}
                 << ConfirmDetail{tx(u"أصناف تُستعاد تكلفتها وصلاحيتها", u"Items whose cost and expiry are restored",
                                     u"Maliyeti ve son kullanma tarihi geri alınan ürün"),
                                  QString::number(preview.restorableCount), preview.restorableCount == 0};
    // The note is always filled: one warning per line when there are any, otherwise the reminder
    // that the stocktaking goes back to pending.
    args.warningNote = warnings.isEmpty()
                           ? tx(u"يرجع الجرد قيد التنفيذ — قابل للتعديل وإعادة الاعتماد من التطبيق",
                                u"The stocktaking returns to pending — editable and re-approvable from the app",
                                u"Sayım beklemede durumuna döner — uygulamadan düzenlenebilir ve yeniden onaylanabilir")
                           : warnings.join(QLatin1Char('\n'));
    args.confirmText = tx(u"فك الاعتماد", u"Unapprove", u"Onayı kaldır");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    args.confirmCheckLabel =
        tx(u"أفهم أن فكّ الاعتماد سيعكس كل حركات هذا الجرد، وقد يُنزل بعض الأصناف إلى مخزون سالب.",
           u"I understand that unapproving reverses every movement this stocktaking posted, and may push some items into "
           u"negative stock.",
           u"Onayı kaldırmanın bu sayımın işlediği tüm hareketleri tersine çevireceğini ve bazı ürünleri negatif stoka "
           u"düşürebileceğini anlıyorum.");
    const QString title = tx(u"فك اعتماد الجرد", u"Unapprove stocktaking", u"Sayım onayını kaldır");
    co_return co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
}
