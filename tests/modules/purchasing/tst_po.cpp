/*
 * Drives the purchase-order screen Tfrm_po through its widgets against a database session, then
 * reads back what was stored. init starts the ScreenSession m_s before each test and cleanup stops
 * it after; tests open the screen with open_screen in new, edit or view mode, type and click as a
 * clerk would, and check the stored poh header and pol lines through m_s.scalar. m_s.boxes
 * collects the message boxes shown, so refusals are compared by their text. storeOrderWithReceipts
 * writes an order straight into the tables when a test needs lines that receipts have already
 * drawn on.
 */
#include "support/screen_fixture.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/client/request_errors.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/purchasing/po.h"
#include "dataaccess/document/document_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QtTest>

#include <memory>

class tst_po : public QObject
{
    Q_OBJECT
private slots:
    // A session that fails to start fails the test here, before any screen is opened.
    void init();
    // QtTest calls cleanup after every test function, whether it passed or failed.
    void cleanup();

    void newOrder_storesLinesTotalAndNumber();
    void lineChecks_refuseInOrder();
    void receivedLines_guardDeleteAndQuantity();
    void cancelLine_keepsCacheAndSumsInAgreement();
    void withoutAmountRight_amountsHiddenButStored();
    void failedSave_storesNothingAndKeepsTheNumber();
    void copyMode_isRefused();
    void receivedQuantity_readOnlyAndKeptBySave();
    void ctrlTab_withOpenLine_staysOnLinePage();
    void enterAfterQuantity_showsNewAmount();
    void vendorFoundByTypingTheStartOfItsName();
    void vendorName_onlyShownAcrossRefreshesModesAndTab();
    void captionClick_reloadsItsListOnlyWhileEnabled();

private:
    // Adds a line through the line editors: item, quantity and price typed, then OK.
    void addLine(Tfrm_po *f, const QString &item, const QString &qty, const QString &price);
    // Codes are taken from what the lookups list, so the tests need no particular vendor or item
    // in the database.
    QString vendorCode(Tfrm_po *f) const { return f->Lookup_VENDORID->itemText(0); }
    QString itemCode(Tfrm_po *f, int i = 0) const { return f->Lookup_ITEMNO->itemText(i); }
    // An order stored directly with one line per received quantity; its keyno.
    QString storeOrderWithReceipts(const QList<double> &received);

    // Shared by every test: its boxes, scalar, exec, owner and save calls appear throughout.
    ScreenSession m_s;
};

void tst_po::init()
{
    QVERIFY(m_s.start());
}

void tst_po::cleanup()
{
    m_s.stop<Tfrm_po>();
}

// The item must reach ds_qxl's ITEMNO as soon as it is typed; if OK leaves the line page open, the
// failure prints the last message box, which holds the refusal.
void tst_po::addLine(Tfrm_po *f, const QString &item, const QString &qty, const QString &price)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    type_into(f->Lookup_ITEMNO, item);
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), item);
    type_into(f->Edit_UNITQTY, qty);
    type_into(f->Edit_UNITPRICE, price);
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
}

QString tst_po::storeOrderWithReceipts(const QList<double> &received)
{
    // The key is "T" followed by the clock's milliseconds modulo 100000000, so calls made at
    // different milliseconds get different keys.
    const QString key = QStringLiteral("T%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString vendor =
        m_s.scalar(QStringLiteral("select first 1 vendorid from vendor order by vendorid"));
    const QString item = m_s.scalar(QStringLiteral("select first 1 itemno from qxitem order by itemno"));
    const QString unit = m_s.scalar(QStringLiteral("select unitvno from qxitem where itemno='%1'").arg(item));
    double sum = 0;
    for (int i = 0; i < received.size(); ++i) {
        // Each line orders 5 of the first item at 2, an AMOUNT of 10, with SOURCENO the key
        // followed by the line number; the received quantity is then written in fixed notation
        // with 5 decimals, e.g. 0.00005 as 0.00005.
        m_s.exec(
            QStringLiteral(
                "insert into pol (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, UNITQTY, UNITNO, QTY, USEQTY,"
                " UNITPRICE, AMOUNT, PRODDATE, SOURCENO, STATUS) values ('%1', %2, '%3', 'x', '%4', 5,"
                " '%4', 5, 0, 2, 10, current_date + 1, '%1%2', 'O')")
                .arg(key)
                .arg(i + 1)
                .arg(item, unit));
        // what receipts took of the line, as their postings record it
        m_s.owner((QStringLiteral("update pol set useqty=%1 where keyno='%2' and iseq=%3")
                       .arg(received.at(i), 0, 'f', 5)
                       .arg(key)
                       .arg(i + 1)));
        sum += 10;
    }
    // The header's DTLSUMAMT and ALLAMT are 10 per line with no other charges, so the screen opens
    // with its sums in agreement.
    m_s.exec(
        QStringLiteral(
            "insert into poh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT,"
            " ALLAMT, PAIDAMT, REMARK, STATUS) values ('%1', 'PO', 'PX%1', current_date, '%2', 'v', %3, 0,"
            " %3, 0, '', 'O')")
            .arg(key, vendor)
            .arg(sum));
    return key;
}

void tst_po::receivedQuantity_readOnlyAndKeptBySave()
{
    // One line of 5 with 2 already received.
    const QString keyNo = storeOrderWithReceipts({2.0});
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omEdit, keyNo);
    f->ds_qxl->First();
    click(f->btn_detailedit);
    // The received quantity can be changed neither in its editor nor through its field, even on a
    // line opened for editing.
    QVERIFY(f->Edit_USEQTY->isReadOnly());
    QVERIFY(f->ds_qxl->FieldByName("USEQTY")->ReadOnly());
    type_into(f->Edit_LREMARK, QStringLiteral("late"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // A receipt is stored against the line between opening and saving the order.
    m_s.owner((QStringLiteral("update pol set useqty=4 where keyno='%1'").arg(keyNo)));
    m_s.save(f);
    // The save keeps the 4 written behind the screen's back rather than the 2 it loaded, while the
    // remark typed on the line is stored.
    QCOMPARE(m_s.scalar(QStringLiteral("select useqty from pol where keyno='%1'").arg(keyNo)).toDouble(),
             4.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select remark from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("late"));
}

void tst_po::ctrlTab_withOpenLine_staysOnLinePage()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendorCode(f));
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    // Ctrl+Tab and Ctrl+Shift+Tab, each with Tab and Backtab, are the keys a tab widget switches
    // pages on; none of them leaves the open line page.
    for (auto modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // With no focused widget, the keys go to the item lookup instead.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : f->Lookup_ITEMNO;
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        QTest::keyClick(focused, Qt::Key_Backtab, modifiers);
        QVERIFY(f->DetailShown());
        f->PC_detail->setCurrentWidget(f->tabLIST); // nor from code other than the screen's commands
        QVERIFY(f->DetailShown());
    }
    // Only the line's cancel closes the page.
    click(f->btn_detailcancel);
    QVERIFY(!f->DetailShown());
}

void tst_po::enterAfterQuantity_showsNewAmount()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendorCode(f));
    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, itemCode(f));
    type_into(f->Edit_UNITPRICE, QStringLiteral("2.5"));
    type_into(f->Edit_UNITQTY, QStringLiteral("6")); // left with Enter
    // 6 at 2.5 is 15, set in both the field and the amount editor once the quantity is left.
    QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), 15.0);
    QCOMPARE(f->Edit_AMOUNT->value(), 15.0);
    QCOMPARE(f->Edit_UNITPRICE->text(), QStringLiteral("2.5")); // "#,##0.####"
    type_into(f->Edit_UNITPRICE, QStringLiteral("1.2345"));
    // 6 at 1.2345 is 7.407, stored rounded to the cent as 7.41, while the price text keeps all
    // four decimals.
    QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), 7.41);
    QCOMPARE(f->Edit_UNITPRICE->text(), QStringLiteral("1.2345"));
}

void tst_po::newOrder_storesLinesTotalAndNumber()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    QVERIFY(f->Lookup_VENDORID->isEnabled());
    type_into(f->Lookup_VENDORID, vendorCode(f));
    QVERIFY(!f->ds_qxh->FieldByName("VENDORCNAME")->asString().isEmpty());
    type_into(f->Edit_REMARK, QStringLiteral("first order"));

    // 10 at 5 plus 3 at 2.5 makes 50 + 7.5 = 57.5 across two lines.
    addLine(f, itemCode(f, 0), QStringLiteral("10"), QStringLiteral("5"));
    QVERIFY(!f->Lookup_VENDORID->isEnabled()); // the vendor is fixed once a line exists
    addLine(f, itemCode(f, 1), QStringLiteral("3"), QStringLiteral("2.5"));
    QCOMPARE(f->LastSeq(), 2);
    QCOMPARE(f->DetailSum(), 57.5);
    QCOMPARE(f->Edit_DTLSUMAMT->value(), 57.5);
    QCOMPARE(f->grid_detail->model()->rowCount(), 2);

    // m_s.save gives the stored order's key, which the queries below look up; the saved new
    // order's screen is gone or hidden afterwards.
    const QString keyNo = m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());

    const QString number = m_s.scalar(QStringLiteral("select vtxno from poh where keyno='%1'").arg(keyNo));
    QVERIFY2(number.startsWith(QLatin1String("PO")), qPrintable(number));
    // The save message names the number the order received, which begins with "PO".
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("保存成功,编号是 [ ") + number + QStringLiteral(" ] !"));
    QCOMPARE(m_s.scalar(QStringLiteral("select dtlsumamt from poh where keyno='%1'").arg(keyNo)).toDouble(),
             57.5);
    QCOMPARE(m_s.scalar(QStringLiteral("select remark from poh where keyno='%1'").arg(keyNo)),
             QStringLiteral("first order"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("2"));
    QCOMPARE(m_s.scalar(QStringLiteral("select sum(amount) from pol where keyno='%1'").arg(keyNo)).toDouble(),
             57.5);
    QCOMPARE(
        m_s.scalar(QStringLiteral("select qty from pol where keyno='%1' and iseq=2").arg(keyNo)).toDouble(),
        3.0);
    // every line carries its own source key
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select count(distinct sourceno) from pol where keyno='%1' and sourceno<>''")
                     .arg(keyNo)),
             QStringLiteral("2"));

    // editing keeps the number and changes the sum with the line
    QPointer<Tfrm_po> e = open_screen<Tfrm_po>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!e->Lookup_VENDORID->isEnabled());
    QCOMPARE(e->LastSeq(), 2);
    e->ds_qxl->First();
    click(e->btn_detailedit);
    // The first line becomes 4 at 5 = 20, so the sum falls to 20 + 7.5 = 27.5 while the number
    // stays.
    type_into(e->Edit_UNITQTY, QStringLiteral("4"));
    click(e->btn_detailok);
    m_s.boxes->clear();
    click(e->btn_ok);
    QCOMPARE(m_s.boxes->shown().size(), 1); // only the question: no number message when editing
    QCOMPARE(m_s.scalar(QStringLiteral("select vtxno from poh where keyno='%1'").arg(keyNo)), number);
    QCOMPARE(m_s.scalar(QStringLiteral("select dtlsumamt from poh where keyno='%1'").arg(keyNo)).toDouble(),
             27.5);
}

void tst_po::lineChecks_refuseInOrder()
{
    Tfrm_po *f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    // no vendor yet
    f->grid_detail->setFocus();
    // F2 on the grid before a vendor is picked is refused and opens no line page.
    press(f, Qt::Key_F2);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入供应商信息 !"));
    QVERIFY(!f->DetailShown());
    type_into(f->Lookup_VENDORID, vendorCode(f));

    click(f->btn_detailnew);
    // A new order's first line is numbered 1.
    QCOMPARE(f->Edit_ISEQ->text(), QStringLiteral("1"));
    const auto refusedWith = [&](const QString &message) { m_s.refuseLine(f, message); };
    // The line checks refuse in order: item, then PRODDATE before today, then a quantity not above
    // 0, then a price below 0; each refusal is met before the next field is filled.
    refusedWith(QStringLiteral("错误:物品信息不能为空 !"));
    type_into(f->Lookup_ITEMNO, itemCode(f));
    f->Edit_PRODDATE->setDate(QDate::currentDate().addDays(-1));
    refusedWith(QStringLiteral("错误:预计来货日期不能小于今天 !"));
    f->Edit_PRODDATE->setDate(QDate::currentDate()); // today is accepted
    refusedWith(QStringLiteral("错误:订单数量必须大于 0 !"));
    type_into(f->Edit_UNITQTY, QStringLiteral("2"));
    type_into(f->Edit_UNITPRICE, QStringLiteral("-1"));
    f->Edit_UNITPRICE->setFocus(); // back in the price, he confirms the line
    refusedWith(QStringLiteral("错误:单价不能小于 0 !"));
    QCOMPARE(QApplication::focusWidget(), f->Edit_UNITPRICE); // and types on where he was
    type_into(f->Edit_UNITPRICE, QStringLiteral("0"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), 0.0); // a free line has no amount

    // Esc on the lines page leaves; with the line page shown it is the line cancel.
    click(f->btn_detailnew);
    QCOMPARE(f->LastSeq(), 2);
    // btn_exitClick raises while a line is open, so the screen stays.
    QCOMPARE(raised_message([&] { f->btn_exitClick(); }), QStringLiteral("请先 确定 或 取消 明细操作 !"));
    QVERIFY(f->isVisible());
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->LastSeq(), 1); // a cancelled new line gives its number back
}

void tst_po::receivedLines_guardDeleteAndQuantity()
{
    // Two lines with 0.0002 and 0.00005 received, each worth 10, so the sum opens at 20.
    const QString keyNo = storeOrderWithReceipts({0.0002, 0.00005});
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omEdit, keyNo);
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
    QCOMPARE(f->DetailSum(), 20.0);

    f->ds_qxl->First();
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // The first line cannot be deleted while 0.0002 of it is received, and both lines remain.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:此物品的来货数量=0.0002 (等于0可删除),不能删除 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    click(f->btn_detailedit);
    // On a received line the item and price are disabled, and the quantity may not fall below what
    // was received: 0.0001 is refused, 0.0002 accepted.
    QVERIFY(!f->Lookup_ITEMNO->isEnabled());
    QVERIFY(!f->Edit_UNITPRICE->isEnabled());
    type_into(f->Edit_UNITQTY, QStringLiteral("0.0001"));
    m_s.boxes->clear();
    click(f->btn_detailok);
    QCOMPARE(
        m_s.boxes->last_text(),
        QStringLiteral("错误:转换成库存单位的数量(订单数量)不能小于来货数量,可能是单位转换设置不正确 !"));
    type_into(f->Edit_UNITQTY, QStringLiteral("0.0002"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());

    f->ds_qxl->Last();
    m_s.boxes->clear();
    // The second line's 0.00005 received does not stop its delete, whereas a goods-receipt line
    // with that much used refuses deletion.
    click(f->btn_detaildel);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    QCOMPARE(f->LastSeq(), 1);
    click(f->btn_ok);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
    // The kept line is 0.0002 at 2, an amount of 0.0004, which rounds to 0 at the cent, so the
    // stored sum is 0.
    QCOMPARE(m_s.scalar(QStringLiteral("select unitqty from pol where keyno='%1'").arg(keyNo)).toDouble(),
             0.0002);
    QCOMPARE(m_s.scalar(QStringLiteral("select dtlsumamt from poh where keyno='%1'").arg(keyNo)).toDouble(),
             0.0);
}

void tst_po::cancelLine_keepsCacheAndSumsInAgreement()
{
    // Two lines, nothing received on either.
    const QString keyNo = storeOrderWithReceipts({0, 0});
    Tfrm_po *f = open_screen<Tfrm_po>(Tfrm_zsimple::omEdit, keyNo);
    // delete both stored lines, then open a new one and cancel it: the deletes must survive
    f->ds_qxl->First();
    click(f->btn_detaildel);
    click(f->btn_detaildel);
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    QCOMPARE(f->DetailSum(), 0.0);
    click(f->btn_detailnew);
    click(f->btn_detailcancel);
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    addLine(f, itemCode(f), QStringLiteral("1"), QStringLiteral("7"));
    QCOMPARE(f->LastSeq(), 2); // the deleted first line leaves a gap
    // One new line of 1 at 7: the single stored line and the header sum both come to 7.
    click(f->btn_ok);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select sum(amount) from pol where keyno='%1'").arg(keyNo)).toDouble(),
             7.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select dtlsumamt from poh where keyno='%1'").arg(keyNo)).toDouble(),
             7.0);
}

void tst_po::withoutAmountRight_amountsHiddenButStored()
{
    // Under these rights the amount panels P_AMT and P_AMT1 are hidden, yet amounts are still
    // computed and stored.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    Tfrm_po *f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    QVERIFY(f->P_AMT->isHidden());
    QVERIFY(f->P_AMT1->isHidden());
    type_into(f->Lookup_VENDORID, vendorCode(f));
    // the price comes from the item when it is picked, out of sight
    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, itemCode(f));
    const double price = f->ds_qxl->FieldByName("UNITPRICE")->asFloat();
    type_into(f->Edit_UNITQTY, QStringLiteral("10"));
    click(f->btn_detailok);
    const QString keyNo = f->ds_qxh->FieldByName("KEYNO")->asString();
    click(f->btn_ok);
    QVERIFY(price > 0);
    // The stored line and the header sum both hold the item's price times 10, though no amount was
    // on view.
    QCOMPARE(m_s.scalar(QStringLiteral("select amount from pol where keyno='%1'").arg(keyNo)).toDouble(),
             price * 10);
    QCOMPARE(m_s.scalar(QStringLiteral("select dtlsumamt from poh where keyno='%1'").arg(keyNo)).toDouble(),
             price * 10);

    // With full rights back, a new screen shows both panels again.
    rvglobal1().setPgmFunkey(ScreenSession::allRights());
    Tfrm_po *g = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    QVERIFY(!g->P_AMT->isHidden());
    QVERIFY(!g->P_AMT1->isHidden());
}

void tst_po::failedSave_storesNothingAndKeepsTheNumber()
{
    // the database's owner adds a rule of its own; no workstation may change the schema
    QCOMPARE(m_s.owner(QStringLiteral("create exception TST_REFUSE 'second line refused'")), QString());
    QCOMPARE(m_s.owner(QStringLiteral("grant usage on exception TST_REFUSE to WOLAN")), QString());
    // The trigger refuses any pol row with ISEQ 2, so the save fails on the order's second line.
    QCOMPARE(m_s.owner(QStringLiteral("create trigger TST_POL_REFUSE for POL before insert as begin"
                                      " if (new.ISEQ = 2) then exception TST_REFUSE; end")),
             QString());
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_VENDORID, vendorCode(f));
    addLine(f, itemCode(f, 0), QStringLiteral("10"), QStringLiteral("5"));
    addLine(f, itemCode(f, 1), QStringLiteral("3"), QStringLiteral("2.5"));
    const QString keyNo = f->ds_qxh->FieldByName("KEYNO")->asString();

    m_s.boxes->clear();
    f->Edit_REMARK->setFocus();
    click(f->btn_ok);
    // After the failed save the screen stays open and enabled, focus returns to the remark, and
    // the box carries the trigger's text.
    QVERIFY(!f.isNull() && f->isVisible());
    QVERIFY(f->isEnabled());
    QCOMPARE(f->focusWidget(), f->Edit_REMARK); // the clerk types on where he was
    QVERIFY2(m_s.boxes->last_text().contains(QLatin1String("second line refused")),
             qPrintable(m_s.boxes->last_text()));
    // Neither header nor lines remain: the failed save stored nothing.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from poh where keyno='%1'").arg(keyNo)),
             QStringLiteral("0"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("0"));
    // The number drawn for the failed save stays on screen and is the one the next save stores,
    // once the trigger is dropped.
    const QString number = f->Edit_VTXNO->text();
    QVERIFY(number.startsWith(QLatin1String("PO")));

    QCOMPARE(m_s.owner(QStringLiteral("drop trigger TST_POL_REFUSE")), QString());
    click(f->btn_ok);
    QCOMPARE(m_s.scalar(QStringLiteral("select vtxno from poh where keyno='%1'").arg(keyNo)), number);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from pol where keyno='%1'").arg(keyNo)),
             QStringLiteral("2"));

    // the database keeps numbers unique even past the screen's own query, and the clerk is told in words
    const QString refused = raised_message([&] {
        // DUP1 reuses the saved number straight in the table, past the screen; the refusal is
        // compared with number_taken_message for that number.
        m_s.exec(QStringLiteral("insert into poh (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) values"
                                " ('DUP1', 'PO', '%1', current_date, 'O')")
                     .arg(number));
    });
    QCOMPARE(refused, number_taken_message(number, QStringLiteral("C")));
}

void tst_po::copyMode_isRefused()
{
    // The form is made but not opened, so Prepare_screen runs under omCopy.
    auto *f = make_form<Tfrm_po>();
    f->OpenMode = Tfrm_zsimple::omCopy;
    const QString message = raised_message([&] { f->Prepare_screen(); });
    // Deleted before the check, so a failing QVERIFY does not leave the form behind.
    delete f;
    QVERIFY(message.contains(QStringLiteral("不能复制")));
}

void tst_po::vendorFoundByTypingTheStartOfItsName()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    TDocLookup *box = f->Lookup_VENDORID;
    // every drop-down shows its columns under their titles; the vendors twenty rows at a time
    const auto titles = [](TDocLookup *lookup) {
        QStringList result;
        const QAbstractItemModel *rows = lookup->ListView()->model();
        for (int c = 0; c < rows->columnCount(); ++c)
            result << rows->headerData(c, Qt::Horizontal).toString();
        return result.join(QLatin1Char(','));
    };
    QCOMPARE(titles(box), QStringLiteral("供应商编号,供应商名称"));
    // The item list has eight columns, the last of them the price.
    QCOMPARE(titles(f->Lookup_ITEMNO),
             QStringLiteral("物品编号,物品名称,规格,仓库编号,仓库名称,单位编号,单位名称,进货单价"));
    QCOMPARE(f->Lookup_ITEMNO->ListView()->columnWidth(7), 1); // the price travels with the row, unseen
    // Column 2 shows the item's guige as stored in qxitem.
    QCOMPARE(f->Lookup_ITEMNO->ListView()->model()->index(0, 2).data().toString(),
             m_s.scalar(QStringLiteral("select guige from qxitem where itemno='%1'").arg(itemCode(f))));
    QCOMPARE(titles(f->Lookup_UNITNO), QStringLiteral("单位编号,中文名称,英文名称"));
    QCOMPARE(box->maxVisibleItems(), 20);
    // Before typing, at least three vendors are offered.
    QVERIFY(box->NarrowedCodes().size() >= 3);

    // The second vendor by code; typing the first two characters of its name is expected to leave
    // that vendor alone in the narrowed list.
    const QString code =
        m_s.scalar(QStringLiteral("select vendorid from vendor order by vendorid rows 2 to 2"));
    const QString name = m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(code));
    QVERIFY(name.size() > 2);
    box->setFocus();
    type_text(box, name.left(2));
    QCOMPARE(box->NarrowedCodes(), QStringList{code});
    QVERIFY(box->NarrowedView()->isVisible());
    QCOMPARE(f->ds_qxh->FieldByName("VENDORID")->asString(), QString()); // typing alone picks nothing
    // Return picks the narrowed vendor, filling VENDORID, the box text and the name, and closes
    // the narrowed list.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(f->ds_qxh->FieldByName("VENDORID")->asString(), code);
    QCOMPARE(box->currentText(), code);
    QCOMPARE(f->Edit_VENDORCNAME->text(), name);
    QVERIFY(!box->NarrowedView()->isVisible());
    QVERIFY(box->NarrowedCodes().size() >= 3); // the next drop-down offers every vendor again

    // a code typed in part narrows to the codes that start with it; a text nothing starts with keeps the
    // vendor already picked
    type_into(box, QStringLiteral("no such vendor"));
    QCOMPARE(f->ds_qxh->FieldByName("VENDORID")->asString(), code);
    QCOMPARE(box->currentText(), code);
}

void tst_po::vendorName_onlyShownAcrossRefreshesModesAndTab()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    QLineEdit *name = f->Edit_VENDORCNAME;
    // A field that only shows is read-only, not reached by Tab, and painted in scroll_bar_colour.
    const auto onlyShows = [&name](const char *when) {
        QVERIFY2(name->isReadOnly(), when);
        QVERIFY2(!(name->focusPolicy() & Qt::TabFocus), when);
        QVERIFY2(name->palette().color(QPalette::Base) == scroll_bar_colour(), when);
    };
    onlyShows("opened");
    const QString code = vendorCode(f);
    const QString vendorName =
        m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(code));
    QVERIFY(!vendorName.isEmpty());
    type_into(f->Lookup_VENDORID, code);
    QCOMPARE(name->text().trimmed(), vendorName);
    onlyShows("vendor picked");

    // Tab from the vendor code goes past the name: what is typed next lands elsewhere
    f->Lookup_VENDORID->setFocus();
    // The "2" typed next goes to whatever took focus; the name checks further on show it did not
    // reach the name.
    QTest::keyClick(f->Lookup_VENDORID->lineEdit(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));

    // a line added (the header through its states), the name's field link refreshed, and the name
    // clicked into and typed at
    addLine(f, itemCode(f), QStringLiteral("3"), QStringLiteral("4"));
    // After the name's field link is refreshed, the name must still only show.
    field_link_of(name)->refresh();
    onlyShows("after a line and a refresh");
    name->setFocus();
    // Clicking into the name and typing changes neither the editor nor the VENDORCNAME field.
    type_text(name, QStringLiteral("随便"));
    QTest::keyClicks(name, QStringLiteral("2"));
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(name->text().trimmed(), vendorName);
    QCOMPARE(f->ds_qxh->FieldByName("VENDORCNAME")->asString().trimmed(), vendorName);

    // The stored VENDORCNAME is the vendor's own name.
    const QString keyNo = m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select vendorcname from poh where keyno='%1'").arg(keyNo)),
             vendorName);

    // the stored order opened for editing and for viewing
    for (const int mode : {int(Tfrm_zsimple::omEdit), int(Tfrm_zsimple::omView)}) {
        QPointer<Tfrm_po> g = open_screen<Tfrm_po>(mode, keyNo);
        name = g->Edit_VENDORCNAME;
        onlyShows(mode == Tfrm_zsimple::omEdit ? "edit mode" : "view mode");
        if (mode == Tfrm_zsimple::omEdit) {
            g->ds_qxl->First();
            click(g->btn_detailedit);
            click(g->btn_detailcancel);
            onlyShows("edit mode after a line edit");
        }
        // Each screen is deleted before the next mode opens.
        delete g.data();
    }
}

void tst_po::captionClick_reloadsItsListOnlyWhileEnabled()
{
    QPointer<Tfrm_po> f = open_screen<Tfrm_po>(Tfrm_zsimple::omNew);
    // VLATE is inserted after the screen opened, so the vendor list it read lacks it.
    m_s.exec(
        QStringLiteral("insert into vendor (vendorid, cname, status) values ('VLATE', 'Late vendor', 'O')"));
    // the list was read when the screen opened; a disabled box's caption reads nothing
    QVERIFY(!f->Lookup_VENDORID->Pick(QStringLiteral("VLATE")));
    f->Lookup_VENDORID->setEnabled(false);
    // A caption click on the disabled box reloads nothing; once enabled, the same click reloads
    // the list, VLATE can be picked and its name fills the header.
    QTest::mouseClick(f->lbl_Vendor, Qt::LeftButton);
    QVERIFY(!f->Lookup_VENDORID->Pick(QStringLiteral("VLATE")));
    f->Lookup_VENDORID->setEnabled(true);
    QTest::mouseClick(f->lbl_Vendor, Qt::LeftButton);
    QVERIFY(f->Lookup_VENDORID->Pick(QStringLiteral("VLATE")));
    QCOMPARE(f->ds_qxh->FieldByName("VENDORCNAME")->asString(), QStringLiteral("Late vendor"));
    QCOMPARE(f->Edit_VENDORCNAME->text(), QStringLiteral("Late vendor"));
}

// QTEST_MAIN creates a QApplication, which the screen's widgets need.
QTEST_MAIN(tst_po)
#include "tst_po.moc"
