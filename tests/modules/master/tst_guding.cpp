// Fixed assets: the total value, the defaults and checks, and the screen in the edit host against the
// embedded server (total on leaving the edits, copy, refused delete).

#include "support/screen_fixture.h"
#include "register_host.h"

#include "dataaccess/client/dataset_helpers.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/master/guding.h"
#include "modules/master/guding_rules.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

// Tests the fixed-asset rules guding_total and guding_check directly, then tests the register
// screen embedded in an edit host against the embedded server.
class tst_guding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void total_data();
    void total();
    void checks_data();
    void checks();
    void insert_defaultsTotalOnLeavingAndStored();
    void copyAndDelete();

private:
    // Replaces m_host with a new host on every call. The returned form belongs to that host and is
    // valid only until the next open or the next cleanup.
    Tfrm_guding *open(Tdostatus command, const QString &number = QString())
    {
        return open_register<Tfrm_guding>(m_host, QStringLiteral("GUDING"), QStringLiteral("VTXNO"), command,
                                          number);
    }

    ScreenSession m_s;
    std::unique_ptr<Tfrm_zdtl> m_host;
};

void tst_guding::initTestCase()
{
    QVERIFY(m_s.start());
    // The module forms are registered once for the whole test case, before any host embeds a child
    // form.
    register_modules_forms();
}

void tst_guding::cleanup()
{
    // The host and its form are dropped after each test function. The session lives until
    // cleanupTestCase.
    m_host.reset();
}

void tst_guding::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_guding::total_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("total");
    // 1.5 × 10.01 = 15.015, which is expected to round up to 15.02 at two decimals.
    QTest::newRow("half away from zero") << 1.5 << 10.01 << 15.02;
    QTest::newRow("no quantity") << 0.0 << 10.01 << 0.0;
    QTest::newRow("no price") << 3.0 << 0.0 << 0.0;
    // 5 × 4299 = 21495, with nothing to round.
    QTest::newRow("plain") << 5.0 << 4299.0 << 21495.0;
}

void tst_guding::total()
{
    QFETCH(double, qty);
    QFETCH(double, amount);
    QFETCH(double, total);
    QCOMPARE(guding_total(qty, amount), total);
}

void tst_guding::checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // The same day as the BUYDATE that checks() writes into every row.
    const QDateTime bought(QDate(2026, 3, 1), QTime(0, 0));
    QTest::newRow("good") << "REMARK" << QVariant("r") << "";
    QTest::newRow("no number") << "VTXNO" << QVariant(" ") << "资产编号不能为空!";
    QTest::newRow("no name") << "CNAME" << QVariant("") << "资产名称不能为空!";
    // -0.00009 still passes while -0.0001 is refused, so the quantity may dip below zero by less
    // than 0.0001.
    QTest::newRow("quantity within tolerance") << "QTY" << QVariant(-0.00009) << "";
    QTest::newRow("quantity below") << "QTY" << QVariant(-0.0001) << "资产数量不能小于0!";
    QTest::newRow("price below") << "AMOUNT" << QVariant(-0.01) << "资产单价不能小于0!";
    // A warranty that ends on the purchase day passes. One day earlier is refused.
    QTest::newRow("warranty ends on purchase") << "BAOXIUDATE" << QVariant(bought) << "";
    QTest::newRow("warranty ends before")
        << "BAOXIUDATE" << QVariant(bought.addDays(-1))
        << "保修结束日期不能小于采购日期,如果是没保修期的资产请把保修结束日期设为采购日期!";
}

void tst_guding::checks()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // Uses the master data module's dataset directly. The filter 1=2 opens it empty, so the
    // appended record holds only the values set here.
    TdbOClientDataset *ds = dm_master1->cds_guding;
    ds->setFilter(QStringLiteral("1=2"));
    ds->Open();
    ds->Append();
    // Every field starts valid. ALLAMT is deliberately wrong so that the recomputation can be
    // seen.
    for (const auto &[name, v] :
         QList<QPair<const char *, QVariant>>{{"VTXNO", "G1"},
                                              {"CNAME", "n"},
                                              {"QTY", 2.0},
                                              {"AMOUNT", 3.0},
                                              {"ALLAMT", 999.0},
                                              {"BUYDATE", QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
                                              {"BAOXIUDATE", QDateTime(QDate(2028, 3, 1), QTime(0, 0))}})
        set_field(*ds, name, v);
    // Overwrites the one field under test after the valid values, so only that field can cause a
    // refusal.
    set_field(*ds, field.toLatin1().constData(), value);
    QCOMPARE(raised_message([&] { guding_check(*ds); }), message);
    // When the check passes, it has rewritten ALLAMT from QTY and the price 3.0, replacing the 999
    // set above.
    if (message.isEmpty())
        QCOMPARE(field_number(*ds, "ALLAMT"), guding_total(field_number(*ds, "QTY"), 3.0)); // recomputed
    // Cancelled and closed so the next data row appends to an empty dataset again.
    ds->Cancel();
    ds->Close();
}

void tst_guding::insert_defaultsTotalOnLeavingAndStored()
{
    Tfrm_guding *f = open(doInsert);
    QVERIFY(f);
    // The insert fills in an asset number by itself.
    const QString number = f->Edit_VTXNO->text();
    QVERIFY(!number.isEmpty());
    QCOMPARE(f->Edit_QTY->value(), 1.0);
    QCOMPARE(f->Edit_AMOUNT->value(), 0.0);
    QCOMPARE(f->Edit_ALLAMT->value(), 0.0);
    QCOMPARE(f->Edit_BUYDATE->date(), QDate::currentDate());
    // The warranty end defaults to 730 days after today's purchase date.
    QCOMPARE(f->Edit_baoxiudate->date(), QDate::currentDate().addDays(730));
    QVERIFY(f->Edit_VTXNO->isEnabled());
    QVERIFY(!f->Edit_ALLAMT->isEnabled());

    type_into(f->Edit_CName, QStringLiteral("Laser printer"));
    type_into(f->Edit_QTY, QStringLiteral("1.5"));
    type_into(f->Edit_AMOUNT, QStringLiteral("10.01"));
    // Moving focus off the unit price is what computes the total: 1.5 × 10.01 gives 15.02.
    f->Edit_CName->setFocus(); // leaving the unit price
    QCOMPARE(f->Edit_ALLAMT->value(), 15.02);
    // Saves the record through the host's OK button.
    m_host->btn_okClick();
    QCOMPARE(
        m_s.scalar(QStringLiteral("select allamt from guding where vtxno=") + quoted_str(number)).toDouble(),
        15.02);
    // A new asset is stored with status O.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select cname || status from guding where vtxno=") + quoted_str(number)),
        QStringLiteral("Laser printerO"));

    // edit: the number stays, the total follows the quantity again on save
    f = open(doEdit, number);
    QVERIFY(!f->Edit_VTXNO->isEnabled());
    // Written to the dataset directly, with no focus change. The save still recomputes 2 × 10.01 =
    // 20.02.
    set_field(*f->MasterDataSet(), "QTY", 2.0);
    m_host->btn_okClick();
    QCOMPARE(
        m_s.scalar(QStringLiteral("select allamt from guding where vtxno=") + quoted_str(number)).toDouble(),
        20.02);
}

void tst_guding::copyAndDelete()
{
    const QString source = m_s.scalar(QStringLiteral("select first 1 vtxno from guding order by vtxno"));
    QVERIFY(!source.isEmpty());
    // A copy is given a number different from its source.
    Tfrm_guding *f = open(doCopy, source);
    const QString number = f->Edit_VTXNO->text();
    QVERIFY(number != source);
    m_host->btn_okClick();
    // Joins the copied fields into one string so that the copy and its source compare in a single
    // check.
    const auto row = [&](const QString &n) {
        return m_s.scalar(QStringLiteral("select cname || qty || amount || allamt || buydate || baoxiudate "
                                         "from guding where vtxno=")
                          + quoted_str(n));
    };
    QCOMPARE(row(number), row(source));

    // Deleting is refused with a message, and the source row stays in the table.
    open(doDel, source);
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }),
             QStringLiteral("固定资产不能删除,可以按红色的X作废该物品!"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from guding where vtxno=") + quoted_str(source)),
             QStringLiteral("1"));
}

QTEST_MAIN(tst_guding)
#include "tst_guding.moc"
