/*
 * Builds the sort and filter squares of report headers and the title row that carries such
 * actions. The sort button takes its current order once: a choice goes out through the callback
 * and current_ stays as it was. The filter button holds no selection of its own: a tick goes to
 * the option's onChanged, then refresh reads isSelected back into the boxes and the button's
 * colour. A change in a watched observable leads to the same refresh.
 */
#include "views/reports/widgets/report_menus.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/observable.h"
#include "core/utils/responsive.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The look of a sort or filter square: red on red at 12 % away from the default, else the primary
// colour on the light tint.
void paintState(ReportActionSquare *button, bool changed)
{
    BoxDecoration box;
    // The alpha is set on a copy, so the icon below still gets the full red.
    QColor red = ReportStyles::changedRed();
    red.setAlphaF(0.12);
    box.color = changed ? red : ReportStyles::actionTint();
    box.borderRadius = BorderRadiusDirectional::all(14);
    button->setDecoration(box);
    button->setIconColor(changed ? ReportStyles::changedRed() : ColorsManager::brandBlue());
    button->setDot(changed);
}

QMenu *reportMenu(QWidget *owner, const QString &name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(name);
    menu->setMinimumWidth(240);
    menu->setMaximumWidth(280);
    return menu;
}

// Runs while the base class is being constructed, so the width class is taken from the parent and
// not from the button itself.
int squareSide(QWidget *parent)
{
    return Responsive::isDesktop(parent) ? 44 : 48;
}

} // namespace

ReportSortMenuButtonBase::ReportSortMenuButtonBase(QStringList labels, int current, std::function<void(int)> onSelectedIndex, QWidget *parent)
    : ReportActionSquare(QStringLiteral("swap-vert"), squareSide(parent), parent), labels_(std::move(labels)), current_(current),
      onSelectedIndex_(std::move(onSelectedIndex))
{
    setObjectName(QStringLiteral("reportSortButton"));
    paintState(this, isChanged());
    // value() gives an empty text for an index outside the labels, where at() would assert.
    setToolTip(tx(u"ترتيب", u"Sort", u"Sırala") + QStringLiteral(": ") + labels_.value(current_));
    menu_ = reportMenu(this, QStringLiteral("reportSortMenu"));
    menu_->setStyleSheet(QStringLiteral("QMenu::item{min-height:48px;}"));
    for (int i = 0; i < labels_.size(); ++i) {
        QAction *entry = menu_->addAction(labels_.at(i));
        entry->setObjectName(QStringLiteral("reportSort_%1").arg(i));
        QFont f = entry->font();
        f.setPixelSize(14);
        f.setBold(i == current_);
        entry->setFont(f);
        entry->setCheckable(true);
        // Exactly the entry at current_ is checked: with three labels and current 2, reportSort_2
        // is bold and ticked, and the button is red since 2 is not 0.
        entry->setChecked(i == current_);
        connect(entry, &QAction::triggered, this, [this, i] { choose(i); });
    }
    connect(this, &QToolButton::clicked, this, &ReportSortMenuButtonBase::openMenu);
}

void ReportSortMenuButtonBase::openMenu()
{
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

// The menu is closed before the callback runs, so the callback may redraw the header with no popup
// open. The index is passed on unchecked; ReportSortMenuButton's own callback drops one outside
// its options.
void ReportSortMenuButtonBase::choose(int index)
{
    menu_->close();
    if (onSelectedIndex_)
        onSelectedIndex_(index);
}

ReportFilterMenuButton::ReportFilterMenuButton(QList<ReportFilterOption> options, QList<ObservableBase *> watched, QWidget *parent)
    : ReportActionSquare(QStringLiteral("filter"), squareSide(parent), parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("reportFilterButton"));
    setToolTip(tx(u"فلترة", u"Filter", u"Filtre"));
    menu_ = reportMenu(this, QStringLiteral("reportFilterMenu"));
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("reportFilterPanel"));
    panel->setMinimumHeight(48);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    for (int i = 0; i < options_.size(); ++i) {
        auto *box = new QCheckBox(options_.at(i).label, panel);
        box->setObjectName(QStringLiteral("reportFilter_%1").arg(i));
        QFont f = box->font();
        f.setPixelSize(14);
        box->setFont(f);
        // clicked, unlike toggled, is not emitted by setChecked, so refresh cannot report a change
        // back to the option.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            if (options_.at(i).onChanged)
                options_.at(i).onChanged(on);
            // The option has the last word: if onChanged leaves isSelected false, the box just
            // ticked is cleared again.
            refresh();
        });
        // boxes_ keeps the order of options_, which refresh relies on to pair them by index.
        boxes_ << box;
        column->addWidget(box);
    }
    auto *entry = new QWidgetAction(menu_);
    // The action takes ownership of the panel, which was made without a parent.
    entry->setDefaultWidget(panel);
    entry->setEnabled(false); // the entry itself cannot be chosen; its boxes can
    // Must follow the line above: disabling a widget action disables its default widget too, and
    // the boxes with it.
    panel->setEnabled(true);
    menu_->addAction(entry);
    for (ObservableBase *source : watched)
        if (source)
            connect(source, &ObservableBase::changed, this, &ReportFilterMenuButton::refresh);
    connect(this, &QToolButton::clicked, this, &ReportFilterMenuButton::openMenu);
    refresh();
}

// An option without isSelected counts as off, and so does an empty list.
bool ReportFilterMenuButton::isActive() const
{
    for (const ReportFilterOption &o : options_)
        if (o.isSelected && o.isSelected())
            return true;
    return false;
}

void ReportFilterMenuButton::refresh()
{
    for (int i = 0; i < options_.size(); ++i) {
        const bool on = options_.at(i).isSelected && options_.at(i).isSelected();
        QCheckBox *box = boxes_.at(i);
        if (box->isChecked() != on) {
            // Keeps listeners of the box quiet while its tick is only being brought in line with
            // the option.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
        box->setStyleSheet(on ? QStringLiteral("QCheckBox::indicator:checked{background:#EF4444;border-radius:3px;}") : QString());
    }
    paintState(this, isActive());
}

// Reads the options first, so a change made outside the watched observables still shows when the
// menu opens. The popup starts at the button's lower left corner.
void ReportFilterMenuButton::openMenu()
{
    refresh();
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

ReportSectionHeader::ReportSectionHeader(QString title, QList<QWidget *> actions, double bottomSpacing, double minHeight, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportSectionHeader"));
    auto *column = new QVBoxLayout(this);
    // The gap lies outside the row's minimum height: with the defaults, a header with actions is
    // at least 60 + 12 = 72 px high. Fractions are cut off, so 12.5 gives 12.
    column->setContentsMargins(0, 0, 0, int(bottomSpacing));
    column->setSpacing(0);
    auto *rowBox = new QWidget(this);
    rowBox->setObjectName(QStringLiteral("reportSectionRow"));
    auto *row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, rowBox);
    label->setObjectName(QStringLiteral("reportSectionTitle"));
    ReportStyles::sectionTitle().applyTo(label);
    // The stretch gives the title all spare width and pushes the actions to the end.
    row->addWidget(label, 1);
    for (QWidget *a : actions) {
        // The row becomes the owner of each action, so the pointers must not be null and the
        // widgets go when the header does.
        a->setParent(rowBox);
        row->addWidget(a);
    }
    if (!actions.isEmpty())
        rowBox->setMinimumHeight(int(minHeight));
    column->addWidget(rowBox);
}
