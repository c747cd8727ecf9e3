/*
 * Keeps running totals per key in the session's Values map: one entry lists the keys and each
 * total sits under a prefixed entry. It also computes the header amount and gives a deleted line's
 * quantity back.
 */
#include "modules/production/product_rules.h"

#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/small_helpers.h"

namespace {

const QString kKeys = QStringLiteral("RunningKeys");
const QString kTotalPrefix = QStringLiteral("RunningTotal:");

} // namespace

QStringList running_keys(const TDocumentSession &s)
{
    return s.Values.value(kKeys).toStringList();
}

double running_total(const TDocumentSession &s, const QString &key)
{
    return s.Values.value(kTotalPrefix + key).toDouble();
}

void add_running_total(TDocumentSession &s, const QString &key, double qty)
{
    QStringList keys = running_keys(s);
    if (!keys.contains(key)) {
        keys << key;
        s.Values.insert(kKeys, keys);
    }
    // Each total is rounded to 4 places on every add, so repeated sums do not drift.
    s.Values.insert(kTotalPrefix + key, round_to(4, running_total(s, key) + qty));
}

void clear_running_totals(TDocumentSession &s)
{
    for (const QString &key : running_keys(s))
        s.Values.remove(kTotalPrefix + key);
    s.Values.remove(kKeys);
}

double production_amount(double qty, double unitPrice)
{
    // Without a price the amount is 0 whatever the quantity; otherwise, e.g., 2.5 × 4.2 gives
    // 10.50.
    return unitPrice != 0 ? round_to(2, qty * unitPrice) : 0.0;
}

void release_deleted_material(TDocumentSession &s, const QString &key, const TStoredLineSql &savedLineSql)
{
    if (!line_stored(s, savedLineSql))
        add_running_total(s, key, -s.LineFloat(QStringLiteral("QTY")));
}
