/*
 * Drives the delivery screen, and the sales order screen where the two meet, against a live server
 * session, checking both what a clerk sees and what the database stores. Every case starts a fresh
 * session in init and stops it in cleanup. Stock comes only from SalesTestData::receive layers
 * made at the start of each case, so each quantity check traces back to those receipts. The
 * helpers newDelivery, addLine and storeOrder play a clerk's steps. Results are read from the
 * window's tally, datasets and widgets, from direct SQL on saleh, salel, salem, whm, arh and sol,
 * and from the message text the session's handler captured.
 */
#include "sales_test_data.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/sales/sale.h"
#include "modules/sales/sales_documents_rules.h"
#include "modules/sales/selso.h"
#include "modules/sales/so.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Each private slot is one Qt Test case, run in declaration order with init before it and cleanup
// after it.
class tst_sale : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linesOfOneItemAreTestedTogether_deleteGivesBack();
    void deliveryAcrossLayers_deductionViewAndReceivable();
    void pickedStockRow_fixesWarehouse_andQueryAllQty();
    void stockRowLookup_textClearedOnFocus_lineKeepsItsPick();
    void stockRowLookup_typedItemCodeAndTab_picksItsRowOrSaysItIsUnknown();
    void stockRowLookup_itemWithoutStock_saidSo_textKept();
    void pickedStockRow_tabGoesToTheQuantity_proposesWhatTheWindowLeaves();
    void importFromSalesOrder_tickRulesAndOnce();
    void confirmedLine_keepsItemAndQuantity();
    void saveTestsTheStockAgain_andTheDatabaseRefusesOverselling();
    void lockedMonth_refusesTheSave();
    void lockedMonth_storedDeliveryCannotBeMovedOutOfIt();
    void registry_opensTheDelivery();
    void tabFromQuantity_goesDownThePage();

private:
    // A new delivery for the first customer.
    Tfrm_sale *newDelivery();
    // A new line picked from the stock row of itemNo in WH01 with quantity qty typed; line OK pressed.
    void addLine(Tfrm_sale *f, const QString &itemNo, double qty, double price = 0);
    // A sales order of the first customer for qty of itemNo at price, stored through its screen; the
    // order line's SOURCENO.
    QString storeOrder(const QString &itemNo, double qty, double price);

    // Every helper and case goes through this session: scalar and exec queries, saves, and the
    // captured message boxes.
    ScreenSession m_s;
    // Built from m_s, which works only because m_s is declared above it and members are
    // initialized in declaration order.
    SalesTestData m_d{m_s};
};

void tst_sale::init()
{
    // A failure here stops the case before its test function runs.
    QVERIFY(m_s.start());
}

void tst_sale::cleanup()
{
    // Runs after every case, failed or not, so screens a case leaves open are not carried into the
    // next.
    m_s.stop<Tfrm_zdocument>();
}

Tfrm_sale *tst_sale::newDelivery()
{
    // The customer is typed before any line is added, because the order import refuses to run
    // without one.
    Tfrm_sale *f = open_screen<Tfrm_sale>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_CUSTID, m_d.customer());
    return f;
}

void tst_sale::addLine(Tfrm_sale *f, const QString &itemNo, double qty, double price)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    // The code stockRow builds joins the item code to the whh key, so the pick fixes the line's
    // warehouse. A QVERIFY here returns from addLine only, and the calling case carries on.
    QVERIFY(f->Lookup_ITEMNO->Pick(m_d.stockRow(itemNo)));
    type_into(f->Edit_UNITQTY, QString::number(qty));
    // Zero means keep the price the pick proposed, so this helper cannot type an explicit price of
    // 0.
    if (price != 0)
        type_into(f->Edit_UNITPRICE, QString::number(price));
    // Cleared so that, after the click, last_text holds only what line OK said, or nothing if the
    // line was accepted.
    m_s.boxes->clear();
    // Callers then check DetailShown: a detail page still shown means the line was refused.
    click(f->btn_detailok);
}

QString tst_sale::storeOrder(const QString &itemNo, double qty, double price)
{
    Tfrm_so *so = open_screen<Tfrm_so>(Tfrm_zsimple::omNew);
    type_into(so->Lookup_CUSTID, m_d.customer());
    click(so->btn_detailnew);
    // Unlike the delivery, the order line takes the typed item code directly, not a stock row.
    type_into(so->Lookup_ITEMNO, itemNo);
    type_into(so->Edit_UNITQTY, QString::number(qty));
    type_into(so->Edit_UNITPRICE, QString::number(price));
    click(so->btn_detailok);
    // save returns the stored order's KEYNO. The order has a single line, so the query below
    // yields one SOURCENO.
    const QString keyNo = m_s.save(so);
    return m_s.scalar(QStringLiteral("select sourceno from sol where keyno='%1'").arg(keyNo));
}

void tst_sale::linesOfOneItemAreTestedTogether_deleteGivesBack()
{
    const QString itemNo = m_d.item();
    // One layer of 10 pieces at 5, entered 10 minutes ago.
    m_d.receive(itemNo, 10, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();

    addLine(f, itemNo, 6);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // The tally key is the item code, ";&" and the warehouse. Qtys runs parallel to Keys and
    // counts only this window's lines.
    QCOMPARE(f->StockTally().Keys, QStringList{itemNo + QStringLiteral(";&WH01")});
    QCOMPARE(f->StockTally().Qtys, QStringList{QStringLiteral("6")});

    // 6 + 5 against 10 on hand: the second line is refused with the figure on hand
    addLine(f, itemNo, 5);
    // The refusal names the full 10 on hand, not the 4 left over after the first line.
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:物品编号[ ") + itemNo + QStringLiteral(" ]出货数量不能大于库存数量10"));
    QVERIFY(f->DetailShown());
    // Cancelling the refused line leaves the tally at the first line's 6.
    click(f->btn_detailcancel);
    QCOMPARE(f->StockTally().Qtys, QStringList{QStringLiteral("6")});

    // deleting the first gives its quantity back to the tally; then 5 passes
    f->ds_qxl->First();
    // The delete handler acts on the current record, which is why First is called before it.
    f->btn_detaildelClick();
    // Removing the only contribution drops the key altogether instead of leaving a zero quantity.
    QVERIFY(f->StockTally().Keys.isEmpty());
    addLine(f, itemNo, 5);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);

    // The number is assigned on save, carries the SO prefix and is quoted in the success message.
    const QString keyNo = m_s.save(f);
    const QString number = m_s.scalar(QStringLiteral("select vtxno from saleh where keyno='%1'").arg(keyNo));
    QVERIFY2(number.startsWith(QLatin1String("SO")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,出货编号是 [ ") + number + QStringLiteral(" ] !"));
    // 10 received minus 5 delivered.
    QCOMPARE(m_d.onHand(itemNo), 5.0);

    // In edit mode a stored line goes back to the stock on hand, not into the tally of this window.
    QPointer<Tfrm_sale> e = open_screen<Tfrm_sale>(Tfrm_zsimple::omEdit, keyNo);
    // 5 still on hand and nothing in the tally yet, so this 5 passes.
    addLine(e, itemNo, 5);
    QVERIFY2(!e->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // a line added in this window gives its quantity back to the tally when deleted, stored delivery or not
    e->ds_qxl->Last();
    e->btn_detaildelClick();
    QVERIFY(e->StockTally().Keys.isEmpty());
    addLine(e, itemNo, 5);
    QVERIFY2(!e->DetailShown(), qPrintable(m_s.boxes->last_text()));
    e->ds_qxl->First();
    // ISEQ 1 is the stored line, not the one added in this window.
    QCOMPARE(e->ds_qxl->FieldByName("ISEQ")->asInteger(), 1);
    e->btn_detaildelClick(); // the stored line
    // Deleting the stored line returns its 5 to the server's stock on hand, so the tally still
    // shows only the new line's 5.
    QCOMPARE(e->StockTally().Qtys, QStringList{QStringLiteral("5")});
    m_s.save(e);
    // On save the stored 5 comes back and the new 5 goes out, so on hand stays at 5 and one line
    // remains.
    QCOMPARE(m_d.onHand(itemNo), 5.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from salel where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
}

void tst_sale::deliveryAcrossLayers_deductionViewAndReceivable()
{
    const QString itemNo = m_d.item();
    // Two layers: 10 at 5 entered 20 minutes ago, then 10 at 6 entered 10 minutes ago. The older
    // one is drawn on first.
    const QString older = m_d.receive(itemNo, 10, 5, 20);
    const QString newer = m_d.receive(itemNo, 10, 6, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    type_into(f->Edit_SENDREN, QStringLiteral("Lao Wang"));
    // 15 pieces at a sale price of 9 gives the header total of 135.
    addLine(f, itemNo, 15, 9);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(f->Edit_ALLAMT->value(), 135.0);

    // a line not yet stored has no deductions
    m_s.boxes->clear();
    // With the line not yet stored, the deduction page opens with no rows.
    click(f->btn_KSView);
    QVERIFY(f->DeductionShown());
    QCOMPARE(f->DeductionList->RecordCount(), 0);
    // the line keys do nothing behind the deduction page; Esc goes back
    press(f, Qt::Key_F2);
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DeductionShown());
    click(f->btn_KSView);
    // The cancel button closes the page just as Esc did.
    click(f->btn_KSCancel);
    QVERIFY(!f->DeductionShown());

    const QString keyNo = m_s.save(f);
    const QString number = m_s.scalar(QStringLiteral("select vtxno from saleh where keyno='%1'").arg(keyNo));
    QCOMPARE(m_s.scalar(QStringLiteral("select sendren from saleh where keyno='%1'").arg(keyNo)),
             QStringLiteral("Lao Wang"));
    // 20 received minus 15 delivered.
    QCOMPARE(m_d.onHand(itemNo), 5.0);
    // salem has one row per layer drawn on, in vseq order: all 10 of the older layer at cost 5,
    // then 5 of the newer at 6. These are cost prices, not the sale price of 9.
    QCOMPARE(m_s.scalar(QStringLiteral("select list(cast(qty as integer)||'@'||cast(unitprice as integer), ' "
                                       "') from (select qty, unitprice from salem"
                                       " where keyno='%1' order by vseq)")
                            .arg(keyNo)),
             QStringLiteral("10@5 5@6"));
    // whm.useqty records how much of each layer is used: the older layer all of its 10, the newer
    // 5 of its 10.
    QCOMPARE(m_s.scalar(QStringLiteral("select useqty from whm where keyno='%1'").arg(older)).toDouble(),
             10.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select useqty from whm where keyno='%1'").arg(newer)).toDouble(),
             5.0);
    // The receivable is found by the delivery's number and carries the sale total of 15 × 9.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select amount from arh where sourceno='%1' and status<>'X'").arg(number))
            .toDouble(),
        135.0);

    // the deduction view of the stored line: prices only with the price right
    struct Case
    {
        QString rights;
        bool prices;
    };
    for (const Case &c :
         {Case{ScreenSession::allRights(), true}, Case{QStringLiteral("YYYYYYYYYYYN"), false}}) {
        // The rights are set before the view screen opens.
        rvglobal1().setPgmFunkey(c.rights);
        QPointer<Tfrm_sale> v = open_screen<Tfrm_sale>(Tfrm_zsimple::omView, keyNo);
        click(v->btn_KSView);
        QVERIFY(v->DeductionShown());
        QCOMPARE(v->DeductionList->RecordCount(), 2);
        // columnOfField returns a negative value when the grid has no such column.
        QCOMPARE(v->Grid_SaleM->columnOfField(QStringLiteral("unitprice")) >= 0, c.prices);
        QCOMPARE(v->Grid_SaleM->columnTitle(0), QStringLiteral("扣数排号"));
        click(v->btn_KSCancel);
        // Deleted explicitly so that the next case's view screen is the only one open.
        delete v.data();
    }
}

void tst_sale::pickedStockRow_fixesWarehouse_andQueryAllQty()
{
    const QString itemNo = m_d.item();
    // 7 in WH01 and 3 in WH02 give the item two stock rows.
    m_d.receive(itemNo, 7, 5, 10);
    m_d.receive(itemNo, 3, 5, 10, QStringLiteral("WH02"));
    QPointer<Tfrm_sale> f = newDelivery();
    click(f->btn_detailnew);

    m_s.boxes->clear();
    // Before any pick, the total-quantity button refuses with a prompt to enter the item and
    // warehouse first.
    click(f->Btn_QueryAllQty);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请先输入物品信息,仓库编号等信息 !"));

    // the stock rows drop down 20 at a time, 700 pixels wide, with the quantity on hand and without the
    // code that joins item and stock row
    QStringList titles;
    for (const TLookupColumn &c : f->Lookup_ITEMNO->ListColumns())
        titles << c.Title + (c.Width == 1 ? QStringLiteral("(1)") : QString());
    QCOMPARE(titles.join(QLatin1Char(',')),
             QStringLiteral("编号(1),物品编号,物品名称,规格,数量,单位,仓库,单位编号,仓库编号,销售单价(1)"));
    QCOMPARE(f->Lookup_ITEMNO->ListView()->minimumWidth(), 700);
    QCOMPARE(f->Lookup_ITEMNO->maxVisibleItems(), 20);

    // Picking the WH02 row rather than the first shows that the warehouse comes from the row
    // picked.
    QVERIFY(f->Lookup_ITEMNO->Pick(m_d.stockRow(itemNo, QStringLiteral("WH02"))));
    // the whole stock of the row is proposed, from the row's warehouse, which then stays
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 3.0);
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("WH02"));
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), itemNo);
    QCOMPARE(f->Edit_ITEMNO->text(), itemNo);
    QVERIFY(!f->Edit_WHCNAME->text().isEmpty());
    QCOMPARE(f->Edit_WHCNAME->text(), f->ds_qxl->FieldByName("WHCNAME")->asString());
    QVERIFY(!f->ds_qxl->FieldByName("WHHKEYNO")->asString().isEmpty());
    // Once a row has fixed the warehouse, the warehouse lookup is disabled.
    QVERIFY(!f->Lookup_WHVNO->isEnabled());

    m_s.boxes->clear();
    click(f->Btn_QueryAllQty);
    // The button now reports the whole stock of the row: 3 PCS.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("库存总数=3 PCS !"));

    // the checks of line OK in their order
    type_into(f->Edit_UNITQTY, QStringLiteral("0"));
    // The first check: a quantity of 0 is refused.
    m_s.refuseLine(f, QStringLiteral("错误:出货数量必须大于 0 !"));
    type_into(f->Edit_UNITQTY, QStringLiteral("2"));
    type_into(f->Edit_UNITPRICE, QStringLiteral("-1"));
    // The second check: a negative price is refused.
    m_s.refuseLine(f, QStringLiteral("错误:出货单价不能小于 0 !"));
    type_into(f->Edit_UNITPRICE, QStringLiteral("4"));
    // A HUIKOUAMT of 9 against 2 × 4 = 8 makes the amount −1, which the third check refuses.
    f->ds_qxl->FieldByName("HUIKOUAMT")->setValue(9.0);
    m_s.refuseLine(f, QStringLiteral("错误:金额不能小于 0 !"));
    f->ds_qxl->FieldByName("HUIKOUAMT")->setValue(1.5);
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // 2 × 4 − 1.5 = 6.5.
    QCOMPARE(f->ds_qxl->FieldByName("AMOUNT")->asFloat(), 6.5);
}

void tst_sale::stockRowLookup_typedItemCodeAndTab_picksItsRowOrSaysItIsUnknown()
{
    const QString itemNo = m_d.item(0);
    m_d.receive(itemNo, 4, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    click(f->btn_detailnew);
    // A new line puts focus straight in the stock-row lookup.
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    QLineEdit *text = f->Lookup_ITEMNO->lineEdit();

    // A code no stock row has: said, nothing picked, the clerk stays in the box to type again.
    m_s.boxes->clear();
    QTest::keyClicks(text, QStringLiteral("ZZ999999"));
    // Tab goes to whatever widget has focus, as a clerk's key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:找不到编号 [ ZZ999999 ] !"));
    // The code was asked of the server before the message; the wait let the narrowed rows' window take the
    // activation, which a window manager gives back once the message closes.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    QCOMPARE(text->text(), QStringLiteral("ZZ999999"));
    // The text stays selected, so whatever the clerk types next replaces it.
    QCOMPARE(text->selectedText(), QStringLiteral("ZZ999999"));
    QVERIFY(f->ds_qxl->FieldByName("ITEMNO")->asString().isEmpty());

    // The item code typed whole (leading zeros and all), then Tab: its stock row is picked.
    m_s.boxes->clear();
    // Ctrl+A selects the old code so that the key clicks replace it.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, itemNo);
    QCOMPARE(text->text(), itemNo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // When the code matches a row, no message is shown at all.
    QCOMPARE(m_s.boxes->shown().size(), 0);
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), itemNo);
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("WH01"));
    // The row's whole stock of 4 is proposed.
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 4.0);
    // After a pick, Tab moves focus out of the lookup.
    QVERIFY(QApplication::focusWidget() != f->Lookup_ITEMNO);
    click(f->btn_detailcancel);
}

void tst_sale::stockRowLookup_textClearedOnFocus_lineKeepsItsPick()
{
    const QString first = m_d.item(0);
    const QString second = m_d.item(1);
    m_d.receive(first, 4, 5, 10);
    m_d.receive(second, 9, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    click(f->btn_detailnew);
    QLineEdit *text = f->Lookup_ITEMNO->lineEdit();
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);

    // the row picked, then another: the line follows the later pick, stock row and all
    QVERIFY(f->Lookup_ITEMNO->Pick(m_d.stockRow(first)));
    QVERIFY(f->Lookup_ITEMNO->Pick(m_d.stockRow(second)));
    // The expected WHHKEYNO is the bare keyno, whereas stockRow's code is the item code joined to
    // it.
    const QString secondRow =
        m_s.scalar(QStringLiteral("select keyno from whh where itemno='%1' and whvno='WH01'").arg(second));
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), second);
    QCOMPARE(f->ds_qxl->FieldByName("WHHKEYNO")->asString(), secondRow);
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 9.0);
    QCOMPARE(f->Edit_ITEMNO->text(), second);

    // a partial code left behind: the text goes, nothing is picked, the line keeps the second row
    const QString partial = m_d.stockRow(first).left(first.size() - 1);
    QTest::keyClicks(text, partial);
    QCOMPARE(text->text(), partial);
    // the clerk clicks into the quantity: the click outside closes the narrowed rows first
    QVERIFY(f->Lookup_ITEMNO->NarrowedView()->isVisible());
    // Typing opened the narrowed list. It is hidden as an outside click would hide it, and the
    // window is activated again before focus moves.
    f->Lookup_ITEMNO->NarrowedView()->hide();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    // MouseFocusReason stands in for the clerk's click into the quantity.
    f->Edit_UNITQTY->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), f->Edit_UNITQTY);
    // Leaving the lookup cleared the partial text without picking anything, and the line keeps the
    // second row.
    QVERIFY(text->text().isEmpty());
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), second);
    QCOMPARE(f->ds_qxl->FieldByName("WHHKEYNO")->asString(), secondRow);
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 9.0);

    // coming back, the box starts empty whatever it showed
    text->setText(partial);
    // Entering the lookup again, here backwards, clears the box as well.
    f->Lookup_ITEMNO->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    QVERIFY(text->text().isEmpty());
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), second);

    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // Only the second item is in the tally; the first pick left nothing behind.
    QCOMPARE(f->StockTally().Keys, QStringList{second + QStringLiteral(";&WH01")});
}

void tst_sale::stockRowLookup_itemWithoutStock_saidSo_textKept()
{
    // A message that is a window of its own: it takes the focus from the screen while it is shown.
    struct WindowBoxes : MessageBoxHandler
    {
        QStringList texts;
        // Records the text, then shows and activates a real dialog so that focus leaves the screen
        // as it would for a real message. The dialog is destroyed on return, and the answer is
        // always mrYes.
        int show(const QString &text, MessageKind) override
        {
            texts << text;
            QDialog box;
            box.show();
            box.activateWindow();
            if (!QTest::qWaitForWindowActive(&box))
                texts << QStringLiteral("(the message took no focus)");
            return mrYes;
        }
    } boxes;

    // Only item 0 gets stock, so item 1 has no stock row in WH01, as checked next.
    m_d.receive(m_d.item(0), 4, 5, 10);
    const QString without = m_d.item(1);
    QVERIFY(m_d.stockRow(without).isEmpty());
    QPointer<Tfrm_sale> f = newDelivery();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    click(f->btn_detailnew);
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    QLineEdit *text = f->Lookup_ITEMNO->lineEdit();

    QTest::keyClicks(text, without);
    // The windowed handler is in place for the Tab only. The session's capturing handler is put
    // back before any QCOMPARE could return early and leave it installed.
    set_message_box_handler(&boxes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    set_message_box_handler(m_s.boxes.get());
    // Exactly one message: the one saying the item has no stock, not the one saying the code is
    // unknown.
    QCOMPARE(boxes.texts,
             QStringList{QStringLiteral("错误:物品编号 [ ") + without + QStringLiteral(" ] 没有库存 !")});
    // back from the message, the clerk finds what was typed, to put right
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    // The typed code stays in the box, and nothing is picked.
    QCOMPARE(text->text(), without);
    QVERIFY(f->ds_qxl->FieldByName("ITEMNO")->asString().isEmpty());
    click(f->btn_detailcancel);
}

void tst_sale::pickedStockRow_tabGoesToTheQuantity_proposesWhatTheWindowLeaves()
{
    const QString itemNo = m_d.item();
    // 100 received; the first line takes 40.
    m_d.receive(itemNo, 100, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    addLine(f, itemNo, 40);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    click(f->btn_detailnew);
    QCOMPARE(QApplication::focusWidget(), f->Lookup_ITEMNO);
    QTest::keyClicks(f->Lookup_ITEMNO->lineEdit(), itemNo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), itemNo);
    // Tab lands in the quantity, which proposes what the first line leaves of the row
    QCOMPARE(QApplication::focusWidget(), f->Edit_UNITQTY);
    // 100 minus the 40 already on this window's lines gives the 60 proposed.
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 60.0);
    m_s.boxes->clear();
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // 40 + 60 = 100 in the tally.
    QCOMPARE(f->StockTally().Qtys, QStringList{QStringLiteral("100")});

    // the row is all taken now: nothing is proposed
    click(f->btn_detailnew);
    QVERIFY(f->Lookup_ITEMNO->Pick(m_d.stockRow(itemNo)));
    // All 100 of 100 are taken, so 0 is proposed.
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 0.0);
    click(f->btn_detailcancel);
}

void tst_sale::importFromSalesOrder_tickRulesAndOnce()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    // An order line for 8 at 12. Its SOURCENO is what the imported delivery line points back to.
    const QString soLine = storeOrder(itemNo, 8, 12);
    QVERIFY(!soLine.isEmpty());

    // Opened without a customer on purpose, to see the import refuse.
    QPointer<Tfrm_sale> f = open_screen<Tfrm_sale>(Tfrm_zsimple::omNew);
    m_s.boxes->clear();
    click(f->btn_DaoRu);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入客户信息 !"));
    type_into(f->Lookup_CUSTID, m_d.customer());

    // Looks up a grid column by field name, because grid_SelItemCellClick takes a column index.
    const auto column = [](Tfrm_SelSO *p, const char *field) {
        return p->grid_SelItem->columnOfField(QString::fromLatin1(field));
    };
    const auto setSendQty = [](Tfrm_SelSO *p, double qty) {
        // The field is set between Edit and Post so that the dataset is in edit state for the
        // write.
        p->SelTable->Edit();
        p->SelTable->FieldByName(QStringLiteral("osendqty"))->setValue(qty);
        p->SelTable->Post();
    };
    int offered = -1;
    // work_modal returns false if the picker never appeared, which fails here. Checks inside the
    // lambda return from the lambda only, and work_modal closes the picker if it is still open.
    QVERIFY(work_modal<Tfrm_SelSO>(
        [&] { click(f->btn_DaoRu); },
        [&](Tfrm_SelSO *p) {
            offered = p->SelTable->RecordCount();
            QCOMPARE(p->SelTable->FieldByName("osendqty")->asFloat(), 8.0); // what can be delivered now
            QVERIFY(p->SelTable->FieldByName("oitemno")->ReadOnly());
            QVERIFY(!p->SelTable->FieldByName("osendqty")->ReadOnly());
            const int tick = column(p, "selflag");
            struct Case
            {
                double send;
                QString refusal;
            };
            // the refusal of nothing to send names the row's stock on hand (10 received)
            QCOMPARE(p->SelTable->FieldByName("owhhqty")->asFloat(), 10.0);
            // Sending 0 is refused with the stock on hand quoted; 9 exceeds the 8 that can be
            // delivered.
            for (const Case &c : {Case{0, QStringLiteral("错误:本次送货数量必须大于 0 !(库存数量 = 10)")},
                                  Case{9, QStringLiteral("错误:本次送货数量不能大于可送数量 !")}}) {
                setSendQty(p, c.send);
                m_s.boxes->clear();
                // Refusals come as an AppError thrown from the click handler, not as a message
                // box. Reaching QFAIL means the row was ticked when it should not have been.
                try {
                    p->grid_SelItemCellClick(tick);
                    QFAIL("ticked");
                } catch (const AppError &e) {
                    QCOMPARE(e.message(), c.refusal);
                }
                QVERIFY(!p->IsTicked());
            }
            // 5 of the 8 is accepted and ticks the row.
            setSendQty(p, 5);
            p->grid_SelItemCellClick(tick);
            QVERIFY(p->IsTicked());
            try {
                // Once a row is ticked, clicking its quantity cell throws.
                p->grid_SelItemCellClick(column(p, "osendqty"));
                QFAIL("edited a ticked row");
            } catch (const AppError &e) {
                QCOMPARE(
                    e.message(),
                    QStringLiteral("已经选中的数据不能修改,如果要修改请先取消选中标志(即不打勾),再修改 !"));
            }
            p->btn_ok->click();
        }));
    QCOMPARE(offered, 1);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 1"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    // The imported line is numbered 1, like a typed first line.
    QCOMPARE(f->LastSeq(), 1);
    QCOMPARE(f->ds_qxl->FieldByName("SOSOURCENO")->asString(), soLine);
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 5.0);
    // 5 × the order's price of 12 = 60: the import takes the order's price.
    QCOMPARE(f->DetailSum(), 60.0);
    QCOMPARE(f->StockTally().Qtys, QStringList{QStringLiteral("5")});

    // the same order line goes into a delivery once
    QVERIFY(work_modal<Tfrm_SelSO>([&] { click(f->btn_DaoRu); },
                                   [&](Tfrm_SelSO *p) {
                                       p->btn_selAll->click();
                                       p->btn_ok->click();
                                   }));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("新增记录 = 0"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);

    m_s.save(f);
    // sol.useqty records the 5 delivered against the order line.
    QCOMPARE(m_s.scalar(QStringLiteral("select useqty from sol where sourceno='%1'").arg(soLine)).toDouble(),
             5.0);
    // 10 received minus 5 delivered.
    QCOMPARE(m_d.onHand(itemNo), 5.0);

    // the order line with deliveries: refused for delete before any question, not lowered below them
    QPointer<Tfrm_so> so = open_screen<Tfrm_so>(
        Tfrm_zsimple::omEdit,
        m_s.scalar(QStringLiteral("select keyno from sol where sourceno='%1'").arg(soLine)));
    // the button and F4 alike
    for (const std::function<void()> &del : {std::function<void()>([&] { click(so->btn_detaildel); }),
                                             std::function<void()>([&] { press(so, Qt::Key_F4); })}) {
        m_s.boxes->clear();
        del();
        // One box only, the refusal, so no confirmation was asked first.
        QCOMPARE(m_s.boxes->shown().size(), 1); // no question was asked
        QCOMPARE(m_s.boxes->last_text(), QStringLiteral("送货数量 >0 ,不能删除 !"));
        QCOMPARE(so->ds_qxl->RecordCount(), 1);
    }
    click(so->btn_detailedit);
    // On an order line with deliveries the item is locked and the price is still editable.
    QVERIFY(!so->Lookup_ITEMNO->isEnabled());
    QVERIFY(so->Edit_UNITPRICE->isEnabled());
    // 4 is below the 5 already delivered, so the line is refused.
    type_into(so->Edit_UNITQTY, QStringLiteral("4"));
    m_s.refuseLine(
        so, QStringLiteral("错误:转换成库存单位的数量(订单数量)不能小于送货数量,可能是单位转换设置不正确 !"));
}

void tst_sale::confirmedLine_keepsItemAndQuantity()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    // 4 pieces at 3.
    addLine(f, itemNo, 4, 3);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    click(f->btn_detailedit);
    for (QWidget *w : std::initializer_list<QWidget *>{f->Lookup_ITEMNO, f->Edit_UNITQTY, f->Lookup_UNITNO,
                                                       f->Lookup_WHVNO})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f->Edit_UNITPRICE->isEnabled());
    // the unit conversion changed since the line was confirmed
    f->ds_qxl->FieldByName("QTY")->setValue(8.0);
    f->ds_qxl->FieldByName("UNITQTY")->setValue(8.0);
    // With QTY and UNITQTY both at 8, the line is refused. Putting UNITQTY back to 4 below is
    // enough for line OK to pass.
    m_s.refuseLine(
        f,
        QStringLiteral("错误:修改时转换数量发生改变,不能保存,此情况可能是转换单位中的数据发生变化影起的!"));
    f->ds_qxl->FieldByName("UNITQTY")->setValue(4.0);
    type_into(f->Edit_UNITPRICE, QStringLiteral("3.5"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // 4 × 3.5 = 14.
    QCOMPARE(f->DetailSum(), 14.0);
    QCOMPARE(f->StockTally().Qtys, QStringList{QStringLiteral("4")}); // an edit adds nothing
}

void tst_sale::saveTestsTheStockAgain_andTheDatabaseRefusesOverselling()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    addLine(f, itemNo, 8);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // Another workstation read the same 10 on hand and sells 4 first.
    QObject workstation;
    // OnHand is fixed at 10, so this session's own stock test ignores what the server holds.
    TSaleState other;
    other.OnHand = [](const QString &, const QString &) { return 10.0; };
    // sale_document builds the delivery's definition around that state.
    const TDocumentDefinition def = sale_document(&other);
    {
        // The datasets are owned by workstation and kept apart from the screen's, as a second
        // client's would be. The session ends with the block.
        TDocumentSession s(def, other_workstation_dataset(&workstation, def.HeaderTable),
                           other_workstation_dataset(&workstation, def.LineTable));
        s.Open(TDocumentSession::omNew);
        s.SetHeader(QStringLiteral("CUSTID"), m_d.customer());
        s.NewLine();
        for (auto [field, value] :
             {std::pair{"ITEMNO", QVariant(itemNo)}, std::pair{"WHVNO", QVariant("WH01")},
              std::pair{"UNITNO", QVariant("PCS")}, std::pair{"WHUNITNO", QVariant("PCS")},
              std::pair{"UNITQTY", QVariant(4.0)}})
            s.SetLine(QString::fromLatin1(field), value);
        s.ConfirmLine();
        // Saved before the screen's own save, taking 4 of the 10.
        s.Save();
    }
    // 10 − 4 = 6.
    QCOMPARE(m_d.onHand(itemNo), 6.0);

    // this screen's save tests its lines again and names the shortage
    m_s.boxes->clear();
    // The screen's save tests its lines again against the server's 6. It refuses the 8 and keeps
    // the window open.
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:物品编号[ ") + itemNo + QStringLiteral(" ]出货数量不能大于库存数量6"));
    QVERIFY(!f.isNull() && f->isVisible());

    // and a second workstation that still believes 10 are there is refused by the database: nothing of
    // its delivery stays, no receivable
    TSaleState late;
    // This session's own test passes (7 ≤ 10), so any refusal has to come from the database.
    late.OnHand = [](const QString &, const QString &) { return 10.0; };
    const TDocumentDefinition lateDef = sale_document(&late);
    TDocumentSession s(lateDef, other_workstation_dataset(&workstation, lateDef.HeaderTable),
                       other_workstation_dataset(&workstation, lateDef.LineTable));
    s.Open(TDocumentSession::omNew);
    // The key is read before the save so the checks below can look for anything stored under it.
    const QString key = s.HeaderTrimmed(QStringLiteral("KEYNO"));
    s.SetHeader(QStringLiteral("CUSTID"), m_d.customer());
    s.NewLine();
    for (auto [field, value] : {std::pair{"ITEMNO", QVariant(itemNo)}, std::pair{"WHVNO", QVariant("WH01")},
                                std::pair{"UNITNO", QVariant("PCS")}, std::pair{"WHUNITNO", QVariant("PCS")},
                                std::pair{"UNITQTY", QVariant(7.0)}})
        s.SetLine(QString::fromLatin1(field), value);
    s.ConfirmLine();
    // The save throws, and neither header nor lines remain under that key.
    QVERIFY_THROWS_EXCEPTION(AppError, s.Save());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from saleh where keyno='%1'").arg(key)),
             QStringLiteral("0"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from salel where keyno='%1'").arg(key)),
             QStringLiteral("0"));
    // Still 6 on hand, and only the first workstation's receivable exists for this customer.
    QCOMPARE(m_d.onHand(itemNo), 6.0);
    QCOMPARE(
        m_s.scalar(
            QStringLiteral("select count(*) from arh where custid='%1' and status<>'X'").arg(m_d.customer())),
        QStringLiteral("1"));
}

void tst_sale::lockedMonth_refusesTheSave()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    QPointer<Tfrm_sale> f = newDelivery();
    addLine(f, itemNo, 2);
    m_s.boxes->clear();
    click(f->btn_ok);
    // The expected text comes from month_locked_message for the same date.
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    QVERIFY(!f.isNull() && f->isVisible());
    // Nothing was delivered: still 10.
    QCOMPARE(m_d.onHand(itemNo), 10.0);
    m_s.exec(QStringLiteral("update rv_period set islocked='N' where tranyear='%1'")
                 .arg(business_month_text(QDate::currentDate())));
    // After the unlock, the same open window saves: 10 − 2 = 8.
    click(f->btn_ok);
    QCOMPARE(m_d.onHand(itemNo), 8.0);
}

// A delivery stored in a month locked since cannot leave it by a new date: the screen refuses with its
// own message before the database would.
void tst_sale::lockedMonth_storedDeliveryCannotBeMovedOutOfIt()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    QPointer<Tfrm_sale> f = newDelivery();
    addLine(f, itemNo, 2);
    const QString keyNo = m_s.save(f);
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    QPointer<Tfrm_sale> edited = open_screen<Tfrm_sale>(Tfrm_zsimple::omEdit, keyNo);
    // 40 days ahead always lands in another month, since no month has more than 31 days.
    edited->Edit_BOOKDATE->setDate(QDate::currentDate().addDays(40));
    m_s.boxes->clear();
    click(edited->btn_ok);
    // The message names the current month, the one the delivery is stored in.
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    QVERIFY(!edited.isNull() && edited->isVisible());
    // bookdate is still today, so nothing was stored.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select count(*) from saleh where keyno='%1' and cast(bookdate as date) ="
                                  " current_date")
                       .arg(keyNo)),
        QStringLiteral("1"));
}

void tst_sale::registry_opensTheDelivery()
{
    // Registers the module forms so that the program codes resolve to classes.
    register_modules_forms();
    for (const char *program : {"SO", "SALE"}) {
        QWidget *w = FormRegistry::create(FormRegistry::class_name_for_program(QString::fromLatin1(program)));
        // Both programs create a form of the shared Tfrm_docsalesitem class.
        QVERIFY2(qobject_cast<Tfrm_docsalesitem *>(w), program);
        delete w;
        // Both programs sit under menu 300.
        QCOMPARE(m_s.scalar(QStringLiteral("select m.parentmenuid from rv_menuoption m join rv_pgm p on"
                                           " p.programid=m.programid where m.programid='%1'")
                                .arg(QString::fromLatin1(program))),
                 QStringLiteral("300"));
        // Each program's CHILDFORM parameter names the program itself.
        QCOMPARE(m_s.scalar(QStringLiteral(
                                "select pvalue from rv_parameter where key1id='%1' and key2id='CHILDFORM'")
                                .arg(QString::fromLatin1(program))),
                 QString::fromLatin1(program));
    }
    QCOMPARE(m_s.scalar(QStringLiteral("select menutitle_c from rv_menuoption where menuid=300")),
             QStringLiteral("销售(&L)"));
}

// Order and delivery share the line page: from the quantity the clerk tabs down the page, the contract
// number before the salesman.
void tst_sale::tabFromQuantity_goesDownThePage()
{
    const QString itemNo = m_d.item();
    m_d.receive(itemNo, 10, 5, 10);
    // Collects the three widgets that Tab reaches from the quantity. If the window never becomes
    // active it returns an empty list, so the comparison fails.
    const auto tabsFromQuantity = [](Tfrm_docsalesitem *f) {
        QList<QWidget *> reached;
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            return reached;
        f->Edit_UNITQTY->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        return reached;
    };

    QPointer<Tfrm_so> so = open_screen<Tfrm_so>(Tfrm_zsimple::omNew);
    type_into(so->Lookup_CUSTID, m_d.customer());
    click(so->btn_detailnew);
    // The order takes a typed code; the delivery below needs a pick.
    type_into(so->Lookup_ITEMNO, itemNo);
    QCOMPARE(tabsFromQuantity(so), (QList<QWidget *>{so->Edit_HETONGNO, so->Edit_YWUSER, so->Edit_LREMARK}));
    click(so->btn_detailcancel);
    // Closed so that only the delivery's window is left to take the activation.
    so->close();

    QPointer<Tfrm_sale> sale = newDelivery();
    click(sale->btn_detailnew);
    QVERIFY(sale->Lookup_ITEMNO->Pick(m_d.stockRow(itemNo)));
    QCOMPARE(tabsFromQuantity(sale),
             (QList<QWidget *>{sale->Edit_HETONGNO, sale->Edit_YWUSER, sale->Edit_LREMARK}));
}

// Builds the QApplication that the screens need and runs the slots.
QTEST_MAIN(tst_sale)
#include "tst_sale.moc"
