// The item master: its rules, and the screen in the edit host against the embedded server (defaults,
// the checks in order, the basic-code lists, the purchase price by right 12, renamed codes, copy).

#include "support/screen_fixture.h"
#include "register_host.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/zdtl.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/master/qxitem.h"
#include "modules/master/qxitem_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_qxitem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void storedCode_shownOrKept_data();
    void storedCode_shownOrKept();
    void defaultEntry_reservedCodeElseFirst();
    void checks_inOrderWithTolerance_data();
    void checks_inOrderWithTolerance();

    void insert_defaultsThenUnitRequiredThenStored();
    void codeCharacters_refusedOnInsert();
    void purchasePrice_hiddenWithoutRight12AndKept();
    void renamedUnit_keptUntilAnotherIsPicked();
    void labelClick_reloadsOneListAndKeepsTheUnit();
    void copy_newCodeKeepsUnitAndPrices();
    void delete_refused();

private:
    // Runs one statement and commits it; a failing statement fails the test with the database
    // error and the SQL, and returns before the commit.
    void exec(const QString &sql);
    Tfrm_qxitem *open(Tdostatus command, const QString &item = QString());
    static void pick(QComboBox *names, const QString &text);

    // Started once for the whole class; init also restores all rights and picks m_item.
    ScreenSession m_s;
    std::unique_ptr<Tfrm_zdtl> m_host;
    // Chosen afresh in init as the smallest item number with a purchase price above zero and unit
    // PCS.
    QString m_item; // a demo item with unit, warehouse and a purchase price
};

void tst_qxitem::exec(const QString &sql)
{
    QSqlDatabase db = m_s.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_qxitem::initTestCase()
{
    QVERIFY(m_s.start());
    register_modules_forms();
}

void tst_qxitem::init()
{
    // All rights are restored before every test, because purchasePrice_hiddenWithoutRight12AndKept
    // narrows them and later tests expect the purchase price shown.
    rvglobal1().setPgmFunkey(ScreenSession::allRights());
    m_s.boxes->clear();
    m_item = m_s.scalar(
        QStringLiteral("select first 1 itemno from qxitem where vendorunitprice>0 and unitvno='PCS' "
                       "order by itemno"));
    // Every test depends on such an item in the demo data.
    QVERIFY(!m_item.isEmpty());
}

void tst_qxitem::cleanup()
{
    m_host.reset();
}

void tst_qxitem::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

Tfrm_qxitem *tst_qxitem::open(Tdostatus command, const QString &item)
{
    return open_register<Tfrm_qxitem>(m_host, QStringLiteral("QXITEM"), QStringLiteral("ITEMNO"), command,
                                      item);
}

void tst_qxitem::pick(QComboBox *names, const QString &text)
{
    const int index = names->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    names->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which a QComboBox sends only on user
    // interaction, so the signal is sent by hand to run the screen's reaction to a pick.
    emit names->activated(index);
}

void tst_qxitem::storedCode_shownOrKept_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    // Code and name already in the list: it gives KG's index 1 and the list keeps its 2 entries.
    QTest::newRow("in the list") << "KG"
                                 << "千克" << 1 << 2;
    // The stored code with another name is appended as a third entry, so the stored name shows.
    QTest::newRow("renamed since") << "KG"
                                   << "公斤" << 2 << 3;
    // A code no longer in the list is appended too, at index 2.
    QTest::newRow("removed since") << "LB"
                                   << "磅" << 2 << 3;
    // No stored code selects nothing and leaves the list as it was.
    QTest::newRow("none") << ""
                          << "" << -1 << 2;
}

void tst_qxitem::storedCode_shownOrKept()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, size);
    TCodeList list{{"PCS", "KG"}, {"个", "千克"}};
    QCOMPARE(show_stored_code(list, code, name), index);
    QCOMPARE(list.codes.size(), size);
    QCOMPARE(list.names.size(), size);
    if (index >= 0) {
        QCOMPARE(list.codes.at(index), code);
        QCOMPARE(list.names.at(index), name);
    }
}

void tst_qxitem::defaultEntry_reservedCodeElseFirst()
{
    // The entry with code "000" is the default when present (index 1 here), else the first entry;
    // an empty list gives -1.
    QCOMPARE(default_code_entry(TCodeList{{"RED", "000", "BLUE"}, {"r", "n", "b"}}), 1);
    QCOMPARE(default_code_entry(TCodeList{{"RED", "BLUE"}, {"r", "b"}}), 0);
    QCOMPARE(default_code_entry(TCodeList{}), -1);
}

// Each row changes one field of an otherwise valid record; the good record has minimum 5 and
// maximum 10.
void tst_qxitem::checks_inOrderWithTolerance_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("all good") << "REMARK" << QVariant("x") << "";
    QTest::newRow("no code") << "ITEMNO" << QVariant(" ") << "物品编号不能为空!";
    QTest::newRow("no name") << "CNAME" << QVariant("") << "中文名称不能为空!";
    QTest::newRow("no warehouse") << "WHVNO" << QVariant("") << "仓库编号不能为空!";
    QTest::newRow("no unit") << "UNITVNO" << QVariant("") << "库存单位不能为空!";
    QTest::newRow("min within tolerance") << "MINWHQTY" << QVariant(-0.00009) << "";
    QTest::newRow("min below") << "MINWHQTY" << QVariant(-0.0001) << "最小库存不能小于0 !";
    QTest::newRow("max equal to min") << "MAXWHQTY" << QVariant(5.0) << "";
    // 4.9 is below the good minimum of 5; 5.0 in the previous row equals it and passes.
    QTest::newRow("max below min") << "MAXWHQTY" << QVariant(4.9) << "最大库存不能小于最小库存 !";
    QTest::newRow("sales price") << "CUSTUNITPRICE" << QVariant(-0.01) << "单价不能小于 0 !";
    QTest::newRow("purchase price") << "VENDORUNITPRICE" << QVariant(-0.01) << "单价不能小于 0 !";
    QTest::newRow("null purchase price becomes 0") << "VENDORUNITPRICE" << QVariant() << "";
}

void tst_qxitem::checks_inOrderWithTolerance()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // Uses the shared item dataset; filter 1=2 opens it with no rows, so Append adds the only
    // record.
    TdbOClientDataset *ds = dm_master1->cds_qxitem;
    ds->setFilter(QStringLiteral("1=2"));
    ds->Open();
    ds->Append();
    const QList<QPair<const char *, QVariant>> good = {
        {"ITEMNO", "I1"},  {"CNAME", "n"},     {"WHVNO", "000"},       {"UNITVNO", "PCS"},
        {"MINWHQTY", 5.0}, {"MAXWHQTY", 10.0}, {"CUSTUNITPRICE", 0.0}, {"VENDORUNITPRICE", 1.0}};
    for (const auto &[name, v] : good)
        set_field(*ds, name, v);
    // Overwrites one field of the good record with the row's value.
    set_field(*ds, field.toLatin1().constData(), value);
    QCOMPARE(
        raised_message([&] { qxitem_check(*ds, QStringLiteral("最小库存"), QStringLiteral("最大库存")); }),
        message);
    if (message.isEmpty()) {
        // After a passing check a null purchase price has been set to a value and a null GUIGE to
        // empty text.
        QCOMPARE(ds->FieldByName(QStringLiteral("VENDORUNITPRICE"))->isNull(), false);
        QVERIFY(!ds->FieldByName(QStringLiteral("GUIGE"))->isNull()); // null text becomes empty
    }
    // Cancel and close so the shared dataset carries no pending record into later tests.
    ds->Cancel();
    ds->Close();
}

void tst_qxitem::insert_defaultsThenUnitRequiredThenStored()
{
    Tfrm_qxitem *f = open(doInsert);
    QVERIFY(f);
    TdbOClientDataset *ds = f->MasterDataSet();
    const QString code = f->Edit_itemno->text();
    QVERIFY(!code.isEmpty());
    // A new item's KEYNO equals its drawn item number.
    QCOMPARE(field_text(*ds, "KEYNO"), code);
    QCOMPARE(field_number(*ds, "MAXWHQTY"), 99999999.0);
    for (const char *zero : {"MINWHQTY", "CUSTUNITPRICE", "VENDORUNITPRICE"})
        QCOMPARE(field_number(*ds, zero), 0.0);
    QVERIFY(!f->check_Status->isChecked());
    for (QComboBox *codes : {f->Comb_TYPEVNO, f->Comb_COLORVNO, f->Comb_WHVNO})
        QCOMPARE(codes->currentText(), QStringLiteral("000"));
    QCOMPARE(field_text(*ds, "WHVNO"), QStringLiteral("000"));
    QCOMPARE(field_text(*ds, "WHCNAME"), QStringLiteral("总仓"));
    // The unit is left unselected: the name combo is enabled while the code combo is not, and with
    // all rights the purchase price panel shows.
    QCOMPARE(f->Comb_UNITCNAME->currentIndex(), -1);
    QVERIFY(f->Comb_UNITCNAME->isEnabled());
    QVERIFY(!f->Comb_UNITVNO->isEnabled());
    QVERIFY(f->P_AMT->isVisibleTo(f));
    QVERIFY(!f->btn_PicNo->isVisibleTo(f));

    type_into(f->Edit_CName, QStringLiteral("Test item"));
    // Name filled but no unit: the unit message is raised before anything is stored.
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), QStringLiteral("库存单位不能为空!"));
    pick(f->Comb_UNITCNAME, QStringLiteral("千克"));
    // Picking a unit name selects the matching code in the code combo.
    QCOMPARE(f->Comb_UNITVNO->currentText(), QStringLiteral("KG"));
    pick(f->Comb_WHCNAME, QStringLiteral("成品仓"));
    m_host->btn_okClick();
    // Expected row: keyno, name, unit code and name, warehouse WH02 with its name, type 000 and
    // status O, joined by bars.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select keyno || '|' || cname || '|' || unitvno || unitcname || '|' || "
                                  "whvno || whcname || '|' || typevno || '|' || status "
                                  "from qxitem where itemno=")
                   + quoted_str(code)),
        code + QStringLiteral("|Test item|KG千克|WH02成品仓|000|O"));
    QCOMPARE(
        m_s.scalar(QStringLiteral("select maxwhqty from qxitem where itemno=") + quoted_str(code)).toDouble(),
        99999999.0);
}

void tst_qxitem::codeCharacters_refusedOnInsert()
{
    // Each bad code gets a fresh screen; name and unit are filled so only the character check can
    // refuse it.
    for (const QString &bad : {QStringLiteral("A B"), QStringLiteral("A_B"), QStringLiteral("A'B")}) {
        Tfrm_qxitem *f = open(doInsert);
        TdbOClientDataset *ds = f->MasterDataSet();
        set_field(*ds, "ITEMNO", bad);
        type_into(f->Edit_CName, QStringLiteral("x"));
        pick(f->Comb_UNITCNAME, QStringLiteral("个"));
        QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), register_code_char_message());
        m_host.reset();
    }
    // None of the three refused inserts reached the table.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from qxitem where cname='x'")), QStringLiteral("0"));
}

void tst_qxitem::purchasePrice_hiddenWithoutRight12AndKept()
{
    const double price =
        m_s.scalar(QStringLiteral("select vendorunitprice from qxitem where itemno=") + quoted_str(m_item))
            .toDouble();
    QVERIFY(price > 0);
    // Twelve flags with only the last one N turn off right 12 alone.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    Tfrm_qxitem *f = open(doEdit, m_item);
    QVERIFY(!f->P_AMT->isVisibleTo(f));
    QVERIFY(f->Edit_CUSTUNITPRICE->isVisibleTo(f));
    QVERIFY(!f->Edit_itemno->isEnabled());
    // On edit the item number is disabled as well.
    QVERIFY(!f->Comb_UNITCNAME->isEnabled()); // the unit is fixed once saved
    type_into(f->Edit_CName, QStringLiteral("Renamed"));
    m_host->btn_okClick();
    QCOMPARE(m_s.scalar(QStringLiteral("select cname from qxitem where itemno=") + quoted_str(m_item)),
             QStringLiteral("Renamed"));
    // Saving with the price hidden keeps the stored purchase price unchanged.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select vendorunitprice from qxitem where itemno=") + quoted_str(m_item))
            .toDouble(),
        price);
}

void tst_qxitem::renamedUnit_keptUntilAnotherIsPicked()
{
    // Renames PCS in one code list and BLACK in another, and gives the item a stored colour name
    // that differs from both list names.
    exec(QStringLiteral("update qxtypel set cname='件' where keyno='60000000000302' and vno='PCS'"));
    exec(QStringLiteral("update qxtypel set cname='黑' where keyno='60000000000301' and vno='BLACK'"));
    exec(QStringLiteral("update qxitem set colorvno='BLACK', colorcname='黑色' where itemno=")
         + quoted_str(m_item));
    Tfrm_qxitem *f = open(doEdit, m_item);
    // the stored unit and colour show under their stored names
    QCOMPARE(f->Comb_UNITVNO->currentText(), QStringLiteral("PCS"));
    QCOMPARE(f->Comb_UNITCNAME->currentText(), QStringLiteral("个"));
    QCOMPARE(f->Comb_COLORCNAME->currentText(), QStringLiteral("黑色"));
    type_into(f->findChild<QLineEdit *>(QStringLiteral("Edit_REMARK")), QStringLiteral("kept"));
    m_host->btn_okClick();
    // Saving untouched lists writes the stored codes and names back unchanged.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select unitvno || unitcname || colorvno || colorcname || remark from qxitem "
                                "where itemno=")
                 + quoted_str(m_item)),
             QStringLiteral("PCS个BLACK黑色kept"));

    // picking the renamed entry writes its current name
    f = open(doEdit, m_item);
    // Picking the renamed colour writes its current list name.
    pick(f->Comb_COLORCNAME, QStringLiteral("黑"));
    m_host->btn_okClick();
    QCOMPARE(m_s.scalar(QStringLiteral("select colorvno || colorcname from qxitem where itemno=")
                        + quoted_str(m_item)),
             QStringLiteral("BLACK黑"));
}

void tst_qxitem::labelClick_reloadsOneListAndKeepsTheUnit()
{
    Tfrm_qxitem *f = open(doEdit, m_item);
    const QString unit = f->Comb_UNITVNO->currentText();
    // Counts taken before new unit and colour entries are inserted behind the open screen.
    const int colours = f->Comb_COLORVNO->count();
    exec(QStringLiteral("insert into qxtypel (keyno, vno, cname, ename, status) "
                        "values ('60000000000302', 'TON', '吨', 'Ton', 'O')"));
    exec(QStringLiteral("insert into qxtypel (keyno, vno, cname, ename, status) "
                        "values ('60000000000301', 'GREEN', '绿色', 'Green', 'O')"));
    // The unit label carries the unit list's key as tooltip and a pointing cursor, marking it
    // clickable.
    QCOMPARE(f->lbl_Unit->toolTip(), kUnitTypeKey);
    QCOMPARE(f->lbl_Unit->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(f->lbl_Unit, Qt::LeftButton);
    // The click reloads the unit list, picking up TON, keeps the current unit and keeps the name
    // combo on the same index.
    QVERIFY(f->Comb_UNITVNO->findText(QStringLiteral("TON")) >= 0);
    QCOMPARE(f->Comb_UNITVNO->currentText(), unit);
    QCOMPARE(f->Comb_UNITCNAME->currentIndex(), f->Comb_UNITVNO->currentIndex());
    // The colour list still has its old count, so GREEN was not loaded.
    QCOMPARE(f->Comb_COLORVNO->count(), colours); // only the clicked list is reloaded
}

void tst_qxitem::copy_newCodeKeepsUnitAndPrices()
{
    // Marks the source cancelled and gives it a picture number, to show the copy takes neither.
    exec(QStringLiteral("update qxitem set picno='P1', status='X' where itemno=") + quoted_str(m_item));
    Tfrm_qxitem *f = open(doCopy, m_item);
    TdbOClientDataset *ds = f->MasterDataSet();
    const QString code = field_text(*ds, "ITEMNO");
    QVERIFY(code != m_item);
    // The copy gets a new item number, KEYNO equal to it, no picture number and status unticked,
    // while the unit is kept.
    QCOMPARE(field_text(*ds, "KEYNO"), code);
    QCOMPARE(field_text(*ds, "PICNO"), QString());
    QVERIFY(!f->check_Status->isChecked());
    QCOMPARE(f->Comb_UNITVNO->currentText(), QStringLiteral("PCS"));
    m_host->btn_okClick();
    const auto row = [&](const QString &item) {
        return m_s.scalar(QStringLiteral("select unitvno || whvno || '|' || vendorunitprice || '|' || cname "
                                         "from qxitem where itemno=")
                          + quoted_str(item));
    };
    // Unit, warehouse, purchase price and name of the copy equal the source's.
    QCOMPARE(row(code), row(m_item));
    // coalesce turns a null picno into empty text, so "O" means status O and no picture number.
    QCOMPARE(m_s.scalar(QStringLiteral("select status || coalesce(picno, '') from qxitem where itemno=")
                        + quoted_str(code)),
             QStringLiteral("O"));
}

void tst_qxitem::delete_refused()
{
    open(doDel, m_item);
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }),
             QStringLiteral("物品编号不能删除,可以按红色的X作废该物品!"));
    // The item is still stored after the refusal.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from qxitem where itemno=") + quoted_str(m_item)),
             QStringLiteral("1"));
}

QTEST_MAIN(tst_qxitem)
#include "tst_qxitem.moc"
