/*
 * Tests TDocLookup, an editable box bound to one field of a dataset record. Typed text narrows its
 * list of codes, and Enter writes the chosen code into the record and fires OnPicked. initTestCase
 * creates and fills table TDL once through the fixture's connection. init builds a fresh record in
 * insert state and a fresh box loaded from TDL for every test row, and cleanup destroys them. The
 * data-driven test traces narrowing and picking, a second test checks column titles, order and
 * widths across reloads, and a third shows that nothing is written once the record is posted.
 */
#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

class tst_doclookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typing_narrowsAndEnterPicks_data();
    void typing_narrowsAndEnterPicks();
    void columns_titlesWidthsAndTheCodeFirst();
    void notEditing_typingWritesNothing();

private:
    // Runs one statement on the fixture's connection and commits it at once. On failure the
    // current test fails with the database's error text followed by the statement.
    void exec(const QString &sql);

    std::unique_ptr<DataModuleFixture> m_fx;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TdbOClientDataset> m_record;
    std::unique_ptr<TDocLookup> m_box;
    // Counts OnPicked calls; init sets it back to zero, so each test row counts only its own
    // picks.
    int m_picks = 0;
};

void tst_doclookup::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_doclookup::initTestCase()
{
    // The fixture lives for the whole run, so the table below is created once and shared by every
    // test row.
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    // fixed-width codes: the list pads them, the box and the record do not
    exec(QStringLiteral(
        "create table TDL (CODE char(6) not null primary key, CNAME varchar(40), ENAME varchar(40))"));
    exec(QStringLiteral("grant select, insert, update, delete on TDL to WOLAN"));
    exec(QStringLiteral("insert into TDL values ('A1', '苹果', 'Apple')"));
    exec(QStringLiteral("insert into TDL values ('AB3', '香蕉', 'Banana')"));
    exec(QStringLiteral("insert into TDL values ('B2', '苹果酱', 'Jam')"));
}

void tst_doclookup::init()
{
    m_boxes = std::make_unique<MessageBoxAnswerer>();
    // the record the box is bound to: one code field, being inserted
    TdbOClientDataset *q = dm_master1->cds_query;
    // A statement whose condition matches no row still gives the PICKED field's definition.
    // CopyFrom takes it into a dataset of its own, so the shared cds_query can be closed straight
    // after.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q,
                     QStringLiteral("select cast('' as varchar(6)) as PICKED from rdb$database where 1=0"));
    m_record = std::make_unique<TdbOClientDataset>();
    m_record->CopyFrom(*q);
    q->Close();
    // Append leaves the record being inserted, the state in which the box may write to it (see
    // notEditing_typingWritesNothing).
    m_record->Append();
    m_box = std::make_unique<TDocLookup>();
    m_box->LoadList(dm_master1->client_connection, zdm_master->cds_query1,
                    QStringLiteral("select CODE, CNAME, ENAME from TDL order by CODE"));
    m_box->setDataField(m_record.get(), QStringLiteral("PICKED"));
    m_picks = 0;
    m_box->OnPicked = [this] { ++m_picks; };
    m_box->show();
    m_box->activateWindow();
    // Keystrokes sent by type_text reach the box only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_box.get()));
}

void tst_doclookup::cleanup()
{
    // The box is bound to m_record, so it is destroyed first.
    m_box.reset();
    m_record.reset();
    m_boxes.reset();
}

void tst_doclookup::typing_narrowsAndEnterPicks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("nameFields");
    QTest::addColumn<QStringList>("narrowed");
    QTest::addColumn<QString>("picked");
    // An empty list means the row leaves the box's default name fields, which match CNAME but not
    // ENAME.
    const QStringList byDefault;
    // Codes match from their start in any case: "a" keeps A1 and AB3, and Enter takes the first of
    // them.
    QTest::newRow("start of a code") << "a" << byDefault << QStringList{"A1", "AB3"} << "A1";
    QTest::newRow("a code in full wins") << "ab3" << byDefault << QStringList{"AB3"} << "AB3";
    QTest::newRow("start of the name") << "香" << byDefault << QStringList{"AB3"} << "AB3";
    QTest::newRow("names starting alike") << "苹果" << byDefault << QStringList{"A1", "B2"} << "A1";
    // 苹果酱 has 酱 only at its end, so no row remains. Enter then writes an empty code and fires no
    // OnPicked.
    QTest::newRow("a name in the middle is no start") << "酱" << byDefault << QStringList{} << "";
    QTest::newRow("second name field") << "jam" << QStringList{"CNAME", "ENAME"} << QStringList{"B2"} << "B2";
    QTest::newRow("English names not asked for") << "jam" << byDefault << QStringList{} << "";
}

void tst_doclookup::typing_narrowsAndEnterPicks()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, nameFields);
    QFETCH(QStringList, narrowed);
    QFETCH(QString, picked);
    if (!nameFields.isEmpty())
        m_box->SetNameFields(nameFields);
    // Before typing, every row is offered.
    QCOMPARE(m_box->NarrowedCodes(), (QStringList{"A1", "AB3", "B2"}));
    m_box->setFocus();
    type_text(m_box.get(), typed);
    QCOMPARE(m_box->NarrowedCodes(), narrowed);
    // Typing alone writes nothing to the record; only Enter does.
    QCOMPARE(m_record->FieldByName("PICKED")->asString(), QString());
    QTest::keyClick(m_box->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_record->FieldByName("PICKED")->asString(), picked);
    QCOMPARE(m_box->currentText(), picked); // the code, not the name typed nor a text nothing matched
    QCOMPARE(m_picks, picked.isEmpty() ? 0 : 1);
    if (!picked.isEmpty()) {
        // ListValue reads the picked row. CODE comes back padded to char(6), hence the trim.
        QCOMPARE(m_box->ListValue(QStringLiteral("CODE")).toString().trimmed(), picked);
        // ENAME is the statement's third column, so reading it by name and by index 2 gives the
        // same value.
        QCOMPARE(m_box->ListValue(QStringLiteral("ENAME")), m_box->ListValue(2));
    }
    QCOMPARE(m_box->NarrowedCodes().size(), 3); // the next drop-down offers every row again
}

void tst_doclookup::columns_titlesWidthsAndTheCodeFirst()
{
    // The model pointer is fetched once; the later checks read it again after SetListColumns and
    // after each reload.
    QAbstractItemModel *rows = m_box->ListView()->model();
    // without columns: every field under its name
    QCOMPARE(rows->columnCount(), 3);
    QCOMPARE(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ENAME"));

    // Given in the order ENAME, CODE, CNAME with widths 0, 50 and 1. Yet the titles come back with
    // CODE first and the others in the order given.
    m_box->SetListColumns({{QStringLiteral("ENAME"), QStringLiteral("英文名称"), 0},
                           {QStringLiteral("CODE"), QStringLiteral("编号"), 50},
                           {QStringLiteral("CNAME"), QStringLiteral("价格"), 1}});
    QCOMPARE(rows->columnCount(), 3);
    const QStringList titles{rows->headerData(0, Qt::Horizontal).toString(),
                             rows->headerData(1, Qt::Horizontal).toString(),
                             rows->headerData(2, Qt::Horizontal).toString()};
    QCOMPARE(titles, (QStringList{"编号", "英文名称", "价格"}));
    // Column 0 is now CODE with its 50 pixels and column 2 is CNAME with 1. The narrowed view
    // takes the same widths.
    QCOMPARE(m_box->ListView()->columnWidth(0), 50);
    QCOMPARE(m_box->ListView()->columnWidth(2), 1);
    QCOMPARE(m_box->NarrowedView()->columnWidth(0), 50);
    // the box still shows and writes the code
    QCOMPARE(m_box->itemText(1), QStringLiteral("AB3"));
    // Pick matches the code in any case and writes it as listed.
    QVERIFY(m_box->Pick(QStringLiteral("ab3")));
    QCOMPARE(m_record->FieldByName("PICKED")->asString(), QStringLiteral("AB3"));
    // Index 1 counts in the statement's column order, where it is CNAME, not in the display order,
    // where it is ENAME.
    QCOMPARE(m_box->ListValue(1).toString(), QStringLiteral("香蕉")); // by the statement's columns

    // a reload keeps the columns
    m_box->LoadList(dm_master1->client_connection, zdm_master->cds_query1,
                    QStringLiteral("select CODE, CNAME, ENAME from TDL order by CODE"));
    QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
    // After the reload the picked code is still shown.
    QCOMPARE(m_box->currentText(), QStringLiteral("AB3"));

    // a 12-character number is wider than the width set: the column grows to show it whole; the
    // 1-pixel column stays out of sight
    const QString number = QStringLiteral("PO2026120001");
    m_box->LoadList(
        dm_master1->client_connection, zdm_master->cds_query1,
        QStringLiteral("select cast('%1' as varchar(12)) as CODE, CNAME, ENAME from TDL").arg(number));
    // Every row now has the same 12-character code, so both views must widen column 0 beyond the
    // 50 pixels set.
    for (QTableView *view : {m_box->ListView(), m_box->NarrowedView()}) {
        QVERIFY2(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(number),
                 qPrintable(QString::number(view->columnWidth(0))));
        QCOMPARE(view->columnWidth(2), 1);
    }
}

void tst_doclookup::notEditing_typingWritesNothing()
{
    // Pick writes B2 while the record is still being inserted; Post then ends editing.
    m_box->Pick(QStringLiteral("B2"));
    m_record->Post();
    m_picks = 0;
    m_box->setFocus();
    type_text(m_box.get(), QStringLiteral("香"));
    QTest::keyClick(m_box->lineEdit(), Qt::Key_Return);
    // With the record posted, Enter neither writes the narrowed code AB3 nor leaves the typed name
    // in the box, and OnPicked stays silent.
    QCOMPARE(m_record->FieldByName("PICKED")->asString(), QStringLiteral("B2"));
    QCOMPARE(m_box->currentText(), QStringLiteral("B2"));
    QCOMPARE(m_picks, 0);
}

QTEST_MAIN(tst_doclookup)
#include "tst_doclookup.moc"
