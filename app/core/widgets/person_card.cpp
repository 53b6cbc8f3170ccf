/*
 * Draws a person as a list card, with a balance pill or other trailing controls, and as a details
 * panel opened in a sheet. The pill shows a balance held in a shared Completion: lookOf() turns
 * its current state into text and colours, and applyLook() puts them on the label, once at
 * construction and again when a pending load completes. The card builds its desktop and narrow
 * contact lines up front, and applyLayout() shows the one that fits the window. The details panel
 * turns each map of icon, label and value into a row and adds the caller's controls below.
 */
#include "core/widgets/person_card.h"

#include "core/helper/image_helper.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/leading_side.h"
#include "core/widgets/tinted_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel *textLabel(const QString &text, const TextStyle &style, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    style.applyTo(label);
    return label;
}

// The text with places to break a line in runs too long to stand on one (a long e-mail, a name
// written without blanks): after a dot, an @ or an underscore, and every 24 characters at the
// latest. A label wraps only where words end; an unbroken run would widen the whole panel.
QString breakableText(const QString &text)
{
    constexpr int kLongestRun = 24;
    // The zero-width space is invisible but allows a line break. It becomes part of the label's
    // text, so that text no longer equals the original value.
    static const QChar kBreak(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        out += c;
        // A blank restarts the count because a line can already break there. An unbroken run of 30
        // letters gets one break after the 24th, and the remaining 6 follow it; "ab@cd" gets one
        // after the @.
        run = c.isSpace() ? 0 : run + 1;
        if (run > 0 && (run >= kLongestRun || c == QLatin1Char('.') || c == QLatin1Char('@') || c == QLatin1Char('_'))) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

// One line (or a few) cut with an ellipsis instead of widening its row.
ClampedLabel *elided(const QString &text, const TextStyle &style, const char *name, QWidget *parent, int maxLines = 1)
{
    auto *label = new ClampedLabel(text, maxLines, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextStyle(style);
    return label;
}

// A name, a phone or an e-mail: data, which a language switch leaves as it is.
ClampedLabel *elidedData(const QString &text, const TextStyle &style, const char *name, QWidget *parent)
{
    // The mark comes on top of the plain elided label, so use this helper for a person's own data
    // and elided() for translated words.
    ClampedLabel *label = elided(text, style, name, parent);
    markShowsData(label);
    return label;
}

QLabel *iconLabel(const QString &icon, QColor color, int size, const char *name, QWidget *parent, bool followDirection = false)
{
    QLabel *label = ImageHelper::appSvgLabel(icon, color, size, parent, followDirection);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The chevron at the end of a row, pointing to the end side.
QLabel *chevron(QColor color, int size, QWidget *parent)
{
    return iconLabel(QStringLiteral("chevron-right"), color, size, "person_chevron", parent, true);
}

// The initial of a name in a circle tinted with the colour at 10 %.
TintedLabel *initialCircle(const QString &name, int radius, QColor color, int fontPx, QWidget *parent)
{
    // The size is twice the radius: the details panel passes 28 and keeps 56, while the card
    // passes 20 and starts at 40 until applyLayout() sets the size for the window.
    auto *circle = new TintedLabel(PersonCard::initialOf(name), withOpacity(color, 0.1), -1, parent);
    circle->setObjectName(QStringLiteral("person_initial"));
    circle->setFixedSize(2 * radius, 2 * radius);
    TextStyle{color, double(fontPx), 700}.applyTo(circle);
    return circle;
}

} // namespace

// ---- PersonBalancePill -------------------------------------------------------------------------

PersonBalancePill::PendingBalance PersonBalancePill::pending(QCoro::Task<std::optional<double>> load)
{
    // Starts the load and returns at once with a Completion that finishes later. The coroutine
    // keeps only a weak pointer, so the balance lives as long as the caller or a pill holds it; if
    // nobody does, the loaded value is dropped.
    auto balance = std::make_shared<Completion>();
    std::weak_ptr<Completion> weak = balance;
    // The lambda captures nothing and takes its data as parameters on purpose: parameters are
    // moved into the coroutine's frame, while captures would die with the temporary lambda at the
    // first suspension.
    startDetached([](QCoro::Task<std::optional<double>> load, std::weak_ptr<Completion> weak) -> QCoro::Task<void> {
        // Stays invalid when the load gives no value or throws. The Completion is completed in
        // those cases too, so the pill does not keep showing "…".
        QVariant value;
        try {
            if (const std::optional<double> loaded = co_await std::move(load))
                value = *loaded;
        } catch (...) {
            // A balance that fails to load reads 0.
        }
        if (auto target = weak.lock())
            target->complete(value);
    }(std::move(load), weak));
    return balance;
}

// Wraps a balance that is already known, so a pill treats it like a loaded one but needs no update
// later. An empty optional becomes an invalid value, which lookOf() shows as 0.00.
PersonBalancePill::PendingBalance PersonBalancePill::ready(std::optional<double> balance)
{
    auto done = std::make_shared<Completion>();
    done->complete(balance ? QVariant(*balance) : QVariant());
    return done;
}

PersonBalancePill::PersonBalancePill(PendingBalance balance, std::optional<QString> currency, QWidget *parent)
    : TintedLabel(parent), balance_(std::move(balance)), currency_(currency.value_or(QString()).trimmed())
{
    setObjectName(QStringLiteral("person_balance"));
    setLayoutDirection(Qt::LeftToRight);  // a minus sign stays before the digits in Arabic
    setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    setRadius(-1);
    setFont(textFont());
    // Reads the members, not the parameters, because balance has been moved from by now.
    applyLook(lookOf(balance_, currency_));
    // A finished balance was shown by the call above and needs no connection. With the pill as
    // context, the connection ends when the pill is destroyed, so the lambda cannot run on a dead
    // object.
    if (balance_ && !balance_->isDone())
        connect(balance_.get(), &Completion::completed, this, [this] { applyLook(lookOf(balance_, currency_)); });
}

QFont PersonBalancePill::textFont() { return TextStyle{QColor(), 13, 700}.font(); }

QString PersonBalancePill::amountText(double balance, const QString &currency)
{
    // In cents with two decimals, as every amount of the program: "1471.00" beside "440.70".
    const double cents = std::isfinite(balance) ? Money::roundCents(balance) : balance;
    // Writes a dot and no thousands separators whatever the active language, since QString::number
    // uses the C locale. A balance of 1471 with the currency " USD " gives "1471.00 USD"; a blank
    // currency adds no trailing space.
    QString text = QString::number(cents, 'f', 2);
    // A tiny negative amount such as -0.004 would otherwise read as minus zero.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    const QString symbol = currency.trimmed();
    return symbol.isEmpty() ? text : text + QLatin1Char(' ') + symbol;
}

// Positive amounts are red, negative ones green and zero grey. backgroundColorFor() splits at the
// same points, so change both together or text and tint will disagree.
QColor PersonBalancePill::textColorFor(double balance)
{
    if (balance > 0)
        return argb(0xFFD92D20);
    if (balance < 0)
        return argb(0xFF0F8A4C);
    return ColorsManager::grayLight400();
}

QColor PersonBalancePill::backgroundColorFor(double balance)
{
    if (balance > 0)
        return ColorsManager::redTint();
    if (balance < 0)
        return ColorsManager::greenTint();
    return ColorsManager::lightGray50();
}

// Has three outcomes: "…" in grey while the load runs, the amount once it is done, and 0.00 when
// there is no balance, no value, or a value that is not a finite number. The pending test comes
// first so that an unfinished load is not shown as zero.
PersonBalancePill::Look PersonBalancePill::lookOf(const PendingBalance &balance, const QString &currency)
{
    if (balance && !balance->isDone())
        return {QStringLiteral("…"), ColorsManager::grayLight400(), ColorsManager::lightGray50()};
    const QVariant value = balance ? balance->value() : QVariant();
    bool ok = false;
    double amount = value.isValid() ? value.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(amount))
        amount = 0;
    return {amountText(amount, currency), textColorFor(amount), backgroundColorFor(amount)};
}

void PersonBalancePill::applyLook(const Look &look)
{
    // Taken from the balance itself, not from the look, so call this again once the Completion is
    // done or the flag stays set.
    pending_ = balance_ && !balance_->isDone();
    setText(look.text);
    textColor_ = look.textColor;
    setBackgroundColor(look.background);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, look.textColor);
    setPalette(pal);
}

// ---- PersonCard --------------------------------------------------------------------------------

BoxDecoration PersonCardMetrics::decoration() { return StyleHelper::listCardDecoration(ColorsManager::lightGray50()); }
TextStyle PersonCardMetrics::nameStyle() { return TextStyle{ColorsManager::blackLight900(), 14, 700}; }
TextStyle PersonCardMetrics::captionStyle() { return TextStyle{ColorsManager::grayLight400(), 12}; }
// PersonCard passes the same brand blue, 16 px and 10 % tint to initialCircle() by itself, so a
// change to the initial's style or background here must be repeated there.
TextStyle PersonCardMetrics::initialStyle() { return TextStyle{ColorsManager::brandBlue(), 16, 700}; }
QColor PersonCardMetrics::initialBackground() { return withOpacity(ColorsManager::brandBlue(), 0.1); }

// Trims before taking the first character, so "  ali" gives "A"; a blank name gives "?" and the
// circle is not left empty.
QString PersonCard::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

// The first number wins unless it is missing or blank, then the second is tried. The result is
// trimmed and never blank, so the card can test the optional alone to decide whether to show a
// phone.
std::optional<QString> PersonCard::shownPhone(const std::optional<QString> &phone, const std::optional<QString> &secondPhone)
{
    if (phone && !phone->trimmed().isEmpty())
        return phone->trimmed();
    if (secondPhone && !secondPhone->trimmed().isEmpty())
        return secondPhone->trimmed();
    return std::nullopt;
}

// Only onTap is moved out of args for the base class; the body still reads the other members.
PersonCard::PersonCard(Args args, QWidget *parent) : AppTappable(nullptr, std::move(args.onTap), {}, parent)
{
    setObjectName(QStringLiteral("person_card"));
    // The card is a tap target even without an action, as the lists show it.
    setCursor(Qt::PointingHandCursor);
    const std::optional<QString> phone = shownPhone(args.phone, args.secondPhone);
    const QString nickname = args.nickname.value_or(QString()).trimmed();
    const QString email = args.email.value_or(QString()).trimmed();
    const QColor muted = ColorsManager::grayLight400();
    const TextStyle caption = PersonCardMetrics::captionStyle();

    outer_ = new QHBoxLayout(this);
    outer_->setSpacing(PersonCardMetrics::kSpacing);
    initial_ = initialCircle(args.name, 20, ColorsManager::brandBlue(), 16, this);
    outer_->addWidget(initial_, 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addWidget(elidedData(args.name, PersonCardMetrics::nameStyle(), "person_name", this), 0);
    if (!nickname.isEmpty()) {
        auto *nick = elidedData(QStringLiteral("(") + nickname + QLatin1Char(')'), caption, "person_nickname", this);
        QFont italic = nick->font();
        italic.setItalic(true);
        nick->setFont(italic);
        titleRow->addWidget(nick, 0);
    }
    titleRow->addStretch(1);
    middle->addLayout(titleRow);

    // Desktop: one line of phone · e-mail. Narrow windows: a phone line over an e-mail line.
    const auto contactPiece = [&](QWidget *owner, QBoxLayout *into, const char *icon, const QString &text, const char *name, int stretch) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(iconLabel(QString::fromLatin1(icon), muted, 12, "person_contact_icon", owner));
        line->addWidget(elidedData(text, caption, name, owner), 1);
        into->addLayout(line, stretch);
    };
    // Both variants are built now and differ only in visibility later, so a window that changes
    // width needs no new widgets. With neither phone nor e-mail both pointers stay null, which
    // applyLayout() checks.
    if (phone || !email.isEmpty()) {
        desktopContact_ = new QWidget(this);
        desktopContact_->setObjectName(QStringLiteral("person_contact_line"));
        auto *line = new QHBoxLayout(desktopContact_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        if (phone)
            contactPiece(desktopContact_, line, "call", *phone, "person_phone", 0);
        if (phone && !email.isEmpty()) {
            auto *dot = textLabel(QStringLiteral("·"), caption, "person_contact_separator", desktopContact_);
            dot->setContentsMargins(8, 0, 8, 0);
            line->addWidget(dot, 0);
        }
        // The e-mail takes the spare width and is cut when there is too little. Without one, the
        // stretch keeps the phone at the start of the line.
        if (!email.isEmpty())
            contactPiece(desktopContact_, line, "sms", email, "person_email", 1);
        else
            line->addStretch(1);
        middle->addWidget(desktopContact_);

        narrowContact_ = new QWidget(this);
        narrowContact_->setObjectName(QStringLiteral("person_contact_lines"));
        auto *lines = new QVBoxLayout(narrowContact_);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        if (phone)
            contactPiece(narrowContact_, lines, "call", *phone, "person_phone", 1);
        if (!email.isEmpty())
            contactPiece(narrowContact_, lines, "sms", email, "person_email", 1);
        middle->addWidget(narrowContact_);
    }
    outer_->addLayout(middle, 1);

    // Trailing controls win over a balance, and a balance over the chevron. An empty trailing list
    // still counts as given, so the card then ends with nothing.
    if (args.trailing) {
        auto *group = new QWidget(this);
        group->setObjectName(QStringLiteral("person_trailing"));
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : *args.trailing)
            row->addWidget(w);
        outer_->addWidget(group, 0, Qt::AlignVCenter);
    } else if (args.balance) {
        outer_->addWidget(new PersonBalancePill(*args.balance, args.currency, this), 0, Qt::AlignVCenter);
    } else {
        outer_->addWidget(chevron(muted, 20, this), 0, Qt::AlignVCenter);
    }
    // Asks the parent for a first guess, as the card has not been shown yet; showEvent() and
    // resizeEvent() ask again with the card itself.
    applyLayout(Responsive::isDesktop(parent));
}

void PersonCard::applyLayout(bool desktop)
{
    // Skips the work while the mode is unchanged, which matters because each resize calls this.
    // laidOut_ makes the first call go through even when desktop_ already has the wanted value.
    if (laidOut_ && desktop == desktop_)
        return;
    laidOut_ = true;
    desktop_ = desktop;
    // Outer margin (16 by 2 or 6) around the card, inner margin (14 by 6 or 12) inside it.
    using M = PersonCardMetrics;
    const int v = M::outerV(desktop) + M::innerV(desktop);
    // The outer margin belongs to the widget itself, so the layout needs both margins: 16 + 14 =
    // 30 on the left and right. paintEvent() leaves the outer part unpainted, which forms the gap
    // between cards.
    outer_->setContentsMargins(M::kOuterH + M::kInnerH, v, M::kOuterH + M::kInnerH, v);
    initial_->setFixedSize(M::initial(desktop), M::initial(desktop));
    if (desktopContact_)
        desktopContact_->setVisible(desktop);
    if (narrowContact_)
        narrowContact_->setVisible(!desktop);
}

void PersonCard::showEvent(QShowEvent *e)
{
    applyLayout(Responsive::isDesktop(this));
    AppTappable::showEvent(e);
}

void PersonCard::resizeEvent(QResizeEvent *e)
{
    applyLayout(Responsive::isDesktop(this));
    AppTappable::resizeEvent(e);
}

// Paints the background inside the outer margin only. It uses the desktop_ value that
// applyLayout() used for the contents, so frame and contents stay aligned.
void PersonCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int outerV = PersonCardMetrics::outerV(desktop_);
    PersonCardMetrics::decoration().paint(p, QRectF(rect()).adjusted(PersonCardMetrics::kOuterH, outerV, -PersonCardMetrics::kOuterH, -outerV),
                                          layoutDirection());
}

// ---- PersonDetailsBottomSheet ------------------------------------------------------------------

QString PersonDetailsBottomSheet::valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

PersonDetailsBottomSheet::PersonDetailsBottomSheet(QString name, QList<QVariantMap> details, Actions actions, bool inSheet, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("person_details"));
    auto *outer = AppSheet::panelColumn(this, inSheet);

    QHBoxLayout *header = AppSheet::headerRow();
    header->addWidget(initialCircle(name, 28, ColorsManager::brandBlue(), 18, this));
    auto *title = elidedData(name, TextStyle{ColorsManager::blackLight900(), 18, 700}, "person_details_title", this);
    header->addWidget(title, 1);
    header->addWidget(AppSheet::closeButton(QString(), this));
    outer->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("person_details_divider"));
    outer->addWidget(divider);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("person_details_body"));
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(12);
    const QColor muted = ColorsManager::grayLight400();
    int index = 0;
    for (const QVariantMap &detail : details) {
        // Counts skipped entries too, so a row's name gives its position in details: if the entry
        // at 1 is empty, the rows are numbered 0 and 2.
        const int at = index++;
        const QString value = valueText(detail.value(QStringLiteral("value")));
        // An empty value takes no space at all.
        if (value.isEmpty())
            continue;
        auto *line = new QWidget(body_);
        line->setObjectName(QStringLiteral("person_details_row_") + QString::number(at));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto *icon = new QLabel(line);
        icon->setObjectName(QStringLiteral("person_details_icon"));
        icon->setFixedSize(18, 18);
        const QVariant iconValue = detail.value(QStringLiteral("icon"));
        // The exact type is tested as well, so only a real QIcon takes this branch; other values
        // are read as the name of an SVG icon. With neither, the label stays blank but keeps its
        // 18 px, so the texts of all rows line up.
        if (iconValue.canConvert<QIcon>() && iconValue.typeId() == QMetaType::QIcon)
            icon->setPixmap(iconValue.value<QIcon>().pixmap(18, 18));
        else if (!iconValue.toString().isEmpty())
            icon->setPixmap(ImageHelper::appSvgImage(iconValue.toString(), muted, 18, 18));
        h->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(detail.value(QStringLiteral("label")).toString(), TextStyle{muted, 11, 500}, "person_details_label", line));
        auto *valueLabel = textLabel(value, TextStyle{ColorsManager::blackLight900(), 14, 500}, "person_details_value", line);
        // A long value wraps inside the panel, even with no blank in it.
        if (value.size() > 24)
            valueLabel->setText(breakableText(value));
        valueLabel->setWordWrap(true);
        // Beside its icon whatever the value's own direction (an e-mail in an Arabic row).
        keepOnLeadingSide(valueLabel);
        texts->addWidget(valueLabel);
        h->addLayout(texts, 1);
        column->addWidget(line);
    }
    // The factory runs while the panel is still being built and receives it as an argument. A
    // missing factory or an empty list leaves out the divider as well.
    const QList<QWidget *> controls = actions ? actions(this) : QList<QWidget *>{};
    if (!controls.isEmpty()) {
        // The column already puts 12 between its widgets, so only 16 - 12 = 4 is added.
        column->addSpacing(16 - column->spacing());
        auto *actionsDivider = new QFrame(body_);
        actionsDivider->setFrameShape(QFrame::HLine);
        actionsDivider->setObjectName(QStringLiteral("person_details_actions_divider"));
        column->addWidget(actionsDivider);
        column->addSpacing(8 - column->spacing());
        for (QWidget *control : controls) {
            // Moves the control from whatever parent the factory gave it into the body, so it
            // scrolls with the rows.
            control->setParent(body_);
            column->addWidget(control);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows.
    column->addStretch(1);

    // In the sheet the list fills it and scrolls; in the dialog it takes the height it needs (and
    // scrolls only beyond the dialog's limit).
    auto *scroll = new SheetScrollArea(body_, this);
    scroll->setObjectName(QStringLiteral("person_details_scroll"));
    outer->addWidget(scroll, 1);
}

// Sets the limits of the sheet and leaves the building of the panel to a callback, which learns
// through inSheet which form it is built for.
void PersonDetailsBottomSheet::show(Actions actions, QWidget *context, QList<QVariantMap> details, QString name)
{
    AppSheet::Options options;
    options.backgroundColor = ColorsManager::white();
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.draggable = DraggableSheetSizes{0.6, 0.4, 0.92};
    AppSheet::open(
        context,
        AppSheet::SheetBuilder([actions = std::move(actions), details = std::move(details), name = std::move(name)](bool inSheet) -> QWidget * {
            return new PersonDetailsBottomSheet(name, details, actions, inSheet);
        }),
        std::move(options));
}
