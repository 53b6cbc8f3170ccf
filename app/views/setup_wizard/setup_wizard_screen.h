#pragma once

#include "services/setup/setup_progress_service.h"
#include "services/storages/storages_service.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// One set-up step as a card.
struct _Step {
    QString id;
    QString icon;
    QString title;
    QString description;
    QString route;
    bool required = false;
    bool pending = true;
};

// What a pharmacy still has to set up, one card per step; the opening cash-box count is required,
// the rest can be postponed. firstRun selects the bare welcome form that also hides postponed steps.
class SetupWizardScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupWizardScreen(bool firstRun = false, QWidget *parent = nullptr);

    bool loading() const { return loading_; }
    // The steps listed now, in order.
    QList<_Step> listedSteps() const;
    QCoro::Task<void> _load();
    void _skip(const QString &stepId);
    QCoro::Task<void> _launch(QString route);

private:
    QList<_Step> allSteps() const;
    QCoro::Task<void> loadSkipped();
    void rebuild();

    bool firstRun_;
    std::optional<QString> organizationId_;
    bool primaryCashboxDone_ = false;
    bool multiStorageEnabled_ = false;
    bool loading_ = true;
    QSet<QString> skipped_;
    SetupProgressService progress_;
    StoragesService storages_;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
};
