/*
 * Shows a product's extra barcodes as a wrapping row of chips and offers two modal prompts for
 * obtaining a new one. The section keeps its own copy of the codes but does not edit it: a click
 * on the add button or a chip's remove button goes out through a callback, and the chips change
 * when setCodes is called with a new list. That call rebuilds the chips and lays them out at once.
 * The two prompts are static and touch no section state. Each builds a panel, waits for it to be
 * closed with a value, and returns that value to the caller, who decides what to do with it.
 */
#include "views/products/widgets/alternative_barcodes_section.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kPrimary = QColor::fromRgba(0xFF0277BF);

// Lays its children out in rows that wrap at its width.
class WrapBox : public QWidget {
public:
    using QWidget::QWidget;
    // The height depends on how many rows the width forces, so the parent layout has to ask
    // through heightForWidth.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    // Before the first layout the width may be 0, which would put each child on its own row, so
    // the height is then estimated for a width of 400.
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 400)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Walks the children once and returns the total height. With apply false it only measures, so
    // measuring and placing share the same wrapping rule. For a width of 200 and three children of
    // 90 by 28, the first two start at 0 and 96, the third would end at 282 and wraps to y = 34,
    // and the result is 62. With no children the result is 0.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        // Direct children only: the label and button inside a chip belong to that chip's own
        // layout.
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QSize size = child->sizeHint();
            // The x > 0 test lets a child wider than the whole box stay at the start of its row
            // instead of leaving an empty row above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + 6;
                line = 0;
            }
            if (apply) {
                const QRect r(QPoint(x, y), size);
                // Positions are worked out left to right and mirrored here for right-to-left
                // layouts. In a box 200 wide, a 90 wide child at x = 0 lands at x = 110.
                const_cast<QWidget *>(child)->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
            }
            x += size.width() + 6;
            // The tallest child so far sets how far the next row moves down.
            line = std::max(line, size.height());
        }
        return y + line;
    }
};

QPushButton *outlinedButton(const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setIcon(QIcon(ImageHelper::appSvgImage(icon, kPrimary, 20, 20)));
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; color: %1; background: transparent; padding: 6px 12px; }")
                              .arg(kPrimary.name()));
    return button;
}

} // namespace

QString _AlternativeBarcodesSection::titleText()
{
    return tx(u"إضافة باركود بديل", u"Add alternative barcode", u"Alternatif barkod ekle");
}

// Either callback may be empty, since each is tested before it is called.
_AlternativeBarcodesSection::_AlternativeBarcodesSection(std::function<void()> onAdd,
                                                         std::function<void(const QString &)> onRemove, QWidget *parent)
    : QWidget(parent), onAdd_(std::move(onAdd)), onRemove_(std::move(onRemove))
{
    setObjectName(QStringLiteral("alternative_barcodes_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *title = new QLabel(tx(u"الباركودات البديلة", u"Alternative barcodes", u"Alternatif barkodlar"), this);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight500().name()));
    row->addWidget(title, 1);
    add_ = new QPushButton(titleText(), this);
    add_->setObjectName(QStringLiteral("alternative_barcode_add"));
    add_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("add"), kPrimary, 16, 16)));
    add_->setFlat(true);
    add_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(kPrimary.name()));
    // The flag is read at the time of the click, so setInteractive takes effect without
    // reconnecting anything.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (interactive_ && onAdd_)
            onAdd_();
    });
    row->addWidget(add_);
    column->addLayout(row);
    chips_ = new WrapBox(this);
    chips_->setObjectName(QStringLiteral("alternative_barcode_chips"));
    column->addWidget(chips_);
    empty_ = new QLabel(tx(u"لا توجد رموز إضافية بعد. امسح رمزًا أو اكتبه لربطه بهذا المنتج.",
                           u"No additional codes yet. Scan or type one to link it to this product.",
                           u"Henüz ek kod yok. Bu ürüne bağlamak için bir kod tarayın veya yazın."),
                        this);
    empty_->setObjectName(QStringLiteral("alternative_barcodes_empty"));
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(ColorsManager::grayLight500().name()));
    column->addWidget(empty_);
    // Must come after chips_ and empty_ exist, because rebuild uses both. With no codes yet, it
    // leaves the hint label showing and the chip box hidden.
    rebuild();
}

void _AlternativeBarcodesSection::setCodes(const QStringList &codes)
{
    codes_ = codes;
    rebuild();
}

// Changes the flag alone. The buttons stay visible and enabled, but their clicks no longer reach
// the callbacks.
void _AlternativeBarcodesSection::setInteractive(bool interactive)
{
    interactive_ = interactive;
}

// Makes one chip for each code in list order, so a repeated code gets a chip of its own. Object
// names carry the position in the list, which means a chip's name can change from one rebuild to
// the next.
void _AlternativeBarcodesSection::rebuild()
{
    qDeleteAll(chips_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    int index = 0;
    for (const QString &code : codes_) {
        auto *chip = new QWidget(chips_);
        chip->setObjectName(QStringLiteral("alternative_barcode_chip_%1").arg(index));
        chip->setAttribute(Qt::WA_StyledBackground);
        // The selector by object name keeps the rounded background on the chip itself, while the
        // second rule colours the label inside it.
        chip->setStyleSheet(QStringLiteral("#%1 { background: rgba(2,119,191,0.08); border-radius: 14px; } QLabel { color: %2; }")
                                .arg(chip->objectName(), kPrimary.name()));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(4);
        row->addWidget(new QLabel(code, chip));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("alternative_barcode_remove_%1").arg(index));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        // The callback receives the code and not its position, so equal codes cannot be told apart
        // by the receiver.
        connect(remove, &QToolButton::clicked, this, [this, code] {
            if (interactive_ && onRemove_)
                onRemove_(code);
        });
        row->addWidget(remove);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
        ++index;
    }
    chips_->setVisible(!codes_.isEmpty());
    empty_->setVisible(codes_.isEmpty());
    // Tells the parent layout that the size hint has changed, as more or fewer rows need another
    // height.
    chips_->updateGeometry();
    // New chips get their positions in resizeEvent, but Qt sends no such event when the box keeps
    // its size. Sending one by hand places them now. The event can live on the stack because
    // sendEvent delivers it before returning.
    QResizeEvent event(chips_->size(), chips_->size());
    QCoreApplication::sendEvent(chips_, &event);
}

QCoro::Task<std::optional<QString>> _AlternativeBarcodesSection::promptChoice(QWidget *context)
{
    // Named: a temporary function object inside the awaited call is destroyed twice by GCC 12.
    const AppSheet::Builder builder = []() -> QWidget * {
            auto *panel = new QWidget;
            panel->setObjectName(QStringLiteral("alternative_barcode_prompt"));
            auto *column = new QVBoxLayout(panel);
            column->setContentsMargins(20, 20, 20, 24);
            column->setSpacing(12);
            auto *title = new QLabel(titleText(), panel);
            title->setAlignment(Qt::AlignCenter);
            QFont font = title->font();
            font.setBold(true);
            font.setPixelSize(16);
            title->setFont(font);
            column->addWidget(title);
            auto *scan = outlinedButton(QStringLiteral("scanner"), tx(u"مسح الباركود", u"Scan barcode", u"Barkod tara"), panel);
            scan->setObjectName(QStringLiteral("alternative_barcode_scan"));
            auto *type = outlinedButton(QStringLiteral("keyboard"), tx(u"كتابة الباركود", u"Type barcode", u"Barkod yaz"), panel);
            type->setObjectName(QStringLiteral("alternative_barcode_type"));
            // The value given to close is what the awaited call below yields, so these two words
            // are the contract with the caller.
            QObject::connect(scan, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, QStringLiteral("scan")); });
            QObject::connect(type, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, QStringLiteral("type")); });
            column->addWidget(scan);
            column->addWidget(type);
            return panel;
        };
    const QVariant choice = co_await AppSheet::show(context, builder, std::nullopt, 420, 320);
    // Only a string counts as an answer. Any other result, such as an empty variant, becomes none.
    if (choice.metaType().id() != QMetaType::QString)
        co_return std::nullopt;
    co_return choice.toString();
}

QCoro::Task<std::optional<QString>> _AlternativeBarcodesSection::promptType(QWidget *context)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("alternative_barcode_type_dialog"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#alternative_barcode_type_dialog { background: %1; border-radius: 16px; }")
                             .arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(titleText(), panel);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    AppTextFormField::Options options;
    options.placeholder = tx(u"الباركود", u"Barcode", u"Barkod");
    options.inputAction = FormFocusAction::done;
    // Submitting from the keyboard closes the dialog with the trimmed text, just as the save
    // button does.
    options.onFieldSubmitted = [panel](const QString &text) { ModalLayer::close(panel, text.trimmed()); };
    auto *field = new AppTextFormField(options, panel);
    field->setObjectName(QStringLiteral("alternative_barcode_input"));
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), panel);
    cancel->setObjectName(QStringLiteral("alternative_barcode_type_cancel"));
    auto *save = new QPushButton(tx(u"حفظ", u"Save", u"Kaydet"), panel);
    save->setObjectName(QStringLiteral("alternative_barcode_type_save"));
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    QObject::connect(save, &QPushButton::clicked, panel, [panel, field] { ModalLayer::close(panel, field->text().trimmed()); });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // Focus waits for the next pass of the event loop, by which time open below has been called
    // with the panel. With the field as context, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    ModalLayer::Options layerOptions;
    layerOptions.maxWidth = 400;
    layerOptions.margins = QMargins(16, 16, 16, 16);
    const QVariant result = co_await ModalLayer::open(context, panel, layerOptions);
    // Saving an empty field still closes with a string, so the caller gets an empty text and not
    // none. It has to check for that itself.
    if (result.metaType().id() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}
