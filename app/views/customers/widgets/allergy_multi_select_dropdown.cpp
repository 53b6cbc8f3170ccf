/*
 * Shows a box that opens a floating list of options to tick, and reports the selection after every
 * toggle. The list is not a child of this widget but of the dialog layer or window around it, so
 * it can extend past the box, and this class must position, hide and delete it itself. panel_
 * tells whether the list is open, and rows_ is valid just as long. While it is open, event filters
 * close it on a press elsewhere and move it along with the box. A toggle updates the selection,
 * calls the owner, then redraws the box and rebuilds the rows.
 */
#include "views/customers/widgets/allergy_multi_select_dropdown.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_stack.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Upper bound of the list's height in pixels; longer content scrolls inside it.
constexpr int kPanelMaxHeight = 300;
constexpr int kGap = 8;

// The panel hangs in the dialog layer that holds the box, when there is one, else over the window.
QWidget *panelHost(QWidget *anchor)
{
    if (ModalLayer *layer = ModalLayer::of(anchor))
        return layer;
    return OverlayStack::hostFor(anchor);
}

// One option: the name filling the row and, when ticked, a check mark at the end on a highlighted
// rounded background.
class OptionRow : public QWidget {
public:
    // The ticked look is fixed at construction, so a change of selection needs a new row;
    // rebuildRows makes them.
    OptionRow(const QString &name, bool ticked, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("allergy_option"));
        setProperty("ticked", ticked);
        setCursor(Qt::PointingHandCursor);
        // Without this attribute a QWidget subclass does not paint the background given in its
        // style sheet.
        setAttribute(Qt::WA_StyledBackground, true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        auto *label = new QLabel(name, this);
        QFont f = label->font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        label->setFont(f);
        row->addWidget(label, 1);
        if (ticked) {
            auto *mark = new QLabel(QStringLiteral("✓"), this);
            mark->setObjectName(QStringLiteral("allergy_option_check"));
            QFont m = mark->font();
            m.setPixelSize(18);
            mark->setFont(m);
            mark->setStyleSheet(QStringLiteral("color: #0277BF;"));
            row->addWidget(mark);
            const QColor tint = ColorsManager::brandBlue();
            // The id selector keeps the tint off the labels inside the row. An alpha of 26 out of
            // 255 is about a tenth.
            setStyleSheet(QStringLiteral("#allergy_option { background: rgba(%1, %2, %3, 26); border-radius: 8px; margin: 2px; }")
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue()));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release outside the row does nothing, so a press can be called off by dragging away.
        if (rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

AllergyMultiSelectDropdown::AllergyMultiSelectDropdown(QStringList selected, QStringList options,
                                                       std::function<void(const QStringList &)> onChanged,
                                                       std::optional<QString> hint, QWidget *parent)
    : QWidget(parent), _selected(std::move(selected)), options_(std::move(options)), onChanged_(std::move(onChanged)),
      hint_(std::move(hint))
{
    setObjectName(QStringLiteral("allergy_multi_select"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new CustomContainer({}, this);
    box_->setObjectName(QStringLiteral("allergy_multi_select_box"));
    layout->addWidget(box_);
    refreshBox();
}

// The list belongs to the host, so without this it would outlive the box, its rows calling into a
// destroyed object.
AllergyMultiSelectDropdown::~AllergyMultiSelectDropdown() { _removeOverlay(); }

// No value brings back the default caption, in the current language.
void AllergyMultiSelectDropdown::setHint(std::optional<QString> hint)
{
    hint_ = std::move(hint);
    refreshBox();
}

void AllergyMultiSelectDropdown::refreshBox()
{
    CustomContainer::Args args;
    const QString text = hint_.value_or(tx(u"نوع الحساسية", u"Allergy Type", u"Alerji Türü"));
    args.hint = text;
    // The text is passed as the hint in both cases, and also as the value once something is
    // ticked. With "A, B" as hint and two names selected, the box gets "A, B" as its value.
    if (!_selected.isEmpty()) {
        args.value = text;
        args.textWidth = 200;
    }
    args.iconColor = ColorsManager::brandBlue();
    args.iconSize = 18;
    args.onTap = [this] { _toggleOverlay(); };
    box_->setArgs(args);
}

void AllergyMultiSelectDropdown::_toggleOverlay()
{
    if (isOpen())
        _removeOverlay();
    else
        _showOverlay();
}

void AllergyMultiSelectDropdown::_showOverlay()
{
    if (isOpen())
        return;
    QWidget *host = panelHost(box_);
    auto *card = new FloatingCard(0xFF22272E, 0xFFFFFFFF, 30, host);
    card->setObjectName(QStringLiteral("allergy_multi_select_panel"));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 4, 0, 4);
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *inner = new QWidget(scroll);
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // Must be set before rebuildRows, which ends in place(), and place() does nothing without a
    // panel.
    panel_ = card;
    rebuildRows();
    // A tap anywhere outside closes the list and still reaches what lies beneath; the list follows
    // the box while its page scrolls or the window changes.
    qApp->installEventFilter(this);
    for (QWidget *w = box_; w; w = w->parentWidget())
        w->installEventFilter(this);
    place();
    card->show();
    card->raise();
}

// Closes the list; calling it while closed does nothing, so the destructor, hideEvent and the
// event filter can all use it freely.
void AllergyMultiSelectDropdown::_removeOverlay()
{
    if (panel_.isNull())
        return;
    qApp->removeEventFilter(this);
    for (QWidget *w = box_; w; w = w->parentWidget())
        w->removeEventFilter(this);
    QWidget *panel = panel_;
    // Both pointers are cleared before the panel is hidden, so events sent by the hiding already
    // find the list closed. rows_ is a plain pointer and would dangle once the panel is gone.
    panel_ = nullptr;
    rows_ = nullptr;
    panel->hide();
    // Deletion waits for the event loop, since this can run from the event filter while an event
    // is still being delivered.
    panel->deleteLater();
}

QList<QWidget *> AllergyMultiSelectDropdown::rows() const
{
    QList<QWidget *> list;
    if (!rows_)
        return list;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget *w = rows_->itemAt(i)->widget())
            list << w;
    return list;
}

void AllergyMultiSelectDropdown::rebuildRows()
{
    if (!rows_)
        return;
    // A taken item belongs to the caller and is deleted here. Its widget is deleted later, because
    // the rebuild usually starts in the mouse handler of one of these rows. Once out of the
    // layout, old rows no longer count in rows() or in the height.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget *inner = rows_->parentWidget();
    for (const QString &name : options_)
        rows_->addWidget(new OptionRow(name, _selected.contains(name), [this, name] { toggle(name); }, inner));
    place();
}

// Names keep the order in which they were ticked: from [A], tapping B gives [A, B], and tapping A
// then gives [B].
void AllergyMultiSelectDropdown::toggle(const QString &name)
{
    if (_selected.contains(name))
        _selected.removeAll(name);
    else
        _selected.append(name);
    // The owner is told before the redraw, since its callback may set a new hint through setHint.
    if (onChanged_)
        onChanged_(_selected);
    refreshBox();
    rebuildRows();
}

void AllergyMultiSelectDropdown::place()
{
    if (panel_.isNull())
        return;
    QWidget *host = panel_->parentWidget();
    // A hidden box hides the list without closing it; a later call with the box visible shows it
    // again.
    if (!box_->isVisible()) {
        panel_->hide();
        return;
    }
    // The box and the host can sit at different depths, so the position goes through global
    // coordinates.
    const QPoint topLeft = host->mapFromGlobal(box_->mapToGlobal(QPoint(0, 0)));
    // Starts at 8 for the panel's top and bottom margins of 4 each. Five rows of 40 give 208, ten
    // give 408 and are cut to 300, and an empty list gives 8, raised to 16.
    int content = 8;
    for (QWidget *row : rows())
        content += row->sizeHint().height();
    const int height = std::min(kPanelMaxHeight, std::max(content, 16));
    panel_->setGeometry(topLeft.x(), topLeft.y() + box_->height() + kGap, box_->width(), height);
    panel_->show();
    panel_->raise();
}

bool AllergyMultiSelectDropdown::eventFilter(QObject *watched, QEvent *event)
{
    if (panel_.isNull())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            break;
        // A press that no widget takes travels up to the parents: its first receiver decides.
        auto *press = static_cast<QMouseEvent *>(event);
        // The filter sits on the application and on the box's parents, so one press is seen
        // several times. The address alone could be reused by a later event, so the timestamp is
        // compared too.
        if (press == lastPress_ && press->timestamp() == lastPressTime_)
            break;
        lastPress_ = press;
        lastPressTime_ = press->timestamp();
        // A press on the box is left to the box's own tap, which toggles. Closing here as well
        // would make that tap open the list again.
        const bool inPanel = w == panel_ || panel_->isAncestorOf(w);
        const bool inBox = w == box_ || box_->isAncestorOf(w);
        if (!inPanel && !inBox)
            _removeOverlay();
        break; // never consumed: the tap goes on to its widget
    }
    case QEvent::MouseButtonRelease:
        lastPress_ = nullptr;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moves and resizes matter just for the box and its ancestors; others, the panel's own
        // included, are ignored.
        if (auto *w = qobject_cast<QWidget *>(watched); w && (w == box_ || w->isAncestorOf(box_)))
            place();
        break;
    default:
        break;
    }
    return false;
}

void AllergyMultiSelectDropdown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refreshBox();
    QWidget::changeEvent(event);
}

// The list is not a child, so hiding this widget would otherwise leave it floating.
void AllergyMultiSelectDropdown::hideEvent(QHideEvent *event)
{
    _removeOverlay();
    QWidget::hideEvent(event);
}
