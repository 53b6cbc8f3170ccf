#pragma once

// The report kit's window (English, modal layers opening at once) with readers of the profit views.

#include "report_kit/report_kit_fixture.h"

#include "views/reports/widgets/profit_derivation.h"

#include <QLabel>

#include <string>
#include <vector>

class ProfitViewTest : public ReportKitTest {
protected:
    void SetUp() override
    {
        ReportKitTest::SetUp();
        showAt(1280, 800);
    }
    static QString labelText(const QWidget *w, const QString &name)
    {
        auto *l = w->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
};

// A step as "sign|label|value" for comparing whole derivations.
inline std::string stepText(const ProfitStep &s)
{
    return (profitStepSign(s.kind) + QLatin1Char('|') + s.label + QLatin1Char('|') + QString::number(s.value, 'f', 2)).toStdString();
}

inline std::vector<std::string> stepTexts(const QList<ProfitStep> &steps)
{
    std::vector<std::string> out;
    for (const auto &s : steps)
        out.push_back(stepText(s));
    return out;
}
