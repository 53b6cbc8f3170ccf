#include "core/widgets/person_card.h"

#include "core/widgets/app_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

QLabel *initialBadge(const QString &name, QWidget *parent)
{
    auto *badge = new QLabel(PersonCard::initialOf(name), parent);
    badge->setObjectName(QStringLiteral("person_initial"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    QFont bold = badge->font();
    bold.setBold(true);
    badge->setFont(bold);
    return badge;
}

} // namespace

PersonCard::PersonCard(Args args, QWidget *parent) : QWidget(parent), onTap_(std::move(args.onTap))
{
    setObjectName(QStringLiteral("person_card"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(initialBadge(args.name, this));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QString title = args.name;
    const QString nickname = args.nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        title += QStringLiteral(" (") + nickname + QLatin1Char(')');
    auto *name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("person_name"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    const QString phone1 = args.phone1.value_or(QString()).trimmed();
    const QString phone = phone1.isEmpty() ? args.phone2.value_or(QString()).trimmed() : phone1;
    if (!phone.isEmpty()) {
        auto *label = new QLabel(phone, this);
        label->setObjectName(QStringLiteral("person_phone"));
        column->addWidget(label);
    }
    const QString email = args.email.value_or(QString()).trimmed();
    if (!email.isEmpty()) {
        auto *label = new QLabel(email, this);
        label->setObjectName(QStringLiteral("person_email"));
        column->addWidget(label);
    }
    row->addLayout(column, 1);
    auto *pill = new QLabel(balanceText(args.balance, args.currencySymbol), this);
    pill->setObjectName(QStringLiteral("person_balance"));
    pill->setContentsMargins(10, 4, 10, 4);
    row->addWidget(pill, 0, Qt::AlignVCenter);
}

QString PersonCard::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QString PersonCard::balanceText(double balance, const QString &symbol)
{
    const QString amount = QString::number(balance, 'f', 2);
    return symbol.isEmpty() ? amount : amount + QLatin1Char(' ') + symbol;
}

void PersonCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
    QWidget::mouseReleaseEvent(event);
}

void PersonCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor::fromRgba(0x22000000));
    p.setBrush(palette().base());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The initial's circle and the balance pill, painted here rather than by style sheets, which
    // are slow on long lists.
    QColor tint = QColor::fromRgba(0xFF0277BF);
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    if (const QWidget *badge = findChild<QWidget *>(QStringLiteral("person_initial")))
        p.drawEllipse(QRectF(badge->geometry()));
    if (const QWidget *pill = findChild<QWidget *>(QStringLiteral("person_balance")))
        p.drawRoundedRect(QRectF(pill->geometry()), 12, 12);
}

QCoro::Task<void> PersonDetailsBottomSheet::show(Actions actions, QWidget *context, QList<QVariantMap> rows, QString titleName)
{
    co_await AppSheet::show(
        context,
        [actions, rows, titleName]() -> QWidget * {
            auto *panel = new QWidget;
            panel->setObjectName(QStringLiteral("person_details"));
            panel->setMaximumHeight(700);
            auto *outer = new QVBoxLayout(panel);
            auto *head = new QHBoxLayout;
            head->addWidget(initialBadge(titleName, panel));
            auto *title = new QLabel(titleName, panel);
            title->setObjectName(QStringLiteral("person_details_title"));
            QFont bold = title->font();
            bold.setBold(true);
            bold.setPixelSize(18);
            title->setFont(bold);
            head->addWidget(title, 1);
            outer->addLayout(head);
            auto *scroll = new QScrollArea(panel);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto *body = new QWidget(scroll);
            auto *column = new QVBoxLayout(body);
            int index = 0;
            for (const QVariantMap &row : rows) {
                auto *line = new QWidget(body);
                line->setObjectName(QStringLiteral("person_details_row_") + QString::number(index++));
                auto *h = new QHBoxLayout(line);
                h->setContentsMargins(0, 2, 0, 2);
                auto *label = new QLabel(row.value(QStringLiteral("label")).toString(), line);
                label->setObjectName(QStringLiteral("person_details_label"));
                label->setProperty("icon", row.value(QStringLiteral("icon")));
                auto *value = new QLabel(row.value(QStringLiteral("value")).toString(), line);
                value->setObjectName(QStringLiteral("person_details_value"));
                value->setTextInteractionFlags(Qt::TextSelectableByMouse);
                value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
                value->setWordWrap(true);
                h->addWidget(label);
                h->addWidget(value, 1);
                column->addWidget(line);
            }
            const QList<QWidget *> controls = actions ? actions(panel) : QList<QWidget *>{};
            if (!controls.isEmpty()) {
                auto *divider = new QFrame(body);
                divider->setFrameShape(QFrame::HLine);
                column->addWidget(divider);
                for (QWidget *control : controls) {
                    control->setParent(body);
                    column->addWidget(control);
                }
            }
            column->addStretch();
            scroll->setWidget(body);
            outer->addWidget(scroll, 1);
            return panel;
        },
        std::nullopt, 600);
}
