#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The parts the full lists of the home feed share: the record card, its picture, the status chip,
// the date text, the information blocks, the file block and the opening of an address.
namespace AdsListParts {

// "dd MMM yyyy" with English month abbreviations for an ISO-8601 date or date and time (the UTC
// date when it carries a zone); "-" for an empty text; any other text as written.
QString formatDate(const QString &text);

// The address a record's link or file may open: http(s) with a host; none for anything else.
std::optional<QUrl> safeUrl(const QString &text);
// Opens a safe address; where the computer opens nothing (no web browser), says so at the context.
QCoro::Task<void> openUrl(QPointer<QWidget> context, QString text);
QCoro::Task<void> launchOrSay(QPointer<QWidget> context, QUrl url);

// "Active" with a verified icon in green, or "Inactive" with a block icon in red.
QWidget *statusChip(bool active, QWidget *parent);
// A rounded pill with an icon and one line of bold text cut at maxWidth.
QWidget *infoChip(const QColor &ground, const QColor &foreground, const QString &icon, const QString &text, QWidget *parent,
                  int maxWidth = 220);
// A block with an icon and a small label above its value, on its tint.
QWidget *metaBlock(const QColor &tint, const QColor &accent, const QString &icon, const QString &label, const QString &value,
                   bool oneLine, QWidget *parent);
// The attachment row with its "Download" button.
QWidget *fileBlock(const QString &file, QWidget *parent);
// A full-width blue button that opens the address.
QWidget *linkButton(const QString &label, const QString &address, QWidget *parent);
// The picture area of a card: 210 high, the logo for an empty reference or a failed load.
QWidget *cardPicture(const QString &reference, QWidget *parent);

} // namespace AdsListParts

// A card of the full lists: the card ground with a light blue border, corners 24 and a soft shadow.
class AdsRecordCard : public QWidget {
    Q_OBJECT
public:
    explicit AdsRecordCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return column_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *column_;
};
