#pragma once

#include <QWidget>

// The privacy policy (isPrivacy) or the terms and conditions.
class PrivacyPolicyScreen : public QWidget {
    Q_OBJECT
public:
    PrivacyPolicyScreen(bool isPrivacy, bool inSettingsPane, QWidget *parent = nullptr);
    bool isPrivacy() const { return isPrivacy_; }

private:
    bool isPrivacy_;
};
