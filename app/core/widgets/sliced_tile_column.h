#pragma once

#include <QWidget>

#include <functional>

class GrowingColumnLayout;

// A column of tiles made a slice per turn of the event loop, for lists of hundreds of tiles. Each slice
// is made in a block of its own, hidden, and joins the end of the column once made, placed where it
// will stand: tiles shown one by one in a shown column would each lay the whole column out again, and
// a block that joins lays out only itself. The next slice follows on a timer of its own, so that the
// event loop's timers and input are served between slices.
class SlicedTileColumn : public QWidget {
public:
    // Makes the tile of an index as a child of the block it joins.
    using MakeTile = std::function<QWidget *(int index, QWidget *block)>;
    struct Slices {
        int first = 10;  // tiles in the turn fill() is called in
        int slice = 40;  // at most so many a later turn
        int sliceMs = 5; // and no more once so many milliseconds have gone (one tile at least)
    };

    SlicedTileColumn(int spacing, QWidget *parent = nullptr);

    // Makes the tiles 0 … count − 1 in turn, from the first; the slices of an earlier fill stop.
    void fill(int count, MakeTile make, Slices slices);
    // No more slices (the column is about to go).
    void stop() { ++generation_; }
    // The tiles made so far (the first `built()` indices).
    int built() const { return built_; }
    int count() const { return count_; }

private:
    void appendSlice(int generation, int most);

    GrowingColumnLayout *column_;
    int spacing_;
    MakeTile make_;
    Slices slices_;
    int count_ = 0;
    int built_ = 0;
    int generation_ = 0;
};
