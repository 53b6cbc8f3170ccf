#pragma once

#include <QWidget>

class QLabel;

QString partialScopeTitle();
QString partialScopeBody();

// A tinted box with a checklist icon, a title and a body: what a partial stocktaking applies to.
class _PartialScopeNote : public QWidget {
    Q_OBJECT
public:
    _PartialScopeNote(QString title, QString body, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &body);
    QString title() const;
    QString body() const;

private:
    QLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
};

// Where the counted value is booked: capital for a primary type, the stocktaking surplus or
// deficit otherwise.
class _JardDestinationNote : public QWidget {
    Q_OBJECT
public:
    explicit _JardDestinationNote(bool isPrimary, QWidget *parent = nullptr);
    void setPrimary(bool isPrimary);
    QString text() const;

private:
    QLabel *icon_ = nullptr;
    QLabel *text_ = nullptr;
};
