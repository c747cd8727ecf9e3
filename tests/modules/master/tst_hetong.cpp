// Contracts in the edit host against the embedded server: defaults, the outstanding amount, the checks
// in order, a copy that can be saved, the refused delete.

#include "support/screen_fixture.h"
#include "register_host.h"

#include "dataaccess/client/dataset_helpers.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/master/hetong.h"
#include "modules/master/hetong_rules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

// Tests the contract register in an edit host against the embedded server: the order of checks on
// the dataset, the defaults, the outstanding amount, copy and delete.
class tst_hetong : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void checks_data();
    void checks();
    void insert_defaultsAndOutstandingFollowsTheAmounts();
    void copy_getsANewKeyAndNumberAndIsSaved();
    void delete_refused();

private:
    // As in the other register tests, each call replaces the host, so the previously returned form
    // is no longer valid.
    Tfrm_hetong *open(Tdostatus command, const QString &number = QString())
    {
        return open_register<Tfrm_hetong>(m_host, QStringLiteral("HETONG"), QStringLiteral("HETONGNO"),
                                          command, number);
    }

    ScreenSession m_s;
    std::unique_ptr<Tfrm_zdtl> m_host;
};

void tst_hetong::initTestCase()
{
    QVERIFY(m_s.start());
    register_modules_forms();
}

void tst_hetong::cleanup()
{
    m_host.reset();
}

void tst_hetong::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_hetong::checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // Matches the signing date that an insert fills in, which checks() relies on because every
    // data row opens a new insert.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    QTest::newRow("good") << "REMARK" << QVariant("r") << "";
    QTest::newRow("no type") << "HTTYPE" << QVariant("") << "合同编号或合同类型不能为空!";
    QTest::newRow("typed type") << "HTTYPE" << QVariant("租赁合同") << "";
    QTest::newRow("no party") << "YINAME" << QVariant(" ") << "乙方名称或乙方代表不能为空!";
    QTest::newRow("no representative") << "YIDAIBIAO" << QVariant("") << "乙方名称或乙方代表不能为空!";
    // A null QVariant clears the date field.
    QTest::newRow("no signing date") << "QIANYUEDATE" << QVariant() << "签约日期和到期日期不能为空!";
    QTest::newRow("no end date") << "ENDDATE" << QVariant() << "签约日期和到期日期不能为空!";
    // A contract may end on the day it is signed.
    QTest::newRow("ends on signing day") << "ENDDATE" << QVariant(today) << "";
    QTest::newRow("ends before") << "ENDDATE" << QVariant(today.addDays(-1)) << "到期日期不能小于签约日期!";
    // An amount of 0 against 40 paid leaves -40 outstanding, so the outstanding check is the one
    // that refuses.
    QTest::newRow("amount zero") << "HTAMT" << QVariant(0.0) << "未付金额不能小于 0!";
    // Unlike the asset checks, there is no tolerance here: -0.00001 is refused. The amount is
    // checked before the outstanding sum.
    QTest::newRow("amount just below 0") << "HTAMT" << QVariant(-0.00001) << "合同金额不能小于 0!";
    // With 100 - 100.00001 outstanding, the paid check is reached first.
    QTest::newRow("paid below 0") << "HADAMT" << QVariant(-0.00001) << "已付金额不能小于 0!";
    // 100 - 100.01 leaves -0.01 outstanding.
    QTest::newRow("paid above amount") << "HADAMT" << QVariant(100.01) << "未付金额不能小于 0!";
}

void tst_hetong::checks()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // A new host in insert mode for each data row provides the default dates the row relies on.
    Tfrm_hetong *f = open(doInsert);
    TdbOClientDataset *ds = f->MasterDataSet();
    // Valid base values: 100 - 40 leaves 60 outstanding.
    for (const auto &[name, v] : QList<QPair<const char *, QVariant>>{{"HTTYPE", "采购合同"},
                                                                      {"YINAME", "乙方"},
                                                                      {"YIDAIBIAO", "代表"},
                                                                      {"HTAMT", 100.0},
                                                                      {"HADAMT", 40.0}})
        set_field(*ds, name, v);
    set_field(*ds, field.toLatin1().constData(), value);
    QCOMPARE(raised_message([&] { hetong_check(*ds); }), message);
    // When the check passes, CHAAMT holds the outstanding sum 60.
    if (message.isEmpty())
        QCOMPARE(field_number(*ds, "CHAAMT"), 60.0);
}

void tst_hetong::insert_defaultsAndOutstandingFollowsTheAmounts()
{
    Tfrm_hetong *f = open(doInsert);
    TdbOClientDataset *ds = f->MasterDataSet();
    const QString number = f->Edit_HETONGNO->text();
    // The number carries the prefix HT followed by at least one more character.
    QVERIFY2(number.startsWith(QLatin1String("HT")) && number.size() > 2, qPrintable(number));
    QVERIFY(!field_text(*ds, "KEYNO").isEmpty());
    QCOMPARE(f->Edit_QIANYUEDATE->date(), QDate::currentDate());
    // The end date defaults to one day after the signing date.
    QCOMPARE(f->Edit_ENDDATE->date(), QDate::currentDate().addDays(1));
    QVERIFY(f->Edit_QIANYUEDATE->isEnabled());
    QVERIFY(!f->Edit_CHAAMT->isEnabled());

    f->ComboBox_HTTYPE->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // screen's reaction. Entry 1 is the type that is stored below.
    emit f->ComboBox_HTTYPE->activated(1);
    type_into(f->Edit_YINAME, QStringLiteral("East Steel"));
    // The representative's edit is found by object name, since the form has no member for it.
    type_into(f->findChild<QLineEdit *>(QStringLiteral("Edit_YIDAIBIAO")), QStringLiteral("Mr Wang"));
    type_into(f->Edit_HTAMT, QStringLiteral("1000.50"));
    // The outstanding amount follows each typed amount at once, with no focus change needed.
    QCOMPARE(f->Edit_CHAAMT->value(), 1000.5); // at once, while typing
    type_into(f->Edit_HADAMT, QStringLiteral("200.25"));
    // 1000.50 - 200.25 = 800.25.
    QCOMPARE(f->Edit_CHAAMT->value(), 800.25);
    m_host->btn_okClick();
    QCOMPARE(m_s.scalar(QStringLiteral("select httype || yiname || status from hetong where hetongno=")
                        + quoted_str(number)),
             QStringLiteral("采购合同East SteelO"));
    QCOMPARE(m_s.scalar(QStringLiteral("select chaamt from hetong where hetongno=") + quoted_str(number))
                 .toDouble(),
             800.25);

    // on view nothing is recomputed and nothing can be typed
    f = open(doView, number);
    QVERIFY(!f->Edit_HTAMT->isEnabled());
    QVERIFY(!f->Edit_QIANYUEDATE->isEnabled());
    QVERIFY(!f->Edit_HETONGNO->isEnabled());
}

void tst_hetong::copy_getsANewKeyAndNumberAndIsSaved()
{
    const QString source =
        m_s.scalar(QStringLiteral("select first 1 hetongno from hetong order by hetongno"));
    QVERIFY(!source.isEmpty());
    Tfrm_hetong *f = open(doCopy, source);
    const QString number = f->Edit_HETONGNO->text();
    QVERIFY(number.startsWith(QLatin1String("HT")));
    QVERIFY(number != source);
    const QString key = field_text(*f->MasterDataSet(), "KEYNO");
    // Saved without any change.
    m_host->btn_okClick(); // saved unchanged
    // The copy is stored under the key it was given on opening, and that key differs from the
    // source's key.
    QCOMPARE(m_s.scalar(QStringLiteral("select keyno from hetong where hetongno=") + quoted_str(number)),
             key);
    QVERIFY(key
            != m_s.scalar(QStringLiteral("select keyno from hetong where hetongno=") + quoted_str(source)));
    const auto row = [&](const QString &n) {
        return m_s.scalar(
            QStringLiteral("select yiname || httype || htamt || qianyuedate from hetong where hetongno=")
            + quoted_str(n));
    };
    // The copied fields match the source's, compared as one joined string.
    QCOMPARE(row(number), row(source));

    // the number is unique in the database as well: a second contract under it is refused
    f = open(doInsert);
    // Reuses the copy's number with otherwise valid fields, so the save can fail only on the
    // duplicate number.
    set_field(*f->MasterDataSet(), "HETONGNO", number);
    set_field(*f->MasterDataSet(), "HTTYPE", QStringLiteral("采购合同"));
    set_field(*f->MasterDataSet(), "YINAME", QStringLiteral("甲"));
    set_field(*f->MasterDataSet(), "YIDAIBIAO", QStringLiteral("乙"));
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), QStringLiteral("合同编号已经存在,不能重复!"));
}

void tst_hetong::delete_refused()
{
    const QString number =
        m_s.scalar(QStringLiteral("select first 1 hetongno from hetong order by hetongno"));
    // Opening for delete and running the command is refused with a message.
    open(doDel, number);
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }),
             QStringLiteral("合同编号不能删除,可以按红色的X作废该物品!"));
}

QTEST_MAIN(tst_hetong)
#include "tst_hetong.moc"
