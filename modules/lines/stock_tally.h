#pragma once

#include "modules/lines/stock_tally_rules.h"

#include <QString>
#include <QStringList>

// The stock taken by the lines a clerk added since the document opened, summed per item and warehouse:
// the basis of the stock tests at line OK and at save of the documents that take stock out (delivery,
// material issue). Lines stored earlier are in the stock on hand already and are not counted.
class TStockTally
{
public:
    // ITEMNO + ";&" + WHVNO
    static QString Key(const QString &itemNo, const QString &whVno);
    // The item and warehouse of a key (the warehouse read after the first separator); false for a key
    // without ";&".
    static bool Split(const QString &key, QString *itemNo, QString *whVno);

    double Sum(const QString &key) const; // 0 for a key not listed
    // Adds qty to the key's sum; a new key goes to the end of the list.
    void Add(const QString &key, double qty);
    // Lowers the key's sum by qty; a sum left at or below the tolerance removes the key.
    void Remove(const QString &key, double qty);
    void Clear();

    // Parallel lists: the keys in the order they came, and their sums written "###0.####".
    QStringList Keys;
    QStringList Qtys;
};

// Refuses quantity for key (an item and a warehouse) when it exceeds the stock on hand: "错误:物品编号[ "
// item " ]" + qtyWord + "不能大于库存数量" + the stock. A key without item or warehouse is refused too.
void check_stock(const QString &key, double quantity, const QString &qtyWord, const TOnHand &onHand);
// The save: every sum of tally tested in its order, the first failure raising.
void check_tally_stock(const TStockTally &tally, const QString &qtyWord, const TOnHand &onHand);
