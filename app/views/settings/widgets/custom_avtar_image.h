#pragma once

#include <QLabel>

// The round avatar of the support chat: the user's side (100 scaled units, the person icon in grey)
// or the support side (86, the headphone icon at 24), on a tinted circle.
class CustomAvtarImage : public QLabel {
    Q_OBJECT
public:
    explicit CustomAvtarImage(bool isUser, QWidget *parent = nullptr);
    bool isUser() const { return isUser_; }

private:
    bool isUser_;
};
