#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class CustomImageSection;
class CustomOneSelectDropdown;
class LabeledTextField;
class QLineEdit;
class AppMultiLineTextFormField;

// The problem report form: its fields are kept while the page is open; submitting is not offered yet.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportScreen(QWidget *parent = nullptr);

    LabeledTextField *titleField() const { return title_; }
    AppMultiLineTextFormField *descriptionField() const { return description_; }
    std::optional<QString> attachment() const { return attachment_; }
    QString reportType() const { return type_; }
    QString importance() const { return importance_; }
    void setAttachment(std::optional<QString> file);
    void setReportType(const QString &type);
    void setImportance(const QString &importance);
    void submit();

private:
    QCoro::Task<void> pick();
    LabeledTextField *title_ = nullptr;
    AppMultiLineTextFormField *description_ = nullptr;
    CustomImageSection *image_ = nullptr;
    CustomOneSelectDropdown *typeList_ = nullptr;
    CustomOneSelectDropdown *importanceList_ = nullptr;
    std::optional<QString> attachment_;
    QString type_;
    QString importance_;
};

// A submitted report of the archive.
struct ArchiveProblems {
    QString title;
    QString description;
    QString attachment;
    QString importance;
    QString type;
    QString status;
    QColor statusColor;
    QColor statusTint;
};

// The archive of submitted reports: two sample reports, a rows-per-page choice and the page bar,
// neither of which changes what is listed.
class ArchiveProblemsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveProblemsScreen(QWidget *parent = nullptr);
    const QList<ArchiveProblems> &reports() const { return reports_; }
    int currentPage() const { return currentPage_; }
    int rowsPerPage() const { return rowsPerPage_; }
    void setRowsPerPage(const QString &choice);
    void setPage(int page);
    // The reports the page lists now.
    int shownReports() const;

private:
    void render();
    QList<ArchiveProblems> reports_;
    int currentPage_ = 1;
    int rowsPerPage_ = 10;
    QLineEdit *search_ = nullptr;
    QWidget *body_ = nullptr;
};
