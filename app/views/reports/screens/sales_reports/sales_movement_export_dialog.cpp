/*
 * Decides whether an export needs a warning first, and shows that warning as a modal card with
 * three buttons. A button closes the modal with its choice as an integer, and the waiting
 * coroutine turns that integer back into the enum. Anything that is no valid choice counts as
 * cancel, so an export goes on only after a clear yes.
 */
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"

// The sales movement export's choice: the warning before a long PDF or print, and its three answers.

#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Parts = SalesPeriodReportParts;

} // namespace

// Cancel leaves the switch and shares the last return with any value outside the enum. The dialog
// names its buttons by the part after the dot, so the texts must keep that one dot.
QString salesMovementExportChoiceText(SalesMovementExportChoice choice)
{
    switch (choice) {
    case SalesMovementExportChoice::pickPeriod:
        return QStringLiteral("SalesMovementExportChoice.pickPeriod");
    case SalesMovementExportChoice::proceed:
        return QStringLiteral("SalesMovementExportChoice.proceed");
    case SalesMovementExportChoice::cancel:
        break;
    }
    return QStringLiteral("SalesMovementExportChoice.cancel");
}

bool salesMovementExportNeedsWarning(const QString &format, int invoiceCount)
{
    // Five hundred invoices still pass without a warning and 501 bring it up, for a PDF or a
    // print; an Excel export gets none at any count.
    return (format == QLatin1String("pdf") || format == QLatin1String("print")) && invoiceCount > 500;
}

QCoro::Task<SalesMovementExportChoice> showSalesMovementLargeExportDialog(QWidget *context, int invoiceCount)
{
    const AppLanguage l = activeLanguage();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("salesMovementLargeExport"));
    card->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto *icon = new QLabel(QStringLiteral("⚠"), inner);
    icon->setObjectName(QStringLiteral("largeExportIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: #F97316; font-size: 40px;"));
    column->addWidget(icon);
    auto *title = new QLabel(Parts::text(l, u"تصدير كبير", u"Large export", u"Büyük dışa aktarma"), inner);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    // The count is set between two texts whose inner spaces belong to them, as the sentence runs
    // differently around the number in each language.
    auto *message = new QLabel(
        Parts::text(l, u"التقرير يحتوي ", u"The report has ", u"Rapor ") + QString::number(invoiceCount) +
            Parts::text(l, u" فاتورة، وقد يستغرق التصدير عدّة دقائق. يُفضَّل اختيار فترة أقصر.",
              u" invoices, and the export may take several minutes. Choosing a shorter period is recommended.",
              u" fatura içeriyor; dışa aktarma birkaç dakika sürebilir. Daha kısa bir dönem seçmeniz önerilir."),
        inner);
    message->setObjectName(QStringLiteral("largeExportMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    const QList<std::tuple<SalesMovementExportChoice, QString, QColor>> buttons{
        {SalesMovementExportChoice::pickPeriod, Parts::text(l, u"اختيار فترة", u"Choose a period", u"Dönem seç"), QColor()},
        {SalesMovementExportChoice::proceed, Parts::text(l, u"متابعة التصدير", u"Continue export", u"Dışa aktarmaya devam et"),
         QColor::fromRgba(0xFFF97316)},
        {SalesMovementExportChoice::cancel, Parts::text(l, u"إلغاء", u"Cancel", u"İptal"), QColor::fromRgba(0xFF9E9E9E)}};
    for (const auto &[choice, label, color] : buttons) {
        CustomCrudBtn::Args b;
        b.label = label;
        b.color = color;
        b.verticalSpace = 12;
        // The guard turns null when the card is deleted, so a tap that comes after that closes
        // nothing.
        QPointer<QWidget> host(card);
        const int value = int(choice);
        b.onTap = [host, value] {
            if (host)
                ModalLayer::close(host, value);
        };
        auto *button = new CustomCrudBtn(b, inner);
        const QString text = salesMovementExportChoiceText(choice);
        // Keeps what follows the dot: "SalesMovementExportChoice.proceed" gives the name
        // "largeExport_proceed".
        button->setObjectName(QStringLiteral("largeExport_") + text.mid(text.indexOf(QLatin1Char('.')) + 1));
        column->addWidget(button);
    }
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    ModalLayer::Options options;
    options.maxWidth = 440;
    options.margins = QMargins(16, 16, 16, 16);
    const QVariant result = co_await ModalLayer::open(context, card, options);
    bool ok = false;
    const int value = result.toInt(&ok);
    // A modal closed without a value gives an invalid QVariant, whose conversion fails, and that
    // means cancel. The upper bound takes cancel as the highest value of the enum, so a new choice
    // has to stand before it.
    if (!ok || !result.isValid() || value < 0 || value > int(SalesMovementExportChoice::cancel))
        co_return SalesMovementExportChoice::cancel;
    co_return SalesMovementExportChoice(value);
}
