#include "views/financial_department/screens/statements/statement_parts.h"

#include "core/helper/currency_helper.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/app_section_card.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A row that opens something on a left click.
class _TapRow : public QFrame {
public:
    _TapRow(std::function<void()> onTap, QWidget *parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        if (onTap_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};
} // namespace

namespace StatementParts {

bool isNegative(double amount)
{
    return amount < -0.005;
}

QString signedAmount(double amount)
{
    return (isNegative(amount) ? QStringLiteral("−") : QString()) + CurrencyHelper::formatAmount(std::fabs(amount));
}

QColor red()
{
    return QColor(0xF7, 0x55, 0x55);
}

QColor green()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

QWidget *rowTile(const QString &label, double amount, bool bold, bool subItem, std::function<void()> onTap, QWidget *parent)
{
    const bool tappable = static_cast<bool>(onTap);
    auto *row = new _TapRow(std::move(onTap), parent);
    row->setObjectName(QStringLiteral("statement_row"));
    row->setProperty("label", label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(subItem ? 16 : 0, 4, 0, 4);
    QColor labelColor;
    if (subItem) {
        labelColor = row->palette().color(QPalette::WindowText);
        labelColor.setAlphaF(0.7);
    }
    line->addWidget(FinanceKit::label(label, subItem ? 12 : 13, bold ? QFont::ExtraBold : QFont::Medium, labelColor, row,
                                      QStringLiteral("row_label")),
                    1);
    line->addWidget(FinanceKit::label(signedAmount(amount), 13, bold ? QFont::ExtraBold : QFont::DemiBold,
                                      isNegative(amount) ? red() : QColor(), row, QStringLiteral("row_amount")));
    if (tappable)
        line->addWidget(FinanceKit::label(QStringLiteral("‹"), 13, QFont::Normal, QColor(), row, QStringLiteral("row_chevron")));
    return row;
}

QScrollArea *scrollingBody(QVBoxLayout **column)
{
    QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, column);
    scroll->setObjectName(QStringLiteral("statement_body"));
    AppScrollbar::apply(scroll);
    return scroll;
}

QWidget *sectionCard(const QString &title, QColor accent, QVBoxLayout **rows, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("statement_section"));
    card->setProperty("title", title);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    auto *head = new QFrame(card);
    QColor tint = accent;
    tint.setAlphaF(0.08);
    head->setStyleSheet(QStringLiteral("background:%1; border-left:3px solid %2;").arg(tint.name(QColor::HexArgb), accent.name()));
    auto *headLine = new QHBoxLayout(head);
    headLine->addWidget(FinanceKit::label(title, 14, QFont::Bold, QColor(), head, QStringLiteral("section_title")));
    column->addWidget(head);
    *rows = column;
    return card;
}

QWidget *noPharmacy(QWidget *parent)
{
    return FinanceKit::centred(QStringLiteral("لا توجد صيدلية محددة"), parent, QStringLiteral("statement_no_pharmacy"));
}

QWidget *loading(QWidget *parent)
{
    QWidget *box = FinanceKit::centred(QString(), parent);
    box->layout()->addWidget(CashboxWidgets::spinner(box, QStringLiteral("statement_loading")));
    return box;
}

QWidget *failed(const QString &error, QWidget *parent)
{
    return FinanceKit::centred(QStringLiteral("تعذر التحميل: ") + error, parent, QStringLiteral("statement_error"));
}

QWidget *refreshButton(QWidget *parent, std::function<void()> onRefresh)
{
    auto *refresh = new QToolButton(parent);
    refresh->setObjectName(QStringLiteral("statement_refresh"));
    refresh->setText(QStringLiteral("⟳"));
    QObject::connect(refresh, &QToolButton::clicked, refresh, [onRefresh] { onRefresh(); });
    return refresh;
}

} // namespace StatementParts
