#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// A titled page of the home feed's full lists: the title bar with its way back and one line per
// record.
class AdsRecordListPage : public QWidget {
    Q_OBJECT
public:
    AdsRecordListPage(const QString &title, const QStringList &lines, QWidget *parent = nullptr);
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};

// The titles of feed records, in their order: the lines of a list page.
template <typename Record>
QStringList recordTitles(const QList<Record> &records)
{
    QStringList out;
    for (const Record &r : records)
        out << r.title;
    return out;
}
