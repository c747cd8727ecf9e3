/*
 * Tests key and document numbering, audit stamping, record copying, remark copying, prefix lookup
 * and dataset cloning on the database that DataModuleFixture prepares. init builds a new fixture
 * before every test and cleanup destroys it. The numbering tests rely on this, since each of them
 * expects the first number of the day to end in 0001. Several tests replace a stored procedure
 * through TESTDB_EXEC to force a failure, and they check the error by its message through
 * raised_message.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_definition.h"

#include "data_module_fixture.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Two document line tables as their documents declare them (the purchase order's and the issue plan's):
// each has a counter the database keeps.
const TDocumentTable &order_lines_table()
{
    // Built once, on first call, and handed out by reference; the layout lists each column as
    // name;type;size and the key list gives each column as name;type.
    static const TDocumentTable t = [] {
        TDocumentTable t;
        t.Dataset = {"cds_pol", "pol",
                     "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                     "GUIGE;ftString;60;WHUNITNO;ftString;15;WHVNO;ftString;15;WHCNAME;ftString;60;"
                     "PICI;ftString;60;UNITQTY;ftFloat;0;UNITNO;ftString;15;UNITNAME;ftString;60;"
                     "QTY;ftFloat;0;USEQTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;"
                     "PRODDATE;ftDateTime;0;BUYUSER;ftString;40;SOURCENO;ftString;15;"
                     "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
                     "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                     "KEYNO;ftString;ISEQ;ftInteger;"};
        return t;
    }();
    return t;
}

const TDocumentTable &plan_lines_table()
{
    // Same shape for the issue plan's lines; its FINISHQTY column is the counter that
    // copy_record_with_skip_and_read_only expects to be read-only.
    static const TDocumentTable t = [] {
        TDocumentTable t;
        t.Dataset = {"cds_issueplanl", "issueplanl",
                     "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                     "GUIGE;ftString;60;WHUNITNO;ftString;15;QTY;ftFloat;0;FINISHQTY;ftFloat;0;"
                     "SOURCENO;ftString;15;REMARK;ftString;120;STATUS;ftString;1;"
                     "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                     "LASTSTAFF;ftString;10",
                     "KEYNO;ftString;ISEQ;ftInteger;"};
        return t;
    }();
    return t;
}

} // namespace

class tst_keys_docno : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void next_key_no_names_data();
    void next_key_no_names();
    void next_key_no_without_answer_raises();
    void document_number_per_type_data();
    void document_number_per_type();
    void document_number_error();
    void save_start_draws_number_keys_and_time_at_once();
    void stamp_on_insert_and_edit();
    void stamp_without_audit_columns();
    void copy_record_onto_itself();
    void copy_record_with_skip_and_read_only();
    void copy_remark_data();
    void copy_remark();
    void document_prefixes_without_gaps();
    void clone_keeps_settings();

private:
    // Replaced for every test, so the datasets taken from f->zdm are valid only between init and
    // cleanup.
    std::unique_ptr<DataModuleFixture> f;
};

void tst_keys_docno::init()
{
    f = std::make_unique<DataModuleFixture>();
    QVERIFY(f->ready());
}

void tst_keys_docno::cleanup()
{
    f.reset();
}

// name is what the caller passes, sequence is the generator it must advance, and width is the
// expected key length; an empty name falls back to GENNO, and blanks and capitals in the name make
// no difference.
void tst_keys_docno::next_key_no_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("width");
    QTest::newRow("default") << ""
                             << "GENNO" << 14;
    QTest::newRow("blanks and capitals") << "  GenNo "
                                         << "GENNO" << 14;
    QTest::newRow("item codes") << "ITEMNO"
                                << "ITEMNO" << 8;
    QTest::newRow("no8") << "no8"
                         << "NO8" << 8;
    QTest::newRow("no1") << "No1"
                         << "NO1" << 6;
}

void tst_keys_docno::next_key_no_names()
{
    QFETCH(QString, name);
    QFETCH(QString, sequence);
    QFETCH(int, width);
    // Two draws in a row; the string comparison below follows numeric order only for keys of equal
    // width.
    const QString first = next_key_no(name);
    const QString second = next_key_no(name);
    QCOMPARE(first.size(), width);
    QVERIFY(second > first);
    // the key came from the generator the (trimmed, lower-cased) name selects
    QSqlQuery q(f->db.connection());
    // gen_id with an increment of 0 reads the generator's current value without moving it, so the
    // last key handed out must equal that value.
    QVERIFY(q.exec("select gen_id(" + sequence + ", 0) from rdb$database"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), second.toLongLong());
}

void tst_keys_docno::next_key_no_without_answer_raises()
{
    // a procedure that answers no row must not hand out an empty key
    TESTDB_EXEC(f->db.connection(),
                "create or alter procedure GENKEYNO (IGENNAME varchar(31)) returns (TKEYNO varchar(15)) as "
                "begin if (IGENNAME = '#never#') then suspend; end");
    QCOMPARE(raised_message([] { next_key_no("genno"); }), QStringLiteral("Key No. Error, contact EDP!"));
}

void tst_keys_docno::document_number_per_type_data()
{
    QTest::addColumn<QString>("doc_type");
    QTest::addColumn<QString>("prefix");
    // Pairs of a document type and the prefix expected in its first numbering slot; several differ
    // from their type, for example SO gives SD and SALE gives SO.
    const char *const types[][2] = {{"PO", "PO"},        {"STOCKIN", "SI"},   {"SO", "SD"},
                                    {"SALE", "SO"},      {"ISSUEPLAN", "IO"}, {"ISSUE", "IS"},
                                    {"ISSUEPROD", "IP"}, {"PRODIN", "PR"},    {"AP", "AP"},
                                    {"AR", "AR"},        {"OTHERTRAN", "ST"}};
    for (const auto &t : types)
        QTest::newRow(t[0]) << QString::fromLatin1(t[0]) << QString::fromLatin1(t[1]);
}

void tst_keys_docno::document_number_per_type()
{
    QFETCH(QString, doc_type);
    QFETCH(QString, prefix);
    // the voucher's prefix is whatever its numbering row holds
    QCOMPARE(document_prefixes(doc_type).value(0), prefix);
    // A number is the prefix, then the date as year, month and day in two digits each, then a
    // four-digit counter: this date gives 260307, so the first two calls give PO2603070001 and
    // PO2603070002.
    const QDate date(2026, 3, 7);
    const QString first = new_document_no(doc_type, prefix, date);
    const QString second = new_document_no(doc_type, prefix, date);
    QCOMPARE(first, prefix + "2603070001");
    QCOMPARE(second, prefix + "2603070002");
}

void tst_keys_docno::document_number_error()
{
    // The replaced procedure answers with an empty number, which new_document_no must turn into an
    // error instead of returning it.
    TESTDB_EXEC(f->db.connection(),
                "create or alter procedure SP_GETNEWDOCNO (A varchar(15), B date, C varchar(2)) "
                "returns (ODOCNO varchar(30)) as begin ODOCNO = ''; suspend; end");
    QCOMPARE(raised_message([] { new_document_no("PO", "PO", QDate(2026, 3, 7)); }),
             QStringLiteral("Sequence No. Error, contact EDP!"));
}

void tst_keys_docno::save_start_draws_number_keys_and_time_at_once()
{
    TdbOClientDataset work;
    TdbOClientConnection *connection = f->zdm->client_connection;
    const QDate date(2026, 3, 7);
    // A key drawn before the save start, used as the lower bound for its block.
    const qint64 before = next_key_no().toLongLong();
    // Asks in one call for a PO number on the date and for three line keys.
    const TSaveStart start = draw_save_start(connection, &work, "PO", "PO", date, 3);
    QCOMPARE(start.Number, QStringLiteral("PO2603070001"));
    QCOMPARE(start.Keys.size(), 3);
    // One block from the generator: consecutive keys after those drawn before, none handed out twice.
    QVERIFY(start.Keys.first().toLongLong() > before);
    for (int i = 1; i < 3; ++i)
        QCOMPARE(start.Keys.at(i).toLongLong(), start.Keys.first().toLongLong() + i);
    // The next draw is one past the block, so the call advanced the generator by exactly three:
    // keys 41, 42 and 43 leave the next key at 44.
    QCOMPARE(next_key_no().toLongLong(), start.Keys.last().toLongLong() + 1);
    // The stamp is compared with the local clock and may be up to a minute apart from it.
    QVERIFY(qAbs(start.Stamp.secsTo(QDateTime::currentDateTime())) < 60);

    // Without a document type no number is drawn (the counter stays), without a count no key.
    const TSaveStart bare = draw_save_start(connection, &work, QString(), "PO", date, 0);
    QVERIFY(bare.Number.isEmpty());
    QVERIFY(bare.Keys.isEmpty());
    QVERIFY(bare.Stamp.isValid());
    // The PO counter still gives 0002, so the bare call drew no number.
    QCOMPARE(new_document_no("PO", "PO", date), QStringLiteral("PO2603070002"));
    // With a count of 2 and "nosuch" as the last argument, the call must raise an error that
    // carries a message.
    QCOMPARE(raised_message([&] {
                 draw_save_start(connection, &work, QString(), "PO", date, 2, "nosuch");
             }).isEmpty(),
             false);
}

void tst_keys_docno::stamp_on_insert_and_edit()
{
    // The columns are declared in mixed case and read in upper case, so field lookup must ignore
    // case.
    TdbOClientDataset *ds = f->zdm->cds_copy;
    ds->AddFieldDef("NAME", TFieldType::ftString, 10);
    ds->AddFieldDef("FirstUpdate", TFieldType::ftDateTime);
    ds->AddFieldDef("FirstStaff", TFieldType::ftString, 10);
    ds->AddFieldDef("LastUpdate", TFieldType::ftDateTime);
    ds->AddFieldDef("LastStaff", TFieldType::ftString, 10);
    ds->CreateDataSet();
    ds->Append();
    // On a new row, both pairs get the same time and the fixture's user.
    stamp_audit_fields(*ds);
    const QDateTime first = ds->FieldByName("FIRSTUPDATE")->asDateTime();
    QVERIFY(first.isValid());
    QCOMPARE(ds->FieldByName("LASTUPDATE")->asDateTime(), first);
    QCOMPARE(ds->FieldByName("FIRSTSTAFF")->asString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(ds->FieldByName("LASTSTAFF")->asString(), QString::fromLatin1(DataModuleFixture::user));
    ds->Post();

    // The 20 ms pause lets the edit's time be strictly later than the first stamp, which the check
    // below needs.
    QTest::qWait(20);
    // A different user code, so that LASTSTAFF can be told apart from FIRSTSTAFF.
    rvglobal1().setUserCode("EDITOR");
    ds->Edit();
    stamp_audit_fields(*ds);
    QCOMPARE(ds->FieldByName("FIRSTUPDATE")->asDateTime(), first);
    QCOMPARE(ds->FieldByName("FIRSTSTAFF")->asString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(ds->FieldByName("LASTSTAFF")->asString(), QStringLiteral("EDITOR"));
    QVERIFY(ds->FieldByName("LASTUPDATE")->asDateTime() > first);

    // an edited row whose "first" columns were never set gets them now
    ds->FieldByName("FIRSTSTAFF")->Clear();
    // With FIRSTSTAFF empty, both first columns are filled from the current stamp, so FIRSTUPDATE
    // now equals LASTUPDATE.
    stamp_audit_fields(*ds);
    QCOMPARE(ds->FieldByName("FIRSTSTAFF")->asString(), QStringLiteral("EDITOR"));
    QCOMPARE(ds->FieldByName("FIRSTUPDATE")->asDateTime(), ds->FieldByName("LASTUPDATE")->asDateTime());
}

void tst_keys_docno::stamp_without_audit_columns()
{
    TdbOClientDataset *ds = f->zdm->cds_copy;
    ds->AddFieldDef("RATE", TFieldType::ftFloat);
    ds->CreateDataSet();
    ds->Append();
    // no server time is needed: even an unreachable server is not asked
    f->zdm->client_connection->Port = QString::number(DataModuleFixture::free_port());
    stamp_audit_fields(*ds);
    QVERIFY(ds->FieldByName("RATE")->isNull());
}

void tst_keys_docno::copy_record_onto_itself()
{
    TdbOClientDataset *ds = document_dataset(order_lines_table());
    ds->Open();
    ds->Append();
    // USEQTY is the database's counter: read-only, 0 on every new row.
    const QVariantMap line{{"KEYNO", "K1"}, {"ISEQ", 1},         {"ITEMNO", "I1"},
                           {"QTY", 5.0},    {"SOURCENO", "S1"},  {"UNITPRICE", 1.5},
                           {"REMARK", "r"}, {"FIRSTSTAFF", "X"}, {"LASTSTAFF", "Y"}};
    for (auto it = line.begin(); it != line.end(); ++it)
        ds->FieldByName(it.key())->setValue(it.value());
    ds->Post();
    // Copies the posted row into a new row of the same dataset, skipping ISEQ; the checks show the
    // values carried over, while KEYNO, SOURCENO and the audit columns start empty and USEQTY
    // starts at 0.
    copy_record_fields(*ds, *ds, "ISEQ", true);
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    QCOMPARE(ds->FieldByName("ITEMNO")->asString(), QStringLiteral("I1"));
    QCOMPARE(ds->FieldByName("QTY")->asFloat(), 5.0);
    QCOMPARE(ds->FieldByName("UNITPRICE")->asFloat(), 1.5);
    QCOMPARE(ds->FieldByName("REMARK")->asString(), QStringLiteral("r"));
    // a new line: no key, no link key, nothing used yet, no audit data of the original
    for (const char *column : {"KEYNO", "ISEQ", "SOURCENO", "FIRSTSTAFF", "LASTSTAFF"})
        QVERIFY2(ds->FieldByName(column)->isNull(), column);
    QCOMPARE(ds->FieldByName("USEQTY")->asFloat(), 0.0);
    ds->Cancel();
}

void tst_keys_docno::copy_record_with_skip_and_read_only()
{
    // The source row is appended and never posted, so the copy reads from the row being edited.
    TdbOClientDataset *source = document_dataset(plan_lines_table());
    source->Open();
    source->Append();
    source->FieldByName("ITEMNO")->setValue("I2");
    source->FieldByName("QTY")->setValue(3.0);
    QVERIFY(source->FieldByName("FINISHQTY")->ReadOnly()); // the database's counter
    source->FieldByName("REMARK")->setValue("keep out");

    TdbOClientDataset *target = f->zdm->cds_copy;
    target->AddFieldDef("itemno", TFieldType::ftString, 15);
    target->AddFieldDef("QTY", TFieldType::ftFloat);
    target->AddFieldDef("FINISHQTY", TFieldType::ftFloat);
    target->AddFieldDef("REMARK", TFieldType::ftString, 120);
    target->AddFieldDef("EXTRA", TFieldType::ftString, 10);
    target->CreateDataSet();
    // QTY is read-only on the target, so the source's 3.0 must not be written into it.
    target->FieldByName("QTY")->setReadOnly(true);
    // The skip name is given in lower case and still keeps REMARK out.
    copy_record_fields(*source, *target, "remark", true);
    QCOMPARE(target->FieldByName("ITEMNO")->asString(), QStringLiteral("I2")); // names match without case
    QVERIFY(target->FieldByName("QTY")->isNull());                             // read-only
    QVERIFY(target->FieldByName("FINISHQTY")->isNull());                       // used quantity
    QVERIFY(target->FieldByName("REMARK")->isNull());                          // skipped
    QVERIFY(target->FieldByName("EXTRA")->isNull());                           // no source column
    source->Cancel();
}

void tst_keys_docno::copy_remark_data()
{
    // One row runs with SP_ZCOPYREMARK present and one after dropping it, so both ways of copying
    // a remark are covered.
    QTest::addColumn<bool>("with_procedure");
    QTest::newRow("procedure") << true;
    QTest::newRow("by insert") << false;
}

void tst_keys_docno::copy_remark()
{
    QFETCH(bool, with_procedure);
    QSqlDatabase db = f->db.connection();
    if (!with_procedure)
        TESTDB_EXEC(db, "drop procedure SP_ZCOPYREMARK");
    QCOMPARE(procedure_exists("SP_ZCOPYREMARK"), with_procedure);
    // The doubled quote stores O'Brien note, and the \n in the C++ literal puts a real line break
    // into the stored content, which the copy must keep.
    TESTDB_EXEC(db, "insert into RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT, LINELIMIT) "
                    "values ('R1', 'O''Brien note', 640, '第一行\n第二行', 3)");
    // Returns the new REMARKID; an unknown id gives an empty string, as the last check shows.
    const QString copy = ::copy_remark("R1");
    QVERIFY(!copy.isEmpty());
    QVERIFY(copy != QStringLiteral("R1"));
    QSqlQuery q(db);
    QVERIFY(q.exec("select DESCRIPTION, CONTENTWIDTH, REMARKCONTENT, LINELIMIT, FIRSTSTAFF from RV_REMARK2 "
                   "where REMARKID = '"
                   + copy + "'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("O'Brien note"));
    QCOMPARE(q.value(1).toInt(), 640);
    QCOMPARE(q.value(2).toString(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(q.value(3).toInt(), 3);
    // The copy's FIRSTSTAFF holds the fixture's user, although the inserted source row had none.
    QCOMPARE(q.value(4).toString(), QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(::copy_remark("NOSUCH"), QString());
}

void tst_keys_docno::document_prefixes_without_gaps()
{
    // Blanks out PO's second prefix column and fills its third and thirtieth.
    TESTDB_EXEC(f->db.connection(), "update RV_DOC set PREFIXID2 = '', PREFIXID3 = 'P3', PREFIXID30 = 'PZ' "
                                    "where DOCID = 'PO'");
    // Blank slots are skipped and the rest keep column order up to the thirtieth column; an
    // unknown document type gives an empty list.
    QCOMPARE(document_prefixes("PO"), (QStringList{"PO", "P3", "PZ"}));
    QCOMPARE(document_prefixes("NOSUCHDOC"), QStringList());
}

void tst_keys_docno::clone_keeps_settings()
{
    TdbOClientDataset *ds = f->zdm->cds_rate;
    // Filter and order are set on a dataset that is never opened.
    ds->setFilter("CURRENCYID='USD'");
    ds->setOrderBy("REFDATE");
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<TdbOClientDataset> copy(clone_client_dataset(ds));
    QCOMPARE(copy->BuildSelectSQL(), ds->BuildSelectSQL());
    QCOMPARE(copy->KeyFieldNames(), ds->KeyFieldNames());
    QCOMPARE(copy->Connection(), ds->Connection());
    copy->Open();
    // The fixture's data holds exactly one USD rate, and opening the clone must leave the original
    // closed.
    QCOMPARE(copy->RecordCount(), 1);
    QVERIFY(!ds->Active());
}

QTEST_GUILESS_MAIN(tst_keys_docno)
#include "tst_keys_docno.moc"
