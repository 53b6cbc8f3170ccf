#pragma once

#include "models/payment/payment.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QVBoxLayout;

struct _DetailEntry {
    QString icon;
    QString label;
    QString value;
};

// One cheque payment, read-only: kind and direction, net amount, the cheque's data, the payment and
// its notes; for a returned cheque the payment it returns.
class CheckDetailsView : public QWidget {
    Q_OBJECT
public:
    explicit CheckDetailsView(Payment payment, QWidget *parent = nullptr);

    // The cheque date as year-MM-dd when it reads as an ISO date or date-time, else the trimmed text;
    // "unavailable" for nothing or blanks.
    static QString _coerceCheckDate(const QVariant &value);
    QVariantMap _checkData() const;
    // The cheque's details as the payment keeps them; empty when there are none or they do not read.
    static QVariantMap chequeData(const Payment &payment);
    // The cheque's number, date, holder and bank, each with its label in the active language.
    static QList<_DetailEntry> chequeEntries(const Payment &payment);
    QString _checkDirection() const;
    bool _isRefund() const;
    QString _directionLabel() const;

private:
    QWidget *_buildSection(const QList<_DetailEntry> &entries, const QString &title, const QString &name);
    QWidget *_buildDetailRow(const _DetailEntry &entry);
    QWidget *_buildBadge(const QColor &fill, const QString &icon, const QString &text, const QColor &textColor,
                         const QColor &border, const QString &name);

    Payment payment_;
};

// The cheque in a page of its own, titled "Check Data".
class _CheckDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit _CheckDetailsScreen(Payment payment, QWidget *parent = nullptr);
};

// On desktop windows a dialog of half the width (at most 820), otherwise a page.
void showCheckDetails(QWidget *context, const Payment &payment);
