/*
 * Drives the sales order screen against a test database through ScreenSession: it clicks the
 * screen's buttons, types into its edits, then reads the dialog boxes raised, the line dataset and
 * the stored rows. init starts a session before each test and cleanup stops it afterwards.
 * SalesTestData supplies the customer and item that the tests type. Line refusals are checked one
 * at a time through refuseLine. Saves go through the session's save, whose returned key finds the
 * stored order.
 */
#include "sales_test_data.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/month_lock.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/sales/so.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

class tst_so : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineChecks_inTheirOrder();
    void amounts_rebateAndFreeLines();
    void salesmanCarriedOver_andCustomerFixedByLines();
    void save_numbersAndLockedMonth();
    void customerCaption_reloadsEvenWhileFixed();

private:
    Tfrm_so *newOrder();

    ScreenSession m_s;
    // Built from m_s, so m_s must stay declared first: members are initialized in declaration
    // order.
    SalesTestData m_d{m_s};
};

void tst_so::init()
{
    QVERIFY(m_s.start());
}

void tst_so::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

// Opens an order in new mode with the test customer already typed, which lines need before they
// can be added.
Tfrm_so *tst_so::newOrder()
{
    Tfrm_so *f = open_screen<Tfrm_so>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_CUSTID, m_d.customer());
    return f;
}

void tst_so::lineChecks_inTheirOrder()
{
    QPointer<Tfrm_so> f = open_screen<Tfrm_so>(Tfrm_zsimple::omNew);
    m_s.boxes->clear();
    // Adding a line before a customer is chosen is refused, and no line editor opens.
    click(f->btn_detailnew);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入客户信息 !"));
    QVERIFY(!f->DetailShown());
    type_into(f->Lookup_CUSTID, m_d.customer());
    // Typing the customer fills in its name from the customer table.
    QCOMPARE(f->Edit_CUSTCNAME->text(),
             m_s.scalar(QStringLiteral("select cname from customer where custid='%1'").arg(m_d.customer())));

    click(f->btn_detailnew);
    // each step mends the previous refusal and meets the next one
    struct Step
    {
        std::function<void()> mend;
        QString refusal;
    };
    const QString itemNo = m_d.item();
    // The refusals come in this order: item, quantity, rebate, price, units. Each mend clears one
    // refusal so the next check is reached.
    const QList<Step> steps = {
        {[] {}, QStringLiteral("错误:物品不能为空 !")},
        {[&] { type_into(f->Lookup_ITEMNO, itemNo); }, QStringLiteral("错误:订单数量必须大于 0 !")},
        {[&] {
             type_into(f->Edit_UNITQTY, QStringLiteral("3"));
             // The rebate is set straight on the line dataset; a negative one is refused before
             // the price is checked.
             f->ds_qxl->FieldByName("HUIKOUAMT")->setValue(-1.0);
         },
         QStringLiteral("错误:回扣总额不能小于 0 !")},
        {[&] {
             f->ds_qxl->FieldByName("HUIKOUAMT")->setValue(0.0);
             type_into(f->Edit_UNITPRICE, QStringLiteral("-2"));
         },
         QStringLiteral("错误:单价不能小于 0 !")},
        {[&] {
             type_into(f->Edit_UNITPRICE, QStringLiteral("2"));
             // Clearing WHUNITNO reaches the last refusal before the line is accepted.
             f->ds_qxl->FieldByName("WHUNITNO")->setValue(QString());
         },
         QStringLiteral("错误:数量单位或库存单位不能为空 !")},
    };
    for (const Step &step : steps) {
        step.mend();
        m_s.refuseLine(f, step.refusal);
    }
    f->ds_qxl->FieldByName("WHUNITNO")->setValue(QStringLiteral("PCS"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // QTY takes the typed 3, and AMOUNT is 3 × 2 = 6.
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 3.0);
    QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), 6.0);
    // the item proposes its customer price and its warehouse
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("WH01"));
}

void tst_so::amounts_rebateAndFreeLines()
{
    QPointer<Tfrm_so> f = newOrder();
    struct Case
    {
        double qty, price, rebate;
        double amount; // < 0: refused
    };
    // 4 × 2.5 − 1 = 9 in the first case; in the last, 4 × 2.5 = 10 falls short of the rebate of
    // 10.01, so that line is refused.
    const QList<Case> cases = {
        {4, 2.5, 1, 9},     // quantity times price less the rebate
        {4, 0, 3, 0},       // a free line has no amount whatever its rebate
        {4, 2.5, 10.01, -1} // a rebate above the line's value
    };
    for (const Case &c : cases) {
        click(f->btn_detailnew);
        type_into(f->Lookup_ITEMNO, m_d.item());
        type_into(f->Edit_UNITQTY, QString::number(c.qty));
        type_into(f->Edit_UNITPRICE, QString::number(c.price));
        f->ds_qxl->FieldByName("HUIKOUAMT")->setValue(c.rebate);
        // Leaving the quantity edit recomputes the amount, which is checked before the line is
        // confirmed.
        f->Edit_UNITQTYExit();
        if (c.amount < 0) {
            m_s.refuseLine(f, QStringLiteral("错误:金额不能小于 0 !"));
            // The refused line is cancelled, so it is not counted below.
            click(f->btn_detailcancel);
            continue;
        }
        QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), c.amount); // shown before line OK
        click(f->btn_detailok);
        QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), c.amount);
    }
    // Two lines are kept and the refused one is dropped, so the total is 9 + 0 = 9.
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
    QCOMPARE(f->Edit_DTLSUMAMT->value(), 9.0);
}

void tst_so::salesmanCarriedOver_andCustomerFixedByLines()
{
    QPointer<Tfrm_so> f = newOrder();
    QVERIFY(f->Lookup_CUSTID->isEnabled());
    click(f->btn_detailnew);
    // The first line has no salesman to carry over.
    QVERIFY(f->Edit_YWUSER->text().isEmpty());
    type_into(f->Lookup_ITEMNO, m_d.item());
    type_into(f->Edit_UNITQTY, QStringLiteral("1"));
    type_into(f->Edit_YWUSER, QStringLiteral("Li Si"));
    type_into(f->Edit_HETONGNO, QStringLiteral("HT-2026-01"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QVERIFY(!f->Lookup_CUSTID->isEnabled()); // fixed once the order has a line

    click(f->btn_detailnew);
    // A new line takes the salesman from the previous one but not its contract number.
    QCOMPARE(f->Edit_YWUSER->text(), QStringLiteral("Li Si"));
    QVERIFY(f->Edit_HETONGNO->text().isEmpty());
    click(f->btn_detailcancel);

    // Only the first line is stored because the second was cancelled, so its sol row carries both
    // typed values.
    const QString keyNo = m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select ywuser||'/'||hetongno from sol where keyno='%1'").arg(keyNo)),
             QStringLiteral("Li Si/HT-2026-01"));
}

void tst_so::save_numbersAndLockedMonth()
{
    // Orders are saved in a locked month.
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    QPointer<Tfrm_so> f = newOrder();
    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, m_d.item());
    type_into(f->Edit_UNITQTY, QStringLiteral("2"));
    click(f->btn_detailok);
    const QString keyNo = m_s.save(f);
    const QString number = m_s.scalar(QStringLiteral("select vtxno from soh where keyno='%1'").arg(keyNo));
    // An automatic number carries the SD prefix and is echoed in the success box.
    QVERIFY2(number.startsWith(QLatin1String("SD")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,订单编号是 [ ") + number + QStringLiteral(" ] !"));

    // a typed number: empty and taken are refused
    QPointer<Tfrm_so> g = newOrder();
    click(g->btn_detailnew);
    type_into(g->Lookup_ITEMNO, m_d.item());
    type_into(g->Edit_UNITQTY, QStringLiteral("1"));
    click(g->btn_detailok);
    // After cb_Auto is clicked the number comes from Edit_VTXNO, so leaving it empty is refused.
    g->cb_Auto->click();
    m_s.boxes->clear();
    click(g->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("订单编号不能为空!"));
    g->Edit_VTXNO->setText(number);
    // A number that is already stored is refused.
    click(g->btn_ok);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("订单编号 [") + number + QStringLiteral("] 已经存在,不能重复 !"));
    g->Edit_VTXNO->setText(QStringLiteral("SD-TYPED-1"));
    click(g->btn_ok);
    // The new typed number is stored exactly once.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from soh where vtxno='SD-TYPED-1'")),
             QStringLiteral("1"));

    // a date far back is refused
    QPointer<Tfrm_so> h = newOrder();
    // A book date 8001 days back is refused.
    h->ds_qxh->FieldByName("BOOKDATE")->setValue(QDateTime(QDate::currentDate().addDays(-8001), QTime(0, 0)));
    m_s.boxes->clear();
    click(h->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请输入正确的出货日期 !"));
}

void tst_so::customerCaption_reloadsEvenWhileFixed()
{
    QPointer<Tfrm_so> f = newOrder();
    m_s.exec(QStringLiteral(
        "insert into customer (custid, cname, status) values ('CLATE', 'Late customer', 'O')"));
    // A customer inserted after the screen opened cannot be picked until the list is read again.
    QVERIFY(!f->Lookup_CUSTID->Pick(QStringLiteral("CLATE")));
    // the customers are read again on a click of their caption, also while the customer is fixed
    f->Lookup_CUSTID->setEnabled(false);
    // Clicking the caption reloads the customers even though the lookup is disabled.
    QTest::mouseClick(f->lbl_Customer, Qt::LeftButton);
    QVERIFY(f->Lookup_CUSTID->Pick(QStringLiteral("CLATE")));
    // Picking fills the header's customer name from the reloaded list.
    QCOMPARE(f->ds_qxh->FieldByName("CUSTCNAME")->asString(), QStringLiteral("Late customer"));
}

// QTEST_MAIN, unlike the GUI-less rule tests, creates the full application that the widgets need.
QTEST_MAIN(tst_so)
#include "tst_so.moc"
