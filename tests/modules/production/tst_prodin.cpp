// Production from stock against the server: three materials booked out first in, first out and the
// product in, the stock test per item and warehouse with the running totals, the stock list's titles and
// the warehouse row picked, the proposal to four decimals, the save's refusals and the month lock.

#include "lookup_rows.h"
#include "tst_prodin_fixture.h"

#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/production/prodin.h"

#include <QPointer>
#include <QToolButton>

namespace {

// Product item created in init with the finished-goods warehouse kFin; openNew picks it by
// default.
const QString kProdinProduct = QStringLiteral("PROD-P");
const QString kProdinMatA = QStringLiteral("MAT-A");
const QString kProdinMatB = QStringLiteral("MAT-B");
// A third material that, unlike MAT-A and MAT-B, is received into kFin in the first test, so its
// line takes the stock row's warehouse.
const QString kC = QStringLiteral("MAT-C");
// The raw-material warehouse that init assigns to the three materials.
const QString kRaw = QStringLiteral("WH01");
const QString kFin = QStringLiteral("WH02");

} // namespace

// The test class covers one production screen against the server: the stock it books, how it tests
// stock, its lookup lists, its proposal, the refusals it gives and the month lock.
class tst_prodin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void threeMaterials_outFirstInFirstOut_productIn();
    void stockTest_perItemAndWarehouse_withRunningTotals();
    void stockList_titledAndTheRowPickedKept();
    void proposal_keepsFourDecimals();
    void saveRefusals();
    void zeroQuantities_areStored();
    void lockedMonth_refusesTheSave();

private:
    // Opens a new production document and picks the product. An empty product skips the pick,
    // which saveRefusals uses to start with no product at all.
    Tfrm_prodin *openNew(const QString &product = kProdinProduct);
    // F2, the stock row of the item picked, the quantity typed (empty: the proposal), line OK.
    void addLine(Tfrm_prodin *f, const QString &item, const QString &qty);

    ScreenSession m_s;
    // Created in init once the session has started, and reset in cleanup before the session stops.
    std::unique_ptr<ProdinRows> m_rows;
    // Five days ago at 08:00. Receipts are dated at this time plus some seconds, so their order
    // decides which stock layer counts as older.
    QDateTime m_t0;
};

void tst_prodin::init()
{
    QVERIFY(m_s.start());
    m_rows = std::make_unique<ProdinRows>(m_s);
    m_rows->item(kProdinProduct, QStringLiteral("产品P"), kFin);
    m_rows->item(kProdinMatA, QStringLiteral("原料A"), kRaw);
    m_rows->item(kProdinMatB, QStringLiteral("原料B"), kRaw);
    m_rows->item(kC, QStringLiteral("原料C"), kRaw);
    // The date lies in the past, so every receipt comes before the documents saved today.
    m_t0 = QDateTime(QDate::currentDate().addDays(-5), QTime(8, 0));
}

void tst_prodin::cleanup()
{
    m_rows.reset();
    m_s.stop<Tfrm_prodin>();
}

Tfrm_prodin *tst_prodin::openNew(const QString &product)
{
    auto *f = open_screen<Tfrm_prodin>(Tfrm_zsimple::omNew);
    if (!product.isEmpty())
        f->Lookup_ITEMNOH->Pick(product);
    return f;
}

void tst_prodin::addLine(Tfrm_prodin *f, const QString &item, const QString &qty)
{
    click(f->btn_detailnew);
    QVERIFY(f->Lookup_ITEMNO->Pick(item));
    // An empty qty leaves the field untouched, so the line keeps the quantity the screen proposed.
    if (!qty.isEmpty())
        type_into(f->Edit_LQTY, qty);
    click(f->btn_detailok);
}

// Worked numbers: A holds 4 at 1.00 and then 10 at 1.50, 14 in total, and taking 6 leaves 8. B
// holds 5, all of it proposed, leaving 0. C holds 7 in WH02, and taking 2 leaves 5. The product
// gets 10 at 2.5, for an amount of 25.
void tst_prodin::threeMaterials_outFirstInFirstOut_productIn()
{
    m_rows->receive(kProdinMatA, kRaw, 4, 1.0, m_t0);
    m_rows->receive(kProdinMatA, kRaw, 10, 1.5, m_t0.addSecs(60));
    m_rows->receive(kProdinMatB, kRaw, 5, 2.0, m_t0.addSecs(120));
    m_rows->receive(kC, kFin, 7, 3.0, m_t0.addSecs(180)); // C lies in the finished-goods store

    QPointer<Tfrm_prodin> f = openNew();
    // The header warehouse comes from the product's item row, which init set to kFin.
    QCOMPARE(f->ds_qxh->FieldByName("WHVNO")->asString(), kFin);
    addLine(f, kProdinMatA, QStringLiteral("6"));
    addLine(f, kProdinMatB, QString()); // the whole stock proposed
    addLine(f, kC, QStringLiteral("2"));
    QCOMPARE(f->ds_qxl->RecordCount(), 3);
    // Once lines exist, the product can no longer be changed.
    QVERIFY(!f->Lookup_ITEMNOH->isEnabled());
    f->ds_qxl->Last();
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), kFin); // the stock row's own warehouse
    type_into(f->Edit_QTY, QStringLiteral("10"));
    type_into(f->Edit_UNITPRICE, QStringLiteral("2.5"));
    QCOMPARE(f->ds_qxh->FieldByName("AMOUNT")->asFloat(), 25.0);

    const QString keyNo = m_s.save(f);
    // save returns the document key, and the printed number is read back from prodh by that key.
    const QString number = m_s.scalar(QStringLiteral("select vtxno from prodh where keyno='%1'").arg(keyNo));
    QVERIFY2(number.startsWith(QLatin1String("PR")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,生产编号是 [ ") + number + QStringLiteral(" ] !"));
    QCOMPARE(m_rows->onHand(kProdinProduct, kFin), 10.0);
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 8.0);
    QCOMPARE(m_rows->onHand(kProdinMatB, kRaw), 0.0);
    QCOMPARE(m_rows->onHand(kC, kFin), 5.0);
    // A from its older layer first: 4 at 1.00, then 2 at 1.50
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from prodm where keyno='%1'").arg(keyNo)),
             QStringLiteral("4"));
    QCOMPARE(
        m_rows->number(
            QStringLiteral("select qty from prodm where keyno='%1' and iseq=1 and unitprice=1").arg(keyNo)),
        4.0);
    QCOMPARE(
        m_rows->number(
            QStringLiteral("select qty from prodm where keyno='%1' and iseq=1 and unitprice=1.5").arg(keyNo)),
        2.0);
    QCOMPARE(m_rows->number(QStringLiteral("select amount from prodh where keyno='%1'").arg(keyNo)), 25.0);

    // a stored document keeps its product; its quantity cannot fall below what was used of it
    m_rows->issue(QStringLiteral("D01"), {{kProdinProduct, 4}}, QStringLiteral("生产领料"),
                  QDate::currentDate(), kFin);
    QPointer<Tfrm_prodin> e = open_screen<Tfrm_prodin>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!e->Lookup_ITEMNOH->isEnabled());
    QCOMPARE(e->ds_qxh->FieldByName("USEQTY")->asFloat(), 4.0);
    m_s.boxes->clear();
    click(e->btn_detailnew);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产物品的已用数量大于0,不能新增用料了!"));
    click(e->btn_detaildel);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产物品的已用数量大于0,不能删除用料信息!"));
    type_into(e->Edit_QTY, QStringLiteral("3"));
    m_s.save(e);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产数量不能小于已用数量 !"));
}

// MAT-A has 14 in WH01 and 100 in WH02, and only the line warehouse's 14 counts. With 10 already
// on the document, 5 more gives 15 and is refused, while 4 gives exactly 14 and passes.
void tst_prodin::stockTest_perItemAndWarehouse_withRunningTotals()
{
    m_rows->receive(kProdinMatA, kRaw, 14, 1.0, m_t0);
    m_rows->receive(kProdinMatA, kFin, 100, 1.0, m_t0); // plenty of A elsewhere does not count
    QPointer<Tfrm_prodin> f = openNew();

    addLine(f, kProdinMatA, QStringLiteral("10"));
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), kRaw);
    click(f->btn_detailnew);
    QVERIFY(f->Lookup_ITEMNO->Pick(kProdinMatA));
    type_into(f->Edit_LQTY, QStringLiteral("5"));
    m_s.refuseLine(f, QStringLiteral("错误:物品编号[ MAT-A ]用料数量不能大于库存数量14"));
    type_into(f->Edit_LQTY, QStringLiteral("4"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());

    // Each case is opened as a new line, refused with its message, and then cancelled, so no line
    // is added.
    const struct
    {
        const char *item, *qty;
        QString message;
    } refused[] = {{"PROD-P", "1", QStringLiteral("错误:原料物品不能和生产物品相同 !")},
                   {"MAT-A", "-1", QStringLiteral("错误:用料数量不能小于 0 !")}};
    // The product is given stock and the list is read again, so that PROD-P can be picked at all
    // and the first case reaches the same-item check.
    m_rows->receive(kProdinProduct, kFin, 3, 1.0, m_t0);
    QTest::mouseClick(f->LookupLabel(QStringLiteral("ITEMNO")), Qt::LeftButton); // the stock list read again
    for (const auto &r : refused) {
        click(f->btn_detailnew);
        QVERIFY(f->Lookup_ITEMNO->Pick(QString::fromLatin1(r.item)));
        type_into(f->Edit_LQTY, QString::fromLatin1(r.qty));
        m_s.refuseLine(f, r.message);
        click(f->btn_detailcancel);
    }
    // Only the two accepted lines remain, 10 and 4.
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    // a deleted line gives its quantity back to what the document may still take
    f->ds_qxl->First();
    click(f->btn_detaildel);
    addLine(f, kProdinMatA, QStringLiteral("10"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 0.0);
    QCOMPARE(m_rows->onHand(kProdinMatA, kFin), 100.0);
}

// The header list shows number, name and warehouse, while the line list adds the available
// quantity because it has one row per item and warehouse.
void tst_prodin::stockList_titledAndTheRowPickedKept()
{
    m_rows->receive(kProdinMatA, kRaw, 14, 1.0, m_t0);
    m_rows->receive(kProdinMatA, kFin, 100, 1.0, m_t0);
    QPointer<Tfrm_prodin> f = openNew();
    QCOMPARE(lookup_titles(f->Lookup_ITEMNOH),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("名称"), QStringLiteral("仓库编号")}));
    QCOMPARE(lookup_titles(f->Lookup_ITEMNO),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("名称"), QStringLiteral("可用数量"),
                          QStringLiteral("仓库编号")}));

    // the item's second stock row clicked in the drop-down: its own warehouse and quantity, not the first's
    click(f->btn_detailnew);
    // The WH02 row must come after the WH01 row, so picking it shows that the clicked row, and not
    // the item's first row, fills the line.
    const int second = lookup_row(f->Lookup_ITEMNO, QStringLiteral("WHVNO"), kFin);
    QVERIFY(second > lookup_row(f->Lookup_ITEMNO, QStringLiteral("WHVNO"), kRaw));
    f->Lookup_ITEMNO->setCurrentIndex(second);
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), kProdinMatA);
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), kFin);
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 100.0);
    QCOMPARE(f->Lookup_ITEMNO->currentIndex(), second);
    // 60 of the 100 in WH02 leaves 40 there, and WH01 keeps its 14.
    type_into(f->Edit_LQTY, QStringLiteral("60"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    QCOMPARE(m_rows->onHand(kProdinMatA, kFin), 40.0);
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 14.0);
}

void tst_prodin::proposal_keepsFourDecimals()
{
    // An uneven quantity, used to show that the proposed line quantity is not rounded below four
    // decimals.
    m_rows->receive(kProdinMatA, kRaw, 2.4567, 1.0, m_t0);
    // With this function-key setting, AmountRight comes out false, as the next check confirms.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    QPointer<Tfrm_prodin> f = openNew();
    QVERIFY(!f->AmountRight && !f->P_AMT->isVisibleTo(f)); // without the amounts right no price panel
    addLine(f, kProdinMatA, QString());
    QVERIFY(!f->DetailShown());
    f->ds_qxl->First();
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 2.4567);
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 0.0);
    QCOMPARE(m_rows->onHand(kProdinProduct, kFin), 1.0);
}

// A material line of 0 and a product quantity of 0 are the clerk's to record: the document is stored and
// takes and books nothing for them.
void tst_prodin::zeroQuantities_areStored()
{
    // Worked numbers: A stays at 4, B goes from 5 to 3, and the product gets nothing on hand. Both
    // lines are still stored.
    m_rows->receive(kProdinMatA, kRaw, 4, 1.0, m_t0);
    m_rows->receive(kProdinMatB, kRaw, 5, 2.0, m_t0.addSecs(60));
    QPointer<Tfrm_prodin> f = openNew();
    addLine(f, kProdinMatA, QStringLiteral("0"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    addLine(f, kProdinMatB, QStringLiteral("2"));
    type_into(f->Edit_QTY, QStringLiteral("0"));
    const QString keyNo = m_s.save(f);
    QVERIFY2(m_s.boxes->last_text().startsWith(QStringLiteral("保存成功,生产编号是 [ PR")),
             qPrintable(m_s.boxes->last_text()));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from prodl where keyno='%1'").arg(keyNo)),
             QStringLiteral("2"));
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 4.0);
    QCOMPARE(m_rows->onHand(kProdinMatB, kRaw), 3.0);
    QCOMPARE(m_rows->onHand(kProdinProduct, kFin), 0.0);
}

// The refusals come in the order the screen tests them: no product for a new line, no product on
// save, a product without a warehouse, no lines, then a negative quantity. Nothing reaches prodh.
void tst_prodin::saveRefusals()
{
    m_rows->receive(kProdinMatA, kRaw, 5, 1.0, m_t0);
    // An item with no warehouse, used to set off the missing-warehouse refusal.
    m_rows->item(QStringLiteral("PROD-NOWH"), QStringLiteral("无仓产品"), QString());

    QPointer<Tfrm_prodin> f = openNew(QString());
    m_s.boxes->clear();
    click(f->btn_detailnew);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产的物品不能为空,请先输入生产物品 !"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产的物品不能为空 !"));

    QVERIFY(f->Lookup_ITEMNOH->Pick(QStringLiteral("PROD-NOWH")));
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产物品的仓库不能为空 !"));

    QVERIFY(f->Lookup_ITEMNOH->Pick(kProdinProduct));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产物料不能为空,下面的表格中至少要有一条数据 !"));
    addLine(f, kProdinMatA, QStringLiteral("2"));
    type_into(f->Edit_QTY, QStringLiteral("-1"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产数量不能小于 0 !"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from prodh")), QStringLiteral("0"));

    // stock taken by someone else meanwhile: the save tests the running totals again
    m_rows->issue(QStringLiteral("D01"), {{kProdinMatA, 4}});
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号[ MAT-A ]用料数量不能大于库存数量1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from prodh")), QStringLiteral("0"));
}

void tst_prodin::lockedMonth_refusesTheSave()
{
    m_rows->receive(kProdinMatA, kRaw, 5, 1.0, m_t0);
    // Locks the current business month in rv_period; update-or-insert matching tranyear also
    // covers a row that already exists.
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    QPointer<Tfrm_prodin> f = openNew();
    addLine(f, kProdinMatA, QStringLiteral("2"));
    type_into(f->Edit_QTY, QStringLiteral("1"));
    m_s.save(f);
    // Neither a document nor any stock movement is written while the month is locked.
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from prodh")), QStringLiteral("0"));
    QCOMPARE(m_rows->onHand(kProdinMatA, kRaw), 5.0);
}

QTEST_MAIN(tst_prodin)
#include "tst_prodin.moc"
