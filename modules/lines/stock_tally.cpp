#include "modules/lines/stock_tally.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"
#include "modules/lines/item_lines.h"

#include <QHash>

namespace {

const QString kSeparator = QStringLiteral(";&");

QString plain_qty(double value)
{
    return format_float(QStringLiteral("###0.####"), value);
}

} // namespace

QString TStockTally::Key(const QString &itemNo, const QString &whVno)
{
    return itemNo + kSeparator + whVno;
}

bool TStockTally::Split(const QString &key, QString *itemNo, QString *whVno)
{
    const qsizetype at = key.indexOf(kSeparator);
    if (at < 0)
        return false;
    *itemNo = key.left(at);
    *whVno = key.mid(at + kSeparator.size(), 30);
    return true;
}

double TStockTally::Sum(const QString &key) const
{
    const qsizetype i = Keys.indexOf(key);
    return i < 0 ? 0.0 : Qtys.value(i).toDouble();
}

void TStockTally::Add(const QString &key, double qty)
{
    const qsizetype i = Keys.indexOf(key);
    if (i < 0) {
        Keys << key;
        Qtys << plain_qty(qty);
    } else {
        Qtys[i] = plain_qty(Qtys.value(i).toDouble() + qty);
    }
}

void TStockTally::Remove(const QString &key, double qty)
{
    const qsizetype i = Keys.indexOf(key);
    if (i < 0)
        return;
    const double left = Qtys.value(i).toDouble() - qty;
    if (left <= qty_tolerance) {
        Keys.removeAt(i);
        Qtys.removeAt(i);
    } else {
        Qtys[i] = plain_qty(left);
    }
}

void TStockTally::Clear()
{
    Keys.clear();
    Qtys.clear();
}

void check_stock(const QString &key, double quantity, const QString &qtyWord, const TOnHand &onHand)
{
    QString itemNo, whVno;
    if (key.isEmpty() || !TStockTally::Split(key, &itemNo, &whVno))
        raise_error(QStringLiteral("检查库存数量出错,物品编号或仓库编号不能为空!"));
    const double stock = onHand(itemNo, whVno);
    if (quantity - stock > qty_tolerance)
        raise_error(QStringLiteral("错误:物品编号[ ") + itemNo + QStringLiteral(" ]") + qtyWord
                    + QStringLiteral("不能大于库存数量") + format_qty(stock));
}

void check_tally_stock(const TStockTally &tally, const QString &qtyWord, const TOnHand &onHand)
{
    for (qsizetype i = 0; i < tally.Keys.size(); ++i)
        check_stock(tally.Keys.at(i), tally.Qtys.value(i).toDouble(), qtyWord, onHand);
}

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
        parts << QStringLiteral("select cast(%1 as integer) i, qty from SP_GETWHQTY(").arg(i)
                     + quoted_str(itemNo) + QStringLiteral(",") + quoted_str(whVno) + QStringLiteral(")");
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
            if (i >= 0 && i < tally.Keys.size())
                stock.insert(tally.Keys.at(i), answer.Field(1)->asFloat());
        }
    }
    return [stock](const QString &itemNo, const QString &whVno) {
        const auto it = stock.constFind(TStockTally::Key(itemNo, whVno));
        return it != stock.constEnd() ? it.value() : database_on_hand(itemNo, whVno);
    };
}
