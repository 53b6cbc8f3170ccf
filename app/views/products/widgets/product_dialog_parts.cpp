/*
 * Builds the visual pieces of the product dialog and keeps their changing state, such as a busy
 * save or the packaging hint. The widgets hold no product data of their own beyond the texts they
 * show: input comes in through constructors and setters, and clicks go out through callbacks. A
 * busy action bar drops the callbacks from both buttons and passes the state on to the save
 * button. The packaging line is computed by a static function from the two raw texts, then shown
 * or hidden. The read-only notice is the one piece that starts work itself, opening the support
 * chat in a coroutine that may outlive it.
 */
#include "views/products/widgets/product_dialog_parts.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/styles/colors_manager.h"
#include "core/utils/decimal_text.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Writes the colour with a separate opacity, because QColor::name() gives only red, green and
// blue. Any alpha already in the colour is ignored. Amber at 0.12 becomes rgba(244,162,97,0.12).
QString rgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *boldLabel(const QString &text, QColor color, int px, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a value containing angle brackets from being read as markup, which a label
    // may otherwise do by guessing.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// An empty text, "2.5" and a number too large for int all give 0, while " 12 " gives 12. A minus
// sign is accepted, so "-3" gives -3 and callers must test for counts below 1 and not just for 0.
int productDialogCount(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The box needs its object name before this call, since the name is written into the selector at
// this moment. Renaming the box later would leave the style without a match. Selecting by name
// also keeps the fill and border off the child widgets.
void styleTintedBox(QWidget *box, QColor color, double fillAlpha, double borderAlpha, int radius)
{
    // A subclass of QWidget does not paint a stylesheet background without this attribute.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                           .arg(box->objectName(), rgba(color, fillAlpha), rgba(color, borderAlpha))
                           .arg(radius));
}

// The text label starts empty, and set then fills in text and colour, so construction and later
// changes follow one path.
DialogHintLine::DialogHintLine(const QString &text, QColor color, QWidget *parent)
    : QWidget(parent), icon_(new QLabel(QStringLiteral("ⓘ"), this)), text_(plainLabel(QString(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    set(text, color);
}

QString DialogHintLine::text() const
{
    return text_->text();
}

// Styles icon and text from one string so that they cannot differ in colour, and records the
// colour for color() to report.
void DialogHintLine::set(const QString &text, QColor color)
{
    color_ = color;
    text_->setText(text);
    const QString style = QStringLiteral("color: %1; font-size: 12px;").arg(color.name());
    icon_->setStyleSheet(style);
    text_->setStyleSheet(style);
}

_DialogHeader::_DialogHeader(const QString &title, std::function<void()> onClose, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("product_dialog_header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = boldLabel(title, ProductDialogColors::blue(), 18, this);
    label->setObjectName(QStringLiteral("product_dialog_title"));
    row->addWidget(label, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("product_dialog_close"));
    // The side depends on the device class, judged from the parent when there is one and otherwise
    // from the header itself.
    const int side = Responsive::isDesktop(parent ? parent : this) ? 32 : 37;
    close->setFixedSize(side, side);
    close->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), ColorsManager::blackLight900(), 20, 20)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    row->addWidget(close, 0, Qt::AlignTop);
}

_DialogButton::_DialogButton(const QString &label, QColor background, QColor foreground, std::function<void()> action,
                             bool busy, QWidget *parent)
    : QPushButton(label, parent), label_(label), action_(std::move(action))
{
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; font-weight: bold; }")
                      .arg(background.name(), foreground.name()));
    // The spinner sits in a layout on top of the button, centred where the label would be drawn.
    // That is why setBusy clears the label while the spinner shows.
    spinner_ = new CustomLoadingWidget(18, foreground, this);
    spinner_->hide();
    auto *center = new QHBoxLayout(this);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(spinner_, 0, Qt::AlignCenter);
    // Both the flag and the action are read on each click, so setAction and setBusy apply to the
    // next click with a single connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!busy_ && action_)
            action_();
    });
    // Has to follow the creation of the spinner, which setBusy shows or hides.
    setBusy(busy);
}

// The label is kept in label_ because the button's own text is emptied while busy. The button
// stays enabled: clicks are ignored by the handler and not blocked by Qt.
void _DialogButton::setBusy(bool busy)
{
    busy_ = busy;
    setText(busy ? QString() : label_);
    spinner_->setVisible(busy);
}

_DialogActions::_DialogActions(const QString &cancelLabel, const QString &saveLabel, std::function<void()> onCancel,
                               std::function<void()> onSave, bool busy, QWidget *parent)
    : QWidget(parent), onCancel_(std::move(onCancel)), onSave_(std::move(onSave))
{
    setObjectName(QStringLiteral("product_dialog_actions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(12);
    // Both buttons start with an empty action. The setBusy call at the end of the constructor
    // installs the real ones, and without it neither button would respond.
    cancel_ = new _DialogButton(cancelLabel, ColorsManager::grayScaleLight100(), ColorsManager::blackLight900(), {}, false, this);
    cancel_->setObjectName(QStringLiteral("product_dialog_cancel"));
    save_ = new _DialogButton(saveLabel, ProductDialogColors::blue(), Qt::white, {}, false, this);
    save_->setObjectName(QStringLiteral("product_dialog_save"));
    row->addWidget(cancel_, 1);
    row->addWidget(save_, 1);
    setBusy(busy);
}

// The callbacks stay stored in this widget, so leaving the busy state can put them back. Calling
// it twice with the same value changes nothing further.
void _DialogActions::setBusy(bool busy)
{
    // Busy: neither button has an action; the save button's spinner replaces its label.
    cancel_->setAction(busy ? std::function<void()>() : onCancel_);
    save_->setAction(busy ? std::function<void()>() : onSave_);
    save_->setBusy(busy);
}

_SectionHeader::_SectionHeader(const QString &title, const QString &badge, bool locked, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = boldLabel(title, ProductDialogColors::blue(), 14, this);
    label->setObjectName(QStringLiteral("section_title"));
    row->addWidget(label, 1);
    // One colour drives the whole badge: a faint fill, a stronger border and a darker shade for
    // the text, amber when locked and green when not.
    const QColor color = locked ? ProductDialogColors::amber() : ProductDialogColors::green();
    auto *pill = new QLabel(badge, this);
    pill->setObjectName(QStringLiteral("section_badge"));
    // The stylesheet below does not use this property; it leaves the state readable on the label.
    pill->setProperty("locked", locked);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; padding: 2px 10px; color: %3; font-size: 11px; }")
                            .arg(rgba(color, 0.15), rgba(color, 0.5), color.darker(130).name()));
    row->addWidget(pill, 0, Qt::AlignVCenter);
}

_DialogGap::_DialogGap(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(16);
}

// Sorts the two counts into four cases. Both below 1 gives none, so blank or non-numeric input
// stays silent. Only one at 1 or more gives the amber request to fill in both, as with 3 strips
// and no pills. Both at 1 or more gives red when there are fewer pills than strips, as with 3
// strips and 2 pills, and the blue summary otherwise.
std::optional<_PackagingSummary::Hint> _PackagingSummary::hintFor(const QString &stripsText, const QString &pillsText)
{
    const int strips = productDialogCount(stripsText);
    const int pills = productDialogCount(pillsText);
    if (strips < 1 && pills < 1)
        return std::nullopt;
    if (strips >= 1 && pills >= 1) {
        if (pills < strips) {
            const QString ar = QStringLiteral("لا يمكن أن تحتوي العلبة على حبوب أقل من عدد الشرائط");
            return Hint{tx(ar, u"A box cannot hold fewer pills than it has strips", ar), ProductDialogColors::red()};
        }
        // The cast avoids integer division, which would turn 30 pills in 4 strips into 7 instead
        // of 7.5.
        const double perStrip = static_cast<double>(pills) / strips;
        // Whole results are shown without decimals and others with one: 30 pills in 3 strips give
        // "10", and 10 in 3 give "3.3". The test looks at the exact quotient and not the rounded
        // one, so 201 in 100 gives "2.0".
        const QString per = perStrip == std::floor(perStrip) ? QString::number(static_cast<qint64>(perStrip))
                                                             : QString::number(perStrip, 'f', 1);
        const QString ar = QStringLiteral("العلبة: %1 شريط · %2 حبة (%3 لكل شريط)");
        // The markers are filled after translation, so each language's text must keep %1 for
        // strips, %2 for pills and %3 for pills per strip.
        const QString text = tx(ar, u"Box: %1 strip(s) · %2 pill(s) (%3 per strip)", ar).arg(strips).arg(pills).arg(per);
        return Hint{text, ProductDialogColors::blue()};
    }
    const QString ar = QStringLiteral("املأ عدد الشرائط والحبوب معًا أو اتركهما فارغين");
    return Hint{tx(ar, u"Fill both strips and pills, or leave both empty", ar), ProductDialogColors::amber()};
}

_PackagingSummary::_PackagingSummary(QWidget *parent)
    : QWidget(parent), line_(new DialogHintLine(QString(), ProductDialogColors::blue(), this))
{
    setObjectName(QStringLiteral("packaging_summary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(line_);
    // Two empty texts give no hint, so the widget starts out hidden.
    update(QString(), QString());
}

// This overload hides QWidget::update in this class, so a repaint request through this type has to
// name QWidget explicitly.
void _PackagingSummary::update(const QString &stripsText, const QString &pillsText)
{
    const std::optional<Hint> hint = hintFor(stripsText, pillsText);
    if (hint)
        line_->set(hint->text, hint->color);
    // Without a hint the line keeps its last text and colour while the widget is hidden, so
    // line()->text() alone does not tell whether a hint applies.
    setVisible(hint.has_value());
}

_PendingEditBanner::_PendingEditBanner(const PendingProductEdit &pendingEdit, QWidget *parent) : QWidget(parent)
{

    setObjectName(QStringLiteral("pending_edit_banner"));
    // Relies on the object name set just above, which the style selects by.
    styleTintedBox(this, ProductDialogColors::amber(), 0.12, 0.45);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("⌛"), this), 0, Qt::AlignTop);
    auto *title = boldLabel(PendingReviewSheet::titleText(), ColorsManager::blackLight900(), 13, this);
    title->setObjectName(QStringLiteral("pending_edit_title"));
    heading->addWidget(title, 1);
    column->addLayout(heading);
    int index = 0;
    // An iterator is used because both the field's key and its value are needed. The lines are
    // built once, so a later change to the edit does not show in this banner.
    for (auto it = pendingEdit.values.begin(); it != pendingEdit.values.end(); ++it) {
        const QString field = QString::fromStdString(it.key());
        auto *line = plainLabel(catalogFieldLabel(field) + QStringLiteral(": ") + pendingFieldValueText(it.value()), this);
        line->setObjectName(QStringLiteral("pending_edit_line_%1").arg(index++));
        column->addWidget(line);
    }
}

_SharedCatalogReadOnlyNotice::_SharedCatalogReadOnlyNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("read_only_notice"));
    styleTintedBox(this, ProductDialogColors::amber(), 0.10, 0.40);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("🔒"), this), 0, Qt::AlignTop);
    heading->addWidget(boldLabel(tx(u"بيانات الصنف للقراءة فقط", u"Product details are read-only", u"Ürün bilgileri salt okunurdur"),
                                 ColorsManager::blackLight900(), 13, this),
                       1);
    column->addLayout(heading);
    column->addWidget(plainLabel(
        tx(u"هذه البيانات مشتركة مع كل الصيدليات وتحتاج إلى مراجعة الإدارة قبل اعتمادها. لتغييرها، يرجى التواصل مع الدعم الفني عبر واتساب.",
           u"These details are shared with every pharmacy and need admin review before they are approved. To change them, please contact technical support on WhatsApp.",
           u"Bu bilgiler tüm eczanelerle paylaşılır ve onaylanmadan önce yönetici incelemesi gerektirir. Değiştirmek için lütfen WhatsApp üzerinden teknik destekle iletişime geçin."),
        this));
    auto *support = new QPushButton(QStringLiteral("🎧  ") + tx(u"تواصل مع الدعم عبر واتساب", u"Contact support on WhatsApp",
                                                                 u"WhatsApp üzerinden destekle iletişime geçin"),
                                    this);
    support->setObjectName(QStringLiteral("read_only_support"));
    support->setCursor(Qt::PointingHandCursor);
    support->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 12px; font-weight: bold; }")
                               .arg(ProductDialogColors::green().name()));
    // The click handler does not wait for the returned task; the coroutine reports a failure by
    // itself.
    connect(support, &QPushButton::clicked, this, [this] { _openWhatsApp(); });
    column->addWidget(support);
    column->addWidget(plainLabel(
        tx(u"بيانات صيدليتك أدناه — سعر البيع وحد إعادة الطلب وتاريخ الانتهاء — تعدّلها أنت وتُحفظ فورًا.",
           u"Your pharmacy's own details below — sell price, reorder limit and expiry — you edit those and they save instantly.",
           u"Aşağıdaki eczanenize ait bilgileri — satış fiyatı, yeniden sipariş limiti ve son kullanma tarihi — siz düzenlersiniz ve anında kaydedilir."),
        this));
}

// After the await, the code works with its local pointers and no longer touches members, since the
// notice may have been destroyed in the meantime.
QCoro::Task<void> _SharedCatalogReadOnlyNotice::_openWhatsApp()
{
    QPointer<QWidget> self(this);
    // The window is looked up before the await, while the notice is certain to exist, so that it
    // can serve as a fallback.
    QPointer<QWidget> host(window());
    const std::optional<QUrl> url = UrlLauncher::supportChatUrl();
    bool opened = false;
    // With no support address nothing is awaited and opened stays false, which leads to the same
    // message as a failed launch.
    if (url)
        opened = co_await UrlLauncher::openWebLink(*url);
    // The message is attached to the notice if it still exists, otherwise to its former window. If
    // that is gone too, a null context is passed.
    if (!opened)
        AppSnackBar::danger(tx(u"تعذّر فتح الرابط", u"Could not open the link", u"Bağlantı açılamadı"), std::nullopt,
                            self ? self.data() : host.data());
}
