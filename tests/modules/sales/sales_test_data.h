#pragma once

// What the sales screens' tests store straight through the server before a clerk works: goods receipts
// that make stock layers, and the items, customers and stock rows they pick from. The database posts
// the receipts exactly as the receipt screen's rows are posted.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/document/document_definition.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QtTest>

#include <functional>

struct SalesTestData
{
    explicit SalesTestData(ScreenSession &session)
        : s(session)
    {}

    // The i-th valid item counted in pieces and kept in WH01.
    QString item(int i = 0) const
    {
        return s.scalar(QStringLiteral("select itemno from qxitem where unitvno='PCS' and whvno='WH01' and"
                                       " status<>'X' order by itemno rows %1 to %1")
                            .arg(i + 1));
    }
    QString customer(int i = 0) const
    {
        return s.scalar(
            QStringLiteral("select custid from customer where status<>'X' order by custid rows %1 to %1")
                .arg(i + 1));
    }
    QString vendor() const
    {
        return s.scalar(QStringLiteral("select first 1 vendorid from vendor order by vendorid"));
    }

    // A goods receipt of qty pieces at price into wh, entered minutesAgo before now: one stock layer.
    // Returns the layer's key.
    QString receive(const QString &itemNo, double qty, double price, int minutesAgo,
                    const QString &wh = QStringLiteral("WH01")) const
    {
        const QString key = s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
        const QString layer = s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
        const QString entered = QStringLiteral("dateadd(%1 minute to current_timestamp)").arg(-minutesAgo);
        s.exec(QStringLiteral(
                   "insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME,"
                   " DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', 'R%1',"
                   " current_date, '%2', 'v', %3, 0, %3, 0, 'O', 'TEST')")
                   .arg(key, vendor())
                   .arg(qty * price));
        s.exec(QStringLiteral(
                   "insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO,"
                   " QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, FIRSTSTAFF) values"
                   " ('%1', 1, '%2', 'x', 'PCS', '%3', %4, 'PCS', %4, %5, %6, '%7', '%7', 'O', %8, 'TEST')")
                   .arg(key, itemNo, wh)
                   .arg(qty)
                   .arg(price)
                   .arg(qty * price)
                   .arg(layer, entered));
        return layer;
    }

    double onHand(const QString &itemNo, const QString &wh = QStringLiteral("WH01")) const
    {
        return s.scalar(QStringLiteral("select qty from SP_GETWHQTY('%1', '%2')").arg(itemNo, wh)).toDouble();
    }

    // The code of the stock row of an item in a warehouse in the delivery's stock-row lookup.
    QString stockRow(const QString &itemNo, const QString &wh = QStringLiteral("WH01")) const
    {
        return s.scalar(
            QStringLiteral("select itemno||keyno from whh where itemno='%1' and whvno='%2'").arg(itemNo, wh));
    }

    ScreenSession &s;
};

// A dataset of a document table as another workstation has it: its own rows and cache on the same server.
inline TdbOClientDataset *other_workstation_dataset(QObject *owner, const TDocumentTable &table)
{
    TdbOClientDataset *ds = create_table_dataset(owner, table.Dataset, dm_master1->client_connection);
    wire_module_datasets({ds}, dm_master1->cds_query->OnDataDone);
    return ds;
}

// Runs work on the first modal window of class Picker while trigger() runs, then closes it if still open.
template <class Picker>
bool work_modal(const std::function<void()> &trigger, const std::function<void(Picker *)> &work)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *picker = qobject_cast<Picker *>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible() || ran)
            return;
        ran = true;
        poll.stop();
        work(picker);
        if (picker->isVisible())
            picker->btn_exit->click();
    });
    poll.start();
    trigger();
    poll.stop();
    return ran;
}
