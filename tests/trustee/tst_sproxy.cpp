// The special-proxy mail merge through its screen against the server: the committee members of the typed
// cases with resolutions (3) and (4) per case, the workbook read back by an independent reader (its sheet,
// its 23 headings in order, only the ticked rows, rewritten when a tick or the member filter changes), a
// workbook held open by an office suite, the typed case list, the store controls only the supervisor sees,
// and the stored main document saved, copied out byte for byte and removed when the tool closes.

#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/child_process.h"
#include "support/raised_message.h"
#include "support/screen_fixture.h"
#include "trustee/committee_rows.h"
#include "trustee/trustee_fixture.h"

#include "framework/kwdbgrid.h"
#include "trustee/sproxy.h"
#include "trustee/sproxy_rules.h"
#include "support/workbook_reader.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

// Takes what the tool hands to the desktop to open.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    // Drives the special-proxy screen Tfrm_sProxy against a server session. The tests type case or
    // HCB numbers, run generation, then read the grid's dataset, the workbook written to the
    // session temp folder and the recorded message boxes. A desktop-opener hook records the files
    // the screen asks to open instead of opening them. initTestCase seeds shared committee rows,
    // init resets the user, temp path, files and boxes before each test, and cleanup closes the
    // tool so each test opens a fresh one. The pure helpers sproxy_typed_numbers and
    // sproxy_in_condition are also checked directly.
    QStringList files;
public slots:
    // Stores the local path so tests can compare it with workbook() or the temp document's path.
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

namespace {

// The name column (CCMNAME, the eighth) of the workbook's rows under the headings.
QStringList workbook_names(const QString &file)
{
    QStringList names;
    // Row 0 holds the headings, so mid(1) skips them, and value(7) yields an empty string for a
    // short row instead of failing.
    const QStringList rows = read_workbook(file, nullptr, false);
    for (const QString &row : rows.mid(1))
        names << row.split(QLatin1Char('|')).value(7);
    return names;
}

// The expected point 3 continues after "comprising " with the row's member, " and ", the case's
// other member and ";".
const QString kSproxyThree =
    QStringLiteral("(3) that there should be a creditors' committee in this bankruptcy "
                   "comprising ");
const QString kSproxyFour =
    QStringLiteral("(4) that the remuneration of the joint and several trustees shall be "
                   "fixed by the creditors' committee.");

} // namespace

class tst_sproxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void opening_defaultsInTheSessionTempFolder();
    void genData_resolutionsPerCaseFromItsFirstTwoMembers();
    void genData_byHcbNo();
    void typedNumbers_data();
    void typedNumbers();
    void longCaseList_isSplitBelowTheInLimit();
    void workbook_headingsInOrderAndOnlyTickedRows();
    void clickAndLeaveTheGrid_asTheClerkDoes();
    void memberFilterAndUntickAll_rewriteTheWorkbook();
    void lockedWorkbook_saysSoOnceAndIsLeftAlone();
    void unreadableStoredCaseNo_warnsOnceAndLoads();
    void noRows_gridEmptyAndNothingWritten();
    void storeControls_onlyForTheSupervisor_data();
    void storeControls_onlyForTheSupervisor();
    void saveDocument_refusals_data();
    void saveDocument_refusals();
    void exportToWord_needsATickedRow();
    void storedDocument_savedExportedByteForByteAndRemovedOnClose();
    void storedDocument_twoSupervisorsStoringAtOnce();

private:
    Tfrm_sProxy *open();
    void closeTool();
    // Types the lines, picks the radio button and presses "Gen Data ".
    void gen(const QString &lines, bool byCaseNo = true);
    QStringList column(const char *field) const;
    int gridRowOf(const QString &member, const QString &caseNo) const;
    QString workbook() const { return m_dir.filePath(QStringLiteral("Special Proxy_List.xlsx")); }

    ScreenSession m_s;
    QTemporaryDir m_dir;
    OpenedFiles m_opened;
    // A QPointer becomes null if the form deletes itself, which is what lets closeTool run safely
    // twice.
    QPointer<Tfrm_sProxy> m_tool;
};

void tst_sproxy::initTestCase()
{
    QVERIFY(m_s.start());
    QVERIFY(m_dir.isValid());
    // Returns true so the screen takes the open as successful. The hook is cleared in
    // cleanupTestCase, because it captures this test object.
    set_desktop_opener([this](const QUrl &url) {
        m_opened.open(url);
        return true;
    });
    // These rows are seeded once and shared by every test: cases 71/2024 and 73/2024 with two
    // members each and 72/2024 with one.
    insert_committee_rows(m_s);
    // TSP7's case number X75/2024 does not read as number/year, and only its first committee
    // member is set.
    m_s.exec(
        QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1) values "
                       "('TSP7', 'HCB7501/2024', 'X75/2024', 'ODD CASE', 'O', 'TSC2')"));
}

void tst_sproxy::init()
{
    // Tests needing the supervisor switch user before open(), since the store controls are set
    // when the tool opens.
    rvglobal1().setUserCode(QStringLiteral("CLERK"));
    rvglobal1().setRptTempPath(m_dir.path());
    // Removes any earlier workbook and its office lock file, so a file left by another test cannot
    // satisfy or block the checks.
    QFile::remove(workbook());
    QFile::remove(office_lock_file(workbook()));
    m_opened.files.clear();
    m_s.boxes->clear();
}

void tst_sproxy::cleanup()
{
    closeTool();
}

void tst_sproxy::cleanupTestCase()
{
    set_desktop_opener({});
    m_s.stop<Tfrm_sProxy>();
}

Tfrm_sProxy *tst_sproxy::open()
{
    // Closing first lets a test reopen the tool; reopening is how a stored document is read back,
    // and closing removes the tool's temp copy.
    closeTool();
    m_tool = make_form<Tfrm_sProxy>();
    return m_tool;
}

void tst_sproxy::closeTool()
{
    if (!m_tool)
        return;
    m_tool->close();
    // Delivers pending deferred deletes: if the form deleted itself on close, data() is now null
    // and the delete below does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_tool.data();
}

// The radio chooses whether lines are read as case numbers or HCB numbers, and the click slot is
// called directly, without a mouse.
void tst_sproxy::gen(const QString &lines, bool byCaseNo)
{
    (byCaseNo ? m_tool->RadioCaseNo : m_tool->RadioHcbNo)->setChecked(true);
    m_tool->Memo1->setPlainText(lines);
    m_tool->btnRunSQLClick();
}

QStringList tst_sproxy::column(const char *field) const
{
    QStringList out;
    // Reads the dataset behind the grid, so a member filter narrows what comes back, as the filter
    // test shows.
    TdbOClientDataset *t = m_tool->GridTable();
    for (int row = 0; row < t->RecordCount(); ++row)
        out << t->FieldValue(row, t->FieldByName(QLatin1String(field))->Index()).toString();
    return out;
}

int tst_sproxy::gridRowOf(const QString &member, const QString &caseNo) const
{
    const QStringList members = column("occm1engname");
    const QStringList cases = column("ocaseno");
    // Returns -1 when no row matches; callers check for a non-negative row before using it.
    for (int row = 0; row < members.size(); ++row)
        if (members.at(row) == member && cases.at(row) == caseNo)
            return row;
    return -1;
}

void tst_sproxy::opening_defaultsInTheSessionTempFolder()
{
    open();
    // The screen opens on HCB numbers, whereas gen() defaults to case numbers.
    QVERIFY(m_tool->RadioHcbNo->isChecked());
    QVERIFY(m_tool->Memo1->toPlainText().isEmpty());
    QCOMPARE(QDir::fromNativeSeparators(m_tool->EditExcelPath->text()), workbook());
    QCOMPARE(QDir::fromNativeSeparators(m_tool->EditTempDoc->text()),
             m_dir.filePath(QStringLiteral("Special Proxy(TEMP).doc")));
    QCOMPARE(m_tool->EditFileNo->text(), QStringLiteral("SPROXY_DOCFILE"));
    QVERIFY(!m_tool->btnOpenExcel->isEnabled() && !m_tool->btnExportWord_new->isEnabled());
    QVERIFY(m_tool->btn_ok->isHidden());
    QCOMPARE(m_tool->ComboBoxCreditor->currentText(), QStringLiteral("ALL"));
    // Even called directly while disabled, opening with an empty grid raises and opens nothing.
    QCOMPARE(raised_message([&] { m_tool->btnOpenExcelClick(); }), QStringLiteral("Error: Grid is empty!"));
    QVERIFY(m_opened.files.isEmpty());
}

void tst_sproxy::genData_resolutionsPerCaseFromItsFirstTwoMembers()
{
    open();
    // Spaces around the slash and the blank line are dropped. 71/2024 and 73/2024 give two rows
    // each, one per member; the single-member 72/2024 gets empty points 3 and 4; point 3 names the
    // row's own member first.
    gen(QStringLiteral("71/2024\n 72 / 2024 \n\n73/2024"));
    QVERIFY2(m_s.boxes->shown().isEmpty(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(column("occm1engname"), QStringList({"ALPHA FINANCE LIMITED", "BETA TAM", "GAMMA BANK & CO <HK>",
                                                  "TWIN HOLDINGS LIMITED", "TWIN HOLDINGS LIMITED"}));
    QCOMPARE(column("opoint3"),
             QStringList({kSproxyThree + "ALPHA FINANCE LIMITED and BETA TAM;",
                          kSproxyThree + "BETA TAM and ALPHA FINANCE LIMITED;", "",
                          kSproxyThree + "TWIN HOLDINGS LIMITED and TWIN HOLDINGS LIMITED;",
                          kSproxyThree + "TWIN HOLDINGS LIMITED and TWIN HOLDINGS LIMITED;"}));
    QCOMPARE(column("opoint4"), QStringList({kSproxyFour, kSproxyFour, "", kSproxyFour, kSproxyFour}));
    QCOMPARE(column("OSelFlag"), QStringList({"Y", "Y", "Y", "Y", "Y"}));
    // The court number is the digits of the HCB number, e.g. HCB7101/2024 gives 7101 and year
    // 2024.
    QCOMPARE(column("ocourt_no"), QStringList({"7101", "7101", "7201", "7301", "7301"}));
    QCOMPARE(column("ocase_year"), QStringList({"2024", "2024", "2024", "2024", "2024"}));
    QStringList members;
    for (int i = 0; i < m_tool->ComboBoxCreditor->count(); ++i)
        members << m_tool->ComboBoxCreditor->itemText(i);
    // "ALL" followed by each distinct member once, so TWIN HOLDINGS LIMITED appears once though it
    // has two rows.
    QCOMPARE(members, QStringList({"ALL", "ALPHA FINANCE LIMITED", "BETA TAM", "GAMMA BANK & CO <HK>",
                                   "TWIN HOLDINGS LIMITED"}));
    QVERIFY(m_tool->btnOpenExcel->isEnabled() && m_tool->btnExportWord_new->isEnabled());
    // Once rows exist, the button opens the workbook path through the hook.
    m_tool->btnOpenExcelClick();
    QCOMPARE(m_opened.files, QStringList{workbook()});
}

void tst_sproxy::genData_byHcbNo()
{
    open();
    // Lower-case "hcb" is accepted when read as an HCB number, but the same line read as a case
    // number finds no rows and shows the empty-grid error.
    gen(QStringLiteral("hcb7201/2024"), false);
    QCOMPARE(column("occm1engname"), QStringList{"GAMMA BANK & CO <HK>"});
    QCOMPARE(column("ocaseno"), QStringList{"72/2024"});
    // the same line read as a case number finds nothing
    gen(QStringLiteral("HCB7201/2024"), true);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: Grid is empty!"));
}

void tst_sproxy::typedNumbers_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("values");
    const QString empty = QStringLiteral("请先在左边的框中输入数据!eg 1001/2011 ");
    QTest::newRow("nothing typed") << "" << empty << QStringList{};
    // Lines holding only whitespace count as nothing typed and get the same prompt.
    QTest::newRow("blank lines only") << "  \n\t\n" << empty << QStringList{};
    // CR LF line ends are handled and "hcb" is upper-cased; the helper applies one pattern,
    // whichever radio is chosen.
    QTest::newRow("trimmed, blanks around the slash, HCB letters")
        << " 71 / 2024 \r\nhcb7101/2024\n"
        << "" << QStringList{"71/2024", "HCB7101/2024"};
    // One bad line refuses the whole input, and the two-digit year fails the number-and-year
    // pattern, so no partial list comes back.
    QTest::newRow("short year") << "71/2024\n12/24"
                                << "Error: 12/24 is not a number and year such as 1001/2011 !"
                                << QStringList{};
    // Text after the year fails the pattern, so the line is refused before any query is built.
    QTest::newRow("a statement in a line") << "71/2024') or 1=1 --"
                                           << "Error: 71/2024') or 1=1 -- is not a number and year such as "
                                              "1001/2011 !"
                                           << QStringList{};
}

void tst_sproxy::typedNumbers()
{
    QFETCH(QString, memo);
    QFETCH(QString, error);
    QFETCH(QStringList, values);
    QStringList got;
    QCOMPARE(raised_message([&] { got = sproxy_typed_numbers(memo); }), error);
    QCOMPARE(got, values);
    // the screen refuses before it asks the server and keeps what it showed
    open();
    if (!error.isEmpty()) {
        // The screen raises the same message and its grid stays empty.
        QCOMPARE(raised_message([&] { gen(memo); }), error);
        QCOMPARE(m_tool->GridTable()->RecordCount(), 0);
    }
}

void tst_sproxy::longCaseList_isSplitBelowTheInLimit()
{
    QStringList values;
    // 2500 values give three IN lists joined by " or ", each with under 1500 commas.
    for (int n = 1; n <= 2500; ++n)
        values << QStringLiteral("%1/2030").arg(n);
    const QString condition = sproxy_in_condition(QStringLiteral("ocaseno"), values);
    QVERIFY(condition.startsWith(QStringLiteral(" and (ocaseno in ('1/2030',")));
    QCOMPARE(condition.count(QStringLiteral("ocaseno in (")), 3);
    for (const QString &part : condition.split(QStringLiteral(" or ")))
        QVERIFY(part.count(QLatin1Char(',')) < 1500);
    // A single value gets no surrounding parentheses, and its quote is doubled.
    QCOMPARE(sproxy_in_condition(QStringLiteral("ocaseno"), {QStringLiteral("O'1/2024")}),
             QStringLiteral(" and ocaseno in ('O''1/2024')"));

    // more cases than the database takes in one list still load
    open();
    // 1601 values still need more than one list; of them only 71/2024 exists, so the grid holds
    // its two members.
    values = values.mid(0, 1600);
    values << QStringLiteral("71/2024");
    gen(values.join(QLatin1Char('\n')));
    QCOMPARE(column("occm1engname"), QStringList({"ALPHA FINANCE LIMITED", "BETA TAM"}));
}

void tst_sproxy::workbook_headingsInOrderAndOnlyTickedRows()
{
    open();
    gen(QStringLiteral("71/2024\n72/2024\n73/2024"));
    QString sheets;
    QStringList rows = read_workbook(workbook(), &sheets, false);
    QCOMPARE(sheets, QStringLiteral("Sheet1"));
    QCOMPARE(rows.value(0).split(QLatin1Char('|')), QStringList({"Select",
                                                                 "RefNo",
                                                                 "Case_IOs_Name",
                                                                 "CM_Team",
                                                                 "Bankruptcy_Case_No",
                                                                 "HCB_Year",
                                                                 "Case_Name",
                                                                 "CCMNAME",
                                                                 "CCMADDRESS1",
                                                                 "CCMADDRESS2",
                                                                 "CCMADDRESS3",
                                                                 "APPOINTMENT_DATE",
                                                                 "Point3",
                                                                 "Point4",
                                                                 "CREDITOR_TITLE_LINE1",
                                                                 "CREDITOR_TITLE_LINE2",
                                                                 "CONTACT_TITLE_LINE1",
                                                                 "CONTACT_TITLE_LINE2",
                                                                 "I_Of",
                                                                 "Above_Name",
                                                                 "CONTACT_PHONENO",
                                                                 "Sign_Name",
                                                                 "Contact_Person"}));
    // The headings plus five rows, all ticked after generation.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.value(1).split(QLatin1Char('|')),
             QStringList({"Y",
                          "OR/B/7101/2024",
                          "Ms Officer One",
                          "Team Seven",
                          "7101",
                          "2024",
                          "CHEUNG MEI KUEN",
                          "ALPHA FINANCE LIMITED",
                          "1 Alpha Road",
                          "2/F",
                          "Kowloon",
                          "2024/06/18 10:00:00",
                          kSproxyThree + "ALPHA FINANCE LIMITED and BETA TAM;",
                          kSproxyFour,
                          "For and on behalf of",
                          "ALPHA FINANCE LIMITED",
                          "Ms Contact Alpha",
                          "Authorised Signatory",
                          "Mr Sign Alpha",
                          "ALPHA FINANCE LIMITED",
                          "2111 1111",
                          "Mr Sign Alpha",
                          "Ms Contact Alpha"}));

    // a click in another column changes nothing; unticking a row and leaving the grid drops it
    const int beta = gridRowOf(QStringLiteral("BETA TAM"), QStringLiteral("71/2024"));
    const int select = m_tool->DBGrid1->columnOfField(QStringLiteral("OSelFlag"));
    QVERIFY(beta >= 0 && select >= 0);
    // A click one column right of the tick column leaves the tick, while a click on the tick
    // column turns Y to N.
    m_tool->DBGrid1CellClick(beta, select + 1);
    QCOMPARE(column("OSelFlag").value(beta), QStringLiteral("Y"));
    m_tool->DBGrid1CellClick(beta, select);
    QCOMPARE(column("OSelFlag").value(beta), QStringLiteral("N"));
    // Leaving the grid rewrites the workbook with only the ticked rows, so BETA TAM drops out.
    m_tool->DBGrid1Exit();
    QCOMPARE(workbook_names(workbook()), QStringList({"ALPHA FINANCE LIMITED", "GAMMA BANK & CO <HK>",
                                                      "TWIN HOLDINGS LIMITED", "TWIN HOLDINGS LIMITED"}));
    // leaving it again without a change writes nothing
    QVERIFY(QFile::remove(workbook()));
    // With no tick changed since the last write, leaving the grid writes nothing, so the removed
    // file stays absent.
    m_tool->DBGrid1Exit();
    QVERIFY(!QFile::exists(workbook()));
    // ticking it again brings it back
    m_tool->DBGrid1CellClick(beta, select);
    m_tool->DBGrid1Exit();
    QCOMPARE(workbook_names(workbook()).size(), 5);
    QVERIFY(m_s.boxes->shown().isEmpty());
}

void tst_sproxy::clickAndLeaveTheGrid_asTheClerkDoes()
{
    open();
    m_tool->show();
    m_tool->activateWindow();
    // A real active window lets a focus change reach the grid the same way it does for a clerk
    // using the mouse.
    QVERIFY(QTest::qWaitForWindowActive(m_tool));
    gen(QStringLiteral("71/2024\n72/2024"));
    QCOMPARE(workbook_names(workbook()).size(), 3);
    m_tool->DBGrid1->setFocus();
    QTRY_VERIFY(m_tool->DBGrid1->hasFocus());
    const int select = m_tool->DBGrid1->columnOfField(QStringLiteral("OSelFlag"));
    // With 71/2024 and 72/2024 the rows are ALPHA, BETA and GAMMA, so row 1 is BETA TAM.
    const QModelIndex cell = m_tool->DBGrid1->model()->index(1, select);
    QTest::mouseClick(m_tool->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      m_tool->DBGrid1->visualRect(cell).center());
    QCOMPARE(column("OSelFlag"), QStringList({"Y", "N", "Y"}));
    // the workbook waits until the grid is left
    QCOMPARE(workbook_names(workbook()).size(), 3);
    // Moving focus to the memo leaves the grid and triggers the rewrite.
    m_tool->Memo1->setFocus();
    QTRY_VERIFY(m_tool->Memo1->hasFocus());
    QCOMPARE(workbook_names(workbook()), QStringList({"ALPHA FINANCE LIMITED", "GAMMA BANK & CO <HK>"}));
}

void tst_sproxy::memberFilterAndUntickAll_rewriteTheWorkbook()
{
    open();
    gen(QStringLiteral("71/2024\n72/2024\n73/2024"));
    // The filter shows only this member's rows and rewrites the workbook with those shown and
    // ticked.
    m_tool->ComboBoxCreditor->setCurrentText(QStringLiteral("TWIN HOLDINGS LIMITED"));
    QCOMPARE(column("ocaseno"), QStringList({"73/2024", "73/2024"}));
    QCOMPARE(workbook_names(workbook()), QStringList({"TWIN HOLDINGS LIMITED", "TWIN HOLDINGS LIMITED"}));
    // Untick-all reaches only the filtered rows, which is why the other three stay ticked at "ALL"
    // below.
    m_tool->btnUnSelAllClick();
    QCOMPARE(workbook_names(workbook()), QStringList{});
    QCOMPARE(raised_message([&] { m_tool->btnExportWord_newClick(); }),
             QStringLiteral("Error: Grid not had select one record !"));
    // the other members kept their ticks
    m_tool->ComboBoxCreditor->setCurrentIndex(0);
    QCOMPARE(column("OSelFlag"), QStringList({"Y", "Y", "Y", "N", "N"}));
    QCOMPARE(workbook_names(workbook()),
             QStringList({"ALPHA FINANCE LIMITED", "BETA TAM", "GAMMA BANK & CO <HK>"}));
    // At "ALL", select-all ticks all five rows.
    m_tool->btnSelAllClick();
    QCOMPARE(workbook_names(workbook()).size(), 5);
    QVERIFY(m_s.boxes->shown().isEmpty());
}

void tst_sproxy::lockedWorkbook_saysSoOnceAndIsLeftAlone()
{
    open();
    gen(QStringLiteral("71/2024\n72/2024"));
    QCOMPARE(workbook_names(workbook()).size(), 3);
    // An empty lock file beside the workbook is enough for file_is_locked to report it.
    QFile lock(office_lock_file(workbook()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(file_is_locked(workbook()));

    const int select = m_tool->DBGrid1->columnOfField(QStringLiteral("OSelFlag"));
    // Three exits with changes pending, plus one without, raise a single error box in all, and the
    // workbook keeps its three rows.
    m_tool->DBGrid1CellClick(0, select);
    m_tool->DBGrid1Exit();
    m_tool->DBGrid1Exit();
    m_tool->btnUnSelAllClick();
    m_tool->DBGrid1Exit();
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkError);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: The file (") + m_tool->EditExcelPath->text()
                                         + QStringLiteral(") is using! "));
    QCOMPARE(workbook_names(workbook()).size(), 3);

    // once the suite lets go, leaving the grid writes what the grid holds now
    QVERIFY(QFile::remove(office_lock_file(workbook())));
    // With the lock gone, the next exit writes the grid as it is now: every row unticked, so the
    // workbook has no rows, and no second box appears.
    m_tool->DBGrid1Exit();
    QCOMPARE(workbook_names(workbook()), QStringList{});
    QCOMPARE(m_s.boxes->shown().size(), 1);
}

void tst_sproxy::unreadableStoredCaseNo_warnsOnceAndLoads()
{
    open();
    // HCB7501/2024 finds TSP7, and HCB7101/2024 finds case 71/2024's two members.
    gen(QStringLiteral("HCB7501/2024\nHCB7101/2024"), false);
    // by member, then by case number: the one without a number first
    QCOMPARE(column("ocaseno"), QStringList({"71/2024", "X75/2024", "71/2024"}));
    // The unreadable case number gives an empty number part, while its court number still comes
    // from HCB7501.
    QCOMPARE(column("ocase_no"), QStringList({"71", "", "71"}));
    QCOMPARE(column("ocourt_no"), QStringList({"7101", "7501", "7101"}));
    // The unreadable number is listed once and warned of once, and loading goes on to write all
    // three rows.
    QCOMPARE(m_tool->MalformedNumbers(), QStringList{QStringLiteral("X75/2024")});
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkWarning);
    QVERIFY(m_s.boxes->last_text().contains(QStringLiteral("X75/2024")));
    QCOMPARE(workbook_names(workbook()).size(), 3);
}

void tst_sproxy::noRows_gridEmptyAndNothingWritten()
{
    open();
    // No rows means an error box, no workbook, and both buttons left disabled.
    gen(QStringLiteral("99/2030"));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Error: Grid is empty!"));
    QCOMPARE(m_s.boxes->shown().first().kind, mkError);
    QVERIFY(!QFile::exists(workbook()));
    QVERIFY(!m_tool->btnOpenExcel->isEnabled() && !m_tool->btnExportWord_new->isEnabled());
}

void tst_sproxy::storeControls_onlyForTheSupervisor_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("shown");
    QTest::newRow("supervisor") << "SUPERVISOR" << true;
    // The user code is compared without regard to case, and "ADMIN" does not count as the
    // supervisor.
    QTest::newRow("supervisor typed in lower case") << "supervisor" << true;
    QTest::newRow("clerk") << "CLERK" << false;
    QTest::newRow("administrator") << "ADMIN" << false;
}

void tst_sproxy::storeControls_onlyForTheSupervisor()
{
    QFETCH(QString, user);
    QFETCH(bool, shown);
    rvglobal1().setUserCode(user);
    open();
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_tool->EditExcelPath, m_tool->EditFileNo, m_tool->EditFilePath, m_tool->btn_dir,
             m_tool->btn_SaveDocFile, m_tool->LabelExcelPath, m_tool->LabelFileNo, m_tool->LabelFilePath})
        QVERIFY2(w->isHidden() == !shown, qPrintable(w->objectName()));
    // what the clerk uses stays
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_tool->Memo1, m_tool->btnRunSQL, m_tool->btnSelAll,
                                          m_tool->btnOpenExcel, m_tool->btnExportWord_new, m_tool->DBGrid1})
        QVERIFY(!w->isHidden());
    // Even with the hidden button's slot called directly, a non-supervisor's save raises and
    // stores no row.
    if (!shown) {
        const QString file = m_dir.filePath(QStringLiteral("clerk.doc"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("clerk");
        f.close();
        m_tool->EditFilePath->setText(file);
        QVERIFY(!raised_message([&] { m_tool->btn_SaveDocFileClick(); }).isEmpty());
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from SPROXYFILE")), QStringLiteral("0"));
    }
}

void tst_sproxy::saveDocument_refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // A path of only spaces is treated as empty, and a folder is reported as not existing.
    QTest::newRow("no path") << "  "
                             << "Error: File path and name is empty!";
    QTest::newRow("no such file") << "/nonexistent/main.doc"
                                  << "Error: File (/nonexistent/main.doc) is not exists!";
    QTest::newRow("a folder") << "/tmp"
                              << "Error: File (/tmp) is not exists!";
}

void tst_sproxy::saveDocument_refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    open();
    m_tool->EditFilePath->setText(path);
    QCOMPARE(raised_message([&] { m_tool->btn_SaveDocFileClick(); }), message);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from SPROXYFILE")), QStringLiteral("0"));
}

void tst_sproxy::exportToWord_needsATickedRow()
{
    open();
    // Before any main document is stored, exporting raises a message naming SPROXY_DOCFILE; after
    // untick-all it raises the ticked-row error; nothing is opened and no temp copy is made.
    gen(QStringLiteral("72/2024"));
    // no main document stored yet
    QVERIFY(
        raised_message([&] { m_tool->btnExportWord_newClick(); }).contains(QStringLiteral("SPROXY_DOCFILE")));
    m_tool->btnUnSelAllClick();
    QCOMPARE(raised_message([&] { m_tool->btnExportWord_newClick(); }),
             QStringLiteral("Error: Grid not had select one record !"));
    QVERIFY(m_opened.files.isEmpty());
    QVERIFY(!QFile::exists(QDir::fromNativeSeparators(m_tool->EditTempDoc->text())));
}

void tst_sproxy::storedDocument_twoSupervisorsStoringAtOnce()
{
    m_s.exec(QStringLiteral("delete from SPROXYFILE"));
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    const QString source = m_dir.filePath(QStringLiteral("mine.doc"));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // This tool loads while no row exists, so the row inserted next counts as a change made by
    // someone else.
    open(); // no document stored yet
    // the other supervisor stores one first
    m_s.exec(QStringLiteral(
        "insert into SPROXYFILE (FILENO, FILEPATHNAME) values ('SPROXY_DOCFILE', 'theirs.doc')"));
    m_tool->EditFilePath->setText(source);
    // refused in the tool's English, while the program as a whole spoke the session's Chinese as it waited
    dm_master1->LanguageID = QStringLiteral("C");
    QString refused;
    QCOMPARE(languages_while([&] { refused = raised_message([&] { m_tool->btn_SaveDocFileClick(); }); }),
             QSet<QString>{QStringLiteral("C")});
    QCOMPARE(refused, row_changed_message_english());
    // The refused save leaves the other supervisor's row untouched.
    QCOMPARE(m_s.scalar(QStringLiteral("select FILEPATHNAME from SPROXYFILE")), QStringLiteral("theirs.doc"));
    // reopened, the tool shows theirs and stores over it
    open();
    QCOMPARE(m_tool->EditFilePath->text(), QStringLiteral("theirs.doc"));
    m_tool->EditFilePath->setText(source);
    QCOMPARE(raised_message([&] { m_tool->btn_SaveDocFileClick(); }), QString());
    QCOMPARE(m_s.scalar(QStringLiteral("select FILEPATHNAME from SPROXYFILE")), source);
    // both replace the stored one: the later save is refused and the earlier one stays
    open();
    // Moving LASTUPDATE past what the reopened tool loaded makes its save a conflict, so it is
    // refused and later.doc stays.
    m_s.exec(
        QStringLiteral("update SPROXYFILE set FILEPATHNAME = 'later.doc', LASTUPDATE = current_timestamp "
                       "+ 1"));
    m_tool->EditFilePath->setText(source);
    QCOMPARE(raised_message([&] { m_tool->btn_SaveDocFileClick(); }), row_changed_message_english());
    QCOMPARE(m_s.scalar(QStringLiteral("select FILEPATHNAME from SPROXYFILE")), QStringLiteral("later.doc"));
    // Leaves SPROXYFILE empty for the tests that follow.
    m_s.exec(QStringLiteral("delete from SPROXYFILE"));
}

void tst_sproxy::storedDocument_savedExportedByteForByteAndRemovedOnClose()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    // 40000 bytes cycling through 0–255, then CR, LF, quote, NUL, quote: five bytes, with the NUL
    // counted by the explicit length.
    QByteArray first;
    for (int i = 0; i < 40000; ++i)
        first.append(char(i % 256));
    first.append("\r\n'\0'", 5);
    const QString source = m_dir.filePath(QStringLiteral("main document.doc"));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(first);
    }
    open();
    // Replaces the file chooser so btn_dirClick takes the path without a dialog.
    m_tool->ChooseDocFile = [source] { return source; };
    m_tool->btn_dirClick();
    QCOMPARE(QDir::fromNativeSeparators(m_tool->EditFilePath->text()), source);
    m_tool->btn_SaveDocFileClick();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("The file (") + m_tool->EditFilePath->text()
                                         + QStringLiteral(") save to data base successfully !"));
    QCOMPARE(m_s.boxes->shown().last().kind, mkInformation);

    // a clerk's tool reads it back from the database
    rvglobal1().setUserCode(QStringLiteral("CLERK"));
    // Removing the source means the export below can only come from the stored content.
    QVERIFY(QFile::remove(source));
    open();
    QCOMPARE(m_tool->EditFileNo->text(), QStringLiteral("SPROXY_DOCFILE"));
    QCOMPARE(QDir::fromNativeSeparators(m_tool->EditFilePath->text()), source);
    gen(QStringLiteral("71/2024"));
    m_tool->btnExportWord_newClick();
    const QString temp = m_dir.filePath(QStringLiteral("Special Proxy(TEMP).doc"));
    // The export writes "Special Proxy(TEMP).doc" in the temp folder and opens it, and its bytes
    // must equal the source exactly.
    QCOMPARE(m_opened.files, QStringList{temp});
    QFile copy(temp);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == first);
    copy.close();

    // the supervisor replaces it: still one row, and the next copy is the new document
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    open();
    // open() closed the clerk's tool, and that close removed its temp copy.
    QVERIFY2(!QFile::exists(temp), "closing the tool removes its copy");
    const QByteArray second = QByteArray("second main document ").repeated(100);
    const QString other = m_dir.filePath(QStringLiteral("other.doc"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(second);
    }
    m_tool->EditFilePath->setText(other);
    m_tool->btn_SaveDocFileClick();
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from SPROXYFILE")), QStringLiteral("1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select FILEPATHNAME from SPROXYFILE")), other);
    // A freshly opened tool has an empty grid, so rows are generated again before exporting.
    gen(QStringLiteral("71/2024"));
    m_opened.files.clear();
    m_tool->btnExportWord_newClick();
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == second);
    copy.close();
    // saved again from the same tool: the row it stored is the row it changes
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::Append));
        f.write("third");
    }
    m_s.boxes->clear();
    // The same tool saving again updates its own row with a single information box. The stored
    // length is 2100 bytes plus the five appended, 2105.
    m_tool->btn_SaveDocFileClick();
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().first().kind, mkInformation);
    QCOMPARE(m_s.scalar(QStringLiteral("select octet_length(FILECONTENT) from SPROXYFILE")),
             QString::number(second.size() + 5));
    // Closing the tool removes the copy it exported.
    closeTool();
    QVERIFY(!QFile::exists(temp));
}

QTEST_MAIN(tst_sproxy)
#include "tst_sproxy.moc"
