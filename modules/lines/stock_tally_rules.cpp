/*
 * Reads stock on hand from the database through the SP_GETWHQTY procedure, either one key at a
 * time or for a whole tally. tally_on_hand runs the batched statements of on_hand_all_sql up
 * front. It returns a TOnHand that answers from those results and falls back to database_on_hand
 * for any key they lacked.
 */
#include "modules/lines/stock_tally_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/stock_tally.h"

#include <QHash>

QString on_hand_sql(const QString &itemNo, const QString &whVno)
{
    return QStringLiteral("select qty from SP_GETWHQTY(") + quoted_str(itemNo) + QStringLiteral(",")
           + quoted_str(whVno) + QStringLiteral(")");
}

QStringList on_hand_all_sql(const TStockTally &tally)
{
    QStringList statements;
    QStringList parts;
    for (qsizetype i = 0; i < tally.Keys.size(); ++i) {
        QString itemNo, whVno;
        if (!TStockTally::Split(tally.Keys.at(i), &itemNo, &whVno))
            return {};
        // The key's position in Keys rides along as column i, so answer rows can be matched back
        // to their keys in any order.
        parts << QStringLiteral("select cast(%1 as integer) i, qty from SP_GETWHQTY(").arg(i)
                     + quoted_str(itemNo) + QStringLiteral(",") + quoted_str(whVno) + QStringLiteral(")");
        // Example: 450 keys give three statements of 200, 200 and 50 calls.
        if (parts.size() == kOnHandKeysPerQuery) {
            statements << parts.join(QStringLiteral(" union all "));
            parts.clear();
        }
    }
    if (!parts.isEmpty())
        statements << parts.join(QStringLiteral(" union all "));
    return statements;
}

double database_on_hand(const QString &itemNo, const QString &whVno)
{
    // A dataset of its own: the caller may be walking one of the shared query datasets.
    TdbOClientDataset probe;
    probe.OnDataDone = dm_master1->cds_query->OnDataDone;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &probe,
                     on_hand_sql(itemNo, whVno));
    if (!probe.Active() || probe.IsEmpty())
        return 0.0;
    return probe.Field(0)->asFloat();
}

TOnHand tally_on_hand(const TStockTally &tally)
{
    const QStringList statements = on_hand_all_sql(tally);
    // An empty tally or a malformed key yields no batch, so each later call asks the database on
    // its own.
    if (statements.isEmpty())
        return TOnHand(database_on_hand);
    QHash<QString, double> stock;
    for (const QString &sql : statements) {
        TdbOClientDataset answer;
        answer.OnDataDone = dm_master1->cds_query->OnDataDone;
        run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &answer, sql);
        if (!answer.Active())
            continue;
        for (answer.First(); !answer.Eof(); answer.Next()) {
            const int i = answer.Field(0)->asInteger();
            // Positions outside Keys are skipped. The hash is keyed by the key text, so the
            // returned function finds a sum from item and warehouse alone.
            if (i >= 0 && i < tally.Keys.size())
                stock.insert(tally.Keys.at(i), answer.Field(1)->asFloat());
        }
    }
    // The hash is captured by value, so later changes to the tally do not change what this
    // function reports.
    return [stock](const QString &itemNo, const QString &whVno) {
        const auto it = stock.constFind(TStockTally::Key(itemNo, whVno));
        return it != stock.constEnd() ? it.value() : database_on_hand(itemNo, whVno);
    };
}
