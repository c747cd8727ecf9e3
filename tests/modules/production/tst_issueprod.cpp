// The production receipt screen against the server: a plan line received with a kit taken from the
// department's issues, each line of a plan picked by itself, the lookups' titles, the line checks and
// running totals, the kit's refusals, the frozen materials once the product is used, the month lock, and
// what is sent to the kit procedure.

#include "tst_prodin_fixture.h"
#include "lookup_rows.h"

#include "dataaccess/client/field_values.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/document/document_session.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "modules/all/all_forms.h"
#include "framework/kwedits.h"
#include "modules/production/issueprod.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/product_rules.h"
#include "support/raised_message.h"

#include <QComboBox>
#include <QLocale>
#include <QPointer>
#include <QToolButton>

namespace {

const QString kIssueProdProduct = QStringLiteral("PROD-P");
const QString kIssueProdMatA = QStringLiteral("MAT-A");
const QString kIssueProdMatB = QStringLiteral("MAT-B");
const QString kDept = QStringLiteral("D01");

} // namespace

class tst_issueprod : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void planLineReceivedWithTheDepartmentsKit();
    void planLinesOfOnePlan_eachPickedItself();
    void materialList_followsTheDepartment();
    void materialLines_checksAndRunningTotals();
    void zeroQuantities_areStored();
    void reworkAcceptsTheProductAndTheKitRefusesIt();
    void kitShortageOrNoBill_addsNothing();
    void usedProduct_freezesTheReceiptAndRefusesItsCancel_data();
    void usedProduct_freezesTheReceiptAndRefusesItsCancel();
    void lockedMonth_refusesTheSave();
    void kitStatement_writesTheQuantityWithAPoint();
    void productionMenu_reachesEachScreen();

private:
    // An empty department or product skips that pick, so a test can open the header blank.
    Tfrm_issueprod *openNew(const QString &dept = kDept, const QString &product = kIssueProdProduct);
    // F2, the issue line picked, the quantity typed, line OK.
    void addLine(Tfrm_issueprod *f, const QString &issueLine, const QString &qty);

    ScreenSession m_s;
    // The row builder writes the fixture's items, receipts, issues, bills and plans through the
    // session.
    std::unique_ptr<ProdinRows> m_rows;
};

void tst_issueprod::init()
{
    QVERIFY(m_s.start());
    m_rows = std::make_unique<ProdinRows>(m_s);
    // The product keeps its stock in WH02 and the materials in WH01; a receipt's warehouse is
    // taken from its product's warehouse, as the first test shows.
    m_rows->item(kIssueProdProduct, QStringLiteral("产品P"), QStringLiteral("WH02"));
    m_rows->item(kIssueProdMatA, QStringLiteral("原料A"), QStringLiteral("WH01"));
    m_rows->item(kIssueProdMatB, QStringLiteral("原料B"), QStringLiteral("WH01"));
}

void tst_issueprod::cleanup()
{
    // The rows built on the session are released before the session stops.
    m_rows.reset();
    m_s.stop<Tfrm_issueprod>();
}

Tfrm_issueprod *tst_issueprod::openNew(const QString &dept, const QString &product)
{
    auto *f = open_screen<Tfrm_issueprod>(Tfrm_zsimple::omNew);
    if (!dept.isEmpty())
        f->Lookup_DEPTVNO->Pick(dept);
    if (!product.isEmpty())
        f->Lookup_ITEMNOH->Pick(product);
    return f;
}

void tst_issueprod::addLine(Tfrm_issueprod *f, const QString &issueLine, const QString &qty)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    QVERIFY(f->Lookup_ITEMNO->Pick(issueLine));
    // An empty quantity leaves the quantity the screen proposed when the issue line was picked,
    // which is the line's whole open quantity.
    if (!qty.isEmpty())
        type_into(f->Edit_LQTY, qty);
    click(f->btn_detailok);
}

void tst_issueprod::planLineReceivedWithTheDepartmentsKit()
{
    // Stock is received three days back, so it is there before the issue takes it.
    const QDateTime t0(QDate::currentDate().addDays(-3), QTime(9, 0));
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 200, 1.0, t0);
    m_rows->receive(kIssueProdMatB, QStringLiteral("WH01"), 100, 2.0, t0);
    // The issue returns its lines' source numbers in the order of the materials given: A first,
    // then B.
    const QStringList issued = m_rows->issue(kDept, {{kIssueProdMatA, 200}, {kIssueProdMatB, 100}});
    // The bill needs 2 of A and 1 of B for each product.
    m_rows->bill(kIssueProdProduct, {{kIssueProdMatA, 2}, {kIssueProdMatB, 1}});
    const auto [planNo, planLine] = m_rows->plan(kIssueProdProduct, 100);

    // Opened with neither department nor product, so the header's defaults can be checked before
    // any pick.
    QPointer<Tfrm_issueprod> f = openNew(QString(), QString());
    QCOMPARE(f->ds_qxh->FieldByName("DEPTVNO")->asString(), QStringLiteral("999"));
    QCOMPARE(f->DBComBox_PRODTYPE->currentText(), QStringLiteral("生产入库"));
    QVERIFY(f->Lookup_PlanNo->isEnabled() && f->Lookup_ITEMNOH->isEnabled());
    QVERIFY(f->Lookup_DEPTVNO->Pick(kDept));
    QCOMPARE(f->ds_qxh->FieldByName("DEPTCNAME")->asString(), QStringLiteral("生产一线"));
    // Picking the plan fills the product, the plan line's open quantity, its source number and the
    // product's warehouse.
    QVERIFY(f->Lookup_PlanNo->Pick(planNo));
    QCOMPARE(f->ds_qxh->FieldByName("ITEMNO")->asString(), kIssueProdProduct);
    QCOMPARE(f->ds_qxh->FieldByName("QTY")->asFloat(), 100.0);
    QCOMPARE(f->ds_qxh->FieldByName("PLANSOURCENO")->asString(), planLine);
    QCOMPARE(f->ds_qxh->FieldByName("WHVNO")->asString(), QStringLiteral("WH02"));
    QCOMPARE(f->PlanMaximum(), 100.0);
    // the plan line fixes the product, the department and the receipt type
    QVERIFY(!f->Lookup_ITEMNOH->isEnabled() && !f->Lookup_DEPTVNO->isEnabled()
            && !f->DBComBox_PRODTYPE->isEnabled());

    // more than the plan line's open quantity, and a plan receipt without materials, are refused
    type_into(f->Edit_QTY, QStringLiteral("100.5"));
    // 100.5 is more than the plan line's open 100, so the save is refused and quotes the maximum
    // with two decimals.
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:从计划中选择的数量不能改大,只能改小,最大数量=100.00 !"));
    type_into(f->Edit_QTY, QStringLiteral("80"));
    // 80 is within the plan, but a plan receipt still needs at least one material line, so nothing
    // reaches the table.
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:有生产计划的入库,物料不能为空,下面的表格中至少要有一条数据 !"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueprodh")), QStringLiteral("0"));

    // The boxes are cleared so that last_text shows the kit's own message.
    m_s.boxes->clear();
    // The kit multiplies the bill by the received 80: A gets 2 × 80 = 160 and B 1 × 80 = 80, each
    // taken from the department's issue lines.
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("BOM 批量领料成功,请检查并保存数据 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);
    QCOMPARE(f->LastSeq(), 2);
    f->ds_qxl->First();
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), kIssueProdMatA);
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 160.0);
    QCOMPARE(f->ds_qxl->FieldByName("ISSUESOURCENO")->asString(), issued.at(0));
    // A material line's warehouse is the department it was issued to, not a stock warehouse.
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), kDept);
    f->ds_qxl->Next();
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 80.0);
    // Once material lines exist the plan can no longer be changed.
    QVERIFY(!f->Lookup_PlanNo->isEnabled());

    // save returns the new key; the document number is read back from the table and begins with
    // IP.
    const QString keyNo = m_s.save(f);
    const QString number =
        m_s.scalar(QStringLiteral("select vtxno from issueprodh where keyno='%1'").arg(keyNo));
    QVERIFY2(number.startsWith(QLatin1String("IP")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("保存成功,入库编号是 [ ") + number + QStringLiteral(" ] !"));
    // After a save the screen is either destroyed, which QPointer shows as null, or hidden.
    QVERIFY(f.isNull() || !f->isVisible());

    // The save books 80 as finished on the plan line, marks 160 and 80 used on the two issue lines
    // and puts 80 of the product on hand in WH02.
    QCOMPARE(
        m_rows->number(QStringLiteral("select finishqty from issueplanl where sourceno='%1'").arg(planLine)),
        80.0);
    QCOMPARE(
        m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(issued.at(0))),
        160.0);
    QCOMPARE(
        m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(issued.at(1))),
        80.0);
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 80.0);
    QCOMPARE(m_s.scalar(QStringLiteral(
                            "select count(*) from issueprodl where keyno='%1' and coalesce(sourceno, '')<>''")
                            .arg(keyNo)),
             QStringLiteral("2"));

    // edited later, the saved quantity is the most the plan receipt can have
    QPointer<Tfrm_issueprod> e = open_screen<Tfrm_issueprod>(Tfrm_zsimple::omEdit, keyNo);
    // In edit mode the maximum is the saved 80, not the plan line's original 100.
    QCOMPARE(e->PlanMaximum(), 80.0);
    QVERIFY(!e->Lookup_ITEMNOH->isEnabled() && !e->Lookup_PlanNo->isEnabled()
            && !e->Lookup_WHVNO->isEnabled());
    type_into(e->Edit_QTY, QStringLiteral("81"));
    m_s.save(e);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:从计划中选择的数量不能改大,只能改小,最大数量=80.00 !"));
    e->close();

    // shown for viewing, nothing can be changed
    QPointer<Tfrm_issueprod> v = open_screen<Tfrm_issueprod>(Tfrm_zsimple::omView, keyNo);
    // In view mode the buttons and fields that change data are disabled; only viewing a line stays
    // available.
    QVERIFY(!v->btn_Bom->isEnabled() && !v->btn_detailnew->isEnabled() && !v->btn_detaildel->isEnabled());
    QVERIFY(!v->Edit_QTY->isEnabled() && !v->Edit_UNITPRICE->isEnabled() && !v->Lookup_WHVNO->isEnabled());
    QVERIFY(v->btn_DetailView->isEnabled());
}

void tst_issueprod::materialList_followsTheDepartment()
{
    const QDateTime t0(QDate::currentDate().addDays(-3), QTime(9, 0));
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 50, 1.0, t0);
    m_rows->receive(kIssueProdMatB, QStringLiteral("WH01"), 50, 1.0, t0);
    // The first issue goes to D01 with A, the second to D02 with B, so each department has exactly
    // one open line.
    const QString first = m_rows->issue(kDept, {{kIssueProdMatA, 20}}).first();
    const QString second = m_rows->issue(QStringLiteral("D02"), {{kIssueProdMatB, 30}}).first();

    // the list offers the open issue lines of the department the header names, whichever it is now
    QPointer<Tfrm_issueprod> f = openNew(QString(), kIssueProdProduct);
    const struct
    {
        QString dept, offered, notOffered;
    } picks[] = {{kDept, first, second}, {QStringLiteral("D02"), second, first}, {kDept, first, second}};
    for (const auto &p : picks) {
        QVERIFY(f->Lookup_DEPTVNO->Pick(p.dept));
        QVERIFY2(lookup_row(f->Lookup_ITEMNO, QStringLiteral("ISSUESOURCENO"), p.offered) >= 0,
                 qPrintable(p.dept));
        QCOMPARE(lookup_row(f->Lookup_ITEMNO, QStringLiteral("ISSUESOURCENO"), p.notOffered), -1);
    }

    // a department typed into the header without a pick is followed when the next line opens
    set_field(*f->ds_qxh, "DEPTVNO", QStringLiteral("D02"));
    click(f->btn_detailnew);
    QVERIFY(f->Lookup_ITEMNO->Pick(second));
    // The whole open 30 of the D02 line is proposed, and its warehouse is D02.
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 30.0);
    QCOMPARE(f->ds_qxl->FieldByName("WHVNO")->asString(), QStringLiteral("D02"));
    // While the header names D02, the D01 line cannot be picked.
    QVERIFY(!f->Lookup_ITEMNO->Pick(first));
}

void tst_issueprod::planLinesOfOnePlan_eachPickedItself()
{
    const QString kQ = QStringLiteral("PROD-Q");
    // A second product with its own unit, BOX, so the values filled from the second plan line
    // differ from the first's.
    m_rows->item(kQ, QStringLiteral("产品Q"), QStringLiteral("WH02"), QStringLiteral("BOX"));
    const auto [planNo, firstLine] = m_rows->plan(kIssueProdProduct, 100);
    const QString secondLine = m_rows->key();
    // The second plan line is added to the same plan header, so both lines show the same plan
    // number in the lookup.
    m_s.exec(QStringLiteral("insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, QTY,"
                            " FINISHQTY, SOURCENO) select KEYNO, 2, '%1', '产品Q', 'BOX', 40, 0, '%2'"
                            " from ISSUEPLANH where VTXNO='%3'")
                 .arg(kQ, secondLine, planNo));

    QPointer<Tfrm_issueprod> f = openNew(kDept, QString());
    QCOMPARE(lookup_titles(f->Lookup_PlanNo),
             (QStringList{QStringLiteral("计划编号"), QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                          QStringLiteral("规格"), QStringLiteral("计划数量"), QStringLiteral("单位编号"),
                          QStringLiteral("来源编号")}));
    QCOMPARE(lookup_titles(f->Lookup_ITEMNO),
             (QStringList{QStringLiteral("来源编号"), QStringLiteral("物品编号"), QStringLiteral("名称"),
                          QStringLiteral("规格"), QStringLiteral("可用数量"), QStringLiteral("单位"),
                          QStringLiteral("部门编号")}));
    // Only the first two titles of the product lookup are checked.
    QCOMPARE(lookup_titles(f->Lookup_ITEMNOH).mid(0, 2),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称")}));
    QCOMPARE(
        lookup_titles(f->Lookup_WHVNO),
        (QStringList{QStringLiteral("仓库编号"), QStringLiteral("中文名称"), QStringLiteral("英文名称")}));
    QCOMPARE(
        lookup_titles(f->Lookup_DEPTVNO),
        (QStringList{QStringLiteral("部门编号"), QStringLiteral("中文名称"), QStringLiteral("英文名称")}));

    // both lines carry the plan's number: the second one clicked in the drop-down fills its own product
    const int second = lookup_row(f->Lookup_PlanNo, QStringLiteral("SOURCENO"), secondLine);
    // The rows are found by source number, since both carry the same plan number; the second
    // line's row comes after the first's.
    QVERIFY(second > lookup_row(f->Lookup_PlanNo, QStringLiteral("SOURCENO"), firstLine));
    // The box gets focus, the row is chosen, and focus then moves away, so the pick has to survive
    // the focus change.
    f->Lookup_PlanNo->setFocus();
    f->Lookup_PlanNo->setCurrentIndex(second);
    f->Edit_VUSER->setFocus(); // the box left: the line picked stays
    QCOMPARE(f->Lookup_PlanNo->currentText(), planNo);
    QCOMPARE(f->ds_qxh->FieldByName("ITEMNO")->asString(), kQ);
    QCOMPARE(f->ds_qxh->FieldByName("ITEMCNAME")->asString(), QStringLiteral("产品Q"));
    QCOMPARE(f->ds_qxh->FieldByName("WHUNITNO")->asString(), QStringLiteral("BOX"));
    QCOMPARE(f->ds_qxh->FieldByName("QTY")->asFloat(), 40.0);
    QCOMPARE(f->ds_qxh->FieldByName("PLANSOURCENO")->asString(), secondLine);
    QCOMPARE(f->PlanMaximum(), 40.0);
    // The lookup's current row still holds the second line's source number; it is compared after
    // trimming.
    QCOMPARE(f->Lookup_PlanNo->ListValue(QStringLiteral("SOURCENO")).toString().trimmed(), secondLine);

    // and the first line its own
    f->Lookup_PlanNo->setCurrentIndex(lookup_row(f->Lookup_PlanNo, QStringLiteral("SOURCENO"), firstLine));
    QCOMPARE(f->ds_qxh->FieldByName("ITEMNO")->asString(), kIssueProdProduct);
    QCOMPARE(f->ds_qxh->FieldByName("PLANSOURCENO")->asString(), firstLine);
    QCOMPARE(f->PlanMaximum(), 100.0);
}

void tst_issueprod::materialLines_checksAndRunningTotals()
{
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 10, 1.0,
                    QDateTime::currentDateTime().addDays(-1));
    const QString line = m_rows->issue(kDept, {{kIssueProdMatA, 10}}).at(0);
    // an issue to another department is not offered
    m_rows->receive(kIssueProdMatB, QStringLiteral("WH01"), 5, 1.0, QDateTime::currentDateTime().addDays(-1));
    // The B issue goes to D02, so a receipt for D01 must not offer it.
    const QString other = m_rows->issue(QStringLiteral("D02"), {{kIssueProdMatB, 5}}).at(0);

    QPointer<Tfrm_issueprod> f = openNew(kDept, QString());
    m_s.boxes->clear();
    // A material line needs the product first, so the detail panel stays closed and the refusal is
    // shown.
    click(f->btn_detailnew);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库的物品不能为空,请先输入入库物品 !"));
    QVERIFY(!f->DetailShown());
    QVERIFY(f->Lookup_ITEMNOH->Pick(kIssueProdProduct));

    click(f->btn_detailnew);
    QVERIFY(!f->Lookup_ITEMNO->Pick(other));
    QVERIFY(f->Lookup_ITEMNO->Pick(line));
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 10.0); // the whole open quantity proposed
    type_into(f->Edit_LQTY, QStringLiteral("6"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());
    QVERIFY(!f->Lookup_ITEMNOH->isEnabled()); // the product is fixed by the first line

    // After 6 of the line's 10 are taken, 5 more makes 11 and is refused with a message that
    // quotes the line's 10; -1 is refused as below zero.
    const struct
    {
        const char *qty;
        QString message;
    } refused[] = {{"5", QStringLiteral("错误:物品用料数量不能大于可领料数量 10")},
                   {"-1", QStringLiteral("错误:用料数量不能小于 0 !")}};
    for (const auto &r : refused) {
        click(f->btn_detailnew);
        QVERIFY(f->Lookup_ITEMNO->Pick(line));
        type_into(f->Edit_LQTY, QString::fromLatin1(r.qty));
        // refuseLine expects OK on the open line to be refused with this message.
        m_s.refuseLine(f, r.message);
        // Cancelling drops the refused line, so it counts nothing toward the line's running total.
        click(f->btn_detailcancel);
    }
    // the refusals left the running total as it was: 4 more fit
    addLine(f, line, QStringLiteral("4"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    // deleting the first line gives its 6 back to what this receipt may still take
    f->ds_qxl->First();
    click(f->btn_detaildel);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    addLine(f, line, QStringLiteral("6"));
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    // without a warehouse, or below 0, the receipt is refused; of 10 it is stored with both lines
    f->ds_qxh->FieldByName("WHVNO")->setValue(QString());
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:存放仓库不能为空 !"));
    QVERIFY(f->Lookup_WHVNO->Pick(QStringLiteral("WH02")));
    type_into(f->Edit_QTY, QStringLiteral("-1"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库数量不能小于 0 !"));
    type_into(f->Edit_QTY, QStringLiteral("10"));
    const QString keyNo = m_s.save(f);
    QVERIFY(m_s.boxes->last_text().startsWith(QStringLiteral("保存成功,入库编号是 [ IP")));
    // The two stored lines use 6 + 4 = 10, all of the issue line, and 10 of the product arrive in
    // WH02.
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(line)), 10.0);
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 10.0);

    // the issue line is used up: a new receipt finds nothing open of it
    QPointer<Tfrm_issueprod> g = openNew();
    // With all 10 used, the issue line is no longer open and cannot be picked.
    QVERIFY(!g->Lookup_ITEMNO->Pick(line));
    Q_UNUSED(keyNo);
}

// A material line of 0 and a received quantity of 0 are the clerk's to record: the receipt is stored, uses
// nothing of the issue line and books nothing in.
void tst_issueprod::zeroQuantities_areStored()
{
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 10, 1.0,
                    QDateTime::currentDateTime().addDays(-1));
    const QString line = m_rows->issue(kDept, {{kIssueProdMatA, 10}}).at(0);
    QPointer<Tfrm_issueprod> f = openNew();
    // A material line of 0 is accepted; the assertion below prints the last message if the panel
    // stayed open.
    addLine(f, line, QStringLiteral("0"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QVERIFY(f->Lookup_WHVNO->Pick(QStringLiteral("WH02")));
    type_into(f->Edit_QTY, QStringLiteral("0"));
    const QString keyNo = m_s.save(f);
    QVERIFY2(m_s.boxes->last_text().startsWith(QStringLiteral("保存成功,入库编号是 [ IP")),
             qPrintable(m_s.boxes->last_text()));
    // The zero line is stored, but it uses nothing of the issue line and puts nothing on hand.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueprodl where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(line)), 0.0);
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 0.0);
}

void tst_issueprod::reworkAcceptsTheProductAndTheKitRefusesIt()
{
    // 5 of the product itself are received into WH02 and issued to D01 as a rework issue from
    // WH02.
    m_rows->receive(kIssueProdProduct, QStringLiteral("WH02"), 5, 3.0,
                    QDateTime::currentDateTime().addDays(-1));
    const QString line = m_rows
                             ->issue(kDept, {{kIssueProdProduct, 5}}, QStringLiteral("返工领料"),
                                     QDate::currentDate(), QStringLiteral("WH02"))
                             .at(0);
    m_rows->bill(kIssueProdProduct, {{kIssueProdMatA, 1}});

    // without the amounts right the price panel is hidden
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    QPointer<Tfrm_issueprod> f = openNew();
    QVERIFY(!f->AmountRight && !f->P_AMT->isVisibleTo(f));
    type_into(f->Edit_QTY, QStringLiteral("5"));
    click(f->btn_detailnew);
    QVERIFY(f->Lookup_ITEMNO->Pick(line));
    // While the type is production receipt, a material that is the product itself is refused.
    m_s.refuseLine(f, QStringLiteral("错误:原料物品不能和入库物品相同,只有 返工入库 才能相同 !"));
    click(f->btn_detailcancel);

    f->DBComBox_PRODTYPE->setCurrentText(QStringLiteral("返工入库"));
    // The activated signal is emitted as a user's choice would emit it, and the header's type
    // field follows it.
    emit f->DBComBox_PRODTYPE->activated(f->DBComBox_PRODTYPE->currentIndex());
    QCOMPARE(f->ds_qxh->FieldByName("PRODTYPE")->asString(), QStringLiteral("返工入库"));
    m_s.boxes->clear();
    click(f->btn_Bom);
    // The kit is refused for a rework receipt.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:返工入库不能使用此功能 !"));
    // With no quantity typed, the proposed 5, the whole open line, is kept.
    addLine(f, line, QString());
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    m_s.save(f);
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(line)), 5.0);
    // 5 received, 5 issued for rework and 5 received back leave 5 on hand in WH02.
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 5.0);
}

void tst_issueprod::kitShortageOrNoBill_addsNothing()
{
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 100, 1.0,
                    QDateTime::currentDateTime().addDays(-1));
    m_rows->receive(kIssueProdMatB, QStringLiteral("WH01"), 3, 1.0, QDateTime::currentDateTime().addDays(-1));
    m_rows->issue(kDept, {{kIssueProdMatA, 100}, {kIssueProdMatB, 3}});

    QPointer<Tfrm_issueprod> f = openNew();
    type_into(f->Edit_QTY, QStringLiteral("5"));
    m_s.boxes->clear();
    // With no bill for the product the kit adds nothing.
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("入库物品 [PROD-P] 在BOM表没数据,请检查 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 0);

    m_rows->bill(kIssueProdProduct, {{kIssueProdMatA, 2}, {kIssueProdMatB, 1}});
    // For 5 products the bill needs 10 of A, which fits the 100, and 5 of B, above the 3 issued.
    // The kit is refused as a whole and adds no line, not even A.
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral(
                 "原料编号 [MAT-B] 需求数量(5) > 领料中部门编号 [D01] 的可用数量(3),请领料后再做入库 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    // The refused kit leaves the line sequence at 0 and no running keys on the screen's session.
    QCOMPARE(f->LastSeq(), 0);
    QVERIFY(running_keys(f->Session()).isEmpty());

    // quantity 0 and lines already there refuse the kit before the bill is read
    type_into(f->Edit_QTY, QStringLiteral("0"));
    click(f->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库数量必须大于 0 !"));
}

void tst_issueprod::usedProduct_freezesTheReceiptAndRefusesItsCancel_data()
{
    QTest::addColumn<bool>("sold");
    QTest::newRow("product issued") << false;
    QTest::newRow("product sold") << true;
}

void tst_issueprod::usedProduct_freezesTheReceiptAndRefusesItsCancel()
{
    QFETCH(bool, sold);
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 10, 1.0,
                    QDateTime::currentDateTime().addDays(-1));
    const QString line = m_rows->issue(kDept, {{kIssueProdMatA, 10}}).at(0);
    QPointer<Tfrm_issueprod> f = openNew();
    type_into(f->Edit_QTY, QStringLiteral("10"));
    addLine(f, line, QStringLiteral("4"));
    const QString keyNo = m_s.save(f);
    // All 10 received are on hand before anything is used.
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 10.0);

    if (sold) {
        // The sale is written directly into the sale tables; either way 3 of the product leave
        // WH02.
        const QString sale = m_rows->key();
        m_s.exec(QStringLiteral(
                     "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, ALLAMT, STATUS) values "
                     "('%1', 'SO', '%2', current_date, 'C1', 0, 'O')")
                     .arg(sale, m_rows->docNo(QStringLiteral("SALE"), QStringLiteral("SO"))));
        m_s.exec(QStringLiteral(
                     "insert into SALEL (KEYNO, ISEQ, ITEMNO, WHVNO, QTY, UNITPRICE) values ('%1', 1, '%2', "
                     "'WH02', 3, 0)")
                     .arg(sale, kIssueProdProduct));
    } else {
        m_rows->issue(QStringLiteral("D02"), {{kIssueProdProduct, 3}}, QStringLiteral("生产领料"),
                      QDate::currentDate(), QStringLiteral("WH02"));
    }
    // Whether the 3 were issued or sold, the receipt's header records 3 as used.
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issueprodh where keyno='%1'").arg(keyNo)),
             3.0);

    // Cancelling the receipt by setting its status to X is refused by the database with a message
    // about the used quantity.
    const QString refused = raised_message(
        [&] { m_s.exec(QStringLiteral("update issueprodh set status='X' where keyno='%1'").arg(keyNo)); });
    QVERIFY2(refused.contains(QStringLiteral("已用数量")), qPrintable(refused));
    // The refused cancel changes nothing: 10 - 3 = 7 stay on hand and the issue line still shows 4
    // used.
    QCOMPARE(m_rows->onHand(kIssueProdProduct, QStringLiteral("WH02")), 7.0);
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(line)), 4.0);

    // the receipt's materials are frozen and its quantity cannot fall below what was used
    QPointer<Tfrm_issueprod> e = open_screen<Tfrm_issueprod>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!e->Edit_UNITPRICE->isEnabled());
    m_s.boxes->clear();
    click(e->btn_detailnew);
    // With a used quantity above 0, adding, deleting and kitting materials are each refused, and
    // the one line stays.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库物品的已用数量大于0,不能新增用料了!"));
    click(e->btn_detaildel);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库物品的已用数量大于0,不能删除用料信息!"));
    QCOMPARE(e->ds_qxl->RecordCount(), 1);
    click(e->btn_Bom);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库物品的已用数量大于0,不能增加用料了!"));
    // 2 is below the 3 used, so the save is refused and the stored quantity stays 10.
    type_into(e->Edit_QTY, QStringLiteral("2"));
    m_s.save(e);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:入库数量不能小于已用数量 !"));
    QCOMPARE(m_rows->number(QStringLiteral("select qty from issueprodh where keyno='%1'").arg(keyNo)), 10.0);
}

void tst_issueprod::lockedMonth_refusesTheSave()
{
    m_rows->receive(kIssueProdMatA, QStringLiteral("WH01"), 10, 1.0,
                    QDateTime::currentDateTime().addDays(-1));
    const QString line = m_rows->issue(kDept, {{kIssueProdMatA, 10}}).at(0);
    // The current business month is marked locked in the period table, inserted if no row exists
    // yet.
    m_s.exec(
        QStringLiteral(
            "update or insert into rv_period (tranyear, islocked) values ('%1', 'Y') matching (tranyear)")
            .arg(business_month_text(QDate::currentDate())));
    QPointer<Tfrm_issueprod> f = openNew();
    type_into(f->Edit_QTY, QStringLiteral("1"));
    addLine(f, line, QStringLiteral("2"));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), month_locked_message(QDate::currentDate()));
    // A refused save leaves the screen open and stores neither the receipt nor any use of the
    // issue line.
    QVERIFY(!f.isNull() && f->isVisible());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueprodh")), QStringLiteral("0"));
    QCOMPARE(m_rows->number(QStringLiteral("select useqty from issuel where sourceno='%1'").arg(line)), 0.0);
}

void tst_issueprod::kitStatement_writesTheQuantityWithAPoint()
{
    // The default locale is saved and set to German, whose decimal separator is a comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString sql = issueprod_kit_sql(QStringLiteral("P'1"), 1234.56789, QStringLiteral("D01"));
    const QString whole = issueprod_kit_sql(QStringLiteral("P"), 80, QStringLiteral("D01"));
    // The locale is restored before any assertion, so a failed check does not leave the other
    // tests in German.
    QLocale::setDefault(before);
    // The statement keeps a point under the German locale, rounds the quantity to four decimals,
    // 1234.56789 to 1234.5679, and doubles the quote in the product.
    QVERIFY2(sql.endsWith(QStringLiteral(" from SP_ISSUEPRODBOM('P''1',1234.5679,'D01')")), qPrintable(sql));
    // A whole quantity is written without decimals, 80 and not 80.0000.
    QVERIFY2(whole.endsWith(QStringLiteral("SP_ISSUEPRODBOM('P',80,'D01')")), qPrintable(whole));
}

// Each program hangs under the production menu and opens its screen: the documents through their
// list's child form, the reports by their program id; the administrator holds every right on them.
void tst_issueprod::productionMenu_reachesEachScreen()
{
    register_modules_forms();
    // Menu 400 is a top-level entry, since it has no parent.
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select menutitle_c from rv_menuoption where menuid=400 and parentmenuid is null")),
             QStringLiteral("生产(&M)"));
    const struct
    {
        const char *program, *className;
        bool document;
    } programs[] = {{"ISSUEPROD", "Tfrm_issueprod", true},
                    {"PRODIN", "Tfrm_prodin", true},
                    {"PRODIN1", "Tfrm_prodin1", false},
                    {"ISSUEQTY", "Tfrm_issueqty", false}};
    for (const auto &p : programs) {
        const QString program = QLatin1String(p.program);
        QCOMPARE(
            m_s.scalar(
                QStringLiteral("select parentmenuid from rv_menuoption where programid='%1'").arg(program)),
            QStringLiteral("400"));
        QCOMPARE(m_s.scalar(QStringLiteral("select isreport from rv_pgm where programid='%1'").arg(program)),
                 QLatin1String(p.document ? "N" : "Y"));
        // A document's screen class is Tfrm_ followed by its list's CHILDFORM parameter; a
        // report's class comes from the registry by program id.
        const QString form =
            p.document
                ? QStringLiteral("Tfrm_")
                      + m_s.scalar(QStringLiteral("select pvalue from rv_parameter where key1id='%1' and "
                                                  "key2id='CHILDFORM'")
                                       .arg(program))
                : FormRegistry::class_name_for_program(program);
        std::unique_ptr<QWidget> w(FormRegistry::create(form));
        // The created widget's class must match, and the program id is printed if it does not.
        QVERIFY2(w && QLatin1String(w->metaObject()->className()) == QLatin1String(p.className), p.program);
        // The administrator's function12 right is Y for each program.
        QCOMPARE(m_s.scalar(
                     QStringLiteral("select function12 from rv_secu where userid='ADMIN' and programid='%1'")
                         .arg(program)),
                 QStringLiteral("Y"));
    }
}

QTEST_MAIN(tst_issueprod)
#include "tst_issueprod.moc"
