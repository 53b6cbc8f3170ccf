#include "core/widgets/custom_btn_single_select_dropdown.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/custom_check_box.h"
#include "core/widgets/custom_one_select_dropdown.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
BtnWidget *menuTrigger(QWidget *parent, const QString &icon, const QColor &iconColor, const QColor &background,
                       const QString &caption, std::function<void()> onTap, int vertical = 11, int horizontal = 11)
{
    BtnWidget::Args a;
    a.icon = icon;
    a.iconColor = iconColor;
    a.background = background;
    a.onTap = std::move(onTap);
    a.label = caption;
    a.enabled = true;
    a.verticalPadding = vertical;
    a.horizontalPadding = horizontal;
    auto *b = new BtnWidget(std::move(a), parent);
    b->setObjectName(QStringLiteral("menu_trigger"));
    return b;
}

// elevation 3 on the menu background
FloatingCard *menuCard()
{
    auto *card = new FloatingCard(0xFF0F1217, 0xFFF5F7FA, 40);
    card->setObjectName(QStringLiteral("menu_card"));
    return card;
}

// The line under a menu's title.
QFrame *menuDivider(QWidget *card)
{
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, themed(0xFF2E3640, 0xFFE0E0E0));
    divider->setPalette(dp);
    return divider;
}

QString filterText()
{
    return tx(u"الفلترة", u"Filter", u"Filtrele");
}
QString printText()
{
    return tx(u"طباعة", u"Print", u"Yazdır");
}
}

CustomBtnSingleSelectDropdown::CustomBtnSingleSelectDropdown(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), selected_(args_.selectedName)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto toggle = [this] { toggleDropdown(); };
    if (args_.buttonBuilder) {
        trigger_ = new AppTappable(args_.buttonBuilder(toggle), toggle, {}, this);
    } else if (args_.isPrint) {
        trigger_ = menuTrigger(this, QStringLiteral("printer"), args_.iconColor.isValid() ? args_.iconColor : ColorsManager::brandBlue(),
                               args_.backgroundColor.isValid() ? args_.backgroundColor : ColorsManager::blueDegree100Color(),
                               printText(), toggle);
    } else if (args_.isActionMenu) {
        trigger_ = menuTrigger(this, QStringLiteral("download"), ColorsManager::white(), ColorsManager::brandBlue(), printText(), toggle, 8, 14);
    } else {
        trigger_ = menuTrigger(this, QStringLiteral("filter"), args_.iconColor.isValid() ? args_.iconColor : ColorsManager::blueDegree100Color(),
                               args_.backgroundColor.isValid() ? args_.backgroundColor : ColorsManager::brandBlue(), filterText(), toggle);
    }
    l->addWidget(trigger_);
}

CustomBtnSingleSelectDropdown::~CustomBtnSingleSelectDropdown()
{
    _removeOverlay();
}

QString CustomBtnSingleSelectDropdown::triggerIcon() const
{
    if (args_.buttonBuilder)
        return {};
    return args_.isPrint ? QStringLiteral("printer") : args_.isActionMenu ? QStringLiteral("download") : QStringLiteral("filter");
}

QString CustomBtnSingleSelectDropdown::triggerCaption() const
{
    auto *b = qobject_cast<BtnWidget *>(trigger_);
    return b && b->showsLabel() ? (args_.isPrint || args_.isActionMenu ? printText() : filterText()) : QString();
}

void CustomBtnSingleSelectDropdown::toggleDropdown()
{
    if (isOpen())
        _removeOverlay();
    else
        _showOverlay();
}

QWidget *CustomBtnSingleSelectDropdown::menu() const
{
    return overlay_ ? overlay_->card() : nullptr;
}

void CustomBtnSingleSelectDropdown::_showOverlay()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool desktop = Responsive::isDesktop(this);
    auto *card = menuCard();
    card->setLayoutDirection(layoutDirection());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    if (!args_.isActionMenu) {
        auto *heading = new QLabel(filterText(), card);
        heading->setObjectName(QStringLiteral("menu_heading"));
        heading->setContentsMargins(16, 18, 16, 8);
        column->addWidget(heading);
        column->addWidget(menuDivider(card));
    }
    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    auto *inner = new QWidget;
    entries_ = new QVBoxLayout(inner);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(0);
    scroll->setWidget(inner);
    column->addWidget(scroll);
    overlay_ = new DropdownOverlay(this, card);
    connect(overlay_, &DropdownOverlay::dismissed, this, &CustomBtnSingleSelectDropdown::_removeOverlay);
    const QPoint at = overlay_->rectOf(trigger_).topLeft();
    fillMenu();
    const int width = desktop ? 220 : 150;
    const int listHeight = std::min(250, inner->sizeHint().height());
    scroll->setFixedHeight(listHeight);
    card->setFixedWidth(width);
    card->adjustSize();
    const int left = args_.menuLeft ? *args_.menuLeft : at.x() - (rtl ? 60 : 0);
    card->move(left, at.y() + trigger_->height() + 20);
    card->show();
}

void CustomBtnSingleSelectDropdown::fillMenu()
{
    while (QLayoutItem *item = entries_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    const QColor grey = ColorsManager::grayLight400();
    for (int i = 0; i < args_.items.size(); ++i) {
        const DropdownItem item = args_.items[i];
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 10, 16, 10);
        h->setSpacing(0);
        if (item.icon) {
            auto *icon = new QLabel(row);
            icon->setObjectName(QStringLiteral("menu_entry_icon"));
            icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("assets/icons/") + *item.icon + QStringLiteral(".svg"), grey, 20, 20));
            icon->setFixedSize(20, 20);
            h->addWidget(icon);
            h->addSpacing(item.isAction ? 8 : 4);
        }
        auto *caption = new QLabel(item.name, row);
        // captions without strong direction (Latin names, digits) still start at the start side
        caption->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                              | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        QPalette cp = caption->palette();
        cp.setColor(QPalette::WindowText, grey);
        caption->setPalette(cp);
        h->addWidget(caption, 1);
        auto *check = new QLabel(QStringLiteral("✓"), row);
        check->setObjectName(QStringLiteral("menu_entry_check"));
        QFont cf = check->font();
        setFontPixelSize(cf, 20);
        check->setFont(cf);
        QPalette kp = check->palette();
        kp.setColor(QPalette::WindowText, ColorsManager::brandBlue());
        check->setPalette(kp);
        check->setVisible(selected_ && *selected_ == item.name);
        h->addWidget(check);
        auto *tap = new AppTappable(row, [this, item] {
            if (item.isAction) {
                _removeOverlay();
                if (item.onTap)
                    item.onTap();
                return;
            }
            selected_ = item.name;
            QPointer<CustomBtnSingleSelectDropdown> self(this);
            if (args_.onChanged)
                args_.onChanged(item.name);
            if (self && overlay_)
                markSelected();
        });
        tap->setObjectName(QStringLiteral("menu_entry_%1").arg(i));
        entries_->addWidget(tap);
        tap->show();  // the menu may already be on screen
    }
}

void CustomBtnSingleSelectDropdown::markSelected()
{
    if (!entries_)
        return;
    for (int i = 0; i < entries_->count(); ++i)
        if (QWidget *row = entries_->itemAt(i)->widget())
            if (auto *check = row->findChild<QLabel *>(QStringLiteral("menu_entry_check")))
                check->setVisible(selected_ && *selected_ == args_.items.value(i).name);
}

void CustomBtnSingleSelectDropdown::_removeOverlay()
{
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
        entries_ = nullptr;
    }
}

void CustomBtnSingleSelectDropdown::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    _removeOverlay();
}

CustomBtnSingleSelectDropdown::Args CustomBtnSingleSelectDropdown::exportMenu(std::function<void(const QString &)> onExport)
{
    const auto entry = [onExport](QString name, QString icon, QString kind) {
        DropdownItem item;
        item.name = std::move(name);
        item.icon = std::move(icon);
        item.isAction = true;
        item.onTap = [onExport, kind] {
            if (onExport)
                onExport(kind);
        };
        return item;
    };
    Args e;
    e.isActionMenu = true;
    e.isPrint = true;
    e.items = {entry(tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"), QStringLiteral("pdf"), QStringLiteral("pdf")),
               entry(tx(u"ملف Excel", u"Excel File", u"Excel Dosyası"), QStringLiteral("excel"), QStringLiteral("excel")),
               entry(tx(u"طباعة", u"Print", u"Yazdır"), QStringLiteral("printer"), QStringLiteral("print"))};
    return e;
}

// --- CustomMultiSelectDropdown ---

namespace {

QString columnsText()
{
    return tx(u"الأعمدة", u"Columns", u"Sütunlar");
}

// A tap anywhere on it closes the panel (the title row).
class PanelCloser : public QLabel {
public:
    PanelCloser(const QString &text, std::function<void()> onTap, QWidget *parent)
        : QLabel(text, parent), onTap_(std::move(onTap))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

void styleColumnRow(QWidget *row, bool ticked)
{
    row->setAutoFillBackground(ticked);
    QPalette rp = row->palette();
    QColor tint = ColorsManager::brandBlue();
    tint.setAlphaF(0.06);
    rp.setColor(QPalette::Window, tint);
    row->setPalette(rp);
    if (auto *check = row->findChild<CustomCheckBox *>())
        check->setValue(ticked);
    if (auto *caption = row->findChild<ClampedLabel *>()) {
        QFont f = caption->font();
        f.setWeight(ticked ? QFont::DemiBold : QFont::Medium);
        caption->setFont(f);
        caption->setColor(ticked ? ColorsManager::brandBlue() : ColorsManager::grayLight400());
    }
}

} // namespace

CustomMultiSelectDropdown::Placement CustomMultiSelectDropdown::placePanel(QRect button, QSize window, int topInset,
                                                                           int bottomInset, bool rtl)
{
    const int x = button.x(), y = button.y(), w = button.width(), h = button.height();
    const int W = window.width(), H = window.height();
    const int below = H - (y + h) - bottomInset;
    const int above = y - topInset;
    const int cap = std::max(100, H / 2);
    const auto clampHeight = [cap](int v) { return std::clamp(v, 100, cap); };
    const bool openBelow = below >= 170 ? true : above >= 170 ? false : below >= above;
    Placement p;
    if (openBelow) {
        p.top = y + h + 8;
        p.heightLimit = clampHeight(below - 8);
    } else {
        p.heightLimit = clampHeight(above - 8);
        p.top = y - p.heightLimit - 8;
    }
    if (p.top < topInset) {
        p.top = topInset + 8;
        p.heightLimit = y - p.top - 8;
    }
    if (p.top + p.heightLimit > H - bottomInset)
        p.heightLimit = H - bottomInset - p.top - 8;
    p.left = rtl ? x - 20 : x - 80;
    p.width = std::clamp(w + 120, 150, std::max(150, W - 32));
    if (p.left + p.width > W - 8)
        p.left = W - p.width - 8;
    if (p.left < 8)
        p.left = 8;
    return p;
}

CustomMultiSelectDropdown::CustomMultiSelectDropdown(QStringList options, QStringList selected,
                                                     std::function<void(const QStringList &)> onChanged,
                                                     std::optional<QString> tableKey, QWidget *parent)
    : QWidget(parent), key_(tableKey.value_or(QStringLiteral("employee"))), options_(std::move(options)),
      given_(std::move(selected)), onChanged_(std::move(onChanged))
{
    setObjectName(key_);
    _initSelection();
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 4, 0);
    BtnWidget *trigger = menuTrigger(this, QStringLiteral("eye-unfill"), ColorsManager::brandBlue(),
                                     ColorsManager::blueDegree100Color(), columnsText(), [this] { toggleDropdown(); });
    trigger->setObjectName(QStringLiteral("columns_trigger"));
    trigger_ = trigger;
    l->addWidget(trigger);
}

CustomMultiSelectDropdown::~CustomMultiSelectDropdown()
{
    if (overlay_)
        overlay_->deleteLater();
}

void CustomMultiSelectDropdown::_initSelection()
{
    selected_ = given_.isEmpty() ? options_ : given_;
}

void CustomMultiSelectDropdown::reconfigure(QStringList options, QStringList selected)
{
    if (options == options_ && selected == given_)
        return;
    options_ = std::move(options);
    given_ = std::move(selected);
    _initSelection();
    if (overlay_)
        _fillRows();
}

void CustomMultiSelectDropdown::toggle(const QString &option)
{
    if (selected_.contains(option))
        selected_.removeAll(option);
    else
        selected_.append(option);
    if (rows_)
        for (int i = 0; i < rows_->count(); ++i)
            if (QWidget *row = rows_->itemAt(i)->widget())
                styleColumnRow(row, selected_.contains(options_.value(i)));
    if (selectionStore())
        selectionStore()(key_, selected_);
    if (onChanged_)
        onChanged_(QStringList(selected_));
}

CustomMultiSelectDropdown::Store &CustomMultiSelectDropdown::selectionStore()
{
    static Store store;
    return store;
}

QWidget *CustomMultiSelectDropdown::menu() const { return overlay_ ? overlay_->card() : nullptr; }

void CustomMultiSelectDropdown::_closePanel()
{
    if (!overlay_)
        return;
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
    rows_ = nullptr;
}

void CustomMultiSelectDropdown::_fillRows()
{
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < options_.size(); ++i) {
        const QString option = options_[i];
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 8, 12, 8);
        h->setSpacing(8);
        auto *check = new CustomCheckBox(false, {}, row);
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(check);
        auto *caption = new ClampedLabel(option, 1, row);
        h->addWidget(caption, 1);
        styleColumnRow(row, selected_.contains(option));
        auto *tap = new AppTappable(row, [this, option] { toggle(option); });
        tap->setObjectName(QStringLiteral("column_option_%1").arg(i));
        rows_->addWidget(tap);
        tap->show();
    }
}

void CustomMultiSelectDropdown::toggleDropdown()
{
    if (overlay_) {
        _closePanel();
        return;
    }
    auto *card = menuCard();
    card->setObjectName(QStringLiteral("columns_menu"));
    card->setLayoutDirection(layoutDirection());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *title = new PanelCloser(columnsText(), [this] { _closePanel(); }, card);
    title->setObjectName(QStringLiteral("columns_menu_title"));
    title->setContentsMargins(16, 14, 16, 8);
    QFont tf = title->font();
    setFontPixelSize(tf, 14);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    column->addWidget(title);
    column->addWidget(menuDivider(card));
    auto *scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("columns_menu_list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    auto *inner = new QWidget;
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(inner);
    column->addWidget(scroll);
    overlay_ = new DropdownOverlay(this, card);
    connect(overlay_, &DropdownOverlay::dismissed, this, [this] { _closePanel(); });
    _fillRows();

    const QRect button = overlay_->rectOf(trigger_);
    const QMargins safe = window()->contentsMargins();
    const Placement at = placePanel(button, overlay_->size(), safe.top(), safe.bottom(),
                                    layoutDirection() == Qt::RightToLeft);
    card->setFixedWidth(at.width);
    inner->setMinimumWidth(150);
    scroll->setFixedHeight(std::max(0, std::min(at.heightLimit - 70, inner->sizeHint().height())));
    card->adjustSize();
    card->move(at.left, at.top);
    card->show();
}

// --- CustomNewHeaderActions ---

std::optional<int> CustomNewHeaderActions::exportMenuLeft(bool desktop, bool rtl, int windowWidth)
{
    if (desktop)
        return std::nullopt;
    return rtl ? 16 : windowWidth - 160;
}

CustomNewHeaderActions::CustomNewHeaderActions(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("header_actions"));
    const bool desktop = Responsive::isDesktop(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    auto *back = new QPushButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"), this);
    back->setObjectName(QStringLiteral("header_back"));
    back->setFlat(true);
    const QColor backColor = desktop ? ColorsManager::brandBlue() : ColorsManager::blackLight900();
    back->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;font-size:20px;}").arg(backColor.name(QColor::HexArgb)));
    connect(back, &QPushButton::clicked, this, [this] {
        if (args_.onBack)
            args_.onBack();
    });
    row->addWidget(back);
    auto *title = new QLabel(args_.title, this);
    title->setObjectName(QStringLiteral("header_title"));
    QFont tf = title->font();
    setFontPixelSize(tf, 16);
    tf.setBold(true);
    title->setFont(tf);
    if (desktop) {
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, ColorsManager::brandBlue());
        title->setPalette(tp);
    }
    row->addSpacing(8);
    row->addWidget(title, 1);

    CustomBtnSingleSelectDropdown::Args f;
    f.items = args_.filterItems;
    f.selectedName = args_.selectedFilter;
    f.onChanged = args_.onFilterChanged;
    f.iconColor = ColorsManager::brandBlue();
    f.backgroundColor = ColorsManager::blueDegree100Color();
    filter_ = new CustomBtnSingleSelectDropdown(std::move(f), this);
    filter_->setObjectName(QStringLiteral("header_filter"));
    row->addWidget(filter_);
    row->addSpacing(6);
    auto *columns = new CustomMultiSelectDropdown(args_.columns, args_.selectedColumns, args_.onColumnsChanged, args_.columnsKey, this);
    row->addWidget(columns);

    CustomBtnSingleSelectDropdown::Args e = CustomBtnSingleSelectDropdown::exportMenu([this](const QString &kind) {
        if (args_.onExport)
            args_.onExport(kind);
    });
    e.selectedName = selectedExport_;
    export_ = new CustomBtnSingleSelectDropdown(std::move(e), this);
    export_->setObjectName(QStringLiteral("header_export"));
    row->addWidget(export_);
    row->addSpacing(10);
    if (desktop)
        row->addSpacing(6);
    if (args_.trailing)
        row->addWidget(args_.trailing);
}

void CustomNewHeaderActions::placeExportMenu()
{
    export_->setMenuLeft(exportMenuLeft(Responsive::isDesktop(this), layoutDirection() == Qt::RightToLeft, window()->width()));
}

void CustomNewHeaderActions::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    placeExportMenu();
}

bool CustomNewHeaderActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeExportMenu();
    return QWidget::eventFilter(watched, event);
}
