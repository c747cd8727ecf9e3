// A sale from order to receivable, through the screens as the clerk works them: two receipts put the
// same item into stock at two prices; a sales order of the customer asks for more than the older receipt
// holds; a delivery imports the order line and sells it; then what the database posted from it: the
// stock on hand, the receipt layers consumed oldest first with their deduction rows, the order line's
// delivered quantity and the customer's receivable. Cancelling the delivery gives everything back and
// restoring takes it again; the order line and the receipt it sold from are held by the delivery.
// The demo database holds such a sale already, posted by the same triggers.

#include "modules/sales/sales_test_data.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "framework/doclookup.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/sales/sale.h"
#include "modules/sales/selso.h"
#include "modules/sales/so.h"

#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class tst_order_to_receivable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void order_delivery_stock_layers_receivable();
    void demoDatabase_holdsASalePostedByTheTriggers();

private:
    double number(const QString &sql) const { return m_s.scalar(sql).toDouble(); }

    ScreenSession m_s;
    SalesTestData m_d{m_s};
};

void tst_order_to_receivable::init()
{
    QVERIFY(m_s.start());
}

void tst_order_to_receivable::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

void tst_order_to_receivable::order_delivery_stock_layers_receivable()
{
    const QString itemNo = m_d.item();
    const QString customer = m_d.customer();
    const QString older = m_d.receive(itemNo, 10, 5, 30);
    const QString newer = m_d.receive(itemNo, 10, 6, 20);
    QCOMPARE(m_d.onHand(itemNo), 20.0);

    // The order: 12 pieces at 9 less a rebate of 8, with a contract and a salesman.
    QPointer<Tfrm_so> so = open_screen<Tfrm_so>(Tfrm_zsimple::omNew);
    type_into(so->Lookup_CUSTID, customer);
    click(so->btn_detailnew);
    type_into(so->Lookup_ITEMNO, itemNo);
    type_into(so->Edit_UNITQTY, QStringLiteral("12"));
    type_into(so->Edit_UNITPRICE, QStringLiteral("9"));
    so->ds_qxl->FieldByName("HUIKOUAMT")->setValue(8.0);
    type_into(so->Edit_HETONGNO, QStringLiteral("HT-88"));
    type_into(so->Edit_YWUSER, QStringLiteral("Zhang San"));
    click(so->btn_detailok);
    QVERIFY2(!so->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(so->Edit_DTLSUMAMT->value(), 100.0);
    const QString soKey = m_s.save(so);
    const QString soNumber = m_s.scalar(QStringLiteral("select vtxno from soh where keyno='%1'").arg(soKey));
    const QString soLine = m_s.scalar(QStringLiteral("select sourceno from sol where keyno='%1'").arg(soKey));

    // The delivery imports the open order line with what the stock can serve now, all 12.
    QPointer<Tfrm_sale> sale = open_screen<Tfrm_sale>(Tfrm_zsimple::omNew);
    type_into(sale->Lookup_CUSTID, customer);
    type_into(sale->Edit_SENDREN, QStringLiteral("Xiao Liu"));
    QVERIFY(work_modal<Tfrm_SelSO>([&] { click(sale->btn_DaoRu); },
                                   [&](Tfrm_SelSO *p) {
                                       QCOMPARE(p->SelTable->RecordCount(), 1);
                                       QCOMPARE(p->SelTable->FieldByName("ovtxno")->asString(), soNumber);
                                       QCOMPARE(p->SelTable->FieldByName("oenableqty")->asFloat(), 12.0);
                                       p->grid_SelItemCellClick(
                                           p->grid_SelItem->columnOfField(QStringLiteral("selflag")));
                                       p->btn_ok->click();
                                   }));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 1"));
    QCOMPARE(sale->ds_qxl->FieldByName("YWUSER")->asString(), QStringLiteral("Zhang San"));
    QCOMPARE(sale->ds_qxl->FieldByName("HETONGNO")->asString(), QStringLiteral("HT-88"));
    QCOMPARE(sale->ds_qxl->FieldByName("SOVTXNO")->asString(), soNumber);
    QCOMPARE(sale->Edit_ALLAMT->value(), 108.0); // the order price, no rebate on the delivery
    const QString saleKey = m_s.save(sale);
    const QString saleNumber =
        m_s.scalar(QStringLiteral("select vtxno from saleh where keyno='%1'").arg(saleKey));
    QVERIFY(saleNumber.startsWith(QLatin1String("SO")));

    // What the database posted.
    const auto posted = [&](double onHand, double delivered, double olderUsed, double newerUsed,
                            const QString &deductions, const QString &receivableStatus) {
        QCOMPARE(m_d.onHand(itemNo), onHand);
        QCOMPARE(number(QStringLiteral("select useqty from sol where sourceno='%1'").arg(soLine)), delivered);
        QCOMPARE(number(QStringLiteral("select useqty from whm where keyno='%1'").arg(older)), olderUsed);
        QCOMPARE(number(QStringLiteral("select useqty from whm where keyno='%1'").arg(newer)), newerUsed);
        QCOMPARE(number(QStringLiteral("select useqty from stockinl where sourceno='%1'").arg(older)),
                 olderUsed);
        QCOMPARE(m_s.scalar(QStringLiteral("select list(cast(qty as integer)||'@'||cast(unitprice as "
                                           "integer), ' ') from (select qty, unitprice"
                                           " from salem where keyno='%1' order by vseq)")
                                .arg(saleKey)),
                 deductions);
        QCOMPARE(
            m_s.scalar(
                QStringLiteral(
                    "select status||' '||cast(amount as integer)||' '||custid from arh where sourceno='%1'")
                    .arg(saleNumber)),
            receivableStatus + QStringLiteral(" 108 ") + customer);
    };
    posted(8, 12, 10, 2, QStringLiteral("10@5 2@6"), QStringLiteral("O"));

    // The clerk looks at the deductions of the line.
    QPointer<Tfrm_sale> view = open_screen<Tfrm_sale>(Tfrm_zsimple::omView, saleKey);
    click(view->btn_KSView);
    QCOMPARE(view->DeductionList->RecordCount(), 2);
    QCOMPARE(view->Grid_SaleM->displayText(0, view->Grid_SaleM->columnOfField(QStringLiteral("qty"))),
             QStringLiteral("10"));
    delete view.data();

    // Held: the order line cannot be deleted, the receipt it sold from not lowered below what was taken.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             m_s.exec(QStringLiteral("delete from sol where sourceno='%1'").arg(soLine)));
    QVERIFY_THROWS_EXCEPTION(
        AppError,
        m_s.exec(QStringLiteral("update stockinl set qty=5, unitqty=5 where sourceno='%1'").arg(older)));

    // Cancelled, everything goes back; restored, it is taken again.
    m_s.exec(QStringLiteral("update saleh set status='X' where keyno='%1'").arg(saleKey));
    posted(20, 0, 0, 0, QString(), QStringLiteral("X"));
    m_s.exec(QStringLiteral("update saleh set status='O' where keyno='%1'").arg(saleKey));
    posted(8, 12, 10, 2, QStringLiteral("10@5 2@6"), QStringLiteral("O"));
}

// The demo database as the program start makes it (the tests' own database is made without the sample
// documents): an order of two lines, a delivery of part of the first out of a receipt's layer, and none
// of the numbering counters used.
void tst_order_to_receivable::demoDatabase_holdsASalePostedByTheTriggers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("demo.fdb"));
    QProcess mkdb;
    mkdb.start(qEnvironmentVariable("WOLAN_SOURCE_DIR") + QStringLiteral("/db/mkdb.sh"), {file});
    QVERIFY(mkdb.waitForFinished(240000));
    QVERIFY2(mkdb.exitCode() == 0, mkdb.readAllStandardError().constData());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("demo"));
        db.setDatabaseName(file);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        const auto value = [&db](const QString &sql) {
            QSqlQuery q(db);
            if (!q.exec(sql) || !q.next())
                return QStringLiteral("<%1>").arg(q.lastError().text());
            return q.value(0).toString();
        };
        const QString wire = value(QStringLiteral("select itemno from qxitem where cname='铜线'"));
        struct Case
        {
            const char *what;
            QString sql;
            QString expected;
        };
        const QList<Case> cases{
            {"the order and its lines",
             QStringLiteral(
                 "select h.vtxno||' '||c.cname||' '||(select count(*) from sol l where l.keyno=h.keyno)"
                 " from soh h join customer c on c.custid=h.custid"),
             QStringLiteral("SD0000000001 万家工具连锁店 2")},
            {"the delivery", QStringLiteral("select vtxno||' '||cast(allamt as integer) from saleh"),
             QStringLiteral("SO0000000001 1140")},
            {"the order line's delivered quantity",
             QStringLiteral("select cast(useqty as integer) from sol where itemno='%1'").arg(wire),
             QStringLiteral("300")},
            {"the stock left",
             QStringLiteral("select cast(qty as integer) from SP_GETWHQTY('%1', 'WH01')").arg(wire),
             QStringLiteral("500")},
            {"the layer consumed",
             QStringLiteral("select cast(qty as integer)||'@'||cast(unitprice as numeric(9, 2)) from salem"),
             QStringLiteral("300@2.40")},
            {"the receivable",
             QStringLiteral("select vtxno||' '||sourceno||' '||cast(amount as integer) from arh"),
             QStringLiteral("AR0000000001 SO0000000001 1140")},
            {"the payable",
             QStringLiteral("select vtxno||' '||sourceno||' '||cast(amount as integer) from aph"),
             QStringLiteral("AP0000000001 SI0000000001 1920")},
            // as the receipt screen dates a new line, so the clerk can open and store it again
            {"the receipt line made on its day and good beyond today",
             QStringLiteral("select count(*) from stockinl l join stockinh h on h.keyno=l.keyno"
                            " where l.proddate <= h.bookdate and l.enddate > current_date"),
             QStringLiteral("1")},
            {"counters unused", QStringLiteral("select count(*) from rv_seq where num > 0"),
             QStringLiteral("0")},
        };
        for (const Case &c : cases)
            QVERIFY2(value(c.sql) == c.expected,
                     qPrintable(QStringLiteral("%1: %2 instead of %3")
                                    .arg(QLatin1String(c.what), value(c.sql), c.expected)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
}

QTEST_MAIN(tst_order_to_receivable)
#include "tst_order_to_receivable.moc"
