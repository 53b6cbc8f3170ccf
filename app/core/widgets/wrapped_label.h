#pragma once

#include <QLabel>

#include <array>
#include <limits>
#include <optional>
#include <utility>

// A word-wrapped label that remembers its height for the last widths asked while its text and font
// stay: nested layouts (a cart, a column of cards) ask it several times per pass, and each answer lays
// the text out. Its sizes are also kept per text across labels (measuredOnce), for a tab switched
// back to and for texts that repeat from card to card.
class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget *parent = nullptr);
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The last widths asked and their heights, for cachedText_.
    static constexpr int kKept = 4;
    static constexpr int kNone = std::numeric_limits<int>::min();
    mutable QString cachedText_;
    mutable std::array<std::pair<int, int>, kKept> cached_;
    mutable int nextSlot_ = 0;
    // The wrapping, margin and indent the kept sizes were measured with.
    mutable std::array<int, 3> cachedShape_{1, 0, -1};
    // The size hints for cachedText_, once asked.
    mutable std::optional<QSize> hint_, minimumHint_;

    void forgetIfTextChanged() const;
};
