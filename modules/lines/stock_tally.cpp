/*
 * Keeps the running stock sums of a document's new lines in two parallel string lists keyed by
 * item and warehouse, and tests them against a TOnHand function. Add and Remove keep Keys and Qtys
 * at matching positions. check_tally_stock walks them and hands each pair to check_stock, which
 * splits the key back into item and warehouse.
 */
#include "modules/lines/stock_tally.h"

#include "dataaccess/routines/app_error.h"
#include "framework/display_format.h"
#include "modules/lines/item_lines.h"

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
        // Sums are kept as text, so each Add reads the stored text back before adding: "2.5" plus
        // 1 is written "3.5".
        Qtys[i] = plain_qty(Qtys.value(i).toDouble() + qty);
    }
}

void TStockTally::Remove(const QString &key, double qty)
{
    const qsizetype i = Keys.indexOf(key);
    if (i < 0)
        return;
    const double left = Qtys.value(i).toDouble() - qty;
    // Example: a sum of 3.5 lowered by 3.5 leaves 0, which is at or below the tolerance, so the
    // key leaves both lists.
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
