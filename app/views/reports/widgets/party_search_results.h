#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// One entry offered under a report's party search: the avatar letter, the name on one line and an
// optional second line.
struct PartySearchEntry {
    QString avatarLetter;
    QString title;
    QString subtitle; // empty: no second line
};

// The framed list of a report's party search results, with dividers and a forward arrow on each
// entry; it scrolls past its height limit (420 px on desktop, else 45 % of the window height kept
// between 220 and 420). A tap reports the entry's index.
class PartySearchResults : public QWidget {
    Q_OBJECT
public:
    PartySearchResults(const QList<PartySearchEntry> &entries, bool desktop, std::function<void(int)> onTap, QWidget *parent = nullptr);

    static int heightLimit(bool desktop, int windowHeight);
    // Taps the entry at this index, as a click does.
    void tap(int index);
    int count() const { return count_; }

private:
    std::function<void(int)> onTap_;
    int count_ = 0;
};
