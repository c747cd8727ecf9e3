/*
 * Drives the stock-in receipt screen against a database, the way a clerk would. Each test stores
 * purchase orders directly through SQL, fills in and saves receipts by clicks and typing, and
 * works the modal order picker through import. It then checks the screen, the message boxes shown
 * and the rows a save leaves behind: received quantities on order lines, stock per warehouse,
 * warehouse layers, payables and document numbers. init starts the session before each test, and
 * cleanup stops it and closes any receipt screens left open. Several tests also change the
 * database behind the screen to reproduce locked months, numbers already taken and another
 * workstation's receipts.
 */
#include "support/screen_fixture.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/client/request_errors.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/purchasing/po.h"
#include "modules/purchasing/selpo.h"
#include "modules/purchasing/stockin.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Shown when the picker is confirmed with no order lines to import, both when a vendor has no
// orders and once every line has been received.
const QString kNoOrders = QStringLiteral("错误:没有可导入的订单数据 !");

} // namespace

class tst_stockin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void receivingAnOrderInFull_postsStockOrderAndPayable();
    void importedQuantity_canBeLoweredNeverRaised();
    void deletingALine_givesBackOrderAndStock();
    void typedLine_checksAndWarehouse();
    void pickerRefusal_takesNothing();
    void noOpenOrderLines_andNoVendor();
    void lockedMonth_refusesTheSave();
    void lockedMonth_storedReceiptCannotBeMovedOutOfIt();
    void sameOpenLineReceivedTwice_secondSaveRefusedAndStoresNothing();
    void drawnNumberTakenMeanwhile_clearMessageAndTheNextSaveDrawsAnother();
    void receiptAndOrder_tabDownAsTheyStand();

private:
    // An order of the vendor stored directly, one line per (item, quantity, price); the order lines'
    // SOURCENOs.
    QStringList storeOrder(const QString &vendor, const QList<std::tuple<QString, double, double>> &lines);
    // Presses 导入 and works the picker while it runs modally.
    void import(Tfrm_stockin *f, const std::function<void(Tfrm_SelPO *)> &work);
    // Imports every open line of the vendor into a new receipt and saves it; the receipt's keyno.
    QString receiveAll(const QString &vendor);
    // The rows clause picks the single (i+1)-th vendor by id, so vendor(0) and vendor(1) are two
    // different vendors.
    QString vendor(int i = 0)
    {
        return m_s.scalar(
            QStringLiteral("select vendorid from vendor order by vendorid rows %1 to %1").arg(i + 1));
    }
    QString item(int i = 0)
    {
        // Only items counted in PCS with WH01 as their default warehouse qualify, so the tests can
        // expect WH01 to be proposed and quantities to need no conversion.
        return m_s.scalar(
            QStringLiteral("select itemno from qxitem where unitvno='PCS' and whvno='WH01' order by itemno"
                           " rows %1 to %1")
                .arg(i + 1));
    }
    double onHand(const QString &itemNo, const QString &wh = QStringLiteral("WH01"))
    {
        // coalesce turns an item with no stock rows into 0 instead of an empty result.
        return m_s
            .scalar(QStringLiteral("select coalesce(sum(qty), 0) from whh where itemno='%1' and whvno='%2'")
                        .arg(itemNo, wh))
            .toDouble();
    }
    double received(const QString &poSource)
    {
        // The received quantity of one order line, looked up by the SOURCENO that storeOrder
        // returned for it.
        return m_s.scalar(QStringLiteral("select useqty from pol where sourceno='%1'").arg(poSource))
            .toDouble();
    }

    // Shared by every test and helper: the database connection, the message-box recorder and the
    // screen helpers.
    ScreenSession m_s;
};

void tst_stockin::init()
{
    QVERIFY(m_s.start());
}

void tst_stockin::cleanup()
{
    m_s.stop<Tfrm_stockin>();
}

QStringList tst_stockin::storeOrder(const QString &vendorId,
                                    const QList<std::tuple<QString, double, double>> &lines)
{
    // One generated key serves the order header, and each line draws its own key to use as
    // SOURCENO.
    const QString key = m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
    QStringList sources;
    double sum = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const auto &[itemNo, qty, price] = lines.at(i);
        const QString source = m_s.scalar(QStringLiteral("select tkeyno from genkeyno('genno')"));
        // Each line copies its name, spec and unit from the item, sets unit and stock quantity
        // alike, leaves nothing received, is due tomorrow and is open; for example, 10 at 2.5 is
        // stored with an amount of 25.
        m_s.exec(QStringLiteral(
                     "insert into pol (KEYNO, ISEQ, ITEMNO, ITEMCNAME, GUIGE, WHUNITNO, UNITQTY, UNITNO, QTY,"
                     " USEQTY, UNITPRICE, AMOUNT, PRODDATE, PICI, BUYUSER, SOURCENO, STATUS)"
                     " select '%1', %2, itemno, cname, guige, unitvno, %3, unitvno, %3, 0, %4, %5,"
                     " current_date + 1, 'B%2', 'Amy', '%6', 'O' from qxitem where itemno='%7'")
                     .arg(key)
                     .arg(i + 1)
                     .arg(qty)
                     .arg(price)
                     .arg(qty * price)
                     .arg(source, itemNo));
        sources << source;
        sum += qty * price;
    }
    // The header is stored open, with its detail total and overall total both equal to the sum of
    // the line amounts and nothing paid.
    m_s.exec(QStringLiteral(
                 "insert into poh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT,"
                 " ALLAMT, PAIDAMT, REMARK, STATUS) values ('%1', 'PO', 'P%1', current_date, '%2', 'v', %3,"
                 " 0, %3, 0, '', 'O')")
                 .arg(key, vendorId)
                 .arg(sum));
    return sources;
}

void tst_stockin::import(Tfrm_stockin *f, const std::function<void(Tfrm_SelPO *)> &work)
{
    // The picker loads its rows (a request that runs its own event loop) before it runs modally: wait for
    // it to be the modal window.
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    // The click below blocks inside the picker's modal loop, and this timer still fires in that
    // loop, which is the only way to reach the picker while it is running.
    connect(&poll, &QTimer::timeout, f, [&] {
        auto *picker = qobject_cast<Tfrm_SelPO *>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible() || ran)
            return;
        ran = true;
        poll.stop();
        work(picker);
        // If the work left the picker open, for example after a refused OK, it is closed here so
        // the click returns.
        if (picker->isVisible())
            picker->btn_exit->click();
    });
    poll.start();
    click(f->btn_DaoRu);
    poll.stop();
    // Fails when no picker ever became modal, for instance when the screen refused the import
    // first, so the helper cannot be used for such cases.
    QVERIFY(ran);
}

QString tst_stockin::receiveAll(const QString &vendorId)
{
    // Uses the first matching vendor's open lines in full, with no way to pick among them.
    Tfrm_stockin *f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendorId);
    import(f, [](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
});
// The key is read before saving, because after the save the screen may already be closed.
const QString keyNo = f->ds_qxh->FieldByName("KEYNO")->asString();
click(f->btn_ok);
return keyNo;
}

void tst_stockin::receivingAnOrderInFull_postsStockOrderAndPayable()
{
    const QString itemNo = item();
    const QStringList po = storeOrder(vendor(), {{itemNo, 10, 2.5}});
    QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendor());

    int offered = -1;
    import(f, [&](Tfrm_SelPO *p) {
        // The picker lists the order's open lines, so the single stored line shows as one row.
        offered = p->SelTable->RecordCount();
    p->btn_selAll->click();
    p->btn_ok->click();
});
QCOMPARE(offered, 1);
QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 1"));
QCOMPARE(f->LastSeq(), 1);
QCOMPARE(f->DetailSum(), 25.0);
// 10 pieces at 2.5 give 25 for both the line total and the receipt total.
QCOMPARE(f->Edit_ALLAMT->value(), 25.0);
QCOMPARE(f->ds_qxl->RecordCount(), 1);
QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 10.0);
QCOMPARE(f->ds_qxl->FieldByName("POSOURCENO")->asString(), po.at(0));
// The warehouse comes from the item's default, because an order line carries none.
QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("WH01"));
QVERIFY(!f->Lookup_VENDORID->isEnabled()); // the vendor is fixed once a line exists

// the same order line goes into a receipt once
m_s.boxes->clear();
    import(f, [&](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
    });
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 0"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    QCOMPARE(f->LastSeq(), 1);
    QCOMPARE(f->DetailSum(), 25.0);

    // Saving may close the screen, so f is read only through the QPointer and checked for null.
    const QString keyNo = m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    const QString number =
        m_s.scalar(QStringLiteral("select vtxno from stockinh where keyno='%1'").arg(keyNo));
    // The drawn number carries the SI prefix, and the success message repeats it.
    QVERIFY2(number.startsWith(QLatin1String("SI")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,进货编号是 [ ") + number + QStringLiteral(" ] !"));

    // The order line now shows 10 received, and the item holds 10 in WH01.
    QCOMPARE(received(po.at(0)), 10.0);
    QCOMPARE(onHand(itemNo), 10.0);
    // The receipt line's SOURCENO equals the key of the warehouse layer the save creates, and that
    // layer holds the 10 received.
    const QString layerKey =
        m_s.scalar(QStringLiteral("select whlkeyno from stockinl where keyno='%1'").arg(keyNo));
    QCOMPARE(m_s.scalar(QStringLiteral("select sourceno from stockinl where keyno='%1'").arg(keyNo)),
             layerKey);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from whm where itemno='%1'").arg(itemNo)),
             QStringLiteral("1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select inqty from whm where keyno='%1'").arg(layerKey)).toDouble(),
             10.0);
    // Exactly one payable is raised from SI documents, for the receipt total of 25.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from aph where sourceno starting with 'SI'")),
             QStringLiteral("1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select amount from aph where sourceno='%1'").arg(number)).toDouble(),
             25.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select allamt from stockinh where keyno='%1'").arg(keyNo)).toDouble(),
             25.0);

    // nothing of the order is left open
    QPointer<Tfrm_stockin> e = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
    m_s.boxes->clear();
    int left = -1;
    import(e, [&](Tfrm_SelPO *p) {
        left = p->SelTable->RecordCount();
    p->btn_ok->click();
    });
    QCOMPARE(left, 0);
    QCOMPARE(m_s.boxes->last_text(), kNoOrders);
    QCOMPARE(e->LastSeq(), 1);
    QCOMPARE(e->DetailSum(), 25.0);

    // cancelling the receipt (the list's status change) takes it out of stock; restoring books it again
    e->close();
    // Only the header status is changed here, yet received quantity and stock follow it, so the
    // database itself reverses and rebooks the receipt.
    m_s.exec(QStringLiteral("update stockinh set status='X' where keyno='%1'").arg(keyNo));
    QCOMPARE(received(po.at(0)), 0.0);
    QCOMPARE(onHand(itemNo), 0.0);
    m_s.exec(QStringLiteral("update stockinh set status='O' where keyno='%1'").arg(keyNo));
    QCOMPARE(received(po.at(0)), 10.0);
    QCOMPARE(onHand(itemNo), 10.0);

    // a stored receipt shown for viewing offers no import
    Tfrm_stockin *v = open_screen<Tfrm_stockin>(Tfrm_zsimple::omView, keyNo);
    // In view mode neither the import nor the new-line button can be used.
    QVERIFY(!v->btn_DaoRu->isEnabled());
    QVERIFY(!v->btn_detailnew->isEnabled());
    }

    void tst_stockin::importedQuantity_canBeLoweredNeverRaised()
    {
        const QString itemNo = item();
        const QStringList po = storeOrder(vendor(), {{itemNo, 10, 2}});
        const QString keyNo = receiveAll(vendor());
        QCOMPARE(received(po.at(0)), 10.0);

        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
        click(f->btn_detailedit);
        // An imported line keeps the item and warehouse of its order line; only fields such as the
        // quantity stay open to change.
        QVERIFY(!f->Lookup_ITEMNO->isEnabled());
        QVERIFY(!f->Lookup_WHVNO->isEnabled());
        type_into(f->Edit_UNITQTY, QStringLiteral("10.5"));
        m_s.boxes->clear();
        click(f->btn_detailok);
        // Raising the quantity above the imported 10 is refused, and the message names the maximum
        // with two places.
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("错误:从订单中导入的数量不能改大,只能改小,最大数量=10.00 !"));
        type_into(f->Edit_UNITQTY, QStringLiteral("8"));
        click(f->btn_detailok);
        QVERIFY(!f->DetailShown());
        // Lowered to 8 at 2 each, the line and the receipt come to 16.
        QCOMPARE(f->DetailSum(), 16.0);

        // the lowered quantity is the new limit
        click(f->btn_detailedit);
        type_into(f->Edit_UNITQTY, QStringLiteral("9"));
        m_s.boxes->clear();
        click(f->btn_detailok);
        // The limit follows the last accepted quantity, 8, not the ordered 10.
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("错误:从订单中导入的数量不能改大,只能改小,最大数量=8.00 !"));
        click(f->btn_detailcancel);
        click(f->btn_ok);
        // Saving books the lowered quantity both on the order line and in stock.
        QCOMPARE(received(po.at(0)), 8.0);
        QCOMPARE(onHand(itemNo), 8.0);
        QCOMPARE(
            m_s.scalar(QStringLiteral("select allamt from stockinh where keyno='%1'").arg(keyNo)).toDouble(),
            16.0);

        // and stays the limit once stored
        QPointer<Tfrm_stockin> g = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
        click(g->btn_detailedit);
        type_into(g->Edit_UNITQTY, QStringLiteral("8.5"));
        m_s.boxes->clear();
        click(g->btn_detailok);
        // Reopened from the database, the stored 8 is still the maximum.
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("错误:从订单中导入的数量不能改大,只能改小,最大数量=8.00 !"));
    }

    void tst_stockin::deletingALine_givesBackOrderAndStock()
    {
        const QString itemNo = item();
        const QString usedItem = item(1);
        const QStringList po = storeOrder(vendor(), {{itemNo, 10, 2}, {usedItem, 4, 1}});
        const QString keyNo = receiveAll(vendor());
        QCOMPARE(received(po.at(0)), 10.0);
        QCOMPARE(onHand(usedItem), 4.0);

        // a trace of the second line's stock went out with a later document (the database keeps four
        // places; a used quantity below the tolerance is refused too, see the rules test)
        const QString usedLayer =
            m_s.scalar(QStringLiteral("select whlkeyno from stockinl where keyno='%1' and itemno='%2'")
                           .arg(keyNo, usedItem));
        // A tiny used quantity on the second line's layer is enough to block deleting that line.
        QCOMPARE(m_s.owner(QStringLiteral("update whm set useqty=0.0001 where keyno='%1'").arg(usedLayer)),
                 QString());
        m_s.exec(QStringLiteral("update stockinl set remark='used' where whlkeyno='%1'").arg(usedLayer));

        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
        QCOMPARE(f->ds_qxl->RecordCount(), 2);
        QVERIFY(f->ds_qxl->Locate(QStringLiteral("ITEMNO"), usedItem));
        m_s.boxes->clear();
        click(f->btn_detaildel);
        // The refusal names the used quantity with its four places, and both lines stay.
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("错误:此物品的已用数量=0.0001 (等于0可删除),不能删除 !"));
        QCOMPARE(f->ds_qxl->RecordCount(), 2);

        QVERIFY(f->ds_qxl->Locate(QStringLiteral("ITEMNO"), itemNo));
        click(f->btn_detaildel);
        // Deleting the unused line leaves only the other one: 4 at 1 gives a sum of 4.
        QCOMPARE(f->ds_qxl->RecordCount(), 1);
        QCOMPARE(f->DetailSum(), 4.0);
        click(f->btn_ok);

        // The save gives back the deleted line's quantity on the order, removes its stock and its
        // warehouse layer, and leaves the used line's 4 untouched.
        QCOMPARE(received(po.at(0)), 0.0);
        QCOMPARE(onHand(itemNo), 0.0);
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from whm where itemno='%1'").arg(itemNo)),
                 QStringLiteral("0"));
        QCOMPARE(onHand(usedItem), 4.0);
        const QString number =
            m_s.scalar(QStringLiteral("select vtxno from stockinh where keyno='%1'").arg(keyNo));
        // The payable follows the new receipt total of 4.
        QCOMPARE(
            m_s.scalar(QStringLiteral("select amount from aph where sourceno='%1'").arg(number)).toDouble(),
            4.0);

        // the order line is open again and can be received anew
        Tfrm_stockin *g = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
        m_s.boxes->clear();
    import(g, [](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
    });
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 1"));
    QCOMPARE(g->LastSeq(), 3);
    }

    void tst_stockin::typedLine_checksAndWarehouse()
    {
        const QString itemNo = item();
        Tfrm_stockin *f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        click(f->btn_detailnew);
        // A line cannot be started before a vendor is chosen, and no line page opens.
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入供应商信息 !"));
        QVERIFY(!f->DetailShown());
        type_into(f->Lookup_VENDORID, vendor());

        click(f->btn_detailnew);
        // A new line proposes today as the production date and 3650 days later as the end date.
        QCOMPARE(f->Edit_PRODDATE->date(), QDate::currentDate());
        QCOMPARE(f->Edit_ENDDATE->date(), QDate::currentDate().addDays(3650));
        // Each call presses the line's OK and expects this message as the refusal, so the calls
        // below walk through the line rules in order.
        const auto refusedWith = [&](const QString &message) { m_s.refuseLine(f, message); };
        refusedWith(QStringLiteral("错误:物品信息不能为空 !"));
        type_into(f->Lookup_ITEMNO, itemNo);
        QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("WH01")); // proposed by the item
        // A warehouse chosen by hand replaces the item's proposal, and its name fills in with it.
        type_into(f->Lookup_WHVNO, QStringLiteral("WH02"));
        QCOMPARE(f->ds_qxl->FieldByName("WHCNAME")->asString(), QStringLiteral("成品仓"));
        f->Edit_PRODDATE->setDate(QDate::currentDate().addDays(1));
        refusedWith(QStringLiteral("错误:生产日期不能大于今天 !"));
        f->Edit_PRODDATE->setDate(QDate::currentDate());
        f->Edit_ENDDATE->setDate(QDate::currentDate());
        refusedWith(QStringLiteral("错误:有效期至(日期)应大于今天 !"));
        f->Edit_ENDDATE->setDate(QDate::currentDate().addDays(1));
        // Once the dates are valid, the missing quantity is what remains to be refused.
        refusedWith(QStringLiteral("错误:进货数量必须大于 0 !"));
        type_into(f->Edit_UNITQTY, QStringLiteral("6"));
        type_into(f->Edit_UNITPRICE, QStringLiteral("1.5"));
        click(f->btn_detailok);
        QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        // 6 at 1.5 gives 9, and a typed line has no order line behind it.
        QCOMPARE(f->DetailSum(), 9.0);
        QVERIFY(f->ds_qxl->FieldByName("POSOURCENO")->asString().isEmpty());

        const QString keyNo = f->ds_qxh->FieldByName("KEYNO")->asString();
        click(f->btn_ok);
        // The stock goes to the chosen WH02, not to the item's WH01.
        QCOMPARE(onHand(itemNo, QStringLiteral("WH02")), 6.0);
        QCOMPARE(onHand(itemNo, QStringLiteral("WH01")), 0.0);
        // A typed line also gets a warehouse layer, whose key is its SOURCENO, and its dates are
        // stored as typed.
        QCOMPARE(
            m_s.scalar(QStringLiteral("select count(*) from stockinl where keyno='%1' and whlkeyno=sourceno"
                                      " and whlkeyno<>''")
                           .arg(keyNo)),
            QStringLiteral("1"));
        QCOMPARE(m_s.scalar(
                     QStringLiteral("select count(*) from stockinl where keyno='%1' and cast(enddate as date)"
                                    "=current_date + 1 and cast(proddate as date)=current_date")
                         .arg(keyNo)),
                 QStringLiteral("1"));
    }

    void tst_stockin::pickerRefusal_takesNothing()
    {
        // the second item has no default warehouse: its order line cannot become a receipt line
        const QString good = item();
        const QString homeless = item(1);
        // With its default warehouse cleared, the second item's order line cannot become a receipt
        // line.
        m_s.exec(QStringLiteral("update qxitem set whvno='' where itemno='%1'").arg(homeless));
        storeOrder(vendor(), {{good, 5, 1}, {homeless, 3, 1}});

        Tfrm_stockin *f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        type_into(f->Lookup_VENDORID, vendor());
        QStringList messages;
        bool stayedOpen = false;
    import(f, [&](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    // Messages are recorded only from the OK on, so the list holds just what that press showed.
    m_s.boxes->clear();
    p->btn_ok->click();
    for (const auto &shown : m_s.boxes->shown())
        messages << shown.text;
    stayedOpen = p->isVisible();
    });
    // The count message reports no lines added before the warehouse refusal, so the selection is
    // taken all or nothing.
    QCOMPARE(messages,
             (QStringList{QStringLiteral("新增记录 = 0"), QStringLiteral("错误:仓库编号不能为空 !")}));
    // The picker stays open after the refusal, and import closes it afterwards.
    QVERIFY(stayedOpen);
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    QCOMPARE(f->LastSeq(), 0);
    QCOMPARE(f->DetailSum(), 0.0);

    // the good line alone goes over
    import(f, [&](Tfrm_SelPO *p) {
        // After moving to the good item's row, a click on that row's cell marks it, so only this
        // line is confirmed.
        QVERIFY(p->SelTable->Locate(QStringLiteral("itemno"), good));
    p->grid_SelItemCellClick(1);
    p->btn_ok->click();
    });
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    QCOMPARE(f->LastSeq(), 1);
    QCOMPARE(f->DetailSum(), 5.0);
    }

    void tst_stockin::noOpenOrderLines_andNoVendor()
    {
        storeOrder(vendor(0), {{item(), 5, 1}});
        Tfrm_stockin *f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        m_s.boxes->clear();
        // import is not used here: without a vendor the screen refuses before any picker opens.
        click(f->btn_DaoRu);
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入供应商信息 !"));

        // another vendor's orders are not offered
        type_into(f->Lookup_VENDORID, vendor(1));
        int offered = -1;
        bool stayedOpen = false;
        QString result;
        m_s.boxes->clear();
    import(f, [&](Tfrm_SelPO *p) {
        offered = p->SelTable->RecordCount();
    p->btn_ok->click();
    stayedOpen = p->isVisible();
    p->btn_exit->click();
    // Closing the picker with its exit button leaves CANCEL as its result.
    result = p->SelResult;
    });
    QCOMPARE(offered, 0);
    QCOMPARE(m_s.boxes->last_text(), kNoOrders);
    QVERIFY(stayedOpen);
    QCOMPARE(result, QStringLiteral("CANCEL"));
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    QCOMPARE(f->LastSeq(), 0);
    }

    void tst_stockin::lockedMonth_refusesTheSave()
    {
        const QString itemNo = item();
        storeOrder(vendor(), {{itemNo, 5, 1}});
        // The business month of today is marked locked, whether or not a row for it already
        // exists.
        m_s.exec(
            QStringLiteral(
                "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
                .arg(business_month_text(QDate::currentDate())));
        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        type_into(f->Lookup_VENDORID, vendor());
    import(f, [](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
    });
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    m_s.boxes->clear();
    click(f->btn_ok);
    // The save is refused with the locked-month message; the screen stays open, and neither a
    // receipt nor stock is stored.
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    QVERIFY(!f.isNull() && f->isVisible());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from stockinh")), QStringLiteral("0"));
    QCOMPARE(onHand(itemNo), 0.0);
    // The empty number shows that the month check runs before a document number is drawn.
    QVERIFY(f->Edit_VTXNO->text().isEmpty()); // refused before a number was drawn

    // unlocked, the same receipt saves
    m_s.exec(QStringLiteral("update rv_period set islocked='N' where tranyear='%1'")
                 .arg(business_month_text(QDate::currentDate())));
    // After unlocking, the same open screen saves without being filled in again.
    click(f->btn_ok);
    QCOMPARE(onHand(itemNo), 5.0);
    }

    // A receipt stored in a month locked since cannot leave it by a new date: the screen refuses with its own
    // message before the database would.
    void tst_stockin::lockedMonth_storedReceiptCannotBeMovedOutOfIt()
    {
        storeOrder(vendor(), {{item(), 5, 1}});
        const QString keyNo = receiveAll(vendor());
        m_s.exec(
            QStringLiteral(
                "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
                .arg(business_month_text(QDate::currentDate())));
        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
        // Forty days ahead always falls in a later month, so the receipt would leave the locked
        // one.
        f->Edit_BOOKDATE->setDate(QDate::currentDate().addDays(40));
        m_s.boxes->clear();
        click(f->btn_ok);
        // The message names the month being left, and the stored booking date is still today.
        QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
        QVERIFY(!f.isNull() && f->isVisible());
        QCOMPARE(m_s.scalar(QStringLiteral(
                                "select count(*) from stockinh where keyno='%1' and cast(bookdate as date) ="
                                " current_date")
                                .arg(keyNo)),
                 QStringLiteral("1"));
    }

    // A counter put back below a number another workstation then stored: the save that draws that number is
    // told so in words, stores nothing, and saved again draws the next number.
    void tst_stockin::drawnNumberTakenMeanwhile_clearMessageAndTheNextSaveDrawsAnother()
    {
        const QString itemNo = item();
        storeOrder(vendor(), {{itemNo, 5, 1}});
        // Drawing a number here uses up today's next SI number, the same call the save makes.
        const QString taken = m_s.scalar(
            QStringLiteral("select odocno from SP_GETNEWDOCNO('STOCKIN', current_timestamp, 'SI')"));
        QVERIFY(taken.startsWith(QLatin1String("SI")));
        // Today's SI counter is set back by one, so the next save draws the number that was just
        // taken.
        m_s.exec(QStringLiteral(
            "update rv_seq set num = num - 1 where prefixid = 'SI' and yearno = extract(year from "
            "current_date) and monthno = extract(month from current_date) and dayno = extract(day "
            "from current_date)"));
        // A receipt stored under the taken number stands for the one the other workstation saved.
        m_s.exec(QStringLiteral(
                     "insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT,"
                     " PAIDAMT, REMARK, STATUS) values ('TAKEN1', 'SI', '%1', current_date, '%2', 'v', 0, 0,"
                     " '', 'O')")
                     .arg(taken, vendor()));

        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        type_into(f->Lookup_VENDORID, vendor());
    import(f, [](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
    });
    m_s.boxes->clear();
    click(f->btn_ok);
    // The first save draws the taken number and is refused with a message naming it; nothing is
    // stored.
    QCOMPARE(m_s.boxes->last_text(), number_taken_message(taken, QStringLiteral("C")));
    QVERIFY(!f.isNull() && f->isVisible());
    QCOMPARE(onHand(itemNo), 0.0);

    // The refused save still moved the counter forward, so pressing OK again draws a new number
    // and succeeds.
    click(f->btn_ok);
    QCOMPARE(onHand(itemNo), 5.0);
    const QString stored = m_s.scalar(QStringLiteral("select vtxno from stockinh where keyno <> 'TAKEN1'"));
    // The stored number is the only one besides TAKEN1 and sorts after the taken one.
    QVERIFY2(stored.startsWith(QLatin1String("SI")) && stored > taken, qPrintable(stored));
    }

    void tst_stockin::sameOpenLineReceivedTwice_secondSaveRefusedAndStoresNothing()
    {
        const QString v = vendor(0);
        const QString itemNo = item(0);
        const QStringList sources = storeOrder(v, {{itemNo, 10.0, 3.0}});
        // Stock before the test, so only the change made by the receipts is checked.
        const double stockBefore = onHand(itemNo);

        // This workstation imports the open line into a new receipt ...
        QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew);
        type_into(f->Lookup_VENDORID, v);
    import(f, [](Tfrm_SelPO *p) {
        p->btn_selAll->click();
    p->btn_ok->click();
    });
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    const QString keyNo = f->ds_qxh->FieldByName("KEYNO")->asString();

    // ... while another one, on its own connection, receives the same line in full and commits first.
    QSqlDatabase other = m_s.fx->db.connection(QStringLiteral("other workstation"));
    QVERIFY(other.transaction());
    TESTDB_EXEC(
        other, QStringLiteral("insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME,"
                              " DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, REMARK, STATUS) values ('OTHER1', 'SI',"
                              " 'SIOTHER1', current_date, '%1', 'v', 30, 0, 30, 0, '', 'O')")
                   .arg(v));
    TESTDB_EXEC(other, QStringLiteral(
                           "insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHCNAME, WHUNITNO,"
                           " UNITNO, UNITQTY, QTY, UNITPRICE, AMOUNT, PRODDATE, ENDDATE, POVTXNO, POSOURCENO)"
                           " select 'OTHER1', 1, l.itemno, l.itemcname, i.whvno, i.whcname, l.whunitno,"
                           " l.whunitno, 10, 10, 3, 30, current_date, current_date + 3650, h.vtxno,"
                           " l.sourceno from pol l join poh h on h.keyno=l.keyno join qxitem i on"
                           " i.itemno=l.itemno where l.sourceno='%1'")
                           .arg(sources.first()));
    QVERIFY(other.commit());
    // The committed receipt already books the line as fully received.
    QCOMPARE(received(sources.first()), 10.0);

    m_s.boxes->clear();
    click(f->btn_ok);
    // The save is refused with a message about the received quantity, the line having no open
    // quantity left.
    QVERIFY2(m_s.boxes->last_text().contains(QStringLiteral("来货数量")), qPrintable(m_s.boxes->last_text()));
    QVERIFY(!f.isNull() && f->isVisible()); // the clerk's receipt stays on the screen
    // Neither header nor lines of the clerk's receipt are stored, and the order line and stock
    // show only the other receipt's 10.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from stockinh where keyno='%1'").arg(keyNo)),
             QStringLiteral("0"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from stockinl where keyno='%1'").arg(keyNo)),
             QStringLiteral("0"));
    QCOMPARE(received(sources.first()), 10.0);
    QCOMPARE(onHand(itemNo), stockBefore + 10.0);
    }

    void tst_stockin::receiptAndOrder_tabDownAsTheyStand()
    {
        // The clerk types a receipt or an order from the top down with Tab: the header, then on the line
        // page the item, the warehouse under it, and the dates side by side, the price last.
        struct Page
        {
            // The screen name, used to label the widgets in the comparison output.
            const char *screen;
            // Opens a new document of this screen.
            std::function<Tfrm_docvendoritem *()> open;
            // The widgets expected, in order, when tabbing from the item on the line page.
            std::function<QList<QWidget *>(Tfrm_docvendoritem *)> lines;
        };
        const QList<Page> pages = {
            {"STOCKIN", [] { return open_screen<Tfrm_stockin>(Tfrm_zsimple::omNew); },
             [](Tfrm_docvendoritem *d) {
                 // Only the stock-in page has its own warehouse field, between the item and the
                 // batch, which the order page lacks.
                 auto *f = static_cast<Tfrm_stockin *>(d);
                 return QList<QWidget *>{f->Lookup_WHVNO,  f->Edit_PICI,      f->Edit_UNITQTY,
                                         f->Edit_PRODDATE, f->Edit_ENDDATE,   f->Edit_BUYUSER,
                                         f->Edit_LREMARK,  f->Edit_UNITPRICE, f->btn_detailok};
             }},
            {"PO", [] { return open_screen<Tfrm_po>(Tfrm_zsimple::omNew); },
             [](Tfrm_docvendoritem *f) {
                 return QList<QWidget *>{f->Edit_PICI,    f->Edit_UNITQTY, f->Edit_PRODDATE,
                                         f->Edit_BUYUSER, f->Edit_LREMARK, f->Edit_UNITPRICE,
                                         f->btn_detailok};
             }},
        };
        for (const Page &page : pages) {
            QPointer<Tfrm_docvendoritem> f = page.open();
            QVERIFY2(f, page.screen);
            const QList<QWidget *> header{f->Lookup_VENDORID, f->Edit_REMARK};
            // The names of the widgets reached by tabbing from the booking date, as many as
            // expected, are compared with the header list.
            QCOMPARE(tab_names(page.screen, tabs_from(f->Edit_BOOKDATE, int(header.size()))),
                     tab_names(page.screen, header));
            type_into(f->Lookup_VENDORID, vendor());
            // The line page opens only once a vendor has been typed.
            click(f->btn_detailnew);
            QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            const QList<QWidget *> lines = page.lines(f);
            // The same tab check runs on the line page, starting from the item.
            QCOMPARE(tab_names(page.screen, tabs_from(f->Lookup_ITEMNO, int(lines.size()))),
                     tab_names(page.screen, lines));
            click(f->btn_detailcancel);
            f->close();
            // Each screen is deleted before the next is opened, so the pages do not carry over
            // between screens.
            delete f;
        }
    }

    // The screens are widgets, so unlike the rules test this one needs a full application.
    QTEST_MAIN(tst_stockin)
#include "tst_stockin.moc"
