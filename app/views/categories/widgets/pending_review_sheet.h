#pragma once

#include "models/purchasing_items/product_edit.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

// The label of a catalogue field in the interface language; an unknown field gives its name.
QString catalogFieldLabel(const QString &fieldName);

// The value of a proposed field as the sheet and the banner show it: a text unchanged, any other
// value by its plain text form.
QString pendingFieldValueText(const nlohmann::ordered_json &value);

// A read-only sheet of the proposed values of a product's newest pending change request.
class PendingReviewSheet : public QWidget {
    Q_OBJECT
public:
    PendingReviewSheet(QString productName, PendingProductEdit pendingEdit, QWidget *parent = nullptr);

    // Opens the sheet over context's window; completes when it closes.
    static QCoro::Task<void> show(QWidget *context, PendingProductEdit pendingEdit, QString productName);

    // The texts of its three fixed lines.
    static QString titleText();
    static QString noDetailsText();
    static QString noteText();
};
