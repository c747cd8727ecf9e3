// A purchase from order to payable, through the document sessions the screens run on: an order of two
// lines, a receipt importing one of them in part and typing another item, then what the database posted
// from it: stock on hand, the order line's received quantity and the vendor's payable. The order is then
// edited while the receipt is already stored: its received quantity stays as the database holds it.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "modules/purchasing/open_po_lines_rules.h"
#include "modules/purchasing/purchase_documents_rules.h"

#include <QtTest>

class tst_purchase_to_payable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void order_receipt_stock_orderLine_payable();

private:
    double number(const QString &sql) const { return m_s.scalar(sql).toDouble(); }
    void typeLine(TDocumentSession &s, const QString &item, double qty, double price);

    ScreenSession m_s;
    QString m_vendor, m_vendorName;
    QStringList m_items;
};

void tst_purchase_to_payable::init()
{
    QVERIFY(m_s.start());
    m_vendor =
        m_s.scalar(QStringLiteral("select first 1 vendorid from vendor where status<>'X' order by vendorid"));
    m_vendorName = m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(m_vendor));
    const QString items = m_s.scalar(QStringLiteral(
        "select list(itemno) from (select first 2 itemno from qxitem where status<>'X' and whvno<>'' and "
        "unitvno<>'' order by itemno)"));
    m_items = items.split(QLatin1Char(','));
    QCOMPARE(m_items.size(), 2);
}

void tst_purchase_to_payable::cleanup()
{
    m_s.stop<QWidget>();
}

void tst_purchase_to_payable::typeLine(TDocumentSession &s, const QString &item, double qty, double price)
{
    const QString unit = m_s.scalar(QStringLiteral("select unitvno from qxitem where itemno='%1'").arg(item));
    const QString wh = m_s.scalar(QStringLiteral("select whvno from qxitem where itemno='%1'").arg(item));
    s.NewLine();
    s.SetLine(QStringLiteral("ITEMNO"), item);
    s.SetLine(QStringLiteral("ITEMCNAME"), item);
    s.SetLine(QStringLiteral("WHUNITNO"), unit);
    s.SetLine(QStringLiteral("UNITNO"), unit);
    s.SetLine(QStringLiteral("UNITQTY"), qty);
    s.SetLine(QStringLiteral("UNITPRICE"), price);
    if (s.Lines().FindField(QStringLiteral("ENDDATE")))
        s.SetLine(QStringLiteral("WHVNO"), wh);
    s.ConfirmLine();
}

void tst_purchase_to_payable::order_receipt_stock_orderLine_payable()
{
    const QString item = m_items.at(0), other = m_items.at(1);
    const double onHandBefore =
        number(QStringLiteral("select coalesce(sum(qty),0) from whh where itemno='%1'").arg(item));

    // The order: 10 of the first item at 2.5, 4 of the second at 1.
    QString orderKey, orderNo;
    {
        TDocumentSession po(po_document());
        po.Open(TDocumentSession::omNew);
        po.SetHeader(QStringLiteral("VENDORID"), m_vendor);
        po.SetHeader(QStringLiteral("VENDORCNAME"), m_vendorName);
        typeLine(po, item, 10, 2.5);
        typeLine(po, other, 4, 1);
        QCOMPARE(po.HeaderTotal(), 29.0);
        orderNo = po.Save();
        orderKey = po.HeaderTrimmed(QStringLiteral("KEYNO"));
    }
    QVERIFY(orderNo.startsWith(QLatin1String("PO")));
    QCOMPARE(number(QStringLiteral("select allamt from poh where keyno='%1'").arg(orderKey)), 29.0);
    const QString orderLine =
        m_s.scalar(QStringLiteral("select sourceno from pol where keyno='%1' and iseq=1").arg(orderKey));
    QVERIFY(!orderLine.isEmpty());

    // The receipt: 6 of the first order line imported (lowered from the open 10), 3 of the second item typed.
    QString receiptKey;
    {
        TDocumentSession si(stockin_document());
        si.Open(TDocumentSession::omNew);
        si.SetHeader(QStringLiteral("VENDORID"), m_vendor);
        si.SetHeader(QStringLiteral("VENDORCNAME"), m_vendorName);
        TStockinImportRow row;
        row.PoVtxNo = orderNo;
        row.ItemNo = item;
        row.ItemCName = item;
        row.SourceNo = orderLine;
        row.WhUnitNo = m_s.scalar(QStringLiteral("select unitvno from qxitem where itemno='%1'").arg(item));
        row.WhVno = m_s.scalar(QStringLiteral("select whvno from qxitem where itemno='%1'").arg(item));
        row.OpenQty = 10;
        row.UnitPrice = 2.5;
        QCOMPARE(si.ImportRows(1,
                               [&](TdbOClientDataset &lines, int iseq) {
                                   stockin_append_imported_line(lines,
                                                                si.HeaderTrimmed(QStringLiteral("KEYNO")),
                                                                iseq, row, QDate::currentDate(), QString());
                               }),
                 1);
        // An imported line can be lowered, not raised.
        si.Lines().First();
        si.EditLine();
        si.SetLine(QStringLiteral("UNITQTY"), 12.0);
        QVERIFY(!raised_message([&] { si.ConfirmLine(); }).isEmpty());
        si.SetLine(QStringLiteral("UNITQTY"), 6.0);
        si.ConfirmLine();
        typeLine(si, other, 3, 1);
        QCOMPARE(si.HeaderTotal(), 18.0);
        si.Save();
        receiptKey = si.HeaderTrimmed(QStringLiteral("KEYNO"));
    }

    // What the database posted: stock, the order line's received quantity, the payable.
    QCOMPARE(number(QStringLiteral("select coalesce(sum(qty),0) from whh where itemno='%1'").arg(item)),
             onHandBefore + 6);
    QCOMPARE(number(QStringLiteral("select useqty from pol where sourceno='%1'").arg(orderLine)), 6.0);
    QCOMPARE(number(QStringLiteral("select count(*) from stockinl where keyno='%1' and whlkeyno=sourceno"
                                   " and sourceno<>''")
                        .arg(receiptKey)),
             2.0);
    QCOMPARE(number(QStringLiteral(
                        "select sum(amount) from aph where sourceno starting with 'SI' and vendorid='%1'")
                        .arg(m_vendor)),
             18.0);

    // The order edited after the receipt: its remark changes, its received quantity does not.
    {
        TDocumentSession po(po_document());
        po.Open(TDocumentSession::omEdit, orderKey);
        po.Lines().First();
        po.EditLine();
        QVERIFY(!raised_message([&] { po.SetLine(QStringLiteral("USEQTY"), 0.0); }).isEmpty());
        po.SetLine(QStringLiteral("REMARK"), QStringLiteral("partly received"));
        po.ConfirmLine();
        // another receipt is stored meanwhile
        m_s.owner((QStringLiteral("update pol set useqty=7 where sourceno='%1'").arg(orderLine)));
        po.Save();
    }
    QCOMPARE(number(QStringLiteral("select useqty from pol where sourceno='%1'").arg(orderLine)), 7.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select remark from pol where sourceno='%1'").arg(orderLine)),
             QStringLiteral("partly received"));
}

QTEST_MAIN(tst_purchase_to_payable)
#include "tst_purchase_to_payable.moc"
