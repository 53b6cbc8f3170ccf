#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>

#include <optional>

// An icon and a label of a product's chip.
struct StudentChipData {
    QString icon;
    QString label;
    bool operator==(const StudentChipData &) const = default;
};

// The display values of one catalogue row; null, blank and "null" read as no value.
struct StudentProductLabels {
    explicit StudentProductLabels(QVariantMap row) : row(std::move(row)) {}
    QVariantMap row;

    QString title() const;
    QList<StudentChipData> chips() const;
    std::optional<QString> company() const { return _clean(row.value(QStringLiteral("company"))); }
    std::optional<QString> category() const { return _clean(row.value(QStringLiteral("category_label"))); }
    std::optional<QString> dosageForm() const { return _clean(row.value(QStringLiteral("dosage_form_label"))); }
    std::optional<QString> ingredients() const { return _clean(row.value(QStringLiteral("ingredients_summary"))); }
    std::optional<QString> image() const { return _clean(row.value(QStringLiteral("image"))); }
    std::optional<QString> barcode() const { return _clean(row.value(QStringLiteral("bar_code"))); }

    static std::optional<QString> _clean(const QVariant &value);
};

// A fully rounded pill: the icon and the label in small bold text on one line.
class StudentMetaChip : public QWidget {
    Q_OBJECT
public:
    StudentMetaChip(const QString &icon, const QString &label, QWidget *parent = nullptr);
    QString label() const { return label_; }

private:
    QString label_;
};

// A product's picture in a rounded square on a tint of the primary colour; the medication icon
// while it loads, when it fails and without an address.
class StudentProductImage : public QWidget {
    Q_OBJECT
public:
    StudentProductImage(const std::optional<QString> &url, int size, QWidget *parent = nullptr);
    bool showsFallback() const { return image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int size_;
    QImage image_;
};

// Paints the card of the catalogue's product the same way in the list and measures it.
void paintStudentProductCard(QPainter &painter, const QRect &rect, const StudentProductLabels &labels,
                             const QImage &image, bool hovered);
int studentProductCardHeight(const StudentProductLabels &labels, int width, const QFont &font);

// The catalogue rows of the list, with a loading row at the end while a further page loads.
class StudentCatalogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1, LoadingRole };
    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<QVariantMap> &rows, bool loadingMore);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const QList<QVariantMap> &rows() const { return rows_; }
    bool loadingRowShown() const { return loadingMore_; }

private:
    QList<QVariantMap> rows_;
    bool loadingMore_ = false;
};

// The product card of a list row (a tap on it opens the product), its picture fetched through the
// picture loader when the row is first painted.
class StudentProductCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StudentProductCard(QAbstractItemView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The measured heights are forgotten (the rows were replaced).
    void forgetHeights() const { heights_.clear(); }

private:
    QAbstractItemView *view_;
    // Each product's card height at the width and font it was measured with: the list measures
    // every row again whenever a page is appended.
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
    mutable QFont heightsFont_;
    mutable QHash<QString, QImage> images_;
    mutable QSet<QString> asked_;
};
