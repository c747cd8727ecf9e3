// The document session on a minimal document of its own (no vendor, no items, no purchase columns):
// every line command, the sums computed from the lines, and the save in one request with its keys drawn
// in one block and one server time for every stamp.

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/server/fb_marked_statements.h"

#include "data_module_fixture.h"
#include "support/raised_message.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Each field is written as name;type;size, with size 0 for types that have no length. The fields
// match the doch and docl tables made in init, column for column. RowValues indexes follow this
// order, so SOURCENO is at index 2.
const char *kHeaderLayout = "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
                            "TOTAL;ftFloat;0;STATUS;ftString;1;REMARK;ftString;120;FIRSTUPDATE;ftDateTime;0;"
                            "FIRSTSTAFF;ftString;20;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;20";
const char *kLineLayout = "KEYNO;ftString;15;ISEQ;ftInteger;0;SOURCENO;ftString;15;NOTE;ftString;60;"
                          "AMOUNT;ftFloat;0;USEQTY;ftFloat;0;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;20;"
                          "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;20";

} // namespace

// init creates the fixture, both tables, both datasets and the definition again before every test,
// so a test may change def or grants without touching the next test.
class tst_document_session : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void key_block_follows_single_keys();
    void line_commands_and_sums();
    void new_document_saved_in_one_request();
    void edit_sends_only_changes_and_keeps_counters();
    void sums_kept_by_database_never_sent_in_an_update();
    void edit_stamps_fill_missing_first_stamp_of_lines_only();
    void first_stamps_follow_the_tables_rule_data();
    void first_stamps_follow_the_tables_rule();
    void new_header_values_come_from_definition_data();
    void new_header_values_come_from_definition();
    void typed_number_refusals_data();
    void typed_number_refusals();
    void failed_save_stores_nothing_and_can_be_retried();
    void second_clerk_refused_data();
    void second_clerk_refused();
    void save_right_after_read_data();
    void save_right_after_read();
    void view_mode_changes_nothing();
    void dropped_unit_of_work_cancels_cache();

private:
    QVariant value(const QString &sql);
    QString saveNew(const QString &number, const QStringList &notes);
    void editFirstLine(const QString &keyNo);

    std::unique_ptr<DataModuleFixture> f;
    std::unique_ptr<TdbOClientDataset> header, lines;
    TDocumentDefinition def;
};

// docl's check on note <> 'bad' lets a line pass the session's own CheckLine but be refused by the
// database at save. The failed-save test depends on this.
void tst_document_session::init()
{
    f = std::make_unique<DataModuleFixture>();
    QVERIFY(f->ready());
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(
        db,
        QStringLiteral(
            "create table doch (KEYNO varchar(15) not null primary key, PREFIXID varchar(3), VTXNO "
            "varchar(15),"
            " BOOKDATE timestamp, TOTAL double precision, STATUS char(1), REMARK varchar(120),"
            " FIRSTUPDATE timestamp, FIRSTSTAFF varchar(20), LASTUPDATE timestamp, LASTSTAFF varchar(20))"));
    TESTDB_EXEC(
        db,
        QStringLiteral(
            "create table docl (KEYNO varchar(15) not null, ISEQ integer not null, SOURCENO varchar(15),"
            " NOTE varchar(60), AMOUNT double precision, USEQTY double precision, FIRSTUPDATE timestamp,"
            " FIRSTSTAFF varchar(20), LASTUPDATE timestamp, LASTSTAFF varchar(20), primary key (KEYNO, ISEQ),"
            " check (note <> 'bad'))"));
    TESTDB_EXEC(db, "grant select, insert, update, delete on doch to WOLAN");
    TESTDB_EXEC(db, "grant select, insert, update, delete on docl to WOLAN");

    header = std::make_unique<TdbOClientDataset>();
    lines = std::make_unique<TdbOClientDataset>();
    // Both datasets use the fixture's m1 client connection. Key field names are written as
    // name;type pairs. The line key KEYNO plus ISEQ matches docl's primary key, and the update and
    // delete statements are built from it.
    for (auto [ds, table, layout, keys] :
         {std::tuple{header.get(), "doch", kHeaderLayout, "KEYNO;ftString;"},
          std::tuple{lines.get(), "docl", kLineLayout, "KEYNO;ftString;ISEQ;ftInteger;"}}) {
        ds->setConnection(f->m1->client_connection);
        ds->setServerTableName(QString::fromLatin1(table));
        ds->setFieldLayout(QString::fromLatin1(layout));
        ds->setKeyFieldNames(QString::fromLatin1(keys));
    }
    // USEQTY is marked as kept by the database. The edit test checks that such a field cannot be
    // typed over, and that an update naming only changed fields keeps another workstation's value.
    lines->setDatabaseKeptFields(QStringLiteral("USEQTY"));

    // The definition is rebuilt here because tests change it, for example SumsKeptByDatabase, the
    // stamp rules and the status and date fields. CheckLine refuses a line without a note.
    // CheckDeleteLine refuses to delete a line whose USEQTY is above 0.
    def = TDocumentDefinition();
    def.ProgramId = QStringLiteral("DOCT");
    def.Prefix = QStringLiteral("DT");
    def.LineKind = TDocumentDefinition::TLineKind::AmountLines;
    def.LineAmountField = QStringLiteral("AMOUNT");
    def.TotalField = QStringLiteral("TOTAL");
    def.CheckLine = [](TDocumentSession &s) {
        if (s.LineTrimmed(QStringLiteral("NOTE")).isEmpty())
            raise_error(QStringLiteral("note missing"));
    };
    def.CheckDeleteLine = [](TDocumentSession &s) {
        if (s.LineFloat(QStringLiteral("USEQTY")) > 0)
            raise_error(QStringLiteral("line used"));
    };
}

// The datasets use the fixture's connection, so they are dropped before the fixture.
void tst_document_session::cleanup()
{
    header.reset();
    lines.reset();
    f.reset();
}

// The fixture's own connection commits first, so the query runs in a new transaction and sees what
// the session stored through its client connection. A missing row comes back as text, which never
// equals an expected number or value.
QVariant tst_document_session::value(const QString &sql)
{
    QSqlDatabase db = f->db.connection();
    db.commit();
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant(QStringLiteral("<no row: %1>").arg(sql));
    return q.value(0);
}

// Line amounts go 10, 20, 30 and so on, in note order. Two notes give a total of 30 and three give
// 60, as later tests expect. Returns the header key the session drew.
QString tst_document_session::saveNew(const QString &number, const QStringList &notes)
{
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omNew);
    int amount = 10;
    for (const QString &note : notes) {
        s.NewLine();
        s.SetLine(QStringLiteral("NOTE"), note);
        s.SetLine(QStringLiteral("AMOUNT"), amount);
        amount += 10;
        s.ConfirmLine();
    }
    s.Save(false, number, QStringLiteral("编号"));
    return s.HeaderTrimmed(QStringLiteral("KEYNO"));
}

// Opens the stored document keyNo, changes its first line's note and saves.
void tst_document_session::editFirstLine(const QString &keyNo)
{
    // Uses a session of its own, which ends when this method returns. The save is therefore
    // finished before the caller reads the tables.
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omEdit, keyNo);
    lines->First();
    s.EditLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("a2"));
    s.ConfirmLine();
    s.Save();
}

// Single keys and blocks share one generator. If next_key_no gives first, the block of 3 is
// first+1, first+2 and first+3, and the next single key is first+4. Each key is a 14-character
// number. A block of 0 draws nothing, and an unknown generator name raises.
void tst_document_session::key_block_follows_single_keys()
{
    const qint64 first = next_key_no().toLongLong();
    const QStringList block = next_key_block(3);
    const QString after = next_key_no();
    QCOMPARE(block.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(block.at(i).size(), 14);
        QCOMPARE(block.at(i).toLongLong(), first + 1 + i);
    }
    QCOMPARE(after.toLongLong(), first + 4);
    QVERIFY(next_key_block(0).isEmpty());
    QVERIFY(!raised_message([] { next_key_block(3, QStringLiteral("nosuch")); }).isEmpty());
}

void tst_document_session::line_commands_and_sums()
{
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omNew);
    QVERIFY(!s.HeaderTrimmed(QStringLiteral("KEYNO")).isEmpty());
    QCOMPARE(s.HeaderTrimmed(QStringLiteral("PREFIXID")), QStringLiteral("DT"));
    QCOMPARE(s.HeaderTrimmed(QStringLiteral("STATUS")), QStringLiteral("O"));

    // A cancelled new line gives its number back.
    s.NewLine();
    QCOMPARE(s.LastSeq(), 1);
    QVERIFY(s.LineOpen());
    s.CancelLine();
    QCOMPARE(s.LastSeq(), 0);
    QVERIFY(lines->IsEmpty());

    // A refused line stays open with what was typed; the sum does not count it.
    s.NewLine();
    s.SetLine(QStringLiteral("AMOUNT"), 12.5);
    QCOMPARE(raised_message([&] { s.ConfirmLine(); }), QStringLiteral("note missing"));
    QVERIFY(s.LineOpen());
    QCOMPARE(s.LineSum(), 0.0);
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("a"));
    s.ConfirmLine();
    QVERIFY(!s.LineOpen());
    QCOMPARE(s.HeaderFloat(QStringLiteral("TOTAL")), 12.5);

    s.NewLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("b"));
    s.SetLine(QStringLiteral("AMOUNT"), 7.25);
    s.ConfirmLine();
    QCOMPARE(s.HeaderFloat(QStringLiteral("TOTAL")), 19.75);

    // An edit counts with its old amount until it is confirmed, a cancelled one not at all.
    lines->First();
    s.EditLine();
    s.SetLine(QStringLiteral("AMOUNT"), 100.0);
    // The typed 100.0 does not count yet. The sum is still 12.5 plus 7.25.
    QCOMPARE(s.LineSum(), 19.75);
    s.CancelLine();
    QCOMPARE(s.LineSum(), 19.75);
    s.EditLine();
    s.SetLine(QStringLiteral("AMOUNT"), 2.5);
    s.ConfirmLine();
    QCOMPARE(s.HeaderFloat(QStringLiteral("TOTAL")), 9.75);

    // Deleting the last line gives its number back; the first leaves a gap.
    lines->Last();
    s.DeleteLine();
    QCOMPARE(s.LineMode(), int(TDocumentSession::lmDeleted));
    QCOMPARE(s.LastSeq(), 1);
    QCOMPARE(s.HeaderFloat(QStringLiteral("TOTAL")), 2.5);

    // Imported rows are numbered on and counted.
    const int added = s.ImportRows(2, [](TdbOClientDataset &l, int iseq) {
        l.Append();
        l.FieldByName(QStringLiteral("ISEQ"))->setValue(iseq);
        l.FieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("imported"));
        l.FieldByName(QStringLiteral("AMOUNT"))->setValue(1.0);
        l.Post();
    });
    QCOMPARE(added, 2);
    QCOMPARE(s.LastSeq(), 3);
    QCOMPARE(s.HeaderFloat(QStringLiteral("TOTAL")), 4.5);
    // Nothing has been sent yet.
    QCOMPARE(value(QStringLiteral("select count(*) from docl")).toInt(), 0);
    // While a line is open the document cannot be saved.
    s.NewLine();
    // The save is refused while the line opened on the line before is still open.
    QCOMPARE(raised_message([&] { s.Save(false, QStringLiteral("X")); }),
             QStringLiteral("请先 确定 或 取消 明细操作 !"));
}

// The header key is drawn first, so it is before+1. The three line keys follow as one block, from
// before+2 to before+4, which the min and max below check against keyOfHeader.
void tst_document_session::new_document_saved_in_one_request()
{
    const qint64 before = next_key_no().toLongLong();
    const QString keyNo =
        saveNew(QStringLiteral("D-1"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QCOMPARE(value(QStringLiteral("select vtxno from doch where keyno='%1'").arg(keyNo)).toString(),
             QStringLiteral("D-1"));
    QCOMPARE(value(QStringLiteral("select total from doch")).toDouble(), 60.0);
    QCOMPARE(value(QStringLiteral("select count(*) from docl where keyno='%1'").arg(keyNo)).toInt(), 3);
    // Each line has a key of its own from the generator, drawn as one block after the header's key.
    QCOMPARE(value(QStringLiteral("select count(distinct sourceno) from docl")).toInt(), 3);
    const qint64 keyOfHeader = keyNo.toLongLong();
    QCOMPARE(keyOfHeader, before + 1);
    QCOMPARE(value(QStringLiteral("select min(sourceno) from docl")).toLongLong(), keyOfHeader + 1);
    QCOMPARE(value(QStringLiteral("select max(sourceno) from docl")).toLongLong(), keyOfHeader + 3);
    // One server time for every stamp of the save; new rows get their first stamps too.
    QCOMPARE(
        value(QStringLiteral("select count(distinct lastupdate) from (select lastupdate from doch union all"
                             " select lastupdate from docl union all select firstupdate from docl)"))
            .toInt(),
        1);
    QCOMPARE(
        value(QStringLiteral("select count(*) from docl where firststaff='TESTER' and laststaff='TESTER'"))
            .toInt(),
        3);
    // USEQTY is kept by the database, so new lines store 0 in it, as the sum here shows.
    QCOMPARE(value(QStringLiteral("select sum(useqty) from docl")).toDouble(), 0.0);
}

// An edit stores only the rows and fields that changed, so a counter another workstation posted
// after this session read the document is not overwritten.
void tst_document_session::edit_sends_only_changes_and_keeps_counters()
{
    const QString keyNo = saveNew(QStringLiteral("D-2"), {QStringLiteral("a"), QStringLiteral("b")});
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omEdit, keyNo);
    QCOMPARE(s.LastSeq(), 2);
    QCOMPARE(s.LineSum(), 30.0);
    QVERIFY(s.PendingStatements().isEmpty());

    // Another workstation posts against line 1 after this one opened the document.
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, QStringLiteral("update docl set useqty=4 where iseq=1"));
    db.commit();

    // The counter cannot be typed over, and the line this session saw as unused may be edited.
    lines->First();
    s.EditLine();
    QVERIFY(lines->FieldByName(QStringLiteral("USEQTY"))->ReadOnly());
    QVERIFY(!raised_message([&] { s.SetLine(QStringLiteral("USEQTY"), 0.0); }).isEmpty());
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("a2"));
    s.ConfirmLine();
    lines->Last();
    s.DeleteLine();
    s.NewLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("n"));
    s.SetLine(QStringLiteral("AMOUNT"), 5.0);
    s.ConfirmLine();

    // Expected order: the header update, then the delete, then the update, then the insert. Lines
    // a2 at 10 and n at 5 remain after b at 20 is deleted, so TOTAL becomes 15.
    const QStringList pending = s.PendingStatements();
    // header (total changed), the delete first, the update naming only what changed, the insert.
    QCOMPARE(pending.size(), 4);
    QVERIFY(pending.at(0).startsWith(QLatin1String("update doch set TOTAL=15")));
    QVERIFY(pending.at(1).startsWith(QLatin1String("delete from docl")));
    // keyed by the line as it was read: its key and its version
    QVERIFY2(pending.at(2).startsWith(
                 QStringLiteral("update docl set NOTE='a2' where KEYNO='%1' and ISEQ=1 and LASTUPDATE>=")
                     .arg(keyNo)),
             qPrintable(pending.at(2)));
    QVERIFY(pending.at(2).endsWith(DBO_KEYED_ROW_MARK));
    QVERIFY(pending.at(3).startsWith(QLatin1String("insert into docl")));
    // Each reads to the server as the write of one row by its table's key, which the server lets hold the
    // write lane for as long as the save takes.
    ServerContext server;
    server.Database = db;
    server.Keys = std::make_shared<TableKeys>();
    for (const QString &statement : pending)
        QVERIFY2(is_row_statement(statement, server), qPrintable(statement));

    s.Save();
    // Still 4: the update named only NOTE, so the other workstation's posting survives. ISEQ 2 now
    // holds the new line n, because deleting the last line gave its number back.
    QCOMPARE(value(QStringLiteral("select useqty from docl where iseq=1")).toDouble(), 4.0);
    QCOMPARE(value(QStringLiteral("select note from docl where iseq=1")).toString(), QStringLiteral("a2"));
    QCOMPARE(value(QStringLiteral("select list(iseq) from (select iseq from docl order by iseq)")).toString(),
             QStringLiteral("1,2"));
    QCOMPARE(value(QStringLiteral("select note from docl where iseq=2")).toString(), QStringLiteral("n"));
    QCOMPARE(value(QStringLiteral("select total from doch")).toDouble(), 15.0);

    // Reopened, the used line cannot be deleted.
    s.Open(TDocumentSession::omEdit, keyNo);
    lines->First();
    QCOMPARE(raised_message([&] { s.DeleteLine(); }), QStringLiteral("line used"));
    QCOMPARE(lines->RecordCount(), 2);
}

// A document whose total the database keeps: a changed total is shown but not sent, so a database user
// without the right to the column can still save the header and its lines.
void tst_document_session::sums_kept_by_database_never_sent_in_an_update()
{
    // The saved total is 30. WOLAN then loses the right to update TOTAL and keeps it on every
    // other header column, so any statement naming TOTAL would fail at save.
    def.SumsKeptByDatabase = true;
    const QString keyNo = saveNew(QStringLiteral("D-6"), {QStringLiteral("a"), QStringLiteral("b")});
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, "revoke update on doch from WOLAN");
    TESTDB_EXEC(db,
                "grant update (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS, REMARK, FIRSTUPDATE, FIRSTSTAFF, "
                "LASTUPDATE, LASTSTAFF) on doch to WOLAN");
    db.commit();
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omEdit, keyNo);
    lines->Last();
    s.DeleteLine();
    // Line b at 20 is deleted, leaving a at 10. The shown sum follows this, though no statement
    // carries it.
    QCOMPARE(s.LineSum(), 10.0);
    const QStringList pending = s.PendingStatements();
    QVERIFY(!pending.isEmpty());
    for (const QString &sql : pending)
        QVERIFY2(!sql.contains(QLatin1String("TOTAL")), qPrintable(sql));
    s.Save();
    QCOMPARE(value(QStringLiteral("select count(*) from docl")).toInt(), 1);
    // the test table has no trigger of its own: the stored total is what was stored
    QCOMPARE(value(QStringLiteral("select total from doch")).toDouble(), 30.0);
}

// The session fills only a line's missing first stamp. A header that already has its first stamps
// keeps them; only its last stamps change.
void tst_document_session::edit_stamps_fill_missing_first_stamp_of_lines_only()
{
    const QString keyNo = saveNew(QStringLiteral("D-4"), {QStringLiteral("a"), QStringLiteral("b")});
    // Rows stored by an older program: line 1 without its first stamp, the header by someone else.
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, QStringLiteral("update docl set firststaff=null, firstupdate=null where iseq=1"));
    TESTDB_EXEC(db, QStringLiteral("update doch set firststaff='OLD', laststaff='OLD'"));
    db.commit();
    editFirstLine(keyNo);

    QCOMPARE(value(QStringLiteral("select firststaff from docl where iseq=1")).toString(),
             QStringLiteral("TESTER"));
    QVERIFY(!value(QStringLiteral("select firstupdate from docl where iseq=1")).isNull());
    // The filled first stamp equals the line's last stamp: both take the save's one server time.
    QCOMPARE(value(QStringLiteral("select firstupdate from docl where iseq=1")),
             value(QStringLiteral("select lastupdate from docl where iseq=1")));
    // The header is stamped as changed; its first stamp stays whose it was.
    QCOMPARE(value(QStringLiteral("select firststaff from doch")).toString(), QStringLiteral("OLD"));
    QCOMPARE(value(QStringLiteral("select laststaff from doch")).toString(), QStringLiteral("TESTER"));
    QCOMPARE(value(QStringLiteral("select lastupdate from doch")),
             value(QStringLiteral("select lastupdate from docl where iseq=1")));
}

// Under NewOrUnset, new rows and rows stored without a first stamp get the save's time and staff.
// Under NewStaffOnly, a new row keeps the time the screen gave it, and a stored row without a
// first stamp stays null. Under both rules, stored first stamps are kept.
void tst_document_session::first_stamps_follow_the_tables_rule_data()
{
    QTest::addColumn<int>("rule"); // when the tables' "first" columns are stamped
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("firstUpdate"); // "save", "created" (by the screen), "stored" or "null"
    QTest::addColumn<QString>("firstStaff");  // empty: null
    const struct
    {
        FirstStamp rule;
        const char *name;
    } rules[] = {{FirstStamp::NewOrUnset, "document stamp"}, {FirstStamp::NewStaffOnly, "creation kept"}};
    for (const auto &r : rules) {
        const bool kept = r.rule == FirstStamp::NewStaffOnly;
        QTest::addRow("%s: new line", r.name)
            << int(r.rule) << "new line" << (kept ? "created" : "save") << "TESTER";
        QTest::addRow("%s: new header", r.name)
            << int(r.rule) << "new header" << (kept ? "created" : "save") << "TESTER";
        QTest::addRow("%s: edited line", r.name) << int(r.rule) << "edited line"
                                                 << "stored"
                                                 << "OLD";
        QTest::addRow("%s: edited line stored without a first stamp", r.name)
            << int(r.rule) << "edited line without first" << (kept ? "null" : "save")
            << (kept ? "" : "TESTER");
        QTest::addRow("%s: header of an edited document", r.name) << int(r.rule) << "stored header"
                                                                  << "stored"
                                                                  << "OLD";
    }
}

void tst_document_session::first_stamps_follow_the_tables_rule()
{
    QFETCH(int, rule);
    QFETCH(QString, row);
    QFETCH(QString, firstUpdate);
    QFETCH(QString, firstStaff);
    // Both tables get the same rule, so one row of data checks either table.
    def.HeaderTable.First = def.LineTable.First = FirstStamp(rule);
    // The screen gives a new row its creation time when it makes it, as the cash screen does.
    const QDateTime created(QDate(2024, 5, 6), QTime(7, 8, 9));
    def.NewHeaderValues = [&](TDocumentSession &s) { s.SetHeader(QStringLiteral("FIRSTUPDATE"), created); };
    def.NewLineValues = [&](TDocumentSession &s) { s.SetLine(QStringLiteral("FIRSTUPDATE"), created); };
    const QDateTime stored(QDate(2020, 1, 2), QTime(3, 4, 5));

    const bool isNew = row.startsWith(QLatin1String("new"));
    const bool line = row.contains(QLatin1String("line"));
    const QString table = line ? QStringLiteral("docl") : QStringLiteral("doch");
    if (isNew) {
        saveNew(QStringLiteral("D-9"), {QStringLiteral("a")});
    } else {
        // Stored rows are saved without the screen's creation time. The update below then gives
        // them either 'OLD' and the stored time, or nulls. "stored header" has no "line" in it, so
        // the table is doch, although editFirstLine still changes a line and so saves the
        // document.
        def.NewHeaderValues = nullptr;
        def.NewLineValues = nullptr;
        const QString keyNo = saveNew(QStringLiteral("D-9"), {QStringLiteral("a")});
        QSqlDatabase db = f->db.connection();
        const QString first = row.endsWith(QLatin1String("without first"))
                                  ? QStringLiteral("firststaff=null, firstupdate=null")
                                  : QStringLiteral("firststaff='OLD', firstupdate='2020-01-02 03:04:05'");
        TESTDB_EXEC(db, QStringLiteral("update %1 set %2, laststaff='OLD'").arg(table, first));
        db.commit();
        editFirstLine(keyNo);
    }

    // The header's LASTUPDATE is taken as the save's time. The header is stamped on every save
    // here, since the edited line changes it through the save.
    const QVariant save = value(QStringLiteral("select lastupdate from doch"));
    QVERIFY(save.toDateTime().isValid());
    // the "last" columns always take the save's one server time
    QCOMPARE(value(QStringLiteral("select lastupdate from %1").arg(table)), save);
    QCOMPARE(value(QStringLiteral("select laststaff from %1").arg(table)).toString(),
             QStringLiteral("TESTER"));
    const QVariant shownUpdate = value(QStringLiteral("select firstupdate from %1").arg(table));
    if (firstUpdate == QLatin1String("null"))
        QVERIFY2(shownUpdate.isNull(), qPrintable(shownUpdate.toString()));
    else
        QCOMPARE(shownUpdate.toDateTime(), firstUpdate == QLatin1String("save")      ? save.toDateTime()
                                           : firstUpdate == QLatin1String("created") ? created
                                                                                     : stored);
    const QVariant shownStaff = value(QStringLiteral("select firststaff from %1").arg(table));
    if (firstStaff.isEmpty())
        QVERIFY2(shownStaff.isNull(), qPrintable(shownStaff.toString()));
    else
        QCOMPARE(shownStaff.toString(), firstStaff);
}

// With no status field, STATUS stays empty whatever open status is set. With no date field,
// BOOKDATE is not today's date.
void tst_document_session::new_header_values_come_from_definition_data()
{
    QTest::addColumn<QString>("statusField");
    QTest::addColumn<QString>("openStatus");
    QTest::addColumn<QString>("dateField");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("dated");
    QTest::newRow("the house's") << "STATUS"
                                 << "O"
                                 << "BOOKDATE"
                                 << "O" << true;
    QTest::newRow("another open status") << "STATUS"
                                         << "N"
                                         << "BOOKDATE"
                                         << "N" << true;
    QTest::newRow("no status, no date") << ""
                                        << "O"
                                        << ""
                                        << "" << false;
}

void tst_document_session::new_header_values_come_from_definition()
{
    QFETCH(QString, statusField);
    QFETCH(QString, openStatus);
    QFETCH(QString, dateField);
    QFETCH(QString, status);
    QFETCH(bool, dated);
    def.StatusField = statusField;
    def.OpenStatus = openStatus;
    def.DateField = dateField;
    {
        TDocumentSession s(def, header.get(), lines.get());
        s.Open(TDocumentSession::omNew);
        QCOMPARE(s.HeaderTrimmed(QStringLiteral("STATUS")), status);
        QCOMPARE(s.HeaderTrimmed(QStringLiteral("PREFIXID")), QStringLiteral("DT"));
        // BOOKDATE is set to today's date only when DateField names it.
        QCOMPARE(header->FieldByName(QStringLiteral("BOOKDATE"))->asDate() == QDate::currentDate(), dated);
        s.NewLine();
        // A new line's amount starts at 0.0 while LineAmountField names AMOUNT. Once it is
        // cleared, AMOUNT stays null.
        QCOMPARE(lines->FieldByName(QStringLiteral("AMOUNT"))->value(), QVariant(0.0));
    }
    // A document without line amounts leaves its lines' amount alone.
    def.LineAmountField.clear();
    TDocumentSession bare(def, header.get(), lines.get());
    bare.Open(TDocumentSession::omNew);
    bare.NewLine();
    QVERIFY(lines->FieldByName(QStringLiteral("AMOUNT"))->isNull());
}

// The blank number "  " is refused as empty. A number already stored is refused, including one
// with a quote in it, which must be matched as a value and echoed unchanged in the message.
void tst_document_session::typed_number_refusals_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "D-3"
                           << "  " << QStringLiteral("编号不能为空!");
    QTest::newRow("taken") << "D-3"
                           << "D-3" << QStringLiteral("编号 [D-3] 已经存在,不能重复 !");
    // the typed text is a value of the query, whatever it holds
    QTest::newRow("taken, with a quote") << "D'3"
                                         << "D'3" << QStringLiteral("编号 [D'3] 已经存在,不能重复 !");
}

void tst_document_session::typed_number_refusals()
{
    QFETCH(QString, stored);
    QFETCH(QString, number);
    QFETCH(QString, message);
    saveNew(stored, {QStringLiteral("a")});
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omNew);
    // The caption "编号" passed to Save is the name the refusal messages use for the number.
    QCOMPARE(raised_message([&] { s.Save(false, number, QStringLiteral("编号")); }), message);
    // Only the stored document is in doch. The refused save left nothing behind.
    QVERIFY(!s.Saved());
    QCOMPARE(value(QStringLiteral("select count(*) from doch")).toInt(), 1);
}

void tst_document_session::failed_save_stores_nothing_and_can_be_retried()
{
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omNew);
    s.NewLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("a"));
    s.ConfirmLine();
    s.NewLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("bad"));
    // CheckLine only asks for a note, so 'bad' is accepted here. The table's check constraint
    // refuses it when the save's insert runs.
    s.ConfirmLine();
    // The second line's insert fails in the database: the header and the first line are not stored.
    QVERIFY(!raised_message([&] { s.Save(false, QStringLiteral("D-4")); }).isEmpty());
    QCOMPARE(value(QStringLiteral("select count(*) from doch")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from docl")).toInt(), 0);

    // Mended and saved again: the lines keep the keys drawn by the first try.
    const QStringList keys = {lines->RowValues(0).at(2).toString(), lines->RowValues(1).at(2).toString()};
    QVERIFY(!keys.at(0).isEmpty());
    lines->Last();
    s.EditLine();
    s.SetLine(QStringLiteral("NOTE"), QStringLiteral("c"));
    s.ConfirmLine();
    s.Save(false, QStringLiteral("D-4"));
    QCOMPARE(value(QStringLiteral("select list(sourceno) from (select sourceno from docl order by iseq)"))
                 .toString(),
             keys.join(QLatin1Char(',')));
}

namespace {

// One clerk's change to an opened document of lines "a" and "b", writing tag where it types.
void change(TDocumentSession &s, const QString &action, const QString &tag)
{
    TdbOClientDataset &lines = s.Lines();
    if (action == QLatin1String("header")) {
        s.SetHeader(QStringLiteral("REMARK"), tag);
        return;
    }
    if (action == QLatin1String("new")) {
        s.NewLine();
        s.SetLine(QStringLiteral("NOTE"), tag);
        s.SetLine(QStringLiteral("AMOUNT"), 1.0);
        s.ConfirmLine();
        return;
    }
    action.endsWith(QLatin1Char('1')) ? lines.First() : lines.Last();
    if (action.startsWith(QLatin1String("delete"))) {
        s.DeleteLine();
        return;
    }
    s.EditLine();
    s.SetLine(QStringLiteral("NOTE"), tag);
    s.ConfirmLine();
}

// True when the tag is in the header's REMARK or in any line's NOTE, read row by row through
// RowValues.
bool holds(const TDocumentSession &s, const QString &tag)
{
    if (s.HeaderTrimmed(QStringLiteral("REMARK")) == tag)
        return true;
    const int note = s.Lines().FieldByName(QStringLiteral("NOTE"))->Index();
    for (int row = 0; row < s.Lines().RowCount(); ++row)
        if (s.Lines().RowValues(row).value(note).toString() == tag)
            return true;
    return false;
}

} // namespace

void tst_document_session::second_clerk_refused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("both the header") << "header"
                                     << "header";
    QTest::newRow("different lines") << "line1"
                                     << "line2";
    QTest::newRow("a line, then the header") << "line1"
                                             << "header";
    QTest::newRow("the header, then a line") << "header"
                                             << "line2";
    QTest::newRow("a line deleted, then changed") << "delete2"
                                                  << "line2";
    QTest::newRow("both a new line") << "new"
                                     << "new";
}

// Two sessions open the same document on different connections. The first save wins. The second is
// refused with the row-changed message in every row of data, even when the two changed different
// lines or each added a new line.
void tst_document_session::second_clerk_refused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString keyNo = saveNew(QStringLiteral("V-1"), {QStringLiteral("a"), QStringLiteral("b")});

    // The other workstation: its own datasets on its own connection.
    TdbOClientDataset header2, lines2;
    // The second workstation uses the fixture's zdm connection, with the same table, layout, keys
    // and database-kept fields as the first.
    for (auto [ds, from] : {std::pair{&header2, header.get()}, std::pair{&lines2, lines.get()}}) {
        ds->setConnection(f->zdm->client_connection);
        ds->setServerTableName(from->ServerTableName());
        ds->setFieldLayout(from->FieldLayout());
        ds->setKeyFieldNames(from->KeyFieldNames());
        ds->setDatabaseKeptFields(from->DatabaseKeptFields());
    }
    TDocumentSession s1(def, header.get(), lines.get());
    TDocumentSession s2(def, &header2, &lines2);
    s1.Open(TDocumentSession::omEdit, keyNo);
    s2.Open(TDocumentSession::omEdit, keyNo);
    change(s1, first, QStringLiteral("first"));
    change(s2, second, QStringLiteral("second"));
    s1.Save();
    const QString stored = value(QStringLiteral("select (select remark from doch) || ':' || (select "
                                                "list(note) from (select note from docl order by iseq))"
                                                " from rdb$database"))
                               .toString();

    QCOMPARE(raised_message([&] { s2.Save(); }), row_changed_message());
    // Nothing of the second save is stored; it stays in editing with what was typed.
    QCOMPARE(value(QStringLiteral("select (select remark from doch) || ':' || (select list(note) from "
                                  "(select note from docl order by iseq))"
                                  " from rdb$database"))
                 .toString(),
             stored);
    QVERIFY(!s2.Saved());
    QVERIFY(s2.Editing());
    QVERIFY(holds(s2, QStringLiteral("second")));
    // Saved again as it stands, it is refused again.
    QCOMPARE(raised_message([&] { s2.Save(); }), row_changed_message());

    // Reopened, the second clerk sees the first one's version and may save over it.
    s2.Open(TDocumentSession::omEdit, keyNo);
    // After a reopen, the first clerk's tag is seen unless the first change was a delete, which
    // leaves no tag.
    QCOMPARE(holds(s2, QStringLiteral("first")), !first.startsWith(QLatin1String("delete")));
    QVERIFY(!holds(s2, QStringLiteral("second")));
    change(s2, QStringLiteral("header"), QStringLiteral("second"));
    s2.Save();
    QCOMPARE(value(QStringLiteral("select remark from doch")).toString(), QStringLiteral("second"));
}

void tst_document_session::save_right_after_read_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::newRow("stamps finer than a millisecond") << "'2026-05-06 07:08:09.9999'";
    QTest::newRow("stamps of a whole second") << "'2026-05-06 07:08:09'";
    QTest::newRow("no stamps") << "null";
}

// A save straight after a read must pass the version check whether the stored stamps are finer
// than a millisecond, whole seconds or null.
void tst_document_session::save_right_after_read()
{
    QFETCH(QString, stamp);
    const QString keyNo = saveNew(QStringLiteral("V-2"), {QStringLiteral("a"), QStringLiteral("b")});
    QSqlDatabase db = f->db.connection();
    TESTDB_EXEC(db, QStringLiteral("update doch set lastupdate=%1").arg(stamp));
    TESTDB_EXEC(db, QStringLiteral("update docl set lastupdate=%1").arg(stamp));
    db.commit();

    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omEdit, keyNo);
    change(s, QStringLiteral("line1"), QStringLiteral("x"));
    change(s, QStringLiteral("delete2"), QString());
    QCOMPARE(raised_message([&] { s.Save(); }), QString());
    QCOMPARE(value(QStringLiteral("select list(note) from docl")).toString(), QStringLiteral("x"));
    // Saved without a change, the document is stored again as it was read.
    s.Open(TDocumentSession::omEdit, keyNo);
    QCOMPARE(raised_message([&] { s.Save(); }), QString());
}

// View mode ignores NewLine and DeleteLine, and Save returns the document's number without writing
// anything. Opening a key that does not exist raises and leaves the session closed.
void tst_document_session::view_mode_changes_nothing()
{
    const QString keyNo = saveNew(QStringLiteral("D-5"), {QStringLiteral("a")});
    TDocumentSession s(def, header.get(), lines.get());
    s.Open(TDocumentSession::omView, keyNo);
    s.NewLine();
    QVERIFY(!s.LineOpen());
    s.DeleteLine();
    QCOMPARE(lines->RecordCount(), 1);
    s.ViewLine();
    QCOMPARE(s.LineMode(), int(TDocumentSession::lmView));
    QCOMPARE(s.Save(), QStringLiteral("D-5"));
    QCOMPARE(raised_message([&] { s.Open(TDocumentSession::omEdit, QStringLiteral("nosuchkey")); }),
             QStringLiteral("错误:找不到此单据 !"));
    QVERIFY(!s.IsOpen());
}

void tst_document_session::dropped_unit_of_work_cancels_cache()
{
    lines->setCachedUpdates(true);
    // The filter 1=0 opens the lines with no rows, so only the appended row is cached.
    lines->setFilter(QStringLiteral("1=0"));
    lines->Open();
    lines->Append();
    lines->FieldByName(QStringLiteral("KEYNO"))->setValue(QStringLiteral("K1"));
    lines->FieldByName(QStringLiteral("ISEQ"))->setValue(1);
    lines->Post();
    bool dropped = false;
    {
        // The unit of work is dropped without Commit. OnDrop runs, and the cached row is cancelled
        // rather than left pending.
        TDocumentUnitOfWork work(*lines);
        work.AddCached(*lines);
        work.OnDrop = [&] { dropped = true; };
        QCOMPARE(work.Statements().size(), 1);
    }
    QVERIFY(dropped);
    QVERIFY(!lines->UpdatesPending());
    QVERIFY(lines->IsEmpty());

    lines->Append();
    lines->FieldByName(QStringLiteral("KEYNO"))->setValue(QStringLiteral("K2"));
    lines->FieldByName(QStringLiteral("ISEQ"))->setValue(1);
    lines->Post();
    {
        // Committed, the cached row K2 is stored and nothing is left pending.
        TDocumentUnitOfWork work(*lines);
        work.AddCached(*lines);
        work.Commit();
    }
    QVERIFY(!lines->UpdatesPending());
    QCOMPARE(lines->RecordCount(), 1);
    QCOMPARE(value(QStringLiteral("select keyno from docl")).toString(), QStringLiteral("K2"));
}

QTEST_GUILESS_MAIN(tst_document_session)
#include "tst_document_session.moc"
