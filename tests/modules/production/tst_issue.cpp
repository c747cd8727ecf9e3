/*
 * Drives the material issue screen as a clerk would, against a database the screen session starts
 * before each test and stops after it. init adds two materials and a product whose bill needs 2 MA
 * and 1 MB per piece. Tests type into the screen's edits and lookups, click its buttons, and read
 * the messages the boxes recorder kept. They then check the header and line datasets, the running
 * stock totals from issue_stock_totals, and, after saving, the stored rows and stock on hand. The
 * kit button fills lines from the bill times the header quantity, typed lines are drawn from
 * on-hand stock rows, and saving takes stock first in, first out unless the month is locked.
 */
#include "support/screen_fixture.h"
#include "tst_issue_stock.h"
#include "lookup_rows.h"

#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/production/issue.h"
#include "modules/production/issue_rules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kIssueMatA = QStringLiteral("MA");
const QString kIssueMatB = QStringLiteral("MB");
const QString kIssueProduct = QStringLiteral("PP");
// The message shown after a kit fill succeeds; the lines are then left unsaved for the clerk.
const QString kKitDone = QStringLiteral("BOM 批量领料成功,请检查并保存数据 !");

} // namespace

// Each test starts from the same items and bill built in init; the stock each test needs is
// received inside the test itself.
class tst_issue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void kitIssue_takesTheBillOutOfStock();
    void kitIssue_shortageAddsNothing();
    void kitIssue_refusals();
    void kitIssue_ofMoreComponentsThanOneQueryTakes();
    void typedLines_runningTotalsAgainstStock();
    void typedLine_checksInOrder();
    void editMode_savedLinesAreKept();
    void editMode_unitConversionChangedSince();
    void lockedMonth_refusesANewIssue();
    void lockedMonth_refusesMovingAStoredIssueIntoIt();
    void viewMode_deductionRowsForTheSupervisor();
    void lookups_titledForTheClerk();
    void menu_opensTheIssue();

private:
    // A new issue of the product for qty: product and quantity typed as the clerk does.
    Tfrm_issue *newIssue(const QString &product, const QString &qty);
    // A new line drawn from the stock row of the item in the warehouse, qty typed; line OK pressed.
    void typeLine(Tfrm_issue *f, const QString &itemNo, const QString &wh, const QString &qty);
    // Records are numbered from 1, so grid row 0 is record 1. The call leaves the dataset
    // positioned on that record.
    QString lineText(Tfrm_issue *f, int row, const char *field)
    {
        f->ds_qxl->setRecNo(row + 1);
        return f->ds_qxl->FieldByName(QString::fromLatin1(field))->asString().trimmed();
    }
    double lineQty(Tfrm_issue *f, int row)
    {
        f->ds_qxl->setRecNo(row + 1);
        return f->ds_qxl->FieldByName(QStringLiteral("QTY"))->asFloat();
    }

    // Started in init and stopped in cleanup; it provides the message recorder, scalar queries and
    // saving.
    ScreenSession m_s;
    // Built on m_s, so it is made after the session starts and reset before it stops.
    std::unique_ptr<ProductionRows> m_rows;
};

void tst_issue::init()
{
    // The session must be started before the row builder is made from it.
    QVERIFY(m_s.start());
    m_rows = std::make_unique<ProductionRows>(m_s);
    m_rows->item(kIssueMatA, QStringLiteral("材料A"));
    m_rows->item(kIssueMatB, QStringLiteral("材料B"));
    // The product gets unit PCS and warehouse WH02; the materials use the builder's defaults.
    m_rows->item(kIssueProduct, QStringLiteral("产品P"), QStringLiteral("PCS"), QStringLiteral("WH02"));
    // One product needs 2 MA and 1 MB.
    m_rows->bill(kIssueProduct, {{kIssueMatA, 2}, {kIssueMatB, 1}});
}

void tst_issue::cleanup()
{
    // The builder is released before the session stops and its screens close.
    m_rows.reset();
    m_s.stop<Tfrm_issue>();
}

Tfrm_issue *tst_issue::newIssue(const QString &product, const QString &qty)
{
    // A new issue; the product and quantity are typed so the screen's change handlers run as they
    // would for a clerk.
    auto *f = open_screen<Tfrm_issue>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_ITEMNOH, product);
    type_into(f->Edit_HQTY, qty);
    return f;
}

void tst_issue::typeLine(Tfrm_issue *f, const QString &itemNo, const QString &wh, const QString &qty)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    // The item lookup takes the key of an on-hand stock row, not the item number, so the line gets
    // its item and warehouse from that row.
    type_into(f->Lookup_ITEMNO, m_rows->stockRow(itemNo, wh));
    type_into(f->Edit_UNITQTY, qty);
    // Cleared so that any message read after OK comes from this line alone.
    m_s.boxes->clear();
    click(f->btn_detailok);
}

void tst_issue::kitIssue_takesTheBillOutOfStock()
{
    // Two layers of MA, 60 at 1.0 then 40 at 1.5, and one layer of MB.
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 60, 1.0);
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 40, 1.5);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 10, 2.0);
    QPointer<Tfrm_issue> f = newIssue(kIssueProduct, QStringLiteral("5"));
    QCOMPARE(f->ds_qxh->FieldByName("ITEMCNAME")->asString(), QStringLiteral("产品P"));
    // Before any line, the header carries warehouse 999 and the issue type 生产领料.
    QCOMPARE(f->ds_qxh->FieldByName("WHVNO")->asString(), QStringLiteral("999"));
    QCOMPARE(f->ds_qxh->FieldByName("ISSUETYPE")->asString(), QStringLiteral("生产领料"));
    QVERIFY(f->Lookup_ITEMNOH->isEnabled());

    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), kKitDone);
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
    QCOMPARE(f->LastSeq(), 2);
    QCOMPARE(lineText(f, 0, "ITEMNO"), kIssueMatA);
    // The kit multiplies the bill by the header quantity: 2 × 5 = 10 of MA, and 1 × 5 = 5 of MB.
    QCOMPARE(lineQty(f, 0), 10.0);
    QCOMPARE(lineText(f, 0, "WHVNO"), QStringLiteral("WH01"));
    // The kit line points at the material's on-hand stock row in its default warehouse.
    QCOMPARE(lineText(f, 0, "WHHKEYNO"), m_rows->stockRow(kIssueMatA));
    QCOMPARE(lineText(f, 1, "ITEMNO"), kIssueMatB);
    QCOMPARE(lineQty(f, 1), 5.0);
    QCOMPARE(lineText(f, 1, "UNITNO"), QStringLiteral("PCS"));
    // the header is fixed once lines exist, the kit counts in the running totals
    QVERIFY(!f->Lookup_ITEMNOH->isEnabled());
    QVERIFY(!f->Edit_HQTY->isEnabled());
    QVERIFY(!f->DBComBox_ISSUETYPE->isEnabled());
    const TStockTally totals = issue_stock_totals(f->Session());
    QCOMPARE(totals.Sum(TStockTally::Key(kIssueMatA, QStringLiteral("WH01"))), 10.0);
    QCOMPARE(totals.Sum(TStockTally::Key(kIssueMatB, QStringLiteral("WH01"))), 5.0);

    // save returns the new KEYNO; a successful save closes the screen.
    const QString keyNo = m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    const QString number = m_s.scalar(QStringLiteral("select vtxno from issueh where keyno='%1'").arg(keyNo));
    // The stored issue number begins with the prefix IS.
    QVERIFY2(number.startsWith(QLatin1String("IS")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,领料编号是 [ ") + number + QStringLiteral(" ] !"));
    // 100 − 10 leaves 90 of MA, and 10 − 5 leaves 5 of MB.
    QCOMPARE(m_rows->onHand(kIssueMatA), 90.0);
    QCOMPARE(m_rows->onHand(kIssueMatB), 5.0);
    // first in, first out: A from the first layer only
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issuem where keyno='%1'").arg(keyNo)),
             QStringLiteral("2"));
    QCOMPARE(m_s.scalar(QStringLiteral("select sum(qty) from issuem where keyno='%1' and iseq=1").arg(keyNo))
                 .toDouble(),
             10.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select unitprice from issuem where keyno='%1' and iseq=1").arg(keyNo))
                 .toDouble(),
             1.0);
    // Both kit lines are stored with a source number.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select count(*) from issuel where keyno='%1' and sourceno<>''").arg(keyNo)),
             QStringLiteral("2"));
}

// A bill of 260 components: the kit fills 260 lines of as many items and warehouses, and the save's stock
// test asks the stock on hand of all of them.
void tst_issue::kitIssue_ofMoreComponentsThanOneQueryTakes()
{
    const int components = 260;
    // A recursive query giving the numbers 1 to 260, one row from rdb$database followed by one
    // more per step. It is reused by each insert below.
    const QString numbers = QStringLiteral("with recursive n (i) as (select 1 from rdb$database union all "
                                           "select i + 1 from n where i < %1) ")
                                .arg(components);
    // Gives codes K001 to K260, used both as item number and KEYNO.
    const QString code = QStringLiteral("'K' || lpad(i, 3, '0')");
    m_s.exec(
        QStringLiteral("insert into qxitem (ITEMNO, KEYNO, CNAME, ENAME, GUIGE, UNITVNO, UNITCNAME, WHVNO, "
                       "WHCNAME, STATUS) ")
        + numbers
        + QStringLiteral("select %1, %1, 'kit', '', '', 'PCS', (select cname from qxtypel where "
                         "keyno='60000000000302' and vno='PCS'), 'WH01', (select cname from qxtypel where "
                         "keyno='60000000000306' and vno='WH01'), 'O' from n")
              .arg(code));
    m_rows->item(QStringLiteral("KP"), QStringLiteral("成套产品"), QStringLiteral("PCS"),
                 QStringLiteral("WH02"));
    // one receipt of 10 of each component, one bill needing 2 of each
    const QString receipt = m_rows->key();
    // One receipt header, with 10 of each component on its lines below, all in WH01.
    m_s.exec(QStringLiteral(
                 "insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, "
                 "DTLSUMAMT, OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SI', 'T%1', "
                 "current_date - 3, (select first 1 vendorid from vendor order by vendorid), 'v', 0, 0, "
                 "0, 0, 'O', 'TEST')")
                 .arg(receipt));
    m_s.exec(QStringLiteral(
                 "insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, "
                 "QTY, UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTSTAFF) ")
             + numbers
             + QStringLiteral("select '%1', i, %2, 'kit', 'PCS', 'WH01', 10, 'PCS', 10, 1, 10, 'TKL' || i, "
                              "'TKL' || i, 'O', 'TEST' from n")
                   .arg(receipt, code));
    const QString bill = m_rows->key();
    // One bill for KP that needs 2 of each component.
    m_s.exec(QStringLiteral(
                 "insert into bomh (KEYNO, PRODUCTNO, PRODUCTCNAME, GUIGE, WHUNITNO, VERNO, VPAUSE, STATUS) "
                 "values ('%1', 'KP', '成套产品', '', 'PCS', 1, 'N', 'O')")
                 .arg(bill));
    m_s.exec(QStringLiteral(
                 "insert into boml (KEYNO, LINENO, SEQNO, ITEMNO, ITEMCNAME, GUIGE, REQUIREQTY, WHUNITNO, "
                 "STATUS) ")
             + numbers
             + QStringLiteral("select '%1', i, i, %2, 'kit', '', 2, 'PCS', 'O' from n").arg(bill, code));

    QPointer<Tfrm_issue> f = newIssue(QStringLiteral("KP"), QStringLiteral("1"));
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), kKitDone);
    QCOMPARE(f->ds_qxl->RecordCount(), components);
    // Each component is its own item, so the running totals hold 260 keys, one per item and
    // warehouse.
    QCOMPARE(issue_stock_totals(f->Session()).Keys.size(), components);
    const QString keyNo = m_s.save(f);
    QVERIFY2(m_s.boxes->last_text().startsWith(QStringLiteral("保存成功,领料编号是 [ IS")),
             qPrintable(m_s.boxes->last_text()));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issuel where keyno='%1'").arg(keyNo)),
             QString::number(components));
    // Each component goes from 10 to 10 − 2 = 8; the first and the last are checked.
    QCOMPARE(m_rows->onHand(QStringLiteral("K001")), 8.0);
    QCOMPARE(m_rows->onHand(QStringLiteral("K260")), 8.0);
}

void tst_issue::kitIssue_shortageAddsNothing()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 3);
    Tfrm_issue *f = newIssue(kIssueProduct, QStringLiteral("5"));
    click(f->btn_Bom);
    // MB needs 5 × 1 = 5 but WH01 holds 3, so the whole kit is refused even though MA has enough.
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("物料编号 [MB] 需求数量(5) > 领料仓库编号 [WH01] 中的库存数量(3),"
                            "请调整库存后再做BOM批量领料 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    QCOMPARE(f->LastSeq(), 0);
    // A refused kit leaves no lines, no sequence numbers and no running totals.
    QVERIFY(issue_stock_totals(f->Session()).Keys.isEmpty());
    QVERIFY(f->Lookup_ITEMNOH->isEnabled()); // the header can still be changed

    // with stock adjusted the same kit goes through
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 2);
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), kKitDone);
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
}

void tst_issue::kitIssue_refusals()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 100);
    m_rows->item(QStringLiteral("NB"), QStringLiteral("无BOM产品"));
    Tfrm_issue *f = newIssue(kIssueProduct, QStringLiteral("0"));
    // Clears the recorder, presses the kit button, and expects the given message with the grid
    // still empty.
    const auto refused = [&](const QString &message) {
        m_s.boxes->clear();
        click(f->btn_Bom);
        QCOMPARE(m_s.boxes->last_text(), message);
        QCOMPARE(f->ds_qxl->RecordCount(), 0);
    };
    // A header quantity of 0 is refused first, before the issue type and the bill are looked at.
    refused(QStringLiteral("错误:数量必须大于0才能使用该功能!"));
    type_into(f->Edit_HQTY, QStringLiteral("2"));
    f->DBComBox_ISSUETYPE->setCurrentText(QStringLiteral("生产补料"));
    // Choosing in the combo box writes the issue type straight into the header dataset.
    QCOMPARE(f->ds_qxh->FieldByName("ISSUETYPE")->asString(), QStringLiteral("生产补料"));
    refused(QStringLiteral("错误:只有领料类型为 生产领料 和 外发领料 才能用BOM成套领料 !"));
    f->DBComBox_ISSUETYPE->setCurrentText(QStringLiteral("外发领料"));
    // 外发领料 is accepted, so the next refusal comes from NB having no bill.
    type_into(f->Lookup_ITEMNOH, QStringLiteral("NB"));
    refused(QStringLiteral("生产物品 [NB] 在BOM表没数据,请检查 !"));

    type_into(f->Lookup_ITEMNOH, kIssueProduct);
    typeLine(f, kIssueMatA, QStringLiteral("WH01"), QStringLiteral("1"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    m_s.boxes->clear();
    click(f->btn_Bom);
    // Once the grid holds a line, the kit is refused and the typed line stays.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:表格中已存在领料数据,不能用BOM表批量领料 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
}

void tst_issue::typedLines_runningTotalsAgainstStock()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatA, QStringLiteral("WH02"), 20);
    Tfrm_issue *f = newIssue(kIssueProduct, QStringLiteral("1"));

    // the stock row proposes its whole quantity, in the item's unit and warehouse
    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, m_rows->stockRow(kIssueMatA));
    // Picking the stock row proposes its whole 100 on hand, with the item's warehouse name.
    QCOMPARE(f->ds_qxl->FieldByName("UNITQTY")->asFloat(), 100.0);
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), kIssueMatA);
    QCOMPARE(f->ds_qxl->FieldByName("WHCNAME")->asString(), QStringLiteral("原料仓"));
    type_into(f->Edit_UNITQTY, QStringLiteral("60"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // 60 + 50 of the same item and warehouse is more than the 100 there; the first line stays
    typeLine(f, kIssueMatA, QStringLiteral("WH01"), QStringLiteral("50"));
    // 60 already on lines plus 50 makes 110, more than the 100 on hand. The message quotes the
    // stock figure, and the detail page stays open for correction.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量100"));
    QVERIFY(f->DetailShown());
    // The refused 50 has not entered the totals, which still hold 60.
    QCOMPARE(issue_stock_totals(f->Session()).Sum(TStockTally::Key(kIssueMatA, QStringLiteral("WH01"))),
             60.0);
    click(f->btn_detailcancel);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);

    // another warehouse is compared with its own stock alone
    typeLine(f, kIssueMatA, QStringLiteral("WH02"), QStringLiteral("20"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    typeLine(f, kIssueMatA, QStringLiteral("WH02"), QStringLiteral("0.5"));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量20"));
    click(f->btn_detailcancel);

    // deleting the line of 60 gives its quantity back to the totals: 90 now fits
    f->ds_qxl->setRecNo(1);
    m_s.boxes->clear();
    // Deleting a typed line first asks for confirmation, and the recorder answers it.
    click(f->btn_detaildel);
    QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("你确定要删除当前记录吗?"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    // With the 60 gone, the WH01 total is 0 and 90 fits under 100.
    typeLine(f, kIssueMatA, QStringLiteral("WH01"), QStringLiteral("90"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // stock another workstation took meanwhile is caught at save, nothing is stored
    const QString other = m_rows->key();
    // Another issue of 15 MA from WH01 is written directly to the tables, leaving 85 on hand that
    // the screen's totals do not know.
    m_s.exec(
        QStringLiteral(
            "insert into issueh (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, QTY, WHVNO, ISSUETYPE, STATUS)"
            " values ('%1', 'IS', 'X%1', current_date, '%2', 1, 'D01', '生产领料', 'O')")
            .arg(other, kIssueProduct));
    m_s.exec(QStringLiteral(
                 "insert into issuel (KEYNO, ISEQ, ITEMNO, QTY, UNITQTY, UNITNO, WHUNITNO, WHVNO, STATUS)"
                 " values ('%1', 1, '%2', 15, 15, 'PCS', 'PCS', 'WH01', 'O')")
                 .arg(other, kIssueMatA));
    m_s.boxes->clear();
    click(f->btn_ok);
    // The save tests the 90 on lines against the 85 now on hand and refuses. The screen stays
    // open, and neither warehouse's stock changes.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量85"));
    QVERIFY(f->isVisible());
    QCOMPARE(m_rows->onHand(kIssueMatA), 85.0);
    QCOMPARE(m_rows->onHand(kIssueMatA, QStringLiteral("WH02")), 20.0);
}

void tst_issue::typedLine_checksInOrder()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueProduct, QStringLiteral("WH02"), 10);
    auto *f = open_screen<Tfrm_issue>(Tfrm_zsimple::omNew);
    click(f->btn_detailnew);
    // A line cannot be started before the header has a product.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:生产物品不能为空 !"));
    QVERIFY(!f->DetailShown());
    type_into(f->Lookup_ITEMNOH, kIssueProduct);
    type_into(f->Lookup_WHVNOH, QStringLiteral("D01"));
    // The header warehouse lookup fills its name from the department code.
    QCOMPARE(f->ds_qxh->FieldByName("WHCNAME")->asString(), QStringLiteral("生产一线"));

    click(f->btn_detailnew);
    // refuseLine presses OK on the open line and expects the message; the first check is an empty
    // item.
    m_s.refuseLine(f, QStringLiteral("错误:物品不能为空 !"));
    // the product itself only in a rework issue
    type_into(f->Lookup_ITEMNO, m_rows->stockRow(kIssueProduct, QStringLiteral("WH02")));
    type_into(f->Edit_UNITQTY, QStringLiteral("1"));
    // The product as its own line is refused unless the issue type is 返工领料.
    m_s.refuseLine(f, QStringLiteral("错误:物品信息不能和生产物品相同,只有 返工领料 才能相同 !"));
    click(f->btn_detailcancel);
    // With no line yet, the issue type can still be changed.
    QVERIFY(f->DBComBox_ISSUETYPE->isEnabled());
    f->DBComBox_ISSUETYPE->setCurrentText(QStringLiteral("返工领料"));
    typeLine(f, kIssueProduct, QStringLiteral("WH02"), QStringLiteral("1"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // The first accepted line fixes the issue type.
    QVERIFY(!f->DBComBox_ISSUETYPE->isEnabled()); // fixed once a line exists

    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, m_rows->stockRow(kIssueMatA));
    type_into(f->Edit_UNITQTY, QStringLiteral("0"));
    // A quantity of 0 is refused once item and warehouse are set.
    m_s.refuseLine(f, QStringLiteral("错误:领料数量必须大于 0 !"));
    // a quantity in boxes is taken out in pieces
    type_into(f->Edit_UNITQTY, QStringLiteral("2"));
    type_into(f->Lookup_UNITNO, QStringLiteral("BOX"));
    QCOMPARE(f->ds_qxl->FieldByName("UNITNAME")->asString(), QStringLiteral("箱"));
    // 2 boxes become 24 pieces, so the conversion puts 12 pieces in a box.
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 24.0);
    type_into(f->Edit_UNITQTY, QStringLiteral("9"));
    // 9 boxes are 108 pieces, more than 100, and QTY still shows the converted 108 after the
    // refusal.
    m_s.refuseLine(f, QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量100"));
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 108.0);
    type_into(f->Edit_UNITQTY, QStringLiteral("8"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // 8 boxes are 96 pieces, within 100.
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 96.0);

    // the on-hand figure of the line's stock row
    click(f->btn_DetailView);
    m_s.boxes->clear();
    click(f->Btn_QueryAllQty);
    // The on-hand query reports the stock row's full 100, not what remains after the line.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("库存总数=100 PCS !"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());

    m_s.save(f);
    // 100 − 96 leaves 4 of MA, and the product's 10 in WH02 loses its 1 rework line.
    QCOMPARE(m_rows->onHand(kIssueMatA), 4.0);
    QCOMPARE(m_rows->onHand(kIssueProduct, QStringLiteral("WH02")), 9.0);
}

void tst_issue::editMode_savedLinesAreKept()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 100);
    QPointer<Tfrm_issue> f = newIssue(kIssueProduct, QStringLiteral("5"));
    click(f->btn_Bom);
    const QString keyNo = m_s.save(f);
    QCOMPARE(m_rows->onHand(kIssueMatA), 90.0);
    // production received part of material A
    m_s.owner((QStringLiteral("update issuel set useqty=4 where keyno='%1' and iseq=1").arg(keyNo)));

    f = open_screen<Tfrm_issue>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!f->Lookup_ITEMNOH->isEnabled());
    QVERIFY(!f->Lookup_WHVNOH->isEnabled());
    QVERIFY(!f->Edit_HQTY->isEnabled());
    QVERIFY(f->Edit_REMARK->isEnabled());
    // The stored lines keep their numbers, so the next new line would follow 2.
    QCOMPARE(f->LastSeq(), 2);

    // a used line is refused before any question
    f->ds_qxl->setRecNo(1);
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // Only one box is shown: the used line is refused before the delete question is asked.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:领料物品的已用数量大于0,不能删除领料信息!"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    // a saved line: only its remark
    click(f->btn_detailedit);
    // On a stored line, item, quantity, unit and warehouse are locked and only the line remark can
    // be edited.
    QVERIFY(!f->Lookup_ITEMNO->isEnabled());
    QVERIFY(!f->Edit_UNITQTY->isEnabled());
    QVERIFY(!f->Lookup_UNITNO->isEnabled());
    QVERIFY(!f->Lookup_WHVNO->isEnabled());
    QVERIFY(f->Edit_LREMARK->isEnabled());
    type_into(f->Edit_LREMARK, QStringLiteral("edited"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // a saved line of B deleted leaves the totals alone; a new line of A is tested alone against the 90
    f->ds_qxl->setRecNo(2);
    click(f->btn_detaildel);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    // The deleted stored line of B is not counted in the running totals, which stay empty.
    QVERIFY(issue_stock_totals(f->Session()).Keys.isEmpty());
    typeLine(f, kIssueMatA, QStringLiteral("WH01"), QStringLiteral("91"));
    // The new line is tested against the 90 now on hand, which already reflects the stored line's
    // 10, so 91 is refused.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号[ MA ]领料数量不能大于库存数量90"));
    type_into(f->Edit_UNITQTY, QStringLiteral("90"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // The deleted line's number 2 is given to the new line rather than 3.
    QCOMPARE(f->LastSeq(), 2); // the deleted line's number taken again

    m_s.save(f);
    QCOMPARE(m_rows->onHand(kIssueMatA), 0.0);
    // MA goes from 90 to 0 with the new 90, and the deleted line's 5 of MB goes back, leaving 100.
    QCOMPARE(m_rows->onHand(kIssueMatB), 100.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select remark from issuel where keyno='%1' and iseq=1").arg(keyNo)),
             QStringLiteral("edited"));
    QCOMPARE(m_s.scalar(QStringLiteral("select qty from issuel where keyno='%1' and iseq=2").arg(keyNo))
                 .toDouble(),
             90.0);
}

void tst_issue::editMode_unitConversionChangedSince()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    QPointer<Tfrm_issue> f = newIssue(kIssueProduct, QStringLiteral("1"));
    click(f->btn_detailnew);
    type_into(f->Lookup_ITEMNO, m_rows->stockRow(kIssueMatA));
    type_into(f->Lookup_UNITNO, QStringLiteral("BOX"));
    type_into(f->Edit_UNITQTY, QStringLiteral("2"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    const QString keyNo = m_s.save(f);
    // 2 boxes at 12 pieces each take 24, leaving 100 − 24 = 76.
    QCOMPARE(m_rows->onHand(kIssueMatA), 76.0);

    // a box holds 10 pieces from now on: the saved line's 24 pieces would no longer match
    m_s.exec(QStringLiteral("update unittran set jbqty=10 where zhunitvno='BOX' and jbunitvno='PCS'"));
    f = open_screen<Tfrm_issue>(Tfrm_zsimple::omEdit, keyNo);
    click(f->btn_detailedit);
    type_into(f->Edit_LREMARK, QStringLiteral("x"));
    // Any edit of that stored line is refused, even one that only changes the remark, because its
    // conversion no longer matches.
    m_s.refuseLine(
        f,
        QStringLiteral("错误:修改时转换数量发生改变,不能保存,此情况可能是转换单位中的数据发生变化影起的!"));
    click(f->btn_detailcancel);
    // After the edit is cancelled, the save leaves the stored 24 pieces and the 76 on hand
    // untouched.
    m_s.save(f);
    QCOMPARE(m_rows->onHand(kIssueMatA), 76.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select qty from issuel where keyno='%1'").arg(keyNo)).toDouble(),
             24.0);
}

void tst_issue::lockedMonth_refusesANewIssue()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 100);
    // Locks the business month of today by inserting or updating its period row.
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    Tfrm_issue *f = newIssue(kIssueProduct, QStringLiteral("5"));
    click(f->btn_Bom);
    m_s.boxes->clear();
    click(f->btn_ok);
    // A new issue dated today is refused with the locked month's message. The screen stays open,
    // and nothing is stored or taken from stock.
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    QVERIFY(f->isVisible());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueh")), QStringLiteral("0"));
    QCOMPARE(m_rows->onHand(kIssueMatA), 100.0);
}

void tst_issue::lockedMonth_refusesMovingAStoredIssueIntoIt()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 100);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 100);
    Tfrm_issue *f = newIssue(kIssueProduct, QStringLiteral("5"));
    click(f->btn_Bom);
    const QString keyNo = m_s.save(f);
    // The issue is saved first in an open month, and only then is a month three back locked.
    const QDate closed = QDate::currentDate().addMonths(-3);
    m_s.exec(QStringLiteral("update or insert into rv_period (tranyear, islocked) values ('%1', 'Y')"
                            " matching (tranyear)")
                 .arg(business_month_text(closed)));

    QPointer<Tfrm_issue> edited = open_screen<Tfrm_issue>(Tfrm_zsimple::omEdit, keyNo);
    // Moving the stored issue's book date into the locked month is refused at save.
    edited->Edit_BOOKDATE->setDate(closed);
    m_s.boxes->clear();
    click(edited->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(closed));
    QVERIFY(!edited.isNull() && edited->isVisible());
    // The stored issue still carries today's book date.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueh where keyno='%1'"
                                       " and cast(bookdate as date) = current_date")
                            .arg(keyNo)),
             QStringLiteral("1"));
}

void tst_issue::viewMode_deductionRowsForTheSupervisor()
{
    // MA in two layers, 6 at 1.0 then 10 at 2.0, so the kit's 10 MA spans both.
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 6, 1.0);
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 10, 2.0);
    m_rows->receive(kIssueMatB, QStringLiteral("WH01"), 10, 3.0);
    QPointer<Tfrm_issue> f = newIssue(kIssueProduct, QStringLiteral("5"));
    // The deduction view button is hidden from the user the session starts with.
    QVERIFY(!f->btn_KSView->isVisible()); // not the supervisor
    click(f->btn_Bom);
    const QString keyNo = m_s.save(f);

    for (const bool amountRight : {true, false}) {
        // The loop runs as the supervisor twice, with the function key string differing only in
        // its last flag.
        rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
        rvglobal1().setPgmFunkey(amountRight ? QStringLiteral("YYYYYYYYYYYY")
                                             : QStringLiteral("YYYYYYYYYYYN"));
        f = open_screen<Tfrm_issue>(Tfrm_zsimple::omView, keyNo);
        // In view mode neither the kit nor new lines are available.
        QVERIFY(!f->btn_Bom->isEnabled());
        QVERIFY(!f->btn_detailnew->isEnabled());
        QVERIFY(f->btn_KSView->isVisible());
        f->ds_qxl->setRecNo(1); // A: 6 from the first layer, 4 from the second
        click(f->btn_KSView);
        QVERIFY(f->DeductionShown());
        QCOMPARE(f->ProdM->RecordCount(), 2);
        // That last flag decides whether one more column, eight instead of seven, appears in the
        // deduction grid.
        QCOMPARE(f->Grid_ProdM->model()->columnCount(), amountRight ? 8 : 7);
        QCOMPARE(f->ProdM->FieldByName("whvno")->asString().trimmed(), QStringLiteral("WH01"));
        QCOMPARE(f->lbl_KSItem->text(), QStringLiteral("MA 材料A"));
        // line commands do not run behind the deduction page
        press(f, Qt::Key_F6);
        QVERIFY(f->DeductionShown());
        click(f->btn_KSCancel);
        QVERIFY(!f->DeductionShown());
        QVERIFY(!f->DetailShown());
        click(f->btn_ok); // view: OK only closes
        QVERIFY(f.isNull() || !f->isVisible());
    }
    // Viewing changes no stock: 16 received − 10 issued leaves 6.
    QCOMPARE(m_rows->onHand(kIssueMatA), 6.0);
}

void tst_issue::lookups_titledForTheClerk()
{
    m_rows->receive(kIssueMatA, QStringLiteral("WH01"), 6, 1.0);
    QPointer<Tfrm_issue> f = open_screen<Tfrm_issue>(Tfrm_zsimple::omNew);
    const QStringList names{QStringLiteral("中文名称"), QStringLiteral("英文名称")};
    // Each lookup's column titles are checked as the clerk sees them; unit and warehouse lookups
    // share the two name titles.
    QCOMPARE(lookup_titles(f->Lookup_ITEMNOH),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"),
                          QStringLiteral("单位编号"), QStringLiteral("单位名称")}));
    QCOMPARE(lookup_titles(f->Lookup_WHVNOH), QStringList{QStringLiteral("部门编号")} + names);
    QCOMPARE(
        lookup_titles(f->Lookup_ITEMNO),
        (QStringList{QStringLiteral("编号"), QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                     QStringLiteral("规格"), QStringLiteral("可用数量"), QStringLiteral("数量单位"),
                     QStringLiteral("仓库名称"), QStringLiteral("单位编号"), QStringLiteral("仓库编号")}));
    QCOMPARE(lookup_titles(f->Lookup_UNITNO), QStringList{QStringLiteral("单位编号")} + names);
    QCOMPARE(lookup_titles(f->Lookup_WHVNO), QStringList{QStringLiteral("仓库编号")} + names);
    // the on-hand rows are found by the item's name as well as by their own key
    QVERIFY(f->Lookup_ITEMNOH->Pick(kIssueProduct));
    type_into(f->Edit_HQTY, QStringLiteral("1"));
    click(f->btn_detailnew);
    type_text(f->Lookup_ITEMNO, QStringLiteral("材料"));
    // Typing part of an item name narrows the stock rows to MA's row in WH01, the only material
    // with stock.
    QCOMPARE(f->Lookup_ITEMNO->NarrowedCodes(),
             QStringList{m_rows->stockRow(kIssueMatA, QStringLiteral("WH01"))});
}

void tst_issue::menu_opensTheIssue()
{
    register_modules_forms();
    // The form is created through the registry from the program id ISSUE, the way the menu does
    // it.
    QWidget *w = FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("ISSUE")));
    auto *form = qobject_cast<Tfrm_issue *>(w);
    QVERIFY(form);
    delete w;
    // The menu entry for ISSUE is found under parent menu 400 with its title.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select m.menutitle_c from rv_menuoption m join rv_menuoption p"
                                  " on p.menuid=m.parentmenuid where m.programid='ISSUE' and p.menuid=400")),
        QStringLiteral("生产领料"));
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select pvalue from rv_parameter where key1id='ISSUE' and key2id='CHILDFORM'")),
             QStringLiteral("ISSUE"));
    QCOMPARE(m_s.scalar(QStringLiteral("select reportgroup from rv_pgm where programid='ISSUE'")),
             QStringLiteral("PGM2"));
}

// Uses the full application main because the screens create widgets.
QTEST_MAIN(tst_issue)
#include "tst_issue.moc"
