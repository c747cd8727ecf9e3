#pragma once

// Rows the production screen tests stand on, stored through the server as other workstations would:
// items, stock received in layers, bills of material and the stock figures to check.

#include "support/screen_fixture.h"

struct ProductionRows
{
    explicit ProductionRows(ScreenSession &s)
        : s(s)
    {}

    QString key() const { return s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')")); }

    // An item kept in pieces (or unit) with its own warehouse.
    void item(const QString &itemNo, const QString &name, const QString &unit = QStringLiteral("PCS"),
              const QString &wh = QStringLiteral("WH01")) const
    {
        s.exec(QStringLiteral(
                   "insert into qxitem (ITEMNO, KEYNO, CNAME, ENAME, GUIGE, UNITVNO, UNITCNAME, WHVNO,"
                   " WHCNAME, STATUS) values ('%1', '%1', '%2', '', 'G-%1', '%3',"
                   " (select cname from qxtypel where keyno='60000000000302' and vno='%3'), '%4',"
                   " (select cname from qxtypel where keyno='60000000000306' and vno='%4'), 'O')")
                   .arg(itemNo, name, unit, wh));
    }

    // A goods receipt of one line: a layer of qty at price in the warehouse.
    void receive(const QString &itemNo, const QString &wh, double qty, double price = 1.0) const
    {
        const QString k = key();
        const QString layer = key();
        s.exec(QStringLiteral(
                   "insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME,"
                   " DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', 'T%1',"
                   " current_date - 3, (select first 1 vendorid from vendor order by vendorid), 'v', %2,"
                   " 0, %2, 0, 'O', 'TEST')")
                   .arg(k)
                   .arg(qty * price));
        s.exec(QStringLiteral(
                   "insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO,"
                   " QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTSTAFF) select '%1', 1,"
                   " itemno, cname, unitvno, '%2', %3, unitvno, %3, %4, %5, '%6', '%6', 'O', 'TEST'"
                   " from qxitem where itemno='%7'")
                   .arg(k, wh)
                   .arg(qty)
                   .arg(price)
                   .arg(qty * price)
                   .arg(layer, itemNo));
    }

    // A bill of the product with (component, required quantity) lines in order.
    void bill(const QString &product, const QList<QPair<QString, double>> &components) const
    {
        const QString k = key();
        s.exec(
            QStringLiteral("insert into bomh (KEYNO, PRODUCTNO, PRODUCTCNAME, GUIGE, WHUNITNO, VERNO, VPAUSE,"
                           " STATUS) select '%1', itemno, cname, guige, unitvno, 1, 'N', 'O' from qxitem"
                           " where itemno='%2'")
                .arg(k, product));
        for (int i = 0; i < components.size(); ++i)
            s.exec(QStringLiteral(
                       "insert into boml (KEYNO, LINENO, SEQNO, ITEMNO, ITEMCNAME, GUIGE, REQUIREQTY,"
                       " WHUNITNO, STATUS) select '%1', %2, %2, itemno, cname, guige, %3, unitvno, 'O'"
                       " from qxitem where itemno='%4'")
                       .arg(k)
                       .arg(i + 1)
                       .arg(components.at(i).second)
                       .arg(components.at(i).first));
    }

    double onHand(const QString &itemNo, const QString &wh = QStringLiteral("WH01")) const
    {
        return s.scalar(QStringLiteral("select qty from SP_GETWHQTY('%1', '%2')").arg(itemNo, wh)).toDouble();
    }

    // The on-hand row of an item in a warehouse, as the stock lookup lists it.
    QString stockRow(const QString &itemNo, const QString &wh = QStringLiteral("WH01")) const
    {
        return s.scalar(
            QStringLiteral("select keyno from whh where itemno='%1' and whvno='%2'").arg(itemNo, wh));
    }

    ScreenSession &s;
};
