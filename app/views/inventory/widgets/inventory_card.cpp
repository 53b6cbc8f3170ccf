/*
 * Builds the card of one stocktaking in the constructor as a column of title row, fact rows,
 * headline totals and buttons, from the Args it keeps. Its callbacks decide what the user can do:
 * the card changes no stocktaking itself and just runs them. The translated name of a row doubles
 * as the key looked up in the visible columns, so the names are made before the rows they govern.
 * The menu is built afresh on every click from the same Args, and a chosen entry closes its panel
 * before it runs. A missing controller costs a row its names and does not stop the card from being
 * built.
 */
#include "views/inventory/widgets/inventory_card.h"
#include "core/utils/display_number.h"

#include "core/utils/bidi_safe_text.h"

#include "bindings/registry.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/follow_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/tinted_label.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_status.h"
#include "models/stocktaking/stocktaking_type_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Written as alpha, red, green, blue with full alpha; argb() turns them into colours, and paler
// tints are derived with withAlpha().
constexpr quint32 kRed = 0xFFF75555;
constexpr quint32 kOrange = 0xFFF97316;
constexpr quint32 kBlue = 0xFF0277BF;

// The colour is taken by value, so the caller's own stays opaque and can still be used for the
// text on top of the tint.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

QColor green() { return themed(0xFF9DD37A, 0xFF49680C); }

// Lower-casing lets "Approved" and "approved" take the same branch in hasMenu() and
// buildButtons().
QString statusWord(const QString &status) { return status.toLower(); }

// A picture drawn into a square with rounded corners.
class RoundedPicture : public QWidget {
public:
    // The fixed size keeps the layout from stretching the widget, so the picture stays square.
    RoundedPicture(QPixmap pixmap, int side, QWidget *parent) : QWidget(parent), pixmap_(std::move(pixmap))
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip must be set before the pixmap is drawn, as it is what cuts the corners to a
        // radius of 8.
        QPainterPath clip;
        clip.addRoundedRect(rect(), 8, 8);
        p.setClipPath(clip);
        // Expanding fills the square and lets the longer side overflow evenly. A 200x100 picture
        // in a square of 56 becomes 112x56 and is drawn at x = (56 - 112) / 2 = -28, so its middle
        // half shows.
        const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }

private:
    QPixmap pixmap_;
};

} // namespace

// The base starts without a child or a tap handler; setOnTap() and setChild() supply them here.
// The parameter is moved from, so the body must read args_ and not args.
InventoryCard::InventoryCard(Args args, QWidget *parent) : AppTappable(nullptr, {}, {}, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("inventory_card"));
    setOnTap(args_.onTap);
    const bool desktop = Responsive::isDesktop(this);
    const StocktakingModel &s = args_.stocktaking;
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("inventory_card_body"));
    // Makes the plain widget draw the background and border of its style sheet. The rule names
    // this object, so the labels and buttons inside do not take the border too.
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#inventory_card_body{background:%1;border-radius:12px;border:1px solid %2;}")
                            .arg(ColorsManager::white().name(QColor::HexArgb),
                                 ColorsManager::grayLight200().name(QColor::HexArgb)));
    // addRow() finds this layout through the body, so it has to be installed before the first row
    // is added.
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(body);
    title->setObjectName(QStringLiteral("card_title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    // A title that opens in the other script still stands at the start edge of the card.
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The mark that holds the title at the start follows the direction of the language shown.
    followLanguage(title, [title, text = s.title, width = desktop ? 420 : 220] {
        // The text is cut first and the direction mark added afterwards, so eliding cannot drop
        // the mark.
        title->setText(textInLayoutDirection(title->fontMetrics().elidedText(text, Qt::ElideRight, width),
                                             activeLanguage() == AppLanguage::Arabic));
    });
    // Carries the whole title, since the label may show a shortened one.
    title->setToolTip(s.title);
    titleRow->addWidget(title, 1);
    const QColor statusColor = _statusColor(s.status);
    auto *chip = new TintedLabel(_statusLabel(s.status), withAlpha(statusColor, 0.15), -1, body);
    chip->setObjectName(QStringLiteral("card_status"));
    chip->setContentsMargins(10, 3, 10, 3);
    // name() gives the colour without its alpha, so the word stays opaque on its 15% tint.
    chip->setStyleSheet(QStringLiteral("color:%1;").arg(statusColor.name()));
    titleRow->addWidget(chip);
    if (hasMenu()) {
        auto *more = new QPushButton(QStringLiteral("⋯"), body);
        more->setObjectName(QStringLiteral("card_menu"));
        more->setFixedSize(32, 32);
        more->setStyleSheet(QStringLiteral("QPushButton{border-radius:16px;border:1px solid %1;}")
                                .arg(ColorsManager::grayLight300().name()));
        connect(more, &QPushButton::clicked, this, [this] { _showMenu(); });
        titleRow->addWidget(more);
    }
    column->addLayout(titleRow);

    // Fact rows.
    const QString numberKey = tx(u"رقم الجرد", u"Inventory Number", u"Envanter Numarası");
    const QString typeKey = tx(u"نوع الجرد", u"Inventory Type", u"Envanter Türü");
    const QString employeesKey = tx(u"موظفين", u"employees", u"Çalışanlar");
    const QString dateKey = tx(u"تاريخ الجرد", u"Inventory Date", u"Envanter Tarihi");
    const QString imageKey = tx(u"صورة للجرد", u"Inventory Image", u"Envanter Resmi (hatırlatıcı)");
    const QString notesKey = tx(u"ملاحظات", u"Notes", u"Notlar");
    if (_isVisible(numberKey))
        addRow(body, QStringLiteral("row_number"), numberKey, s.id ? DisplayNumber::of(*s.id) : QStringLiteral("-"), 4, true);
    if (_isVisible(typeKey)) {
        // The value starts empty because the callback below fills it, and the tooltip with it, in
        // the language shown. The parent's title is looked up once, when the callback is made.
        QLabel *type = addRow(body, QStringLiteral("row_type"), typeKey, QString(), 2, true);
        followLanguage(type, [type, word = s.type, partial = s.isPartial, parent = _parentTitle()] {
            const QString text = StocktakingTypeHelper::describedLabel(word, partial, parent);
            type->setText(text);
            type->setToolTip(text);
        });
        // Follows the type column and has no key of its own: hiding the type hides this row too.
        addRow(body, QStringLiteral("row_goes_to"), tx(u"يدخل في", u"Goes to", u"Gider"),
               StocktakingTypeHelper::isPrimary(s.type) ? tx(u"رأس المال", u"Capital", u"Sermaye")
                                                        : tx(u"فائض / عجز", u"Surplus / deficit", u"Fazla / eksik"),
               1, false);
    }
    // Not subject to the visible columns; giving a storage name is what makes the row appear.
    if (args_.storageName && !args_.storageName->isEmpty())
        addRow(body, QStringLiteral("row_storage"), tx(u"المخزن", u"Storage", u"Storage"), *args_.storageName, 1, false);
    if (_isVisible(employeesKey)) {
        const QString names = args_.controller ? args_.controller->getEmployeeNames(s.employeesIds) : QString();
        QWidget *readyChip = nullptr;
        if (args_.readyLabel && !args_.readyLabel->isEmpty()) {
            // The chip and its tap area are made without a parent; addRow() puts the tap area into
            // the row, which then owns both.
            auto *ready = new TintedLabel(QStringLiteral("👥 ") + *args_.readyLabel, withAlpha(green(), 0.15), -1);
            ready->setObjectName(QStringLiteral("card_ready_chip"));
            ready->setContentsMargins(8, 2, 8, 2);
            ready->setStyleSheet(QStringLiteral("color:%1;").arg(green().name()));
            auto *tap = new AppTappable(ready, args_.onShowReadyStatus);
            tap->setObjectName(QStringLiteral("card_ready_tap"));
            readyChip = tap;
        }
        addRow(body, QStringLiteral("row_employees"), tx(u"الموظفون", u"Employees", u"Çalışanlar"),
               names.isEmpty() ? QStringLiteral("-") : names, 1, false, readyChip);
    }
    if (_isVisible(dateKey))
        addRow(body, QStringLiteral("row_date"), dateKey, formatDdMmYyyy(s.createdAt), 1, false);
    // Laid out by hand because addRow() makes a text value. The object names and name widths
    // repeat those of addRow() so that the columns line up.
    if (_isVisible(imageKey)) {
        auto *row = new QWidget(body);
        row->setObjectName(QStringLiteral("row_image"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(imageKey, row);
        label->setObjectName(QStringLiteral("row_label"));
        label->setFixedWidth(desktop ? 120 : 100); // as the other rows' names
        label->setWordWrap(true);                    // a long name takes two lines, never a cut
        line->addWidget(label);
        if (s.image && !s.image->isEmpty()) {
            line->addWidget(_buildImagePreview(*s.image, desktop ? 56 : 48, row));
        } else {
            auto *dash = new QLabel(QStringLiteral("-"), row);
            dash->setObjectName(QStringLiteral("row_value"));
            line->addWidget(dash);
        }
        // Takes up the spare width, so the preview stays next to the name.
        line->addStretch(1);
        column->addWidget(row);
    }
    if (_isVisible(notesKey))
        addRow(body, QStringLiteral("row_notes"), notesKey, s.notes.value_or(QStringLiteral("-")), 2, false);
    for (const auto &[label, amount] :
         StocktakingHeadline::jardTotals(s.isPartial, s.type, s.countedValue, s.differenceCost)) {
        // Every total is filtered by its own label, so one can be hidden while another stays.
        if (!_isVisible(label))
            continue;
        // Both labels come from StocktakingHeadline, so the comparison holds in whichever language
        // is active.
        const bool opening = label == StocktakingHeadline::openingBalanceLabel();
        addRow(body, opening ? QStringLiteral("row_total_opening") : QStringLiteral("row_total_missing"), label,
               CurrencyHelper::formatAmount(amount), 1, false);
    }
    column->addWidget(buildButtons());
    setChild(body);
}

bool InventoryCard::_isVisible(const QString &key) const
{
    // An empty list means no filter. Otherwise the match is on the exact text, so the list must
    // hold the names in the language used to build the card.
    return args_.visibleColumns.isEmpty() || args_.visibleColumns.contains(key);
}

bool InventoryCard::hasMenu() const
{
    // The action tests mirror those in _showMenu(): an entry added there needs its test here, or a
    // card with that action alone gets no menu button. Deleting needs both the callback and the
    // right.
    return statusWord(args_.stocktaking.status) == QStringLiteral("pending") &&
           (args_.onEdit || args_.onEditEmployees || (args_.onDelete && args_.canDelete));
}

std::optional<QString> InventoryCard::_parentTitle() const
{
    const StocktakingModel &s = args_.stocktaking;
    // A partial count without a stored parent id has no title to look up, so the type is described
    // without one.
    if (!s.isPartial || !s.parentStocktakingId)
        return std::nullopt;
    StocktakingController *controller = args_.controller;
    // Without a controller in Args the registered one is used. The registry's existence and the
    // registration are tested before the controller is fetched.
    if (!controller && Registry::hasInstance() && Registry::instance().isControllerRegistered<StocktakingController>())
        controller = &Registry::instance().controller<StocktakingController>();
    if (!controller)
        return std::nullopt;
    // The parent may not be known to the controller; the caller then gets no title instead of an
    // empty one.
    const std::optional<StocktakingModel> parent = controller->stocktakingById(*s.parentStocktakingId);
    if (!parent)
        return std::nullopt;
    return parent->title;
}

QString InventoryCard::_statusLabel(const QString &status)
{
    return stocktakingStatusLabel(status);
}

QColor InventoryCard::_statusColor(const QString &status)
{
    switch (stocktakingStatusKind(status)) {
    case StocktakingStatusKind::approved:
        return green();
    case StocktakingStatusKind::rejected:
        return argb(kRed);
    // Pending leaves the switch and takes the orange below, which also serves as the return for a
    // value outside the listed kinds.
    case StocktakingStatusKind::pending:
        break;
    }
    return argb(kOrange);
}

QWidget *InventoryCard::_buildImagePreview(const QString &base64, int side, QWidget *parent)
{
    // Decoding is strict, so surrounding white space is trimmed first; a single foreign character
    // inside would still reject the whole text.
    const QByteArray raw = base64.trimmed().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
    QPixmap pixmap;
    if (decoded && !decoded.decoded.isEmpty())
        pixmap.loadFromData(decoded.decoded);
    // Text that is not Base64, an empty result and bytes that are not a picture all end here with
    // a null pixmap. The icon keeps the same square, so the row's height does not depend on the
    // outcome.
    if (pixmap.isNull()) {
        auto *broken = new QLabel(QStringLiteral("🖼"), parent);
        broken->setObjectName(QStringLiteral("card_image_broken"));
        broken->setFixedSize(side, side);
        broken->setAlignment(Qt::AlignCenter);
        QFont f = broken->font();
        // Half the side leaves a margin around the icon: 28 pixels in a square of 56.
        f.setPixelSize(side / 2);
        broken->setFont(f);
        return broken;
    }
    auto *picture = new RoundedPicture(pixmap, side, parent);
    picture->setObjectName(QStringLiteral("card_image"));
    return picture;
}

// Returns the value label so that a caller can fill it later, as the type row does. Wrapping
// applies when asked for or when more than one line is allowed.
QLabel *InventoryCard::addRow(QWidget *host, const QString &objectName, const QString &label, const QString &value,
                           int maxLines, bool wrap, QWidget *trailing)
{
    auto *row = new QWidget(host);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("row_label"));
    name->setFixedWidth(Responsive::isDesktop(this) ? 120 : 100);
    name->setWordWrap(true); // a long name takes two lines, never a cut
    name->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight700().name()));
    line->addWidget(name, 0, Qt::AlignTop);
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("row_value"));
    // The value may be cut or elided below, so the tooltip keeps it whole.
    text->setToolTip(value);
    const int lineHeight = text->fontMetrics().lineSpacing();
    if (wrap || maxLines > 1) {
        text->setWordWrap(true);
        // Caps the label at the wanted number of lines. With a line spacing of 16 and two lines
        // that is 34 pixels, 2 of them slack.
        text->setMaximumHeight(lineHeight * maxLines + 2);
    }
    // Wrapped text goes in whole and is limited by the height; a single line is elided at 360
    // pixels instead.
    text->setText(wrap || maxLines > 1 ? value : text->fontMetrics().elidedText(value, Qt::ElideRight, 360));
    line->addWidget(text, 1);
    if (trailing) {
        // A trailing widget may arrive without a parent; from here on the row owns it.
        trailing->setParent(row);
        line->addWidget(trailing);
    }
    // The cast is unchecked, so the host must already have a QVBoxLayout.
    static_cast<QVBoxLayout *>(host->layout())->addWidget(row);
    return text;
}

QWidget *InventoryCard::buildButtons()
{
    // Has no parent until the constructor adds it to the body's column.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 0);
    line->setSpacing(8);
    const auto button = [row](const QString &name, const QString &text, QColor fg, QColor bg, const Action &action) {
        auto *b = new QPushButton(text, row);
        b->setObjectName(name);
        b->setMinimumHeight(36);
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:8px;padding:0 14px;"
                                        "font-weight:bold;}")
                             .arg(fg.name(), bg.name(QColor::HexArgb)));
        // The action is captured by value because the reference ends with this call. Calling an
        // empty std::function throws, hence the test; such a button does nothing.
        QObject::connect(b, &QPushButton::clicked, row, [action] {
            if (action)
                action();
        });
        return b;
    };
    const QColor primary = ColorsManager::brandBlue();
    const QColor lightBlue = themed(0xFF15293A, 0xFFDFEFFA);
    // Pending and rejected both count as not approved, so they get the same first button.
    const bool approved = statusWord(args_.stocktaking.status) == QStringLiteral("approved");
    if (!approved) {
        if (args_.canEditPharmacy)
            line->addWidget(button(QStringLiteral("card_confirm"), tx(u"اعتماد الجرد", u"Confirm Inventory", u"Envanteri Onayla"),
                                   primary, lightBlue, args_.onApprove));
        else
            line->addWidget(button(QStringLiteral("card_employee_status"), tx(u"حالة الموظفين", u"Employee Status", u"Calisan Durumu"),
                                   primary, lightBlue, args_.onShowReadyStatus));
    } else if (args_.canEditPharmacy && args_.onUnapprove) {
        // Shown when both the right and the callback are present; an approved stocktaking without
        // them keeps just the report button.
        line->addWidget(button(QStringLiteral("card_unapprove"), tx(u"فك الاعتماد", u"Unapprove", u"Onayı kaldır"), argb(kRed),
                               withAlpha(argb(kRed), 0.12), args_.onUnapprove));
    }
    // Runs the same action as a tap on the card.
    QPushButton *report = button(QStringLiteral("card_report"), QStringLiteral("⇪ ") + tx(u"كشف الجرد", u"Inventory Report", u"Envanter Raporu"),
                                 primary, lightBlue, args_.onTap);
    line->addWidget(report, 1);
    return row;
}

void InventoryCard::_showMenu()
{
    struct Entry {
        QString name, icon, label;
        QColor color;
        Action action;
    };
    // The status is not looked at here: hasMenu() tests it when the card decides whether to make
    // the menu button.
    QList<Entry> entries;
    if (args_.onEdit)
        entries.append({QStringLiteral("menu_edit"), QStringLiteral("✎"), tx(u"تعديل الجرد", u"Edit Stocktaking", u"Sayımı Düzenle"),
                        ColorsManager::brandBlue(), args_.onEdit});
    if (args_.onEditEmployees)
        entries.append({QStringLiteral("menu_employees"), QStringLiteral("👥"), tx(u"موظفين", u"employees", u"Çalışanlar"),
                        argb(kBlue), args_.onEditEmployees});
    if (args_.onDelete && args_.canDelete)
        entries.append({QStringLiteral("menu_delete"), QStringLiteral("🗑"), tx(u"حذف", u"Delete", u"Sil"), argb(kRed),
                        args_.onDelete});
    AppSheet::Options options;
    AppSheet::open(
        this,
        [entries](bool inSheet) -> QWidget * {
            // Built from a copy of the entries, so the open panel does not read the card's Args
            // again.
            auto *panel = new QWidget;
            panel->setObjectName(QStringLiteral("inventory_card_menu"));
            QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
            for (const Entry &e : entries) {
                auto *b = new QPushButton(e.icon + QStringLiteral("  ") + e.label, panel);
                b->setObjectName(e.name);
                b->setFlat(true);
                b->setStyleSheet(QStringLiteral("QPushButton{color:%1;text-align:left;padding:10px;}").arg(e.color.name()));
                const Action action = e.action;
                QObject::connect(b, &QPushButton::clicked, panel, [panel, action] {
                    // The copy lives on the stack, so it can still be called if closing destroys
                    // the panel together with this handler's captures.
                    const Action chosen = action; // the sheet goes first
                    ModalLayer::close(panel);
                    if (chosen)
                        chosen();
                });
                column->addWidget(b);
            }
            return panel;
        },
        options);
}
