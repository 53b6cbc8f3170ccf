/*
 * Builds the details panel from a heading and label-value rows, opens it as a sheet, and drops a
 * page's frame when the language changes. Callers pass openOrderDetails a builder instead of a
 * finished panel, because the layout depends on the inSheet flag given to it.
 */
#include "views/orders_items/widgets/order_detail_rows.h"

#include "core/widgets/app_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,30);"));
    return line;
}
} // namespace

// The fixed format neither groups digits nor follows the system locale: 1234.5 gives "1234.50".
QString money2(double value) { return QString::number(value, 'f', 2); }

QWidget *buildOrderDetailsPanel(bool inSheet, const QString &heading, const QList<_DetailRow> &rows,
                                const QString &buttonText, std::function<void(QWidget *panel)> onButton)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("order_details_panel"));
    // The column comes from AppSheet, so whatever it puts in for a bottom sheet stands above the
    // heading.
    QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
    auto *title = new QLabel(heading, panel);
    title->setObjectName(QStringLiteral("order_details_heading"));
    QFont f = title->font();
    f.setPixelSize(16);
    f.setBold(true);
    title->setFont(f);
    title->setContentsMargins(16, 12, 16, 8);
    column->addWidget(title);
    column->addWidget(rule(panel));
    int index = 0;
    for (const _DetailRow &r : rows) {
        // The heading already has a line below it, so the first row adds none. Three rows give one
        // line under the heading and two between rows.
        if (index > 0)
            column->addWidget(rule(panel));
        auto *row = new QWidget(panel);
        // The names count from 0, so the first row is order_detail_row_0.
        row->setObjectName(QStringLiteral("order_detail_row_%1").arg(index++));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 16, 8);
        auto *label = new QLabel(r.label, row);
        label->setObjectName(QStringLiteral("order_detail_label"));
        QFont lf = label->font();
        lf.setPixelSize(13);
        label->setFont(lf);
        label->setStyleSheet(QStringLiteral("color: #8A8F99;"));
        auto *value = new QLabel(r.value, row);
        value->setObjectName(QStringLiteral("order_detail_value"));
        QFont vf = value->font();
        vf.setPixelSize(13);
        vf.setWeight(QFont::DemiBold);
        value->setFont(vf);
        if (r.valueColor)
            value->setStyleSheet(QStringLiteral("color: %1;").arg(r.valueColor->name()));
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(value);
        column->addWidget(row);
    }
    if (!buttonText.isEmpty()) {
        auto *button = new QPushButton(QStringLiteral("🧾 ") + buttonText, panel);
        button->setObjectName(QStringLiteral("order_details_button"));
        button->setFlat(true);
        // The handler receives the panel so that it can close it. With the panel as context, the
        // connection ends when the panel is destroyed.
        QObject::connect(button, &QPushButton::clicked, panel, [panel, onButton] {
            if (onButton)
                onButton(panel);
        });
        column->addWidget(button);
    }
    // Takes up spare height, so the rows stay together at the top.
    column->addStretch(1);
    return panel;
}

void openOrderDetails(QWidget *context, std::function<QWidget *(bool inSheet)> build, int maxHeight)
{
    AppSheet::Options options;
    options.maxWidth = 520;
    options.maxHeight = maxHeight;
    options.cornerRadius = 20;
    AppSheet::open(context, std::move(build), options);
}

bool dropFrameOnLanguageChange(QEvent *event, QWidget *&frame)
{
    if (event->type() != QEvent::LanguageChange || !frame)
        return false;
    // Hiding takes the old page out of view at once, while deleteLater keeps it alive until
    // control returns to the event loop. The caller's other pointers into the frame go stale then,
    // so it has to rebuild them before using them.
    frame->hide();
    frame->deleteLater();
    frame = nullptr;
    return true;
}
