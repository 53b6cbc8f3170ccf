/*
 * Narrows report columns to the user's choice and asks for that choice through a checklist hosted
 * in a menu or a dialog. The utilities resolve chosen labels against the table's columns, and a
 * choice that would leave nothing counts as all columns. The panel keeps the ticked labels in a
 * working list and hands its outcome to one callback: a list for its two lower buttons, no value
 * for the close button. The menu and the dialog differ in that callback: one closes the menu and
 * then calls the report, the other closes the modal layer with the list, which the waiting
 * coroutine turns back into its result.
 */
#include "views/reports/widgets/report_column_utils.h"

#include "views/reports/widgets/report_styles.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

QStringList ReportColumnUtils::resolveSelectedColumns(const QStringList &columns, const QStringList &selected)
{
    // Without columns there is nothing to fall back on, so the result is empty whatever was
    // selected.
    if (columns.isEmpty())
        return {};
    QStringList out;
    // Walking the columns instead of the selection gives column order and drops unknown labels:
    // columns A, B, C with the selection C, X, A give A, C. A selection of X alone leaves nothing,
    // and then A, B, C all come back.
    for (const QString &c : columns)
        if (selected.contains(c))
            out << c;
    return out.isEmpty() ? columns : out;
}

QPair<QStringList, QList<QStringList>> ReportColumnUtils::filterExportData(const QStringList &columns, const QList<QStringList> &rows,
                                                                           const QStringList &selected)
{
    const QStringList resolved = resolveSelectedColumns(columns, selected);
    // Labels become cell indexes once, before the rows are walked. With columns Date, Total, Tax
    // and the selection Tax, Date, the positions are 0 and 2; a row holding only two cells then
    // gives its first cell and an empty text, so each cut row has as many cells as there are
    // positions.
    QList<int> positions;
    for (const QString &label : resolved)
        if (const int at = int(columns.indexOf(label)); at >= 0)
            positions << at;
    QList<QStringList> cut;
    cut.reserve(rows.size());
    for (const QStringList &row : rows) {
        QStringList cells;
        cells.reserve(positions.size());
        for (int at : positions)
            cells << (at < row.size() ? row.at(at) : QString());
        cut << cells;
    }
    return {resolved, cut};
}

ReportColumnsPanel::ReportColumnsPanel(QStringList columns, const QStringList &selected, QString confirmLabel, int listWidth,
                                       std::optional<int> listMaxHeight, Done done, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), done_(std::move(done))
{
    setObjectName(QStringLiteral("reportColumnsPanel"));
    // The working list starts empty only when there are no columns at all, so a panel opened
    // without a choice shows every box ticked.
    working_ = selected.isEmpty() ? columns_ : ReportColumnUtils::resolveSelectedColumns(columns_, selected);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tx(u"الأعمدة", u"Columns", u"Sütunlar"), this);
    title->setObjectName(QStringLiteral("reportColumnsTitle"));
    reportText(ColorsManager::blackLight900(), 16, 700).applyTo(title);
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("reportColumnsClose"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("✕"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &ReportColumnsPanel::dismiss);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Boxes are added in the order of the columns, and box() relies on both lists sharing the same
    // indexes.
    for (const QString &label : columns_) {
        auto *box = new QCheckBox(label, list);
        box->setObjectName(QStringLiteral("reportColumn_") + label);
        box->setChecked(working_.contains(label));
        reportText(ColorsManager::blackLight900(), 15, 600).applyTo(box);
        // Connected after setChecked, so setting the first ticks does not touch the working list.
        // Removing the label before adding it keeps it from being listed twice. Unticking and
        // ticking A again in A, B, C gives B, C, A; resolveSelectedColumns brings such a list back
        // to column order.
        connect(box, &QCheckBox::toggled, this, [this, label](bool on) {
            working_.removeAll(label);
            if (on)
                working_ << label;
        });
        boxes_ << box;
        rows->addWidget(box);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportColumnsList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setFixedWidth(listWidth);
    const int natural = list->sizeHint().height();
    // The list is as tall as its rows need, up to the limit when one is given: with a limit of
    // 320, rows needing 200 get 200, and rows needing 500 get 320 and scroll.
    scroll->setFixedHeight(listMaxHeight ? std::min(natural, *listMaxHeight) : natural);
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    auto *resetButton = new QPushButton(tx(u"إعادة تعيين الفلترة", u"Reset Filter", u"Filtreyi Sıfırla"), this);
    resetButton->setObjectName(QStringLiteral("reportColumnsReset"));
    resetButton->setProperty("kind", QStringLiteral("outlined"));
    auto *confirmButton = new QPushButton(confirmLabel, this);
    confirmButton->setObjectName(QStringLiteral("reportColumnsConfirm"));
    confirmButton->setProperty("kind", QStringLiteral("primary"));
    connect(resetButton, &QPushButton::clicked, this, &ReportColumnsPanel::reset);
    connect(confirmButton, &QPushButton::clicked, this, &ReportColumnsPanel::confirm);
    buttons->addWidget(resetButton, 1);
    buttons->addWidget(confirmButton, 1);
    column->addLayout(buttons);
}

// Finds the box through the label's index in the columns; null for a label that is not a column.
QCheckBox *ReportColumnsPanel::box(const QString &label) const
{
    const qsizetype at = columns_.indexOf(label);
    return at < 0 ? nullptr : boxes_.at(at);
}

// Reports all columns directly and leaves the boxes and the working list as they are, since the
// callback is expected to end the panel. Without a callback nothing happens.
void ReportColumnsPanel::reset()
{
    if (done_)
        done_(columns_);
}

void ReportColumnsPanel::confirm()
{
    if (done_)
        done_(working_.isEmpty() ? columns_ : working_);
}

void ReportColumnsPanel::dismiss()
{
    if (done_)
        done_(std::nullopt);
}

QList<QAction *> ReportColumnUtils::buildColumnsPopupItems(const QStringList &columns, std::function<void(const QStringList &)> onChanged,
                                                           const QStringList &selected, QMenu *menu)
{
    if (columns.isEmpty())
        return {};
    // The callback can run after the menu has been destroyed, so the menu is held by a guarded
    // pointer and checked before it is closed.
    QPointer<QMenu> owner(menu);
    // The list is 258 wide: the panel's fixed 290 less its left and right margins of 16 each.
    auto *panel = new ReportColumnsPanel(columns, selected, tx(u"تطبيق الفلترة", u"Apply Filter", u"Filtreyi Uygula"), 290 - 32, 320,
                                         [owner, onChanged](std::optional<QStringList> chosen) {
                                             // Closed first: the report may rebuild the header that owns the menu.
                                             if (owner)
                                                 owner->close();
                                             // The close button arrives here without a list, so
                                             // the menu closes and the report is not told of a
                                             // change.
                                             if (chosen && onChanged)
                                                 onChanged(*chosen);
                                         });
    panel->setFixedWidth(290);
    auto *entry = new QWidgetAction(menu);
    entry->setObjectName(QStringLiteral("reportColumnsEntry"));
    // The action takes ownership of the panel, and the menu, as the action's parent, owns the
    // action.
    entry->setDefaultWidget(panel);
    // Disabling the entry keeps the menu from treating it as a choice, but a widget action passes
    // that state on to its default widget. The panel is therefore enabled afterwards; in the
    // opposite order its boxes and buttons would not respond.
    entry->setEnabled(false);
    panel->setEnabled(true);
    return {entry};
}

QCoro::Task<std::optional<QStringList>> ReportColumnUtils::showColumnsDialog(QWidget *context, QStringList columns, QString confirmLabel,
                                                                             QStringList selected)
{
    if (columns.isEmpty() || !context)
        co_return std::nullopt;
    // Built with an empty callback because the real one needs a pointer to the panel, which exists
    // only from here on. It is set below, before the dialog opens.
    auto *panel = new ReportColumnsPanel(columns, selected, confirmLabel, 320, 420, {});
    QPointer<ReportColumnsPanel> guard(panel);
    // The panel closes its own layer: a list for the two buttons, nothing for the close button.
    auto done = [guard](std::optional<QStringList> chosen) {
        // The guard turns null once the panel is destroyed, and a late report is then ignored.
        if (!guard)
            return;
        if (chosen)
            ModalLayer::close(guard, QVariant(*chosen));
        else
            ModalLayer::close(guard);
    };
    panel->setDone(std::move(done));
    auto *card = new SheetCard(panel, ColorsManager::white(), BorderRadiusDirectional::all(20));
    ModalLayer::Options options;
    options.margins = QMargins(24, 24, 24, 24);
    const QVariant result = co_await ModalLayer::open(context, card, options);
    // Closing without a value gives an invalid variant, which becomes no choice. A returned list
    // is not empty here, because confirm() puts all columns in place of an empty working list and
    // the columns were checked above.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toStringList();
}
