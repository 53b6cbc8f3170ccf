/*
 * Shows the current stock report in three forms built from the same row model: cards, the detail
 * sheet behind a card, and export rows. The free functions turn a row into labelled texts and keep
 * no state; the screen class feeds them from a controller whose watched values cause redraws. The
 * base class calls attach() once, when the report right first holds, and renderBody() at every
 * redraw, which puts up a loading band, an error view or the card list. Column titles also serve
 * as identifiers, so header, cards, details and export take them from the same functions. The cost
 * right is read anew for each render and each export job and handed down as a flag.
 */
#include "views/reports/screens/categories/current_item_reports_screen.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_menus.h"

#include "bindings/registry.h"
#include "controllers/reports/current_items_report_controller.h"
#include "core/helper/currency_helper.h"
#include "core/helper/localization_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/quantity_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString tItemName() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
QString tItemGroup() { return tx(u"مجموعة الصنف", u"Item Group", u"Ürün Grubu"); }
QString tForm() { return tx(u"الشكل الصيدلاني", u"Pharmaceutical Form", u"Farmasötik Form"); }
QString tDescription() { return tx(u"وصف الصنف", u"Item Description", u"Ürün Açıklaması"); }
// The Arabic title keeps its trailing blank: selections match titles exactly.
QString tReorderLimit() { return tx(u"حد إعادة الطلب ", u"Reorder Limit", u"Yeniden Sipariş Limiti"); }
QString tQuantity() { return tx(u"الكمية", u"Quantity", u"Miktar"); }
QString tCostPrice() { return tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"); }
QString tPublicPrice() { return tx(u"السعر للجمهور", u"Public Price", u"Halka Açık Fiyat"); }
QString tItemValue() { return tx(u"قيمة الصنف", u"Item Value", u"Ürün Değeri"); }
QString tExpiry() { return tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"); }
QString tIngredient() { return tx(u"المادة الفعالة", u"Active Ingredient", u"Etkin Madde"); }
QString tStrips() { return tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"); }
QString tPills() { return tx(u"عدد الحبوب", u"Pill count", u"Hap Sayısı"); }
QString tTitle() { return tx(u"تقارير الأصناف الحالية", u"Current Item Reports", u"Mevcut Ürün Raporları"); }

ReportTextMap field(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// A missing or blank text gives "_", and so does a language map that yields nothing. The trimmed
// copy serves only the tests: a plain " Box " comes back with its blanks. Without a language code
// the active language is read.
QString localized(const std::optional<QString> &value, const std::optional<QString> &languageCode = std::nullopt)
{
    if (!value || value->trimmed().isEmpty())
        return QStringLiteral("_");
    // Only a stored map of texts per language needs reading; a plain text stands as it is.
    const QString trimmed = value->trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')))
        return *value;
    const QString text = LocalizationHelper::parseLocalized(QVariant(*value), languageCode);
    return text.isEmpty() ? QStringLiteral("_") : text;
}

QString money(double value)
{
    return CurrencyHelper::formatAmount(value);
}

QString expiryText(const CurrentItemReportModel &row, const QString &absent)
{
    return row.expireDate ? row.expireDate->toString(QStringLiteral("yyyy-MM-dd")) : absent;
}

// The card, the export cell and the export's total row all take the value from here, so they
// agree.
double itemValue(const CurrentItemReportModel &row)
{
    return row.stockValue();
}

} // namespace

// The list on screen and the export both sort by these keys, which keeps their order the same. The
// expiry is handed on as it is, so a row without a date reaches the sort without one.
ItemSortKeys<CurrentItemReportModel> currentItemSortKeys()
{
    ItemSortKeys<CurrentItemReportModel> keys;
    keys.name = [](const CurrentItemReportModel &r) { return r.name; };
    keys.quantity = [](const CurrentItemReportModel &r) { return r.quantity; };
    keys.expiry = [](const CurrentItemReportModel &r) { return r.expireDate; };
    return keys;
}

// The labels must be the column titles, since the user's column choice is matched against them.
// Without the cost right two fields remain, quantity and public price.
QList<ReportTextMap> currentItemCardFields(const CurrentItemReportModel &row, bool canViewCost)
{
    QList<ReportTextMap> out{field(tQuantity(), formatQty(row.quantity))};
    if (canViewCost)
        out << field(tCostPrice(), money(row.displayCostPrice));
    out << field(tPublicPrice(), money(row.sellPrice));
    if (canViewCost)
        out << field(tItemValue(), money(itemValue(row)));
    return out;
}

QList<ReportTextMap> currentItemDetailFields(const CurrentItemReportModel &row, bool canViewCost)
{
    // The ingredient is taken as plain text, not as a map per language, and its absence shows as
    // "-", while the localized texts beside it show "_".
    const QString ingredient = row.activeIngredientName.value_or(QString()).trimmed();
    QList<ReportTextMap> out{field(tItemName(), row.name),
                             field(tItemGroup(), localized(row.categoryName)),
                             field(tIngredient(), ingredient.isEmpty() ? QStringLiteral("-") : ingredient),
                             field(tForm(), localized(row.dosageForm)),
                             field(tDescription(), localized(row.description)),
                             field(tStrips(), QString::number(row.productStripsCount)),
                             field(tPills(), QString::number(row.productPillsCount)),
                             field(tReorderLimit(), QString::number(row.reorderLimit)),
                             field(tQuantity(), formatQty(row.quantity))};
    if (canViewCost)
        out << field(tCostPrice(), money(row.displayCostPrice));
    out << field(tPublicPrice(), money(row.sellPrice)) << field(tExpiry(), expiryText(row, QStringLiteral("-")));
    return out;
}

// The cells must match columns() in number and order for the same flag: ten with cost, eight
// without. A cell added here without its title there would shift every cell after it under the
// wrong heading.
QStringList currentItemExportRow(const CurrentItemReportModel &row, bool canViewCost, const std::optional<QString> &languageCode)
{
    QStringList out{row.name, localized(row.categoryName, languageCode), localized(row.dosageForm, languageCode),
                    localized(row.description, languageCode),
                    QString::number(row.reorderLimit), formatQty(row.quantity)};
    if (canViewCost)
        out << money(row.displayCostPrice);
    out << money(row.sellPrice);
    if (canViewCost)
        out << money(itemValue(row));
    out << expiryText(row, QString());
    return out;
}

QList<QStringList> currentItemExportRows(const QList<CurrentItemReportModel> &rows, CurrentItemsSort sort, bool canViewCost,
                                         const std::optional<QString> &languageCode)
{
    QList<QStringList> out;
    // Sorted without the screen's name ranks, because this runs in a worker during an export and
    // must not touch the screen's members.
    const QList<CurrentItemReportModel> ordered = sort.apply(rows, currentItemSortKeys());
    out.reserve(ordered.size());
    for (const CurrentItemReportModel &row : ordered)
        out << currentItemExportRow(row, canViewCost, languageCode);
    return out;
}

std::optional<QColor> _stockAccent(const CurrentItemReportModel &row)
{
    if (row.quantity <= 0)
        return QColor::fromRgba(0xFFEF4444);
    if (row.quantity <= double(row.reorderLimit))
        return QColor::fromRgba(0xFFF4A261);
    return std::nullopt;
}

CurrentItemReportsScreen::CurrentItemReportsScreen(QVariantMap arguments, QWidget *parent)
    : ItemReportScreen(QStringLiteral("reports_items"), std::move(arguments), parent)
{
    setObjectName(QStringLiteral("CurrentItemReportsScreen"));
    // Stays the last step and in this constructor: it leads to attach(), pageTitle() and
    // renderBody(), which are pure virtual in the base and can be reached only once this class is
    // being built.
    start();
}

QString CurrentItemReportsScreen::pageTitle() const
{
    return tTitle();
}

QStringList CurrentItemReportsScreen::columns(bool canViewCost)
{
    QStringList out{tItemName(), tItemGroup(), tForm(), tDescription(), tReorderLimit(), tQuantity()};
    if (canViewCost)
        out << tCostPrice();
    out << tPublicPrice();
    if (canViewCost)
        out << tItemValue();
    out << tExpiry();
    return out;
}

void CurrentItemReportsScreen::attach()
{
    // Held by a QPointer, so it turns null if the controller is deleted before the screen;
    // renderBody() and exportJobMaker() both allow for that.
    controller_ = &Registry::instance().put<CurrentItemsReportController>();
    watch({&controller_->items, &controller_->isLoading, &controller_->errorMessage});
}

// The order is part of the header's key in renderBody(), so the redraw also builds a new header
// whose sort button shows the new choice.
void CurrentItemReportsScreen::setSort(CurrentItemsSort sort)
{
    sort_ = sort;
    refresh();
}

QStringList CurrentItemReportsScreen::detailSelection() const
{
    // An empty choice must stay empty: adding the three titles below would turn "nothing chosen"
    // into a choice of just those three. They are added to a real choice because they have no
    // column of their own to be picked by.
    if (selectedColumns().isEmpty())
        return {};
    return selectedColumns() + QStringList{tIngredient(), tStrips(), tPills()};
}

void CurrentItemReportsScreen::renderBody(QVBoxLayout *body)
{
    if (!controller_)
        return;
    // Fetched before the loading and error branches, so that the list exists in the body and
    // showStatus() can hide it.
    ReportCardList *list = ensureCardList(body, QStringLiteral("current_items_list"));
    if (controller_->isLoading.get()) {
        showStatus(body, reportLoadingBand(300, page()));
        return;
    }
    if (!controller_->errorMessage.get().isEmpty()) {
        // The retry callback holds the controller weakly and not the screen; a click after the
        // controller is gone does nothing.
        QPointer<CurrentItemsReportController> c = controller_;
        showStatus(body, reportErrorView(controller_->errorMessage.get(), [c] {
            if (c)
                QCoro::connect(c->loadItems(), c.data(), [] {});
        }, page()));
        return;
    }
    clearStatus();
    const bool cost = canViewCostPrices();

    // The cards are made as they are shown: a list of thousands makes no more than its page.
    const QList<CurrentItemReportModel> rows = controller_->items.get();
    // Card i shows rows[order[i]]: with an order of 2, 0, 1 the first card shows the third row.
    // The rows stay unmoved, and the shared pointer lets copies of the card function share one
    // index list.
    const auto order = std::make_shared<const std::vector<qsizetype>>(sort_.order(rows, currentItemSortKeys(), &nameRanks_));
    rankNamesInWorker(this, &nameRanks_, rows, currentItemSortKeys());
    const QStringList selection = detailSelection();
    ReportCardList::CardSource source;
    source.count = int(order->size());
    // Everything is captured by value, because the list calls this later, when the controller may
    // already hold other rows. Rows, order and cost flag thus stay those of one render.
    source.card = [rows, order, cost, selection](int i) {
        const CurrentItemReportModel &r = rows.at((*order)[size_t(i)]);
        ReportCardData card;
        card.title = r.name;
        card.subtitle = localized(r.categoryName);
        card.fields = currentItemCardFields(r, cost);
        card.accentColor = _stockAccent(r);
        // The detail rows are made when the card is opened.
        card.onTap = [r, cost, selection](QWidget *context) {
            ReportCardData full;
            full.details = currentItemDetailFields(r, cost);
            ReportDetailBottomSheet::show(context, ReportCardList::detailRows(full, selection), r.name);
        };
        return card;
    };

    ReportCardList::Args args;
    args.source = std::move(source);
    // Whatever changes the header must be in the key, or the old header stays. The titles are
    // joined by a character none of them contains, so two different choices cannot give the same
    // text. keptHeader() adds the language and the export right itself.
    const QString key = QStringLiteral("%1|%2|%3").arg(cost).arg(int(sort_.value)).arg(selectedColumns().join(QChar(0x1F)));
    // Capturing by reference works because keptHeader() runs the builder before it returns or not
    // at all, and does not store it.
    args.header = keptHeader(key, [&]() -> QWidget * {
        CustomReportHeader::Args header = reportHeaderArgs(tTitle(), columns(cost));
        header.leading = stockReportLeading(reportSortButton(this, sort_), controller_.data(), QStringLiteral("current_items_filter"));
        return new CustomReportHeader(header);
    });
    args.selectedColumns = detailSelection();
    if (controller_->hasActiveFilters)
        args.emptyMessage = noMatchingItemsText();
    // An empty list shows no total bar, even with the cost right.
    if (cost && !rows.isEmpty()) {
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("inventory_total_bar"));
        auto *line = new QHBoxLayout(bar);
        auto *label = new QLabel(tx(u"إجمالي قيمة المخزون (تكلفة)", u"Total Inventory Value (Cost)", u"Toplam Stok Değeri (Maliyet)"), bar);
        auto *amount = new QLabel(money(controller_->totalValue()), bar);
        amount->setObjectName(QStringLiteral("inventory_total_amount"));
        // Another screen values the stock another way: the figure says how it is reached.
        const QString counted = FigureBases::note(CurrentItemsReportController::kStockValuation);
        label->setObjectName(QStringLiteral("inventory_total_label"));
        label->setToolTip(counted);
        amount->setToolTip(counted);
        QFont f = amount->font();
        f.setBold(true);
        amount->setFont(f);
        line->addWidget(label, 1);
        line->addWidget(amount);
        args.totalBar = bar;
    }
    list->setArgs(std::move(args));
}

ReportExportJob CurrentItemReportsScreen::exportJob() const
{
    // Runs the maker's function at once, so a direct call and a worker give the same job.
    return exportJobMaker()();
}

std::function<ReportExportJob()> CurrentItemReportsScreen::exportJobMaker() const
{
    // Everything read from the screen and the language is taken here; the rows are laid out from
    // copies, off the UI thread.
    const bool cost = canViewCostPrices();
    const QStringList all = columns(cost);
    const QList<CurrentItemReportModel> rows = controller_ ? controller_->items.get() : QList<CurrentItemReportModel>();
    const QString totalLabel = tx(u"إجمالي", u"Total", u"Toplam");
    // Looked up by title: 8 with the cost columns, -1 without them. The function below uses it
    // only in its cost branch, where the column exists.
    const int valueColumn = int(all.indexOf(tItemValue()));
    const QString title = tTitle();
    const QString language = languageCode(activeLanguage());
    return [cost, all, rows, totalLabel, valueColumn, title, language, sort = sort_, selected = selectedColumns()] {
        QList<QStringList> out = currentItemExportRows(rows, sort, cost, language);
        if (cost) {
            double total = 0;
            for (const CurrentItemReportModel &r : rows)
                total += itemValue(r);
            // Added after the sort, so it stays last whatever the order. For rows worth 10, 20 and
            // 5.5 it holds the label in cell 0, the formatted 35.5 in cell 8 and empty texts
            // elsewhere.
            QStringList totalRow;
            for (int i = 0; i < all.size(); ++i)
                totalRow << QString();
            totalRow[0] = totalLabel;
            totalRow[valueColumn] = money(total);
            out << totalRow;
        }
        // Cut last, with the total row already in place and as wide as the others, so the sum
        // stays under its column or leaves together with it.
        const auto cut = ReportColumnUtils::filterExportData(all, out, selected);
        return ReportExportJob{QStringLiteral("current_items_report"), cut.first, cut.second, title};
    };
}
