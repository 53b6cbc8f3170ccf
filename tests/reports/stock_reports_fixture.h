#pragma once

// Product records and their stock movements for the stock report tests, on top of the report
// fixture's pharmacy database.

#include "reports_fixture.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPromise>

class StockReportsTest : public ReportsTest {
protected:
    // A product record of the pharmacy; its catalogue product "p-<id>" is written when name is set.
    static void record(const QString &id, const QVariant &name, QVariantMap extra = {}, const QString &org = kOrg)
    {
        if (!name.isNull())
            insert(QStringLiteral("products"), {{"id", "p-" + id}, {"name", name}, {"bar_code", "bc-" + id}});
        extra.insert(QStringLiteral("id"), id);
        extra.insert(QStringLiteral("organization_id"), org);
        extra.insert(QStringLiteral("product_id"), extra.value(QStringLiteral("product_id"), "p-" + id));
        if (!extra.contains(QStringLiteral("created_at")))
            extra.insert(QStringLiteral("created_at"), QStringLiteral("2024-01-01T08:00:00.000"));
        insert(QStringLiteral("organization_products"), extra);
    }
    static void customer(const QString &id, const QString &name)
    {
        insert(QStringLiteral("users"), {{"id", "u-" + id}, {"name", name}});
        insert(QStringLiteral("customers"), {{"id", id}, {"organization_id", kOrg}, {"user_id", "u-" + id}});
    }
    // A stock movement of a record; quantities are stored as text, as the server writes them.
    static void move(const QString &id, const QString &recordId, const QString &type, double quantity,
                     const QString &createdAt, QVariantMap extra = {}, const QString &org = kOrg)
    {
        extra.insert(QStringLiteral("id"), id);
        extra.insert(QStringLiteral("organization_id"), org);
        extra.insert(QStringLiteral("organization_product_id"), recordId);
        extra.insert(QStringLiteral("type"), type);
        extra.insert(QStringLiteral("quantity"), QString::number(quantity));
        extra.insert(QStringLiteral("created_at"), createdAt);
        insert(QStringLiteral("organization_product_transactions"), extra);
    }
};

// A loader whose calls the test counts and completes one by one.
template <typename T>
struct GatedLoader {
    int calls = 0;
    QList<std::shared_ptr<QPromise<T>>> pending;

    std::function<QCoro::Task<T>()> fn()
    {
        return [this]() -> QCoro::Task<T> {
            ++calls;
            auto gate = std::make_shared<QPromise<T>>();
            gate->start();
            pending.append(gate);
            QFuture<T> result = gate->future();
            co_return co_await result;
        };
    }
    void complete(int index, T value)
    {
        pending.at(index)->addResult(std::move(value));
        pending.at(index)->finish();
    }
};
