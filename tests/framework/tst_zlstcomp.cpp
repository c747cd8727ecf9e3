/*
 * Checks the list-screen component Tfrm_zlstcomp against the fixture database: how Clear resets
 * it, how parameter rows and an XML packet fill its settings, how a program's rows are loaded, and
 * how per-program INI values become run settings. initTestCase seeds and commits RV_PARAMETER and
 * RV_PGM rows once, so every test reads the same catalogue. Before each test, init removes the
 * default INI file and switches the global load-all override off. Every test builds its own
 * component, so no component state carries between tests.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/list_parameters.h"
#include "framework/zlstcomp.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zlstcomp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void clear_resetsAllButTheLinkFieldAndBounds();
    void parameters_fillOnlyEmptySettingsAndLastSortWins();
    void parameters_minimalProgramKeepsTheRestEmpty();
    void xml_replacesRowsAndTakesTheCaptionFromTheCatalogue();
    void load_readsTheProgramsRowsWithAQuotedId();
    void ini_data();
    void ini();

private:
    void exec(const QString &sql);
    // Owns the database connection and data modules for the whole run; the rows seeded in
    // initTestCase live in its database.
    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
};

void tst_zlstcomp::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    // The doubled quote stores the id T'Q; the rows under plain T are a near miss that the load
    // test must not pick up, since it expects poh and not other.
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('T''Q', 'MASTERTABLE', 'poh')"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('T''Q', 'FORMCAPTION', 'Q list')"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('T', 'MASTERTABLE', 'other')"));
    exec(QStringLiteral(
        "insert into RV_PGM (PROGRAMID, DESCRIPTION, PRINTDOCOPTION) values ('TPRINT', 'x', 'S')"));
}

void tst_zlstcomp::init()
{
    // Each ini row writes only some keys, so a file left by the row before would change what the
    // next one reads.
    QFile::remove(default_ini_path());
    rvglobal1().setLoadAllRecordOverride(false);
}

void tst_zlstcomp::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    // On failure QVERIFY2 records it with the database's error text and returns from this helper
    // only.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    // Committing stores the rows before the component's own connections read them.
    db.commit();
}

void tst_zlstcomp::clear_resetsAllButTheLinkFieldAndBounds()
{
    Tfrm_zlstcomp comp;
    // By the checks below, the aggregate's second value is Width and its last is Left; Clear keeps
    // 10 and 40 and empties Caption.
    comp.setLstForm({QStringLiteral("cap"), 10, 20, 30, 40});
    comp.LookupMode = true;
    comp.LookupField = comp.LookupResultField = comp.LookupOrderBy = QStringLiteral("x");
    comp.MasterData.DataSet = m_fx->zdm->cds_MasterList;
    comp.MasterData.FixedColumn = 3;
    comp.MasterData.TableName = comp.DetailData.Invisible = QStringLiteral("t");
    comp.Pgm.F12PgmCaption = comp.Pgm.LstFormPgmID = QStringLiteral("P");
    comp.DatasetLinkFieldName = QStringLiteral("keyno");
    // Clear also drops the dataset pointer and puts FixedColumn back to 1 rather than 0, while
    // DatasetLinkFieldName keeps keyno.
    comp.Clear();
    QVERIFY(!comp.LookupMode);
    QVERIFY(comp.LookupField.isEmpty() && comp.LookupResultField.isEmpty() && comp.LookupOrderBy.isEmpty());
    QVERIFY(comp.LstForm().Caption.isEmpty());
    QCOMPARE(comp.LstForm().Width, 10);
    QCOMPARE(comp.LstForm().Left, 40);
    QVERIFY(comp.MasterData.DataSet == nullptr);
    QCOMPARE(comp.MasterData.FixedColumn, 1);
    QVERIFY(comp.MasterData.TableName.isEmpty() && comp.DetailData.Invisible.isEmpty());
    QVERIFY(comp.Pgm.F12PgmCaption.isEmpty() && comp.Pgm.LstFormPgmID.isEmpty());
    QCOMPARE(comp.DatasetLinkFieldName, QStringLiteral("keyno"));
}

void tst_zlstcomp::parameters_fillOnlyEmptySettingsAndLastSortWins()
{
    // Rows repeat keys on purpose: MASTERTABLE comes twice with different case, MASTERSORT twice
    // with Y then N.
    ListParameters rows;
    rows.append(QStringLiteral("MASTERTABLE"), QStringLiteral("poh"));
    rows.append(QStringLiteral("masterTable"), QStringLiteral("second"));
    rows.append(QStringLiteral("MASTERSORT"), QStringLiteral("Y"));
    rows.append(QStringLiteral("MASTERSORT"), QStringLiteral("N"));
    rows.append(QStringLiteral("DETAILINVISIBLE"), QStringLiteral("Y"));
    rows.append(QStringLiteral("FORMCAPTION"), QStringLiteral("from rows"));
    rows.append(QStringLiteral("MASTERORDERBY"), QStringLiteral("pono"));
    rows.append(QStringLiteral("F9CAPTION"), QStringLiteral("nine"));

    Tfrm_zlstcomp comp;
    comp.LstForm().Caption = QStringLiteral("caller");
    comp.MasterData.OrderBy = QStringLiteral("caller order");
    comp.MasterData.SortAscending = QStringLiteral("Y");
    comp.apply_parameters(rows);
    // The second, differently cased table row does not replace poh, yet the later MASTERSORT N
    // overrides both the earlier Y row and the caller's Y.
    QCOMPARE(comp.MasterData.TableName, QStringLiteral("poh"));
    QCOMPARE(comp.MasterData.SortAscending, QStringLiteral("N"));
    QCOMPARE(comp.DetailData.Invisible, QStringLiteral("Y"));
    // FORMCAPTION and MASTERORDERBY rows are not applied here because the caller already filled
    // those settings.
    QCOMPARE(comp.LstForm().Caption, QStringLiteral("caller"));
    QCOMPARE(comp.MasterData.OrderBy, QStringLiteral("caller order"));
    QCOMPARE(comp.Pgm.F9PgmCaption, QStringLiteral("nine"));
    // value gives the first row for a key and a null string for a key that is absent.
    QCOMPARE(rows.value(QStringLiteral("MASTERTABLE")), QStringLiteral("poh"));
    QCOMPARE(rows.value(QStringLiteral("NOSUCH")), QString());
}

void tst_zlstcomp::parameters_minimalProgramKeepsTheRestEmpty()
{
    // Only three rows: apply_parameters fills just those settings and gives no defaults, so select
    // column, detail table and sort direction stay empty.
    ListParameters rows;
    rows.append(QStringLiteral("FORMCAPTION"), QStringLiteral("Items"));
    rows.append(QStringLiteral("MASTERTABLE"), QStringLiteral("qxitem"));
    rows.append(QStringLiteral("MASTERORDERBY"), QStringLiteral("itemno"));
    Tfrm_zlstcomp comp;
    comp.apply_parameters(rows);
    QCOMPARE(comp.LstForm().Caption, QStringLiteral("Items"));
    QVERIFY(comp.MasterData.SelectColumn.isEmpty());
    QVERIFY(comp.DetailData.TableName.isEmpty());
    QVERIFY(comp.MasterData.SortAscending.isEmpty());
}

void tst_zlstcomp::xml_replacesRowsAndTakesTheCaptionFromTheCatalogue()
{
    // The packet has an OTHER element, the PRG element the test wants, and a second PRG element;
    // the results show only the first element whose tag matches Pgm.LstFormPgmID is read.
    const QString xml = QStringLiteral(
        "<root><OTHER MASTERTABLE=\"no\"/><PRG FORMCAPTION=\"xml cap\" MASTERTABLE=\"poh\" F9CALLBY=\"ZRPT\" "
        "MASTERSORT=\"N\" LINKFIELD=\"keyno\"/><PRG MASTERTABLE=\"later\"/></root>");
    Tfrm_zlstcomp comp;
    comp.Pgm.LstFormPgmID = QStringLiteral("PRG");
    comp.DatasetLinkFieldName = QStringLiteral("caller link");
    // The second argument, not the FORMCAPTION attribute, becomes the caption, and the packet's
    // LINKFIELD does not replace the caller's link field name.
    comp.apply_xml_parameters(xml, QStringLiteral("Catalogue text"));
    QCOMPARE(comp.MasterData.TableName, QStringLiteral("poh"));
    QCOMPARE(comp.MasterData.SortAscending, QStringLiteral("N"));
    QCOMPARE(comp.F9CallBy, QStringLiteral("ZRPT"));
    QCOMPARE(comp.DatasetLinkFieldName, QStringLiteral("caller link"));
    QCOMPARE(comp.LstForm().Caption, QStringLiteral("Catalogue text"));
}

void tst_zlstcomp::load_readsTheProgramsRowsWithAQuotedId()
{
    // The quote in T'Q must survive quoting into the query; getting poh shows the rows under T
    // were not read instead.
    const ListParameters rows =
        load_list_parameters(m_fx->m1->client_connection, m_fx->zdm->cds_query1, QStringLiteral("T'Q"));
    QCOMPARE(rows.value(QStringLiteral("MASTERTABLE")), QStringLiteral("poh"));
    QCOMPARE(rows.value(QStringLiteral("FORMCAPTION")), QStringLiteral("Q list"));
    QVERIFY(!m_fx->zdm->cds_query1->Active());
    const ListParameters none =
        load_list_parameters(m_fx->m1->client_connection, m_fx->zdm->cds_query1, QStringLiteral("NOPE"));
    QVERIFY(none.isEmpty());
}

void tst_zlstcomp::ini_data()
{
    // A null string in a text column means the key is not written; an empty literal is written as
    // an empty value. Expected: a missing or non-numeric packet size gives 15 and the load-all
    // override gives 0; sort order A gives Y, any other written order N, none leaves it empty; the
    // print option falls back to the catalogue's PRINTDOCOPTION, or N without a catalogue row.
    QTest::addColumn<QString>("packet"); // null: key not written
    QTest::addColumn<QString>("sortOrder");
    QTest::addColumn<QString>("printOption");
    QTest::addColumn<bool>("loadAll");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<QString>("sortAscending");
    QTest::addColumn<QString>("docPrint");
    QTest::newRow("nothing written, no catalogue row")
        << QString() << QString() << QString() << false << "NOPGM" << 15 << ""
        << "N";
    QTest::newRow("zero packets, ascending, job queue") << "0"
                                                        << "A"
                                                        << "J" << false << "NOPGM" << 0 << "Y"
                                                        << "J";
    QTest::newRow("not a number is ignored, any other order descends") << "abc"
                                                                       << "X"
                                                                       << "S" << false << "NOPGM" << 15 << "N"
                                                                       << "S";
    QTest::newRow("load-all override") << "40"
                                       << "D"
                                       << "P" << true << "NOPGM" << 0 << "N"
                                       << "P";
    QTest::newRow("packets kept") << "40" << QString() << "P" << false << "NOPGM" << 40 << ""
                                  << "P";
    QTest::newRow("empty option takes the catalogue's")
        << QString() << QString() << "" << false << "TPRINT" << 15 << ""
        << "S";
}

void tst_zlstcomp::ini()
{
    QFETCH(QString, packet);
    QFETCH(QString, sortOrder);
    QFETCH(QString, printOption);
    QFETCH(bool, loadAll);
    QFETCH(QString, program);
    QFETCH(int, packetSize);
    QFETCH(QString, sortAscending);
    QFETCH(QString, docPrint);
    const QString file = default_ini_path();
    // QString() is null and skips the write, while a literal such as "" converts to an empty but
    // non-null string that is written.
    if (!packet.isNull())
        ini_write(file, program, QStringLiteral("Packet Size"), packet);
    if (!sortOrder.isNull())
        ini_write(file, program, QStringLiteral("Table Sort Order"), sortOrder);
    if (!printOption.isNull())
        ini_write(file, program, QStringLiteral("Doc Print Option"), printOption);
    ini_write(file, program, QStringLiteral("Tab String"), QStringLiteral("A,B"));
    rvglobal1().setLoadAllRecordOverride(loadAll);
    Tfrm_zlstcomp comp;
    comp.Pgm.LstFormPgmID = program;
    // Sort direction lands on the component itself, while packet size, print option and tab string
    // come back in the returned settings.
    const ListRunSettings run =
        apply_list_ini_settings(comp, m_fx->zdm->client_connection, m_fx->zdm->cds_query1);
    QCOMPARE(run.PacketSize, packetSize);
    QCOMPARE(comp.MasterData.SortAscending, sortAscending);
    QCOMPARE(run.DocPrintOption, docPrint);
    QCOMPARE(run.TabString, QStringLiteral("A,B"));
}

QTEST_MAIN(tst_zlstcomp)
#include "tst_zlstcomp.moc"
