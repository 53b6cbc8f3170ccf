#include "views/invoices/invoice_history_screen.h"

#include "bindings/registry.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "services/pos/invoice_history_service.h"
#include "views/invoices/invoice_details_opener.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QCoro::Task<void> openDetails(QPointer<QWidget> screen, QString orderId)
{
    try {
        co_await showInvoiceDetailsForOrderId(screen, orderId);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen.openDetails"));
    }
}

} // namespace

InvoiceHistoryScreen::InvoiceHistoryScreen(QStringList initialMethods, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceHistoryScreen"));
    for (const QString &m : initialMethods)
        if (m == QLatin1String("cash") || m == QLatin1String("bank") || m == QLatin1String("debt"))
            selected_ << m;
    auto *column = new QVBoxLayout(this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("invoiceHistorySearch"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    column->addWidget(search_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("invoiceHistoryStatus"));
    column->addWidget(status_);
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("invoiceHistoryList"));
    table_->setHorizontalHeaderLabels({tx(u"التاريخ", u"Date", u"Tarih"), tx(u"النوع", u"Type", u"Tür"),
                                       tx(u"العميل", u"Customer", u"Müşteri"), tx(u"الإجمالي", u"Total", u"Toplam"),
                                       tx(u"المدفوع", u"Paid", u"Ödenen")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    column->addWidget(table_, 1);

    if (Registry::hasInstance() && Registry::instance().isRegistered<InvoiceHistoryController>())
        controller_ = &Registry::instance().get<InvoiceHistoryController>();
    else
        controller_ = new InvoiceHistoryController(this);
    connect(controller_, &InvoiceHistoryController::changed, this, &InvoiceHistoryScreen::redraw);
    connect(search_, &QLineEdit::textChanged, controller_, &InvoiceHistoryController::setSearchText);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (QTableWidgetItem *item = table_->item(row, 0))
            startDetached(openDetails(this, item->data(Qt::UserRole).toString()), this);
    });
    try {
        controller_->open(selected_);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("InvoiceHistoryScreen"));
    }
    redraw();
}

InvoiceHistoryScreen::~InvoiceHistoryScreen()
{
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        controller_->close();
    }
}

void InvoiceHistoryScreen::redraw()
{
    if (!controller_)
        return;
    const QList<QVariantMap> &rows = controller_->shownRows();
    status_->setText(controller_->loading() ? tx(u"جار التحميل…", u"Loading…", u"Yükleniyor…")
                                            : QString::number(rows.size()));
    table_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &r = rows.at(i);
        const bool isReturn = RowValues::toText(r.value(QStringLiteral("type"))) == QLatin1String("return");
        auto *date = new QTableWidgetItem(
            InvoiceHistoryService::_formatInvoiceDate(RowValues::toOptionalText(r.value(QStringLiteral("created_at")))));
        date->setData(Qt::UserRole, r.value(QStringLiteral("id")));
        table_->setItem(i, 0, date);
        QString type = isReturn ? tx(u"مردود", u"Return", u"İade") : tx(u"بيع", u"Sale", u"Satış");
        if (r.value(QStringLiteral("__pending_upload__")).toBool())
            type += QStringLiteral(" · ") + tx(u"لم يُرفع بعد", u"not uploaded yet", u"henüz yüklenmedi");
        table_->setItem(i, 1, new QTableWidgetItem(type));
        table_->setItem(i, 2, new QTableWidgetItem(RowValues::toText(r.value(QStringLiteral("customer_name")))));
        table_->setItem(i, 3, new QTableWidgetItem(QString::number(RowValues::toDouble(r.value(QStringLiteral("total"))), 'f', 2)));
        table_->setItem(i, 4,
                        new QTableWidgetItem(QString::number(RowValues::toDouble(r.value(QStringLiteral("paid_amount"))), 'f', 2)));
    }
}
