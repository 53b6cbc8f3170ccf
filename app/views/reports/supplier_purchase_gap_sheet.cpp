/*
 * Explains a purchase gap as a list of lines: the parts the gap reports as visible, then its
 * total. showSupplierPurchaseGapSheet() gives AppSheet a builder that makes the widget, and
 * render() fills it. render() empties the layout and builds everything again at construction, on
 * each show and on a language change, so it must not depend on what an earlier run left behind.
 * Amounts go through supplierGapAmount(), which the payments strip uses too.
 */
#include "views/reports/supplier_purchase_gap_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/layout_clear.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QToolButton>
#include <QVBoxLayout>

QString supplierGapAmount(double amount, bool isSigned)
{
    // The isolate characters U+2066 and U+2069 keep sign and digits together, left to right,
    // inside Arabic text; the symbol is added outside them. With isSigned, 12.5 gets a "+", while
    // zero and negative amounts get none.
    QString text = CurrencyHelper::formatAmount(amount, false, false);
    if (isSigned && amount > 0)
        text.prepend(QLatin1Char('+'));
    return CurrencyHelper::withSymbol(QChar(0x2066) + text + QChar(0x2069));
}

QCoro::Task<void> showSupplierPurchaseGapSheet(QWidget *context, SupplierPurchaseGap gap)
{
    // The builder keeps its own copy of the gap, so it does not refer back to this coroutine's
    // parameter.
    AppSheet::Builder builder = [gap] { return static_cast<QWidget *>(new SupplierPurchaseGapSheet(gap)); };
    co_await AppSheet::show(context, builder, std::nullopt, 520);
}

SupplierPurchaseGapSheet::SupplierPurchaseGapSheet(SupplierPurchaseGap gap, QWidget *parent)
    : QWidget(parent), gap_(std::move(gap))
{
    setObjectName(QStringLiteral("supplierPurchaseGapSheet"));
    // Creates the layout that render() casts to QVBoxLayout without a check, so it has to exist
    // before the first call and stay of that type.
    new QVBoxLayout(this);
    render();
}

void SupplierPurchaseGapSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void SupplierPurchaseGapSheet::showEvent(QShowEvent *event)
{
    render(); // the width class is known once the sheet sits in its window
    QWidget::showEvent(event);
}

static QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void SupplierPurchaseGapSheet::render()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    clearLayout(column);
    const bool desktop = Responsive::isDesktop(this);

    if (!desktop) {
        auto *handle = new QFrame(this);
        handle->setObjectName(QStringLiteral("gapDragHandle"));
        handle->setFixedSize(40, 4);
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(SupplierPurchaseGapTexts::title(), this);
    title->setObjectName(QStringLiteral("gapTitle"));
    title->setAccessibleName(title->text());
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    if (desktop) {
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("gapClose"));
        close->setText(QStringLiteral("×"));
        close->setToolTip(tx(u"إغلاق", u"Close", u"Kapat"));
        // window() is looked up at the click, when the sheet already sits in its host; closing
        // only the sheet would leave that host open.
        connect(close, &QToolButton::clicked, this, [this] { window()->close(); });
        header->addWidget(close);
    }
    column->addLayout(header);

    for (const QString &definition :
         {SupplierPurchaseGapTexts::purchasesDefinition(), SupplierPurchaseGapTexts::invoicesDefinition()}) {
        auto *label = new QLabel(definition, this);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addWidget(divider(this));

    const auto addLine = [&](const QString &objectName, const QString &caption, const QString &amount, bool bold) {
        auto *line = new QWidget(this);
        line->setObjectName(objectName);
        line->setAccessibleName(caption + QStringLiteral(": ") + amount);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        auto *captionLabel = new QLabel(caption, line);
        auto *amountLabel = new QLabel(amount, line);
        amountLabel->setObjectName(QStringLiteral("amount"));
        if (bold) {
            QFont f = captionLabel->font();
            f.setBold(true);
            captionLabel->setFont(f);
            amountLabel->setFont(f);
        }
        row->addWidget(captionLabel, 1);
        row->addWidget(amountLabel);
        column->addWidget(line);
    };
    for (SupplierPurchaseGapPart part : gap_.visibleParts()) {
        // Parts come in cents: 1250 becomes 12.5 and gets a plus, -1250 becomes -12.5. The object
        // name carries the enum's number, so reordering the enum renames the lines.
        addLine(QStringLiteral("gapPart%1").arg(static_cast<int>(part)), SupplierPurchaseGapTexts::partLabel(part),
                supplierGapAmount(static_cast<double>(gap_.signedCents(part)) / 100.0, true), false);
    }
    column->addWidget(divider(this));
    addLine(QStringLiteral("gapTotal"), SupplierPurchaseGapTexts::totalLabel(), supplierGapAmount(gap_.gap()), true);
}
