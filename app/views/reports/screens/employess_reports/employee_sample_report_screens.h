#pragma once

#include "views/reports/screens/supplier_reports/placeholder_report_frame.h"

#include <QStringList>

// The four sample screens of the employee reports: fixed zero figures, a chart of sample values and
// one sample row; a filter dialog with a drop-down whose choice is kept but read by nothing. They
// open only by their route names.

// The sample screens whose drop-down offers `options` and shows "Time Period" again whenever their
// dependencies change, replacing an option chosen before.
class _TimePeriodSampleScreen : public PlaceholderReportScreen {
    Q_OBJECT
public:
    const QStringList options{QStringLiteral("partsmol")};

protected:
    using PlaceholderReportScreen::PlaceholderReportScreen;
    void dependenciesChanged() override;
};

class AttendanceAbsenceReportsScreen : public _TimePeriodSampleScreen {
    Q_OBJECT
public:
    explicit AttendanceAbsenceReportsScreen(QWidget *parent = nullptr);
    void openFilterDialog() override;

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};

class ComparisonFinancialPerformanceScreen : public PlaceholderReportScreen {
    Q_OBJECT
public:
    explicit ComparisonFinancialPerformanceScreen(QWidget *parent = nullptr);
    void openFilterDialog() override;

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};

class EmployeeNamesReportsScreen : public PlaceholderReportScreen {
    Q_OBJECT
public:
    explicit EmployeeNamesReportsScreen(QWidget *parent = nullptr);
    void openFilterDialog() override;

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};

class FinancialPerformanceEmployeesScreen : public _TimePeriodSampleScreen {
    Q_OBJECT
public:
    explicit FinancialPerformanceEmployeesScreen(QWidget *parent = nullptr);
    void openFilterDialog() override;

protected:
    KAVELO_PLACEHOLDER_REPORT_PARTS
};
