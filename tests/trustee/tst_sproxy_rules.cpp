// The special-proxy rules without a screen: the committee resolutions per case whatever the order of its
// rows, written into a table's rows; the IN list at its chunk boundary; and the files the tool writes and
// the locks it respects; and, for the folder's lists, that a grid or a copy names only columns its statement
// returns on a real database copy (the MPF lines' list, the tool's rows) or its rows hold (the tool's grid).

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "support/statement_columns.h"
#include "trustee/committee_statements.h"
#include "trustee/mpf_rules.h"
#include "trustee/sproxy_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Prefix of the expected third resolution; sp_item3 appends the two member names, so sp_item3("A",
// "B") reads "(3) ... comprising A and B;".
const QString kSpThree =
    QStringLiteral("(3) that there should be a creditors' committee in this bankruptcy comprising ");
const QString kSpFour = QStringLiteral(
    "(4) that the remuneration of the joint and several trustees shall be fixed by the creditors' "
    "committee.");

// Builds the item 3 text a row is expected to carry: the prefix, the first name, " and ", the
// second name and a closing semicolon.
QString sp_item3(const QString &first, const QString &second)
{
    return kSpThree + first + QStringLiteral(" and ") + second + QLatin1Char(';');
}

} // namespace

class tst_sproxy_rules : public QObject
{
    Q_OBJECT
private slots:
    void resolutions_data();
    void resolutions();
    void resolutions_writtenIntoTheRows();
    void inCondition_splitAtTheChunk();
    void courtOrCaseStatement();
    void tempDocument_data();
    void tempDocument();
    void lockedFile();
    void membersAndStoredDocument_onTheServer();
    void lists_nameColumnsOfTheirStatement_data();
    void lists_nameColumnsOfTheirStatement();
};

// Each row gives parallel lists, one entry per dataset row: the row's case, its member and the
// item 3 text that row should get.
void tst_sproxy_rules::resolutions_data()
{
    QTest::addColumn<QStringList>("cases");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("items3"); // "" where the row names no committee
    // Within a case, the first row names itself and then the next member, while each later row
    // names the case's second member and then its first, as the "three members" row shows.
    QTest::newRow("two members") << QStringList{"1/2024", "1/2024"} << QStringList{"A", "B"}
                                 << QStringList{sp_item3("A", "B"), sp_item3("B", "A")};
    // A case with a single member yields an empty item 3, and item 4 is then empty too.
    QTest::newRow("one member names no committee")
        << QStringList{"1/2024"} << QStringList{"A"} << QStringList{""};
    // the third member is named in neither; its row reads as every later row does
    QTest::newRow("three members") << QStringList{"1/2024", "1/2024", "1/2024"} << QStringList{"A", "B", "C"}
                                   << QStringList{sp_item3("A", "B"), sp_item3("B", "A"), sp_item3("B", "A")};
    // Rows of one case need not be adjacent: 1/2024 is rows 0 and 2, 2/2024 rows 1 and 4, and the
    // lone 3/2024 row gets nothing.
    QTest::newRow("rows of two cases interleaved")
        << QStringList{"1/2024", "2/2024", "1/2024", "3/2024", "2/2024"}
        << QStringList{"A", "X", "B", "S", "Y"}
        << QStringList{sp_item3("A", "B"), sp_item3("X", "Y"), sp_item3("B", "A"), "", sp_item3("Y", "X")};
    // Names are trimmed (" T " becomes "T"), but equal names are not merged: both rows still pair
    // T with T.
    QTest::newRow("two members of one name stay two")
        << QStringList{"1/2024", "1/2024"} << QStringList{" T ", "T"}
        << QStringList{sp_item3("T", "T"), sp_item3("T", "T")};
    // An empty input gives an empty result rather than an error.
    QTest::newRow("no rows") << QStringList{} << QStringList{} << QStringList{};
}

// Checks each resolution in the result's order, which must match the input rows' order one to one.
void tst_sproxy_rules::resolutions()
{
    QFETCH(QStringList, cases);
    QFETCH(QStringList, members);
    QFETCH(QStringList, items3);
    const QList<TProxyResolutions> got = committee_resolutions(cases, members);
    QCOMPARE(got.size(), items3.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).Item3, items3.at(i));
        // Item 4 is the fixed remuneration text exactly when item 3 is set, and a null string
        // otherwise.
        QCOMPARE(got.at(i).Item4, items3.at(i).isEmpty() ? QString() : kSpFour);
    }
}

// Same rules applied to a client dataset in place: the case is keyed by two fields, and results
// are written into the named item 3 and item 4 fields of each row.
void tst_sproxy_rules::resolutions_writtenIntoTheRows()
{
    TdbOClientDataset rows;
    // All fields are plain strings; opoint3 and opoint4 start empty and only
    // fill_committee_resolutions writes them.
    for (const char *f : {"ocase_no", "ocase_year", "occm1engname", "opoint3", "opoint4"})
        rows.AddFieldDef(QLatin1String(f), TFieldType::ftString, 250);
    rows.CreateDataSet();
    // the case is the number and the year together: 1 of 2024 and 1 of 2025 are two cases
    const char *data[][3] = {{"1", "2024", "A"}, {"1", "2025", "P"}, {"1", "2024", "B"}, {"1 ", "2025", "Q"}};
    for (const auto &d : data) {
        rows.Append();
        rows.FieldByName(QStringLiteral("ocase_no"))->setAsString(QLatin1String(d[0]));
        rows.FieldByName(QStringLiteral("ocase_year"))->setAsString(QLatin1String(d[1]));
        rows.FieldByName(QStringLiteral("occm1engname"))->setAsString(QLatin1String(d[2]));
        rows.Post();
    }
    fill_committee_resolutions(rows, {QStringLiteral("ocase_no"), QStringLiteral("ocase_year")},
                               QStringLiteral("occm1engname"), QStringLiteral("opoint3"),
                               QStringLiteral("opoint4"));
    const QStringList expected = {sp_item3("A", "B"), sp_item3("P", "Q"), sp_item3("B", "A"),
                                  sp_item3("Q", "P")};
    QCOMPARE(rows.RecordCount(), 4);
    for (int row = 0; row < 4; ++row) {
        // Record numbers are 1-based, hence row + 1.
        rows.setRecNo(row + 1);
        QCOMPARE(rows.FieldByName(QStringLiteral("opoint3"))->asString(), expected.at(row));
        QCOMPARE(rows.FieldByName(QStringLiteral("opoint4"))->asString(), kSpFour);
    }
}

// Exactly SPROXY_IN_CHUNK values fit in one "in (...)" list; one more value forces a second list
// joined by " or ".
void tst_sproxy_rules::inCondition_splitAtTheChunk()
{
    QStringList values;
    for (int n = 1; n <= SPROXY_IN_CHUNK; ++n)
        values << QStringLiteral("%1/2030").arg(n);
    // With a single chunk there is no outer parenthesis: the condition starts " and ocaseno in (".
    const QString one = sproxy_in_condition(QStringLiteral("ocaseno"), values);
    QVERIFY(one.startsWith(QStringLiteral(" and ocaseno in ('1/2030',")));
    QCOMPARE(one.count(QStringLiteral(" in (")), 1);
    // The added value carries a quote, which must come out doubled as 'O''1/2030' inside the
    // literal.
    values << QStringLiteral("O'1/2030");
    const QString two = sproxy_in_condition(QStringLiteral("ocaseno"), values);
    // The end of the full first chunk is '1000/2030', the SPROXY_IN_CHUNK-th value, so this check
    // expects the chunk to be 1000.
    QVERIFY2(two.endsWith(QStringLiteral("'1000/2030') or ocaseno in ('O''1/2030'))")),
             qPrintable(two.right(80)));
    // Once split, the "or"-joined lists are wrapped in one parenthesis after " and " so they stay
    // a single condition.
    QVERIFY(two.startsWith(QStringLiteral(" and (ocaseno in (")));
}

void tst_sproxy_rules::courtOrCaseStatement()
{
    // The court-number path uppercases the input, drops the inner spaces and the trailing blank
    // lines, and filters on ocourtno rather than ocaseno.
    const QString byCourt = sproxy_select_sql(true, QStringLiteral(" hcb7201 / 2024 \n\n"));
    QVERIFY2(byCourt.endsWith(
                 QStringLiteral(" from sp_sproxy where 1=1  and ocourtno in ('HCB7201/2024') order by "
                                "Occm1engname,ocaseno")),
             qPrintable(byCourt));
    QVERIFY(sproxy_select_sql(false, QStringLiteral("72/2024"))
                .contains(QStringLiteral(" and ocaseno in ('72/2024')")));
    // nothing typed: refused before any statement
    QCOMPARE(raised_message([] { sproxy_select_sql(false, QStringLiteral(" \n ")); }),
             QStringLiteral("请先在左边的框中输入数据!eg 1001/2011 "));
}

// The stored path's last suffix is kept with its case and trailing blanks removed; if that suffix
// is missing, holds a space or a path separator, or is too long, ".doc" is used.
void tst_sproxy_rules::tempDocument_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("file");
    QTest::newRow("a document") << "/docs/proxy.docx"
                                << "Special Proxy(TEMP).docx";
    QTest::newRow("a Windows path") << "C:\\docs\\proxy.DOC "
                                    << "Special Proxy(TEMP).DOC";
    QTest::newRow("no suffix") << "/docs/proxy"
                               << "Special Proxy(TEMP).doc";
    QTest::newRow("nothing stored") << ""
                                    << "Special Proxy(TEMP).doc";
    QTest::newRow("the last suffix") << "/docs/proxy.tar.odt"
                                     << "Special Proxy(TEMP).odt";
    QTest::newRow("a suffix that is no suffix") << "/docs/proxy.d o c"
                                                << "Special Proxy(TEMP).doc";
    QTest::newRow("a suffix leaving the folder") << "/docs/proxy./../x"
                                                 << "Special Proxy(TEMP).doc";
    QTest::newRow("a long suffix") << "/docs/proxy.abcdefghi"
                                   << "Special Proxy(TEMP).doc";
}

// Points the global report folder at a temporary one, reads the three derived paths, then restores
// the global before any compare, so a failed check cannot leave it changed.
void tst_sproxy_rules::tempDocument()
{
    QFETCH(QString, stored);
    QFETCH(QString, file);
    QTemporaryDir temp;
    const QString before = rvglobal1().RptTempPath();
    rvglobal1().setRptTempPath(temp.path() + QStringLiteral("/"));
    const QString got = sproxy_temp_document(stored);
    const QString workbook = sproxy_default_workbook();
    // A report folder of blanks only counts as unset and falls back to the system temporary
    // folder.
    rvglobal1().setRptTempPath(QStringLiteral("  "));
    const QString systemFolder = sproxy_temp_folder();
    rvglobal1().setRptTempPath(before);
    QCOMPARE(got, QDir(temp.path()).filePath(file));
    QCOMPARE(workbook, QDir(temp.path()).filePath(QStringLiteral("Special Proxy_List.xlsx")));
    QCOMPARE(systemFolder, QDir::cleanPath(QDir::tempPath()));
}

// A file counts as locked only while its lock-file sibling ".~lock.<name>#" exists in the same
// folder; the file itself existing or not makes no difference.
void tst_sproxy_rules::lockedFile()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("Special Proxy_List.xlsx"));
    QCOMPARE(office_lock_file(path), temp.filePath(QStringLiteral(".~lock.Special Proxy_List.xlsx#")));
    QVERIFY(!file_is_locked(path)); // not there: nothing holds it
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!file_is_locked(path));
    QFile lock(office_lock_file(path));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(file_is_locked(path));
    QVERIFY(lock.remove());
    QVERIFY(!file_is_locked(path));
}

// The members of the typed cases or HCB numbers, ordered by member and case; the stored main document
// found, and opened, by its own number only.
void tst_sproxy_rules::membersAndStoredDocument_onTheServer()
{
    // Needs a real database copy; committee_row_statements seeds the committee rows the lookups
    // below read.
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    for (const QString &sql : committee_row_statements())
        TESTDB_EXEC(db, sql);

    // Reads each returned row as "member@case", trimmed, keeping the order the statement returns.
    const auto members = [](bool byCourtNo, const QString &memo) {
        RoutineDataset rows;
        load_sproxy_members(rows, byCourtNo, memo);
        QStringList out;
        for (rows.First(); rows.Active() && !rows.Eof(); rows.Next())
            out << rows.FieldByName(QStringLiteral("occm1engname"))->asString().trimmed() + QLatin1Char('@')
                       + rows.FieldByName(QStringLiteral("ocaseno"))->asString().trimmed();
        return out;
    };
    // Several lines, blanks inside a number and a trailing newline are all accepted; rows come
    // back ordered by member name, then by case.
    QCOMPARE(
        members(false, QStringLiteral("72/2024\n 71 / 2024 \n")),
        (QStringList{"ALPHA FINANCE LIMITED@71/2024", "BETA TAM@71/2024", "GAMMA BANK & CO <HK>@72/2024"}));
    QCOMPARE(members(true, QStringLiteral("HCB7201/2024")), QStringList{"GAMMA BANK & CO <HK>@72/2024"});
    // a number that is not one is refused before anything is sent
    QCOMPARE(raised_message([&] { members(false, QStringLiteral("71/2024' or '1'='1")); }),
             QStringLiteral("Error: 71/2024' or '1'='1 is not a number and year such as 1001/2011 !"));

    const QString fileNo = QStringLiteral("SPROXY_DOCFILE");
    // A document counts as stored only when a SPROXYFILE row has exactly this FILENO: another
    // number's row or a quoted condition finds nothing.
    QVERIFY(!sproxy_document_stored(fileNo));
    TESTDB_EXEC(
        db, QStringLiteral("insert into SPROXYFILE (FILENO, FILEPATHNAME) values ('OTHER', 'other.doc')"));
    QVERIFY(!sproxy_document_stored(QStringLiteral("X' or '1'='1")));
    QVERIFY(!sproxy_document_stored(fileNo));
    TESTDB_EXEC(db, QStringLiteral("insert into SPROXYFILE (FILENO, FILEPATHNAME) values ('%1', 'main.doc')")
                        .arg(fileNo));
    QVERIFY(sproxy_document_stored(fileNo));

    // cds_sproxyfile is a shared module dataset; opening it filters it to the given number and
    // switches on cached updates.
    TdbOClientDataset *doc = dm_master1->cds_sproxyfile;
    open_sproxy_document(*doc, fileNo);
    QCOMPARE(doc->RecordCount(), 1);
    QCOMPARE(doc->FieldByName(QStringLiteral("FILEPATHNAME"))->asString().trimmed(),
             QStringLiteral("main.doc"));
    QVERIFY(doc->CachedUpdates());
    // Closing it, switching cached updates off and clearing the filter returns the shared dataset
    // to its prior state for later tests.
    doc->Close();
    doc->setCachedUpdates(false);
    doc->setFilter(QString());
}

// Each row checks one list: either against the columns its SQL returns on the database, or, when
// the SQL is empty, against a given list of field names.
void tst_sproxy_rules::lists_nameColumnsOfTheirStatement_data()
{
    QTest::addColumn<TNamedColumns>("named");
    QTest::addColumn<QString>("sql");        // the statement whose answer the names are of
    QTest::addColumn<QStringList>("fields"); // without a statement: the rows' own fields they are of

    // The scheme lines' list shows the line dataset, which is read from MPFL with the definition's layout.
    const TableDatasetDef &lines = mpf_document().LineTable.Dataset;
    // The layout is a ';'-separated run of triples whose first item is the field name;
    // "A;x;y;B;x;y" yields A and B, and an incomplete trailing triple is skipped.
    const QStringList layout = QString::fromLatin1(lines.layout).split(QLatin1Char(';'));
    QStringList lineFields;
    for (int i = 0; i + 2 < layout.size(); i += 3)
        lineFields << layout.at(i);
    TNamedColumns mpfList;
    mpfList.Grids << qMakePair(mpf_grid_titles(), mpf_grid_fields());
    QTest::newRow("MPF lines' list") << mpfList
                                     << QStringLiteral("select %1 from %2")
                                            .arg(lineFields.join(QLatin1Char(',')),
                                                 QLatin1String(lines.table))
                                     << QStringList();

    // The tool copies each of its rows' columns with a source from the members' statement, and shows its
    // rows.
    TNamedColumns copied;
    QStringList rowFields;
    // Every row column's name, lower-cased, goes into the grid's field list; only columns that
    // have a Source must appear in the members' statement.
    for (const TSproxyColumn &c : sproxy_row_columns()) {
        rowFields << QString::fromLatin1(c.Name).toLower();
        if (c.Source)
            copied.Columns << QString::fromLatin1(c.Source);
    }
    QTest::newRow("special-proxy rows")
        << copied << sproxy_select_sql(false, QStringLiteral("1/2024")) << QStringList();
    TNamedColumns grid;
    QStringList titles, fields;
    for (const TSproxyGridColumn &c : sproxy_grid_columns()) {
        titles << QString::fromLatin1(c.Title);
        fields << QString::fromLatin1(c.Field);
    }
    // Titles and fields are joined with commas to match the single-string form of the MPF grid
    // pair.
    grid.Grids << qMakePair(titles.join(QLatin1Char(',')), fields.join(QLatin1Char(',')));
    QTest::newRow("special-proxy grid") << grid << QString() << rowFields;
}

void tst_sproxy_rules::lists_nameColumnsOfTheirStatement()
{
    QFETCH(TNamedColumns, named);
    QFETCH(QString, sql);
    QFETCH(QStringList, fields);
    // A non-empty SQL is checked against what that statement returns; otherwise the names are
    // checked against the given fields. An empty string means no fault, and its text becomes the
    // failure message.
    const QString fault =
        sql.isEmpty() ? named_columns_fault(named, fields) : statement_named_columns_fault(named, sql);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Runs without a GUI application, since none of these checks opens a screen.
QTEST_GUILESS_MAIN(tst_sproxy_rules)
#include "tst_sproxy_rules.moc"
