/*
 * Builds the page's widgets once and redraws its invoice table whenever the language or the choice
 * of columns changes. The language callback retitles the quantity field, carries the chosen
 * columns over to their new names and calls _renderTable, which alone fills the invoice section;
 * the section's column picker leads back to it through onColumnsChanged. Columns are known by
 * their translated names, so chosen_ and drawnColumns_ must be in the same language when they are
 * compared.
 */
#include "views/purchase_orders/purchase_order_screen.h"

#include "core/localization/follow_language.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/utils/responsive.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/payment_drop_down.h"
#include "core/widgets/search_with_scanner.h"
#include "views/pos/widgets/pos_invoice_section.h"
#include "views/shell/desktop_layout.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QScrollArea>

namespace {
QString pageTitle() { return tx(u"طلبية الشراء", u"Purchase Order", u"Satın Alma Siparişi"); }

bool desktopWide(const QWidget *w)
{
    // A value set for tests wins over the measured width, so a test can ask for either layout
    // whatever the size of its window.
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    return Responsive::isDesktop(w);
}

QStringList sampleSuppliers()
{
    const QString word = tx(u"مورد", u"supplier", u"Tedarikçi Şirket");
    return {tx(u"مورد 1", u"Supplier 1", u"Tedarikçi 1"), word + QStringLiteral(" 2"), word + QStringLiteral(" 3")};
}
} // namespace

TitlesBtnsActions::TitlesBtnsActions(bool desktop, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TitlesBtnsActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // On desktop the title and a stretch push the buttons to the far end. On a narrow page there
    // is no title here, and the stretch after the order list separates it from the send button and
    // the bell instead.
    if (desktop) {
        auto *title = new QLabel(pageTitle(), this);
        title->setObjectName(QStringLiteral("purchase_order_head_title"));
        QFont f = title->font();
        f.setPixelSize(20);
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color: #0277BF;"));
        row->addWidget(title);
        row->addStretch(1);
    }
    BtnWidget::Args exportArgs;
    exportArgs.icon = QStringLiteral("export");
    exportArgs.onTap = [] {};
    row->addWidget(new BtnWidget(exportArgs, this));
    row->addSpacing(12);
    const QList<PaymentItem> orders{{QStringLiteral("10,000L"), QStringLiteral("#00123"), QStringLiteral("22/4/2025")},
                                    {QStringLiteral("50,000L"), QStringLiteral("#00124"), QStringLiteral("25/4/2025")},
                                    {QStringLiteral("40,000L"), QStringLiteral("#00125"), QStringLiteral("28/4/2025")}};
    auto *list = new PaymentDropDown(orders, tx(u"ابحث عن طلبية شراء", u"Search Purchase Order", u"Satın Alma Siparişi Ara"),
                                     tx(u"طلبية شراء", u"Purchase Order", u"Satın Alma Siparişi") + QStringLiteral(" -"), this);
    list->setObjectName(QStringLiteral("purchase_order_list"));
    row->addWidget(list);
    if (desktop)
        row->addSpacing(12);
    else
        row->addStretch(1);
    BtnWidget::Args send;
    send.icon = QStringLiteral("send2");
    // The function is static, so the button's callback holds no pointer to this row.
    send.onTap = [] { openPurchaseWorkspace(); };
    auto *sendButton = new BtnWidget(send, this);
    sendButton->setObjectName(QStringLiteral("purchase_order_send"));
    row->addWidget(sendButton);
    row->addSpacing(12);
    BtnWidget::Args bell;
    bell.icon = QStringLiteral("notification");
    row->addWidget(new BtnWidget(bell, this));
    row->addSpacing(12);
}

void TitlesBtnsActions::openPurchaseWorkspace()
{
    // The workspace opens by its route name; until a screen is installed for it the route's
    // unknown-route page says so.
    if (!RouteTable::hasScreen(kWorkspaceRoute))
        qWarning().noquote() << QStringLiteral("⚠️ No screen is installed for ") + kWorkspaceRoute;
    // Pushed even when the check above has logged its warning; the check does not stop the
    // navigation.
    AppNavigator::push(kWorkspaceRoute, getScreenForRoute(kWorkspaceRoute));
}

// The order of the names carries meaning: the language callback translates a choice by position,
// and _renderTable treats position 0 as the item column. A new column needs the same place in all
// three languages.
QList<QString> PurchaseOrderScreen::options()
{
    return {tx(u"صنف", u"Item", u"Ürün"), tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"),
            tx(u"اجمالي الكمية", u"Total Quantity", u"Toplam Miktar"), tx(u"السعر", u"Price", u"Fiyat"),
            tx(u"المبلغ", u"Amount", u"Tutar")};
}

PurchaseOrderScreen::PurchaseOrderScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PurchaseOrderScreen"));
    // Read once, so the arrangement of the head row and the entry fields stays as it was when the
    // page was made.
    const bool desktop = desktopWide(this);
    selected_ = sampleSuppliers().first();
    // Starts with all columns chosen.
    chosen_ = options();

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("purchase_order_card"));
    auto *cardColumn = new QVBoxLayout(card);
    if (!desktop) {
        // The narrow page gets its title from this tile, since TitlesBtnsActions draws one only on
        // desktop.
        cardColumn->addWidget(new CustomListTile(pageTitle(), nullptr, QColor(), 20));
        cardColumn->addSpacing(8);
    }
    cardColumn->addWidget(new TitlesBtnsActions(desktop, card));
    ListViewNumbers::Args numbers;
    numbers.count = 9;
    auto *chips = new ListViewNumbers(numbers, card);
    chips->setObjectName(QStringLiteral("purchase_order_numbers"));
    cardColumn->addWidget(chips);

    // The cast gives the two branches a common type; a conditional cannot join two unrelated
    // layout pointers by itself.
    QBoxLayout *entry = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    CustomLabeledDropDown::Args supplier;
    supplier.items = sampleSuppliers();
    supplier.subTitles = {QStringLiteral("supplier1@example.com"), QStringLiteral("supplier2@example.com"),
                          QStringLiteral("supplier3@example.com")};
    supplier.selected = selected_;
    auto *supplierDrop = new CustomLabeledDropDown(supplier, card);
    supplierDrop->setObjectName(QStringLiteral("purchase_order_supplier"));
    supplier.onChanged = [this, supplierDrop](const QString &name) {
        selected_ = name;
        if (supplierDrop->dropdown())
            supplierDrop->dropdown()->setValue(name);
    };
    delete supplierDrop;
    supplierDrop = new CustomLabeledDropDown(supplier, card);
    supplierDrop->setObjectName(QStringLiteral("purchase_order_supplier"));
    entry->addWidget(supplierDrop, 1);
    entry->addWidget(new CustomSelectCategoryWithScanner(QColor(), card), 1);
    LabeledTextField::Args quantity;
    quantity.label = tx(u"الكمية", u"Quantity", u"Miktar");
    quantity.hint = QStringLiteral("0");
    quantity.keyboardType = TextKeyboard::number;
    auto *quantityField = new LabeledTextField(quantity, card);
    // Borrowed from quantityField, which belongs to the card, so it stays valid as long as the
    // page does.
    amount_ = quantityField->field();
    amount_->setObjectName(QStringLiteral("purchase_order_quantity"));
    entry->addWidget(quantityField, 1);
    cardColumn->addLayout(entry);
    CustomButton::Args add;
    add.text = tx(u"إضافة الصنف", u"Add Item", u"Ürün Ekle");
    add.prefixIcon = QStringLiteral("add");
    auto *addButton = new CustomButton(add, card); // no action: shown disabled
    addButton->setObjectName(QStringLiteral("purchase_order_add_item"));
    cardColumn->addWidget(addButton);
    column->addWidget(card);

    // Made before the language callback is registered, because _renderTable uses invoice_ without
    // testing it.
    invoice_ = new POSInvoiceSection(page);
    invoice_->setObjectName(QStringLiteral("purchase_order_invoice"));
    column->addWidget(invoice_);
    column->addStretch(1);
    // The chosen columns are kept by place, so that they stay chosen in the new language's heads.
    followLanguage(this, [this, quantityField] {
        // Retitled in place rather than made anew, so amount_ keeps pointing to the live field.
        quantityField->setTexts(tx(u"الكمية", u"Quantity", u"Miktar"), QStringLiteral("0"));
        const QList<QString> heads = options();
        // For example, with "Item" and "Price" chosen in English, places 0 and 3 of drawnColumns_
        // match, and in Turkish the choice becomes "Ürün" and "Fiyat". Looking for the old names
        // among the new heads would find nothing.
        QList<QString> chosen;
        for (int i = 0; i < drawnColumns_.size() && i < heads.size(); ++i)
            if (chosen_.contains(drawnColumns_.at(i)))
                chosen << heads.at(i);
        // Before the first drawing there are no old heads to match, and taking the empty list then
        // would drop the choice made in the constructor.
        if (!drawnColumns_.isEmpty())
            chosen_ = chosen;
        _renderTable();
    });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopLayout(new DesktopPageScaffold(std::nullopt, scroll)));
}

// Passes the section a full set of arguments each time, built from chosen_ and the active
// language. Callers change chosen_ first and then call this.
void PurchaseOrderScreen::_renderTable()
{
    const QList<QString> columns = options();
    // Remembered for the next change of language, when these are the names that chosen_ still
    // holds.
    drawnColumns_ = columns;
    const QString itemValue = tx(u"الاسم", u"Name", u"Ad");
    CartRow sample;
    // Walks the columns in their fixed order, so the cells follow that order and not the order of
    // choosing. Choosing "Price" and then "Item" still gives Item with the sample name, followed
    // by Price with "0".
    for (int i = 0; i < columns.size(); ++i)
        if (chosen_.contains(columns.at(i)))
            sample << CartCell{columns.at(i), i == 0 ? itemValue : QStringLiteral("0")};
    POSInvoiceSection::Args args;
    args.rows = {sample};
    args.visibleColumns = chosen_;
    args.columnOptions = columns;
    args.onColumnsChanged = [this](const QList<QString> &chosen) {
        // Stored before the redraw, which reads chosen_ both for the cells and for the visible
        // columns.
        chosen_ = chosen;
        _renderTable();
    };
    args.title = tx(u"فاتورة طلبية شراء", u"Purchase Order Invoice", u"Satın Alma Faturası");
    args.cardMode = false;
    invoice_->setArgs(args);
}
