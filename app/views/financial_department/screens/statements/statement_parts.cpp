/*
 * Supplies the shared pieces the statement screens are built from: signed amounts and their
 * colours, the row and card frames, the scrolling body, and the widgets for the empty, loading,
 * failed and refresh states. Tiles take both the sign and the red colour from the same negative
 * test, so the two can't disagree. The widgets get object names, which the style sheets here use
 * as selectors.
 */
#include "views/financial_department/screens/statements/statement_parts.h"

#include "core/helper/currency_helper.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/app_section_card.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace StatementParts {

// Amounts that would round to zero cents don't count as negative: -0.004 gets neither a minus nor
// red, while -0.01 gets both.
bool isNegative(double amount)
{
    return amount < -0.005;
}

// The sign is put in front by hand and the formatter sees only the absolute value, so it never
// adds a second minus.
QString signedAmount(double amount)
{
    return (isNegative(amount) ? QStringLiteral("−") : QString()) + CurrencyHelper::formatAmount(std::fabs(amount));
}

QColor red()
{
    return QColor(0xF7, 0x55, 0x55);
}

// The mode is read at each call, so a colour already handed out doesn't change when the mode does.
QColor green()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

AmountTile::AmountTile(const QString &label, double amount, const TileLook &look, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statement_row"));
    setProperty("label", label);
    line_ = new QHBoxLayout(this);
    line_->setContentsMargins(look.indent, 4, 0, 4);
    QColor labelColor;
    // At full opacity the colour stays an invalid QColor, meaning none was chosen. Otherwise the
    // palette's text colour is copied now, so a later palette change doesn't reach it.
    if (look.labelOpacity < 1) {
        labelColor = palette().color(QPalette::WindowText);
        labelColor.setAlphaF(look.labelOpacity);
    }
    line_->addWidget(FinanceKit::label(label, look.labelPx, look.labelWeight, labelColor, this, QStringLiteral("row_label")), 1);
    line_->addWidget(FinanceKit::label(signedAmount(amount), 13, look.amountWeight, isNegative(amount) ? red() : QColor(), this,
                                       QStringLiteral("row_amount")));
}

// The layout is kept in rows_ with the head as its first item, so rows added later fall below the
// title.
SectionCard::SectionCard(const QString &title, int titlePx, std::optional<QColor> accent, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statement_section"));
    setProperty("title", title);
    setFrameShape(QFrame::StyledPanel);
    rows_ = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("section_head"));
    auto *headLine = new QHBoxLayout(head);
    if (accent) {
        QColor tint = *accent;
        tint.setAlphaF(0.08);
        // The selectors go by object name, so the tint stays on the head and its bar and doesn't
        // spread to the title label. HexArgb is needed for the background, as the plain name drops
        // the alpha.
        head->setStyleSheet(QStringLiteral("QFrame#section_head{background:%1;} QFrame#section_bar{background:%2;}")
                                .arg(tint.name(QColor::HexArgb), accent->name()));
        auto *bar = new QFrame(head);
        bar->setObjectName(QStringLiteral("section_bar"));
        bar->setFixedSize(3, 16);
        headLine->addWidget(bar);
    }
    headLine->addWidget(FinanceKit::label(title, titlePx, QFont::Bold, QColor(), head, QStringLiteral("section_title")), 1);
    rows_->addWidget(head);
}

// The band must have its object name before this call, because the name is written into the
// selector; renaming it later would lose the style. Any style sheet the band already had is
// replaced.
void tintBand(QFrame *band, QColor color, double fill, double border)
{
    QColor inside = color;
    inside.setAlphaF(fill);
    QColor edge = color;
    edge.setAlphaF(border);
    band->setStyleSheet(QStringLiteral("QFrame#%1{background:%2; border:1px solid %3; border-radius:8px;}")
                            .arg(band->objectName(), inside.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
}

QVBoxLayout *scrollingBody(QScrollArea *scroll)
{
    scroll->setObjectName(QStringLiteral("statement_body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *column = new QVBoxLayout(holder);
    // QScrollArea wants the layout in place before setWidget, and it takes ownership of the
    // holder. The caller fills the returned column.
    scroll->setWidget(holder);
    AppScrollbar::apply(scroll);
    return column;
}

QWidget *noPharmacy(QWidget *parent)
{
    return FinanceKit::centred(QStringLiteral("لا توجد صيدلية محددة"), parent, QStringLiteral("statement_no_pharmacy"));
}

QWidget *loading(QWidget *parent)
{
    return FinanceKit::centredSpinner(parent, QStringLiteral("statement_loading"));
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
    // The callback is copied into the connection, which ends with the button. It must not be
    // empty, since calling an empty std::function throws.
    QObject::connect(refresh, &QToolButton::clicked, refresh, [onRefresh] { onRefresh(); });
    return refresh;
}

} // namespace StatementParts
