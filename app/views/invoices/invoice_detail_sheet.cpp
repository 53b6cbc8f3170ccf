#include "views/invoices/invoice_detail_sheet.h"

#include "core/localization/app_language.h"
#include "core/utils/row_values.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString amountText(const QVariant &value)
{
    return QString::number(RowValues::toDouble(value), 'f', 2);
}

QLabel *valueLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

InvoiceDetailSheet::InvoiceDetailSheet(QVariantMap header, QList<QVariantMap> lines, DateFormatter formatDate,
                                       std::function<void()> onReturn, std::function<void()> onResell,
                                       std::optional<QString> bankData, std::optional<QString> sourceCreatedAt,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceDetailSheet"));
    auto *column = new QVBoxLayout(this);
    const bool isReturn = RowValues::toText(header.value(QStringLiteral("type"))) == QLatin1String("return");
    auto *title = new QLabel(isReturn ? tx(u"مردود مبيعات", u"Sales return", u"Satış iadesi")
                                      : tx(u"فاتورة مبيعات", u"Sales invoice", u"Satış faturası"),
                             this);
    title->setObjectName(QStringLiteral("invoiceDetailTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    auto *form = new QFormLayout();
    const auto row = [&](const QString &label, const QString &text, const char *name) {
        form->addRow(label, valueLabel(text, QString::fromLatin1(name), this));
    };
    row(tx(u"رقم الفاتورة", u"Invoice number", u"Fatura numarası"), RowValues::toText(header.value(QStringLiteral("id"))),
        "invoiceDetailId");
    row(tx(u"التاريخ", u"Date", u"Tarih"), formatDate(RowValues::toOptionalText(header.value(QStringLiteral("created_at")))),
        "invoiceDetailDate");
    if (isReturn && sourceCreatedAt)
        row(tx(u"تاريخ الفاتورة الأصلية", u"Original invoice date", u"Asıl fatura tarihi"), formatDate(sourceCreatedAt),
            "invoiceDetailSourceDate");
    row(tx(u"العميل", u"Customer", u"Müşteri"), RowValues::toText(header.value(QStringLiteral("customer_name"))),
        "invoiceDetailCustomer");
    row(tx(u"الموظف", u"Employee", u"Çalışan"), RowValues::toText(header.value(QStringLiteral("employee_name"))),
        "invoiceDetailEmployee");
    row(tx(u"الإجمالي", u"Total", u"Toplam"), amountText(header.value(QStringLiteral("total"))), "invoiceDetailTotal");
    row(tx(u"المدفوع", u"Paid", u"Ödenen"), amountText(header.value(QStringLiteral("paid_amount"))), "invoiceDetailPaid");
    row(tx(u"نقدي", u"Cash", u"Nakit"), amountText(header.value(QStringLiteral("paid_cash"))), "invoiceDetailPaidCash");
    row(tx(u"بنك", u"Bank", u"Banka"), amountText(header.value(QStringLiteral("paid_bank"))), "invoiceDetailPaidBank");
    if (bankData && !bankData->isEmpty())
        row(tx(u"بيانات التحويل", u"Transfer data", u"Havale bilgileri"), *bankData, "invoiceDetailBankData");
    column->addLayout(form);

    auto *table = new QTableWidget(int(lines.size()), 4, this);
    table->setObjectName(QStringLiteral("invoiceDetailLines"));
    table->setHorizontalHeaderLabels({tx(u"الصنف", u"Item", u"Ürün"), tx(u"الكمية", u"Quantity", u"Miktar"),
                                      tx(u"السعر", u"Price", u"Fiyat"), tx(u"المبلغ", u"Amount", u"Tutar")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap &line = lines.at(i);
        table->setItem(i, 0, new QTableWidgetItem(RowValues::toText(line.value(QStringLiteral("product_name")))));
        table->setItem(i, 1, new QTableWidgetItem(RowValues::toText(line.value(QStringLiteral("total_quantity")))));
        table->setItem(i, 2, new QTableWidgetItem(amountText(line.value(QStringLiteral("unit_price")))));
        table->setItem(i, 3, new QTableWidgetItem(amountText(line.value(QStringLiteral("total")))));
    }
    column->addWidget(table, 1);

    auto *buttons = new QHBoxLayout();
    if (onReturn) {
        auto *b = new QPushButton(tx(u"مردود", u"Return", u"İade"), this);
        b->setObjectName(QStringLiteral("invoiceDetailReturn"));
        connect(b, &QPushButton::clicked, this, [onReturn] { onReturn(); });
        buttons->addWidget(b);
    }
    if (onResell) {
        auto *b = new QPushButton(tx(u"إعادة البيع", u"Resell", u"Yeniden sat"), this);
        b->setObjectName(QStringLiteral("invoiceDetailResell"));
        connect(b, &QPushButton::clicked, this, [onResell] { onResell(); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(tx(u"إغلاق", u"Close", u"Kapat"), this);
    close->setObjectName(QStringLiteral("invoiceDetailClose"));
    connect(close, &QPushButton::clicked, this, &InvoiceDetailSheet::closeRequested);
    buttons->addWidget(close);
    column->addLayout(buttons);
}
