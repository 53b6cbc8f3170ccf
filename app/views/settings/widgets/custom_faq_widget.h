#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

// The support page's questions: three cards, at most one of them open with its answer.
class CustomFAQWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomFAQWidget(QWidget *parent = nullptr);

    std::optional<int> openIndex() const { return open_; }
    // Opens a closed question (closing the one open before) or closes an open one.
    void toggle(int index);
    static constexpr int kAnimationMs = 300;

private:
    struct Card {
        QWidget *answerBox = nullptr;
        QLabel *arrow = nullptr;
    };
    void animate(int index, bool open);
    QList<Card> cards_;
    std::optional<int> open_;
};
