/*
 * Screen tests of the issue-plan form against a live session. init starts a ScreenSession and
 * stores three items through ProductionRows: PP in PCS, PQ in BOX and NU with no unit. The tests
 * drive the form by clicks, typed text and keys, read refusals from the session's message-box log,
 * and check saved rows with SQL. storePlan writes a one-line plan directly and sets its completed
 * quantity separately through m_s.owner, so edit and view modes meet a plan that has progress. The
 * rule functions are also called directly for the tolerance cases.
 */
#include "support/screen_fixture.h"
#include "tst_issue_stock.h"
#include "lookup_rows.h"

#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/production/issueplan.h"
#include "modules/production/issueplan_rules.h"
#include "support/raised_message.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

class tst_issueplan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newPlan_linesChecksAndNumber();
    void completedLine_isGuarded();
    void viewMode_showsTheStoredPlanReadOnly();
    void lineChecks_toleranceOfCompletion_data();
    void lineChecks_toleranceOfCompletion();
    void menu_opensThePlan();

private:
    // A stored plan with one line of the product: planned qty, completed finish; the plan's key.
    QString storePlan(const QString &product, double qty, double finish);
    // Clearing the box log just before OK makes last_text show only this line's outcome; callers
    // check DetailShown to see whether the line was accepted.
    void typeLine(Tfrm_issueplan *f, const QString &itemNo, const QString &qty)
    {
        click(f->btn_detailnew);
        type_into(f->Lookup_ITEMNO, itemNo);
        type_into(f->Edit_QTY, qty);
        m_s.boxes->clear();
        click(f->btn_detailok);
    }

    ScreenSession m_s;
    // ProductionRows holds a reference to m_s, so it is created after start and must be reset
    // before the session stops.
    std::unique_ptr<ProductionRows> m_rows;
};

void tst_issueplan::init()
{
    QVERIFY(m_s.start());
    m_rows = std::make_unique<ProductionRows>(m_s);
    m_rows->item(QStringLiteral("PP"), QStringLiteral("产品P"), QStringLiteral("PCS"),
                 QStringLiteral("WH02"));
    m_rows->item(QStringLiteral("PQ"), QStringLiteral("产品Q"), QStringLiteral("BOX"),
                 QStringLiteral("WH02"));
    // NU has an empty unit, so a line of it reaches the unit refusal.
    m_rows->item(QStringLiteral("NU"), QStringLiteral("无单位"), QString(), QStringLiteral("WH02"));
}

void tst_issueplan::cleanup()
{
    // The rows helper goes first because it refers to m_s.
    m_rows.reset();
    m_s.stop<Tfrm_issueplan>();
}

// The header gets prefix IO and number "T" + key. The line is inserted with FINISHQTY 0 and its
// own key as SOURCENO, then its completed quantity is updated to finish.
QString tst_issueplan::storePlan(const QString &product, double qty, double finish)
{
    const QString key = m_rows->key();
    m_s.exec(QStringLiteral("insert into issueplanh (KEYNO, PREFIXID, VTXNO, BOOKDATE, REMARK, STATUS) values"
                            " ('%1', 'IO', 'T%1', current_date, '', 'O')")
                 .arg(key));
    m_s.exec(QStringLiteral(
                 "insert into issueplanl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, QTY, FINISHQTY, SOURCENO,"
                 " STATUS) select '%1', 1, itemno, cname, unitvno, %2, 0, '%1', 'O' from qxitem"
                 " where itemno='%3'")
                 .arg(key)
                 .arg(qty)
                 .arg(product));
    // what production receipts completed so far
    m_s.owner((QStringLiteral("update issueplanl set finishqty=%1 where keyno='%2'").arg(finish).arg(key)));
    return key;
}

void tst_issueplan::newPlan_linesChecksAndNumber()
{
    QPointer<Tfrm_issueplan> f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omNew);
    QCOMPARE(f->Edit_BOOKDATE->date(), QDate::currentDate());
    QCOMPARE(f->lbl_VTXNO->text(), QStringLiteral("计划编号"));

    click(f->btn_detailnew); // no header test before the first line
    QVERIFY(f->DetailShown());
    // A new line starts with QTY 0.
    QCOMPARE(f->ds_qxl->FieldByName("QTY")->asFloat(), 0.0);
    // Item, quantity and unit are refused in that order; each fix exposes the next refusal.
    m_s.refuseLine(f, QStringLiteral("错误:物品信息不能为空 !"));
    type_into(f->Lookup_ITEMNO, QStringLiteral("NU"));
    m_s.refuseLine(f, QStringLiteral("错误:计划数量必须大于 0 !"));
    type_into(f->Edit_QTY, QStringLiteral("10"));
    m_s.refuseLine(f, QStringLiteral("错误:单位不能为空 !"));
    type_into(f->Lookup_ITEMNO, QStringLiteral("pq")); // typed in lower case
    // The lookup normalises the typed code to PQ and fills the unit and name from the item.
    QCOMPARE(f->ds_qxl->FieldByName("ITEMNO")->asString(), QStringLiteral("PQ"));
    QCOMPARE(f->ds_qxl->FieldByName("WHUNITNO")->asString(), QStringLiteral("BOX"));
    QCOMPARE(f->ds_qxl->FieldByName("ITEMCNAME")->asString(), QStringLiteral("产品Q"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // the same product may be planned twice
    typeLine(f, QStringLiteral("PQ"), QStringLiteral("2.5"));
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    typeLine(f, QStringLiteral("PP"), QStringLiteral("100"));
    // Three accepted lines make the last sequence 3.
    QCOMPARE(f->LastSeq(), 3);

    // A date 8001 days back is refused on OK with the plan-date message; the date is then restored
    // before saving.
    f->Edit_BOOKDATE->setDate(QDate::currentDate().addDays(-8001));
    m_s.boxes->clear();
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请输入正确的计划日期 !"));
    f->Edit_BOOKDATE->setDate(QDate::currentDate());

    const QString keyNo = m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    const QString number =
        m_s.scalar(QStringLiteral("select vtxno from issueplanh where keyno='%1'").arg(keyNo));
    // The saved number carries the plan prefix IO.
    QVERIFY2(number.startsWith(QLatin1String("IO")), qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("保存成功,编号是 [ ") + number + QStringLiteral(" ] !"));
    // All 3 saved lines have a source number and zero completed.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueplanl where keyno='%1' and sourceno<>''"
                                       " and finishqty=0")
                            .arg(keyNo)),
             QStringLiteral("3"));
    // PQ was planned twice: 10 + 2.5 = 12.5.
    QCOMPARE(
        m_s.scalar(
               QStringLiteral("select sum(qty) from issueplanl where keyno='%1' and itemno='PQ'").arg(keyNo))
            .toDouble(),
        12.5);
}

void tst_issueplan::completedLine_isGuarded()
{
    const QString keyNo = storePlan(QStringLiteral("PP"), 50, 30);
    QPointer<Tfrm_issueplan> f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omEdit, keyNo);
    QCOMPARE(f->ds_qxl->FieldByName("FINISHQTY")->asFloat(), 30.0);

    // the product is fixed, the quantity not below what was completed
    click(f->btn_detailedit);
    QVERIFY(!f->Lookup_ITEMNO->isEnabled());
    QVERIFY(f->Edit_QTY->isEnabled());
    // 29.9999 is 0.0001 below the 30 completed, beyond the tolerance, so it is refused; exactly 30
    // then passes.
    type_into(f->Edit_QTY, QStringLiteral("29.9999"));
    m_s.refuseLine(f, QStringLiteral("错误:计划数量不能小于完成数量 !"));
    type_into(f->Edit_QTY, QStringLiteral("30"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // deleting: the question first, then the refusal
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // Two boxes are expected: the confirmation, then the refusal naming the completed 30.
    QCOMPARE(m_s.boxes->shown().size(), 2);
    QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("你确定要删除当前记录吗?"));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:此物品的完成数量=30 (等于0可删除),不能删除 !"));
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    m_s.save(f);
    // The stored plan keeps the lowered quantity of 30.
    QCOMPARE(m_s.scalar(QStringLiteral("select qty from issueplanl where keyno='%1'").arg(keyNo)).toDouble(),
             30.0);

    // nothing completed: the product can change and the line can go
    const QString other = storePlan(QStringLiteral("PP"), 50, 0);
    // The QPointer is reassigned to the second screen, opened on the plan with nothing completed.
    f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omEdit, other);
    click(f->btn_detailedit);
    QVERIFY(f->Lookup_ITEMNO->isEnabled());
    click(f->btn_detailcancel);
    click(f->btn_detaildel);
    QCOMPARE(f->ds_qxl->RecordCount(), 0);
    // Deleting the only line brings the last sequence back to 0.
    QCOMPARE(f->LastSeq(), 0);
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from issueplanl where keyno='%1'").arg(other)),
             QStringLiteral("0"));
}

void tst_issueplan::viewMode_showsTheStoredPlanReadOnly()
{
    const QString keyNo = storePlan(QStringLiteral("PP"), 50, 30);
    m_s.exec(
        QStringLiteral("update issueplanh set remark='本月计划', bookdate=current_date-2 where keyno='%1'")
            .arg(keyNo));
    QPointer<Tfrm_issueplan> f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omView, keyNo);
    // Column titles the item lookup lists, checked in order.
    QCOMPARE(lookup_titles(f->Lookup_ITEMNO),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"),
                          QStringLiteral("单位编号"), QStringLiteral("单位名称")}));

    // the stored plan as it was saved
    QCOMPARE(f->Edit_VTXNO->text(), QStringLiteral("T") + keyNo);
    QCOMPARE(f->Edit_BOOKDATE->date(), QDate::currentDate().addDays(-2));
    QCOMPARE(f->Edit_REMARK->text(), QStringLiteral("本月计划"));
    QCOMPARE(f->grid_detail->model()->rowCount(), 1);

    // nothing can be changed: the header, the line commands and their keys
    QVERIFY(!f->P_Master->isEnabled() && !f->Edit_BOOKDATE->isEnabled() && !f->Edit_REMARK->isEnabled());
    QVERIFY(!f->btn_detailnew->isEnabled() && !f->btn_detailedit->isEnabled());
    QVERIFY(!f->btn_detaildel->isEnabled());
    // Typing into the disabled remark leaves the stored text in place.
    type_into(f->Edit_REMARK, QStringLiteral("changed"));
    QCOMPARE(f->Edit_REMARK->text(), QStringLiteral("本月计划"));
    // None of F2, F3 or F4 opens the detail panel in view mode, and the line count stays 1.
    for (const int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
        press(f, key);
        QVERIFY(!f->DetailShown());
    }
    QCOMPARE(f->ds_qxl->RecordCount(), 1);

    // the line can be looked at, not changed
    press(f, Qt::Key_F6);
    QVERIFY(f->DetailShown());
    QCOMPARE(f->Lookup_ITEMNO->currentText(), QStringLiteral("PP"));
    QCOMPARE(f->Edit_ITEMCNAME->text(), QStringLiteral("产品P"));
    QCOMPARE(f->Edit_WHUNITNO->text(), QStringLiteral("PCS"));
    QCOMPARE(f->Edit_QTY->value(), 50.0);
    QCOMPARE(f->Edit_FINISHQTY->value(), 30.0);
    QVERIFY(!f->Lookup_ITEMNO->isEnabled() && !f->Edit_QTY->isEnabled() && !f->Edit_LREMARK->isEnabled());
    press(f, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f->DetailShown());

    // OK only closes; the plan is as it was
    m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    // Remark and integer quantity are joined into one scalar, so a single compare covers both
    // header and line.
    QCOMPARE(m_s.scalar(QStringLiteral("select h.remark || '/' || cast(l.qty as integer) from issueplanh h"
                                       " join issueplanl l on l.keyno=h.keyno where h.keyno='%1'")
                            .arg(keyNo)),
             QStringLiteral("本月计划/50"));

    // opened for editing, the plan takes changes
    f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omEdit, keyNo);
    // The same plan opened for editing enables the header and the line commands.
    QVERIFY(f->Edit_REMARK->isEnabled() && f->Edit_BOOKDATE->isEnabled());
    QVERIFY(f->btn_detailnew->isEnabled() && f->btn_detailedit->isEnabled());
    type_into(f->Edit_REMARK, QStringLiteral("changed"));
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select remark from issueplanh where keyno='%1'").arg(keyNo)),
             QStringLiteral("changed"));
}

// Rows probe the completion tolerance around the planned and completed quantities.
void tst_issueplan::lineChecks_toleranceOfCompletion_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("finish");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("completed");
    // A completed trace of 0.00005 counts as nothing completed.
    QTest::newRow("a trace completed") << 10.0 << 0.00005 << QString() << false;
    QTest::newRow("lowered to the completed") << 30.0 << 30.0 << QString() << true;
    QTest::newRow("below the completed")
        << 29.9999 << 30.0 << QStringLiteral("错误:计划数量不能小于完成数量 !") << true;
    // 29.99996 is 0.00004 below 30, within the tolerance, so it is accepted.
    QTest::newRow("within the tolerance") << 29.99996 << 30.0 << QString() << true;
    // 0.00009 planned is refused as not greater than 0.
    QTest::newRow("nothing planned") << 0.00009 << 0.0 << QStringLiteral("错误:计划数量必须大于 0 !")
                                     << false;
}

void tst_issueplan::lineChecks_toleranceOfCompletion()
{
    QFETCH(double, qty);
    QFETCH(double, finish);
    QFETCH(QString, message);
    QFETCH(bool, completed);
    TIssuePlanLineValues line;
    line.ItemNo = QStringLiteral("PP");
    line.WhUnitNo = QStringLiteral("PCS");
    line.Qty = qty;
    line.FinishQty = finish;
    QCOMPARE(raised_message([&] { issueplan_check_line(line); }), message);
    QCOMPARE(issueplan_line_completed(finish), completed);
    // Deleting a line is refused exactly when issueplan_line_completed reports it completed.
    QCOMPARE(raised_message([&] { issueplan_check_line_delete(finish); }).isEmpty(), !completed);
}

void tst_issueplan::menu_opensThePlan()
{
    register_modules_forms();
    // The program id ISSUEPLAN must resolve to a class that builds a Tfrm_issueplan; the widget
    // has no parent and is deleted here.
    QWidget *w = FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("ISSUEPLAN")));
    QVERIFY(qobject_cast<Tfrm_issueplan *>(w));
    delete w;
    // The plan's menu entry sits under menu 400, which must be a single top-level entry with no
    // parent and no program.
    QCOMPARE(m_s.scalar(QStringLiteral("select parentmenuid from rv_menuoption where programid='ISSUEPLAN'")),
             QStringLiteral("400"));
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select count(*) from rv_menuoption where menuid=400 and parentmenuid is null"
                                " and programid is null")),
             QStringLiteral("1"));
}

QTEST_MAIN(tst_issueplan)
#include "tst_issueplan.moc"
