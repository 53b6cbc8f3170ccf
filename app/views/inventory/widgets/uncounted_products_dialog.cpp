/*
 * Lists the products of a storage that a stocktaking has not counted and lets the user add them
 * all with quantity zero. The constructor draws the loading state and starts the load; the load
 * and the zeroing each change the state fields and call render(), which rebuilds the body from
 * them. Zeroing first asks for confirmation, then calls the service, looks for leftovers in other
 * storages, calls onDone, shows a message and closes the dialog. The dialog can be destroyed
 * during any await, so the coroutines check a QPointer before touching members again.
 */
#include "views/inventory/widgets/uncounted_products_dialog.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/stocktaking/stocktaking_service.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The value is escaped but the label goes into the markup as it is, so pass only fixed texts as
// the label and put data in the value.
QLabel *pill(const QString &label, const QString &value, const QString &color, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(label + QStringLiteral(": <b>") + value.toHtmlEscaped() + QStringLiteral("</b>"), parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:") + color +
                     QStringLiteral(";border:1px solid ") + color + QStringLiteral(";border-radius:10px;padding:2px 8px;"));
    return l;
}

QString uncountedTitle() { return tx(u"الأصناف التي لم يتم جردها", u"Uninventoried Items", u"Envantere Eklenmemiş Ürünler"); }

QString quoted(const QString &s) { return QStringLiteral("\"") + s + QStringLiteral("\""); }

} // namespace

// The service is kept by reference and must outlive the dialog. body_ has to exist before
// render(), and the first render() shows the loader because loading_ starts as true.
UncountedProductsDialog::UncountedProductsDialog(Inputs inputs, StocktakingService &service, QWidget *parent)
    : QWidget(parent), inputs_(std::move(inputs)), service_(service)
{
    setObjectName(QStringLiteral("uncounted_dialog"));
    auto *column = new QVBoxLayout(this);
    QString title = uncountedTitle();
    // storageForm() has already checked that the optional holds a non-empty name, which makes the
    // dereference below valid.
    if (storageForm())
        title += QStringLiteral(" — ") + *inputs_.storageName;
    auto *header = new AlertDialogHeader(title, QColor(), this);
    header->setObjectName(QStringLiteral("uncounted_header"));
    column->addWidget(header);
    body_ = new QVBoxLayout;
    column->addLayout(body_);
    render();
    startDetached(_load(), this);
}

// Decides whether title, question and result message name a storage. A storageId is not enough:
// with the flag set but no name, the general texts are used.
bool UncountedProductsDialog::storageForm() const
{
    return inputs_.showStorage && inputs_.storageName && !inputs_.storageName->isEmpty();
}

QString UncountedProductsDialog::_formatMoney(double amount)
{
    // The English locale is fixed, so amounts look the same in each app language: 1234.5 becomes
    // "1,234.50".
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

// Reads numbers from rows whose fields may be numeric, text or missing. Missing, null and
// unreadable values count as 0, so one bad field cannot stop the list or the sum.
double UncountedProductsDialog::_asDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// Resets the error and turns loading_ on before it draws, so a repeated call starts again from the
// loader. Each outcome ends in render(), unless the dialog is gone by then.
QCoro::Task<void> UncountedProductsDialog::_load()
{
    QPointer<UncountedProductsDialog> self(this);
    loading_ = true;
    error_.reset();
    render();
    const Result<QList<QVariantMap>> result = co_await service_.getUncountedProductsForStorage(
        inputs_.organizationId, inputs_.stocktakingId, inputs_.storageId);
    // The dialog may have been closed while the request ran; from here on members are used, so a
    // cleared pointer has to end the coroutine.
    if (!self)
        co_return;
    if (result.isLeft())
        error_ = result.failure().message();
    else
        rows_ = result.value();
    loading_ = false;
    render();
}

// Discards the whole body and builds it again from the state fields. The order of the checks
// matters: loading hides an error, an error hides rows, and only a loaded list with rows gets the
// zeroing button. Call it after each change of loading_, error_, rows_ or saving_.
void UncountedProductsDialog::render()
{
    // takeAt() hands over the layout item but does not delete its widget, so both are released
    // here. The widget goes through deleteLater() because the button being removed may still be
    // delivering its click.
    while (QLayoutItem *item = body_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old button is on its way to deletion, and the early returns below create no new one, so
    // the pointer must not keep the old address.
    button_ = nullptr;
    if (loading_) {
        body_->addWidget(new CustomLoadingWidget(36, QColor(), this), 0, Qt::AlignCenter);
        return;
    }
    if (error_) {
        auto *error = new QLabel(*error_, this);
        error->setObjectName(QStringLiteral("uncounted_error"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color:#F75555;"));
        body_->addWidget(error);
        return;
    }
    if (rows_.isEmpty()) {
        auto *empty = new QWidget;
        auto *e = new QVBoxLayout(empty);
        auto *icon = new QLabel(QStringLiteral("📦"), empty);
        icon->setStyleSheet(QStringLiteral("font-size:48px;"));
        icon->setAlignment(Qt::AlignCenter);
        e->addWidget(icon);
        auto *text = new QLabel(tx(u"لم يتم العثور على منتجات", u"No products found", u"لم يتم العثور على منتجات"), empty);
        text->setObjectName(QStringLiteral("uncounted_empty"));
        text->setAlignment(Qt::AlignCenter);
        e->addWidget(text);
        body_->addWidget(new FirstSyncGate(empty, true, true, this));
        return;
    }
    auto *count = new QLabel(QStringLiteral("(") + QString::number(rows_.size()) + QStringLiteral(") ") +
                                 tx(u"المنتجات", u"product", u"ürün"),
                             this);
    count->setObjectName(QStringLiteral("uncounted_count"));
    body_->addWidget(count);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body_->addWidget(divider);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("uncounted_list"));
    // Lets the inner list follow the width of the scroll area. Together with the height limit, a
    // long list scrolls while the header and the button stay in view.
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(300);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    // Lightness runs from 0 to 255, so a window colour in the darker half counts as dark and the
    // cost pill gets a light grey instead of a dark one.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    for (int i = 0; i < rows_.size(); ++i) {
        const QVariantMap &r = rows_.at(i);
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("uncounted_row"));
        auto *v = new QVBoxLayout(row);
        const QString name = r.value(QStringLiteral("product_name")).toString();
        // The label contains markup, so the name is escaped: a product called "A<B" appears as
        // written. An empty name shows a dash, and numbering starts at 1.
        auto *title = new QLabel(QString::number(i + 1) + QStringLiteral(". <b>") +
                                     (name.isEmpty() ? QStringLiteral("-") : name.toHtmlEscaped()) + QStringLiteral("</b>"),
                                 row);
        v->addWidget(title);
        auto *pills = new QHBoxLayout;
        pills->addWidget(pill(tx(u"الكمية الحالية", u"Current Quantity", u"الكمية الحالية"),
                              formatQty(_asDouble(r.value(QStringLiteral("product_quantity")))), QStringLiteral("#0277BF"),
                              QStringLiteral("uncounted_quantity"), row));
        pills->addWidget(pill(tx(u"تكلفة الفرق", u"Difference Cost", u"Fark Maliyeti"),
                              _formatMoney(_asDouble(r.value(QStringLiteral("difference_cost")))),
                              dark ? QStringLiteral("#D2D7DF") : QStringLiteral("#424242"),
                              QStringLiteral("uncounted_cost"), row));
        pills->addStretch();
        v->addLayout(pills);
        rows->addWidget(row);
        // Separators go between rows only, so 3 rows get 2 lines.
        if (i + 1 < rows_.size()) {
            auto *line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            rows->addWidget(line);
        }
    }
    // Takes up the spare height, so a few rows stay together at the top.
    rows->addStretch();
    scroll->setWidget(list);
    body_->addWidget(scroll);
    // While saving, the rebuilt button shows only an ellipsis and is disabled, which keeps a
    // second click from starting another run.
    button_ = new QPushButton(saving_ ? QStringLiteral("…") : tx(u"نقل الكل بتصفير الكمية", u"Add All with Zero Quantity",
                                                                 u"Sıfır Miktarla Tümünü Ekle"),
                              this);
    button_->setObjectName(QStringLiteral("uncounted_zero_all"));
    button_->setEnabled(!rows_.isEmpty() && !saving_);
    connect(button_, &QPushButton::clicked, this, [this] { startDetached(_addAllWithZeroQuantity(), this); });
    body_->addWidget(button_);
}

QCoro::Task<void> UncountedProductsDialog::_addAllWithZeroQuantity()
{
    // The method is public, so it repeats the button's conditions for callers that do not come
    // through the click.
    if (saving_ || rows_.isEmpty())
        co_return;
    QPointer<UncountedProductsDialog> self(this);
    const bool storage = storageForm();
    const QString storageName = inputs_.storageName.value_or(QString());
    double sum = 0;
    // Adds up the loaded rows by the same lenient reading as the list: "12.50", 3 and a missing
    // cost give 15.5, shown as "15.50".
    for (const QVariantMap &r : rows_)
        sum += _asDouble(r.value(QStringLiteral("difference_cost")));
    ConfirmDialogArgs args;
    args.message = tx(u"سوف يتم تصفير كمية الأصناف الغير مجرودة، ونقل تكلفة الفارق للجرد",
                      u"The quantity of uncounted items will be zeroed, and the difference cost will be transferred to the "
                      u"inventory.",
                      u"Sayılmamış ürünlerin miktarı sıfırlanacak ve fark maliyeti envantere aktarılacaktır.");
    if (storage)
        args.details << ConfirmDetail{tx(u"المخزن", u"Storage", u"Storage"), storageName, false};
    // This count comes from the rows loaded into the dialog, while the final message uses the
    // number returned by the service.
    args.details << ConfirmDetail{tx(u"عدد الأصناف", u"Items count", u"Ürün sayısı"), QString::number(rows_.size()), false}
                 << ConfirmDetail{tx(u"تكلفة الفرق", u"Difference Cost", u"Fark Maliyeti"), _formatMoney(sum), true};
    if (storage) {
        switch (activeLanguage()) {
        case AppLanguage::English:
            args.warningNote = QStringLiteral("Zeroing covers ") + quoted(storageName) +
                               QStringLiteral(" only — other storages are not affected.");
            break;
        case AppLanguage::Turkish:
            args.warningNote = QStringLiteral("Sıfırlama yalnızca ") + quoted(storageName) +
                               QStringLiteral(" deposunu kapsar — diğer depolar etkilenmez.");
            break;
        default:
            args.warningNote = QStringLiteral("سيشمل التصفير مخزن «") + storageName +
                               QStringLiteral("» فقط — المخازن الأخرى لن تتأثر.");
        }
    }
    const QString title = tx(u"هل أنت متأكد من تصفير كميات الأصناف؟", u"Are you sure you want to zero the item quantities?",
                             u"Ürün miktarlarını sıfırlamak istediğinizden emin misiniz?");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    // The order is harmless for a destroyed dialog, as both tests use locals. saving_ is set only
    // after this point, so a declined question leaves the list as it was.
    if (!confirmed || !self)
        co_return;
    saving_ = true;
    render();
    // Copied into locals before the next await, because the leftover check further down runs
    // without first testing whether the dialog still exists.
    StocktakingService &service = service_;
    const Inputs inputs = inputs_;
    const Result<int> result = co_await service.addAllNonStocktakenWithZeroQuantity(
        inputs.organizationId, inputs.stocktakingId, inputs.storageId, inputs.userId);
    if (result.isLeft()) {
        if (self) {
            // Cleared before drawing, so the rebuilt button is enabled again and the user can
            // retry with the same rows.
            saving_ = false;
            render();
            const QString message = result.failure().message();
            startDetached(AppSnackBar::info(message, std::nullopt, this), this);
        }
        co_return;
    }
    std::optional<QString> note;
    // The zeroing has already succeeded here. If this extra count fails, the note simply stays
    // unset and the success message is shown.
    if (inputs.showStorage) {
        const Result<QList<QVariantMap>> left =
            co_await service.countUncountedByStorage(inputs.organizationId, inputs.stocktakingId);
        if (left.isRight()) {
            QStringList others;
            for (const QVariantMap &row : left.value()) {
                // Skips the storage just handled. An unset storageId is compared as an empty
                // string, so it matches a row whose storage_id is empty or missing.
                if (row.value(QStringLiteral("storage_id")).toString() == inputs.storageId.value_or(QString()))
                    continue;
                const QString name = row.value(QStringLiteral("storage_name")).toString();
                others << (name.isEmpty() ? QStringLiteral("-") : name) + QStringLiteral(" (") +
                              row.value(QStringLiteral("uncounted_count")).toString() + QStringLiteral(")");
            }
            if (!others.isEmpty())
                note = tx(u"تنبيه: ما زالت هناك أصناف غير مجرودة في: ", u"Note: uncounted items remain in: ",
                          u"Not: şu depolarda sayılmamış ürünler var: ") +
                       others.join(QStringLiteral("، "));
        }
    }
    // Two awaits may have passed since the last certain use of the dialog. If it is gone, onDone,
    // the message and the close are all skipped.
    if (!self)
        co_return;
    saving_ = false;
    if (inputs.onDone)
        inputs.onDone();
    const QString n = QString::number(result.value());
    QString message;
    if (storage) {
        switch (activeLanguage()) {
        case AppLanguage::English:
            message = QStringLiteral("Zeroed ") + n + QStringLiteral(" items in ") + quoted(storageName);
            break;
        case AppLanguage::Turkish:
            message = quoted(storageName) + QStringLiteral(" deposunda ") + n + QStringLiteral(" ürün sıfırlandı");
            break;
        default:
            message = QStringLiteral("تم تصفير ") + n + QStringLiteral(" صنفاً في «") + storageName + QStringLiteral("»");
        }
    } else {
        // The Turkish prefix is empty because the number comes first there: "5 ürün sıfırlandı"
        // against "Zeroed 5 items".
        message = tx(u"تم تصفير ", u"Zeroed ", u"") + n + tx(u" صنفاً", u" items", u" ürün sıfırlandı");
    }
    // The message is attached to the top-level window and not to this dialog, which is closed
    // right afterwards. The window is looked up before the close, while the dialog is still in its
    // place.
    QWidget *host = window();
    if (note)
        startDetached(AppSnackBar::warning(message + QLatin1Char('\n') + *note, std::nullopt, host), host);
    else
        startDetached(AppSnackBar::success(message, std::nullopt, host), host);
    ModalLayer::close(this);
}

// Inputs are moved into the dialog, but the service is only referenced, so the caller must keep it
// alive while the dialog and its requests run. The dialog is created without a parent and handed
// to the alert helper.
QCoro::Task<void> UncountedProductsDialog::show(QWidget *context, Inputs inputs, StocktakingService &service)
{
    auto *dialog = new UncountedProductsDialog(std::move(inputs), service);
    co_await CustomAlertMixin::showAlert(context, dialog, 0.45);
}
