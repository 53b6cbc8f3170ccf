#pragma once

#include "models/reports/report_entity.h"

#include "core/widgets/app_tappable.h"

class IconText;

// A report family's tile: the report's icon and title centred on the card decoration; a tap opens the
// report's route by name, and a report without a route does nothing.
class CustomReportCard : public AppTappable {
    Q_OBJECT
public:
    explicit CustomReportCard(Report report, QWidget *parent = nullptr);

    const Report &report() const { return report_; }
    // Opens the route, as a tap does.
    void activate();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuildRow();

    Report report_;
    IconText *row_ = nullptr;
    bool largeScreen_ = false;
};
