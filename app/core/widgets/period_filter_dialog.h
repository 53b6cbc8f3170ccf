/*
 * Declares the period filter form, the result it produces and the awaitable call that shows it in
 * a dialog. The panel reports through the done signal as well as through the closing value of its
 * modal layer.
 */
#pragma once

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

class PeriodDateField;
class QLabel;
class QPushButton;
class QVBoxLayout;
class CustomButton;

struct PeriodFilterResult {
    // When true the dates are left empty; when false an empty date means that end of the range is
    // open.
    bool reset = false;
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<QDateTime> secondFrom;
    std::optional<QDateTime> secondTo;
};

// The content of the period filter dialog: one or two ranges of typed or picked dates.
class PeriodFilterPanel : public QWidget {
    Q_OBJECT
public:
    PeriodFilterPanel(std::optional<QDateTime> from, std::optional<QDateTime> to, bool allowTwoPeriods,
                      std::optional<QDateTime> secondFrom, std::optional<QDateTime> secondTo, QWidget *parent = nullptr);

    // The values 0 to 3 index fields_, caption_ and invalid_, so their order must match the
    // constructor's loop.
    enum Field { firstFrom, firstTo, secondFromField, secondToField };
    // The index is not checked; pass 0 to 3.
    PeriodDateField *field(int f) const { return fields_[f]; }
    int selectedTab() const { return tab_; }
    void setTab(int tab);
    bool isOnePeriod() const;
    void apply();
    void reset();
    void pickDate(int f);
    static std::optional<QDateTime> _parse(const QString &text);

signals:
    void done(const PeriodFilterResult &result);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    bool allowTwo_;
    int tab_ = 0;
    std::array<PeriodDateField *, 4> fields_{};
    // Error marks per field, shown only after rebuild().
    std::array<bool, 4> invalid_{};
    // Both tabs stay null when two periods are not allowed.
    QPushButton *oneTab_ = nullptr;
    QPushButton *twoTab_ = nullptr;
    QLabel *caption_[4] = {};
    QLabel *heading1_ = nullptr;
    QLabel *heading2_ = nullptr;
};

// Asks for one or two date ranges; the result, or none when closed without Apply or Reset.
QCoro::Task<std::optional<PeriodFilterResult>> showPeriodFilterDialog(QWidget *context, std::optional<QDateTime> from,
                                                                       std::optional<QDateTime> to, bool allowTwoPeriods = true,
                                                                       std::optional<QDateTime> secondFrom = std::nullopt,
                                                                       std::optional<QDateTime> secondTo = std::nullopt);
// Lets the result travel in the QVariant that closes the modal layer.
Q_DECLARE_METATYPE(PeriodFilterResult)
