/*
 * Turns catalogue rows into product cards for a list view, and provides two small widgets in the
 * same look. StudentCatalogModel holds the row maps and reports changes to the view, which asks
 * StudentProductCard for a size and then for the painting. Both go through layoutCard, so the
 * measured height and the painted content agree as long as width and font are the same.
 * StudentProductLabels reads the display values from a row, and paintPicture draws the picture for
 * the card and for StudentProductImage. The delegate keeps heights by product id and pictures by
 * address, so scrolling neither measures nor requests them again.
 */
#include "views/students/widgets/student_product_parts.h"

#include "core/widgets/calendar_arrow.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUrl>

namespace {

// Card measures in pixels. layoutCard adds them up and paintStudentProductCard places by them, so
// a spacing changed in one has to change in the other.
constexpr int kSideMargin = 16;
constexpr int kVerticalMargin = 6;
constexpr int kPadding = 12;
constexpr int kImageSize = 50;
constexpr int kChevron = 20;
constexpr int kChipHeight = 22;
constexpr int kGap = 6;

const QString kMedicationIcon = QStringLiteral("healthicons_pharmacy");

// Colours are functions, not constants, so dark mode is looked up at each use and a repaint
// follows a theme change.
QColor primary() { return ColorsManager::brandBlue(); }
QColor accent() { return isDarkMode() ? QColor::fromRgba(0xFF80CBC4) : QColor::fromRgba(0xFF00796B); }
QColor border() { return isDarkMode() ? QColor::fromRgba(0xFF2C3440) : QColor::fromRgba(0xFFE0E6EB); }
QColor cardGround() { return ColorsManager::white(); }

QFont sized(QFont f, int px, bool bold)
{
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The lines of a text wrapped into the width, at most maxLines, the last one cut with an ellipsis.
QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetrics fm(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line gets its extent from setLineWidth; its text length can be read only afterwards.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text and lets the elision shorten it.
        // With maxLines 2, the first line is stored as wrapped and the second starts where it
        // ended, ending in an ellipsis only if the rest does not fit.
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Leading inset 8, icon 13, gap 4, label, trailing inset 10: a label 60 pixels wide gives a chip
// of 95. paintChip divides the chip by nearly the same numbers, so a label that was not capped
// fits without elision.
int chipWidth(const StudentChipData &chip, const QFont &font)
{
    return 8 + 13 + 4 + QFontMetrics(font).horizontalAdvance(chip.label) + 10;
}

// The chips placed in rows of the width: the rectangle of each, relative to the first row's top left.
QList<QRect> chipPlaces(const QList<StudentChipData> &chips, const QFont &font, int width)
{
    QList<QRect> places;
    int x = 0, y = 0;
    for (const StudentChipData &chip : chips) {
        // A chip wider than the whole row is capped to it, and paintChip then elides its label.
        const int w = std::min(chipWidth(chip, font), width);
        // The test for x > 0 keeps the first chip of a row where it is, so no empty row arises.
        // With width 200 and chips of 95, 80 and 60, the second starts at 101 and ends at 181; the
        // third would start at 187 and overflow, so it goes to x 0, y 28.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kGap;
        }
        places << QRect(x, y, w, kChipHeight);
        x += w + kGap;
    }
    return places;
}

// The outcome of measuring one card: the wrapped lines, the chip rectangles relative to the chip
// block, and the full row height including the outer margins.
struct CardLayout {
    QStringList title;
    QList<QRect> chips;
    QStringList ingredients;
    int height = 0;
};

// Stacks title, chips and ingredients in one text column and adds up their height; absent blocks
// add neither height nor gap.
CardLayout layoutCard(const StudentProductLabels &labels, int width, const QFont &base)
{
    CardLayout l;
    // What remains beside the picture and the chevron: a row 400 wide leaves 400 - 32 - 24 - 50 -
    // 12 - 20 - 8 = 254. The floor of 40 keeps wrapping and elision working with a positive width
    // in very narrow views.
    const int textWidth = std::max(40, width - 2 * kSideMargin - 2 * kPadding - kImageSize - 12 - kChevron - 8);
    const QFont titleFont = sized(base, 15, true);
    const QFont chipFont = sized(base, 11, true);
    const QFont ingredientFont = sized(base, 12, false);
    l.title = wrapped(labels.title(), titleFont, textWidth, 2);
    int h = int(l.title.size()) * QFontMetrics(titleFont).lineSpacing();
    const QList<StudentChipData> chips = labels.chips();
    if (!chips.isEmpty()) {
        l.chips = chipPlaces(chips, chipFont, textWidth);
        // QRect::bottom() is the last pixel inside, hence the + 1. The last chip is in the lowest
        // row, so two chip rows give 49 + 1 = 50.
        h += kGap + l.chips.last().bottom() + 1;
    }
    if (const std::optional<QString> ingredients = labels.ingredients()) {
        l.ingredients = wrapped(*ingredients, ingredientFont, textWidth, 2);
        h += kGap + int(l.ingredients.size()) * QFontMetrics(ingredientFont).lineSpacing();
    }
    // The picture sets the minimum: a card with little text is 50 + 24 + 12 = 86 high.
    l.height = std::max(h, kImageSize) + 2 * kPadding + 2 * kVerticalMargin;
    return l;
}

// The icon takes 44 percent of the side, so 22 pixels in the card's square of 50.
void paintFallback(QPainter &p, const QRect &square)
{
    const int icon = int(square.width() * 0.44);
    p.drawPixmap(QRect(square.center().x() - icon / 2, square.center().y() - icon / 2, icon, icon),
                 ImageHelper::appSvgImage(kMedicationIcon, primary(), icon, icon));
}

// Saves and restores the painter, so the rounded clip does not cut off what the caller draws next.
void paintPicture(QPainter &p, const QRect &square, const QImage &image)
{
    QPainterPath clip;
    clip.addRoundedRect(square, 12, 12);
    p.save();
    p.setClipPath(clip);
    QColor ground = primary();
    ground.setAlphaF(0.08);
    p.fillRect(square, ground);
    if (image.isNull()) {
        paintFallback(p, square);
    } else {
        // Scales until the square is covered, then cuts the overhang evenly from both sides. A
        // picture of 100 by 200 in a square of 50 becomes 50 by 100, and the part from y 25 to 75
        // is shown.
        const QImage scaled = image.scaled(square.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(square, scaled, QRect((scaled.width() - square.width()) / 2, (scaled.height() - square.height()) / 2,
                                          square.width(), square.height()));
    }
    p.restore();
}

// Leaves its pen, brush and font set on the painter; the caller sets its own before drawing
// further text and restores the painter at the end.
void paintChip(QPainter &p, const QRect &r, const StudentChipData &chip, const QFont &font)
{
    QColor ground = primary();
    ground.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    // The painter's layout direction affects how text is aligned, not coordinates, so the icon and
    // text rectangles are mirrored by hand.
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? r.right() - 8 - 13 : r.left() + 8, r.center().y() - 6, 13, 13);
    p.drawPixmap(icon, ImageHelper::appSvgImage(chip.icon, primary(), 13, 13));
    p.setPen(primary());
    p.setFont(font);
    const QRect text = rtl ? QRect(r.left() + 6, r.top(), r.width() - 8 - 13 - 4 - 6, r.height())
                           : QRect(icon.right() + 5, r.top(), r.right() - icon.right() - 8, r.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font).elidedText(chip.label, Qt::ElideRight, text.width()));
}

} // namespace

// Trims before it tests, so "  Syrup " gives "Syrup" and " null " gives no value. The comparison
// is case-sensitive.
std::optional<QString> StudentProductLabels::_clean(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

// Falls back from name to ingredients to id and finally to a dash, so the result is never empty. A
// row with a blank name, no ingredients and id 42 is titled "42".
QString StudentProductLabels::title() const
{
    if (const std::optional<QString> name = _clean(row.value(QStringLiteral("name"))))
        return *name;
    if (const std::optional<QString> summary = ingredients())
        return *summary;
    if (const std::optional<QString> id = _clean(row.value(QStringLiteral("id"))))
        return *id;
    return QStringLiteral("—");
}

// The order is fixed: dosage form, category, company, leaving out those without a value.
// paintStudentProductCard calls this again and pairs chips with the measured rectangles by index,
// so the order must depend on the row alone.
QList<StudentChipData> StudentProductLabels::chips() const
{
    QList<StudentChipData> out;
    if (const std::optional<QString> form = dosageForm())
        out << StudentChipData{kMedicationIcon, *form};
    if (const std::optional<QString> c = category())
        out << StudentChipData{QStringLiteral("element-3"), *c};
    if (const std::optional<QString> c = company())
        out << StudentChipData{QStringLiteral("buliding"), *c};
    return out;
}

StudentMetaChip::StudentMetaChip(const QString &icon, const QString &label, QWidget *parent) : QWidget(parent), label_(label)
{
    setObjectName(QStringLiteral("student_meta_chip"));
    // A QWidget subclass does not draw a style sheet background by itself; this attribute makes it
    // do so. The selector names the class, so the label inside gets no pill of its own.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("StudentMetaChip { background: rgba(2,119,191,0.10); border-radius: 11px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(4);
    row->addWidget(ImageHelper::appSvgLabel(icon, primary(), 13, this));
    auto *text = new QLabel(label, this);
    text->setFont(sized(font(), 11, true));
    text->setStyleSheet(QStringLiteral("color: #0277BF;"));
    row->addWidget(text);
}

StudentProductImage::StudentProductImage(const std::optional<QString> &url, int size, QWidget *parent)
    : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("student_product_image"));
    setFixedSize(size, size);
    // Without an address no request is made; image_ stays null, which paintPicture shows as the
    // medication icon.
    if (!url || url->isEmpty())
        return;
    QPointer<StudentProductImage> self(this);
    NetworkPictureLoader::instance().fetch(QUrl(*url), this, [self](const std::optional<QImage> &image) {
        // A failed load changes nothing, so the icon already on screen stays.
        if (!self || !image)
            return;
        self->image_ = *image;
        self->update();
    });
}

void StudentProductImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPicture(p, QRect(0, 0, size_, size_), image_);
}

// The font must be the one the painter carries when the card is painted, otherwise lines may wrap
// differently from what was measured.
int studentProductCardHeight(const StudentProductLabels &labels, int width, const QFont &font)
{
    return layoutCard(labels, width, font).height;
}

void paintStudentProductCard(QPainter &p, const QRect &rect, const StudentProductLabels &labels, const QImage &image,
                             bool hovered)
{
    // Measured with the painter's font as the caller set it, before the code below changes it. The
    // same width and font give the same lines and chip rows as studentProductCardHeight.
    const CardLayout l = layoutCard(labels, rect.width(), p.font());
    const QRect card = rect.adjusted(kSideMargin, kVerticalMargin, -kSideMargin, -kVerticalMargin);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border(), 1));
    QColor ground = cardGround();
    if (hovered)
        ground = ground.darker(103);
    p.setBrush(ground);
    // A one-pixel pen is centred on its path; the half-pixel inset puts the border on whole pixels
    // inside the card, so it looks sharp under antialiasing.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // QRect::right() is the last pixel inside, hence the + 1 when placing from the right. In a row
    // 400 wide starting at 0, inner spans 28 to 371 and the right-to-left picture covers 322 to
    // 371.
    const QRect square(rtl ? inner.right() - kImageSize + 1 : inner.left(), inner.top(), kImageSize, kImageSize);
    paintPicture(p, square, image);
    const QRect chevron(rtl ? inner.left() : inner.right() - kChevron + 1, inner.center().y() - kChevron / 2, kChevron, kChevron);
    p.setPen(ColorsManager::grayLight500());
    p.setFont(sized(p.font(), 18, false));
    p.drawText(chevron, Qt::AlignCenter, forwardChevron(rtl ? Qt::RightToLeft : Qt::LeftToRight));
    // The text lies between picture and chevron, which swap sides in right-to-left. For a row 400
    // wide, left-to-right, it runs from 89 to 344, which is 255 and holds lines wrapped to 254.
    const int textLeft = rtl ? chevron.right() + 8 : square.right() + 12;
    const int textRight = rtl ? square.left() - 12 : chevron.left() - 8;
    const int textWidth = textRight - textLeft;
    int y = inner.top();
    // sized() replaces both pixel size and weight, so deriving from the chevron's font carries
    // over just the family and the other attributes.
    const QFont titleFont = sized(p.font(), 15, true);
    p.setFont(titleFont);
    p.setPen(ColorsManager::blackText());
    for (const QString &line : l.title) {
        p.drawText(QRect(textLeft, y, textWidth, QFontMetrics(titleFont).lineSpacing()), Qt::AlignVCenter | Qt::AlignLeading, line);
        y += QFontMetrics(titleFont).lineSpacing();
    }
    if (!l.chips.isEmpty()) {
        y += kGap;
        const QFont chipFont = sized(p.font(), 11, true);
        const QList<StudentChipData> chips = labels.chips();
        for (int i = 0; i < chips.size() && i < l.chips.size(); ++i) {
            QRect r = l.chips[i].translated(0, y);
            // Mirrors the chip inside the text column for right-to-left: a chip at 0 with width 80
            // has right() 79, so it starts at textRight - 79 and its last pixel is textRight.
            r.moveLeft(rtl ? textRight - l.chips[i].right() : textLeft + l.chips[i].left());
            paintChip(p, r, chips[i], chipFont);
        }
        // From here on y advances by the same amounts that layoutCard added up; a difference would
        // push the ingredients out of the measured height.
        y += l.chips.last().bottom() + 1;
    }
    if (!l.ingredients.isEmpty()) {
        y += kGap;
        const QFont ingredientFont = sized(p.font(), 12, false);
        p.setFont(ingredientFont);
        p.setPen(accent());
        for (const QString &line : l.ingredients) {
            p.drawText(QRect(textLeft, y, textWidth, QFontMetrics(ingredientFont).lineSpacing()),
                       Qt::AlignVCenter | Qt::AlignLeading, line);
            y += QFontMetrics(ingredientFont).lineSpacing();
        }
    }
    p.restore();
}

// Compares ids to tell an extension from a new list. A shorter list or a differing id resets the
// model, while an empty model counts as extended, so the first page arrives as an insertion. With
// 20 rows and a loading row, 40 rows and more to come remove index 20, insert 20 to 39 and add a
// loading row at 40. The size test comes first because std::equal would otherwise read past the
// end of the shorter list.
void StudentCatalogModel::setRows(const QList<QVariantMap> &rows, bool loadingMore)
{
    // Rows only ever grow at the end while pages are appended: the view keeps its place.
    const bool appended = rows.size() >= rows_.size() &&
                          std::equal(rows_.begin(), rows_.end(), rows.begin(), [](const QVariantMap &a, const QVariantMap &b) {
                              return a.value(QStringLiteral("id")) == b.value(QStringLiteral("id"));
                          });
    if (!appended) {
        beginResetModel();
        rows_ = rows;
        loadingMore_ = loadingMore;
        endResetModel();
        return;
    }
    // The loading row goes first, because new rows are announced from rows_.size(), the index it
    // occupies. Each change of the data sits between its begin and end call, as the view relies on
    // rowCount() matching.
    if (loadingMore_) {
        beginRemoveRows({}, int(rows_.size()), int(rows_.size()));
        loadingMore_ = false;
        endRemoveRows();
    }
    if (rows.size() > rows_.size()) {
        beginInsertRows({}, int(rows_.size()), int(rows.size()) - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (loadingMore) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size()));
        loadingMore_ = true;
        endInsertRows();
    }
}

int StudentCatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size()) + (loadingMore_ ? 1 : 0);
}

QVariant StudentCatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The loading row has no entry in rows_, so it must be recognised before rows_.at() is reached
    // below. LoadingRole is answered for both kinds of row, and the other roles are empty for the
    // loading row.
    const bool loadingRow = index.row() >= rows_.size();
    if (role == LoadingRole)
        return loadingRow;
    if (loadingRow)
        return {};
    if (role == RowRole)
        return rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return StudentProductLabels(rows_.at(index.row())).title();
    return {};
}

StudentProductCard::StudentProductCard(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

QSize StudentProductCard::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width comes from the viewport, so cards fill the list and are measured again after a
    // resize.
    const int width = view_->viewport()->width();
    if (index.data(StudentCatalogModel::LoadingRole).toBool())
        return {width, 56};
    // Heights hold for one width and one font; when either changes, all of them are dropped.
    if (width != heightsWidth_ || option.font != heightsFont_) {
        heights_.clear();
        heightsWidth_ = width;
        heightsFont_ = option.font;
    }
    const QVariantMap row = index.data(StudentCatalogModel::RowRole).toMap();
    const QString id = row.value(QStringLiteral("id")).toString();
    // The lookup goes by id alone and does not compare the row's content. Changed content under
    // the same id keeps its old height until forgetHeights() is called or the width or font
    // changes.
    if (const auto it = heights_.constFind(id); it != heights_.cend())
        return {width, *it};
    const int height = studentProductCardHeight(StudentProductLabels(row), width, option.font);
    heights_.insert(id, height);
    return {width, height};
}

void StudentProductCard::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(StudentCatalogModel::LoadingRole).toBool()) {
        painter->save();
        painter->setPen(primary());
        painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("…"));
        painter->restore();
        return;
    }
    const StudentProductLabels labels(index.data(StudentCatalogModel::RowRole).toMap());
    QImage image;
    // An image value that is not a web reference is not requested; the card then shows the
    // medication icon.
    if (const std::optional<QString> url = labels.image(); url && ImageHelper::isWebReference(*url)) {
        image = images_.value(*url);
        if (image.isNull() && !asked_.contains(*url)) {
            // Noted before the request starts, so repaints while it is running do not send it
            // again. An address that failed stays noted too, and this delegate does not ask for it
            // a second time.
            asked_.insert(*url);
            QPointer<QAbstractItemView> view(view_);
            const QString key = *url;
            NetworkPictureLoader::instance().fetch(QUrl(key), view_, [this, view, key](const std::optional<QImage> &loaded) {
                if (!view || !loaded)
                    return;
                images_.insert(key, *loaded);
                // Repaints the whole viewport: the row may have moved since the request, and
                // several rows can share one address.
                view->viewport()->update();
            });
        }
    }
    painter->save();
    // Set before the call because paintStudentProductCard measures with the painter's font;
    // sizeHint used the same option.font. The painter is shared between the rows, so its state is
    // restored afterwards.
    painter->setFont(option.font);
    painter->setLayoutDirection(option.direction);
    paintStudentProductCard(*painter, option.rect, labels, image, option.state & QStyle::State_MouseOver);
    painter->restore();
}
