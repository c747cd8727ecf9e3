/*
 * Exercises the parameter-driven document list Tfrm_zlst_n end to end against a live fixture
 * database. initTestCase creates a header table TLH, a line table TLL and a trigger that refuses
 * deleting headers with status L. It also writes three parameter sets: TLST in full, TLST2 without
 * a line table or report, and TLST3 without the stamp columns in its select list. init resets the
 * rows and the locked months before each test. Each test opens a list with openList, usually fills
 * it with showAll, and then clicks buttons while MessageBoxAnswerer supplies queued answers and
 * records every box shown. Tfrm_TESTDOC records in g_opened how a document screen was opened, and
 * raised_message captures the text of the error a click raises.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/zlst_n.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// One entry per run of the document screen: how it was opened and which key it was handed.
struct Opened
{
    // OpenMode as read at exec; the tests expect 0 after New, 1 after Edit, 2 after View and 3
    // after Copy.
    int mode;
    // KeyNo before any save runs, so for New it is the key the list passed in; the copy test sees
    // the current row's key here.
    QString key;
};
// Cleared by init, so each test sees only the screens it opened itself, in the order they opened.
QList<Opened> g_opened;

// A document screen that records how the list opened it and closes at once.
// Set by a test: what a new document's save does; it returns the saved document's key.
std::function<QString()> g_saveNew;

// Registered by name in initTestCase; the lists' CHILDFORM parameter TESTDOC leads the list to
// open this class, as the entries in g_opened show.
class Tfrm_TESTDOC : public Tfrm_zsimple
{
public:
    using Tfrm_zsimple::Tfrm_zsimple;
    // Records the open first, then, for a new document only, runs g_saveNew if a test set it and
    // stores the returned key in KeyNo so the list can find the saved row afterwards; it returns 0
    // whether or not a save ran.
    int exec() override
    {
        g_opened.append({OpenMode, KeyNo});
        if (OpenMode == omNew && g_saveNew)
            KeyNo = g_saveNew(); // a saved new document hands its key back, as the document screens do
        return 0;
    }
};

// The refusal names the month to unlock, as the document's save does.
const QString kLockMessage = QStringLiteral("该日期的月份数据已被锁定,不能进行新增和修改操作,\n\r"
                                            "如确需改动请先到 系统->会计期间 解锁该月份! ");
// The two messages differ only in the locked month and its span: 5 March falls in 202503 (21 Feb
// to 20 Mar), while 25 March and 5 April fall in 202504 (21 Mar to 20 Apr), matching the BOOKDATE
// values that init inserts.
const QString kLockedMarch = kLockMessage + QStringLiteral("\n锁定的月份: 202503 (2025/02/21 - 2025/03/20)");
const QString kLockedApril = kLockMessage + QStringLiteral("\n锁定的月份: 202504 (2025/03/21 - 2025/04/20)");

} // namespace

// A QtTest case: each private slot is one test, run between init and cleanup, while the fixture
// and the box answerer live across all the tests.
class tst_zlst_n : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void open_isEmptyWithButtonsByRights();
    void allTab_asksAndShowsEveryRowInSearchOrder();
    void quickSearch_data();
    void quickSearch();
    void edit_refusedInALockedMonthAndOpensOtherwise();
    void copyRefusedWithLines_viewAndNewOpen();
    void savedNewDocument_showsInTheListWithTheCursorOnIt();
    void delete_refusalsAndSuccess();
    void delete_refusedHeaderKeepsItsLines();
    void statusChange_cancelsAndRestores();
    void statusChange_listWithoutStamp_goesOverTheStatusRead();
    void print_needsAReportAndPassesTheKey();

private:
    void exec(const QString &sql);
    QString scalar(const QString &sql);
    void openList(const QString &program);
    void showAll();

    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_zlst_n *m_list = nullptr;
};

// Runs one statement on the fixture's connection and commits it at once so that later reads see
// it; a failing statement fails the test with the driver's error followed by the SQL.
void tst_zlst_n::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

QString tst_zlst_n::scalar(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    db.commit();
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Runs once for the whole case: the tables, grants, exception, trigger and list parameters created
// here persist for every test, while init only resets their rows.
void tst_zlst_n::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    register_form_class<Tfrm_TESTDOC>(QStringLiteral("Tfrm_TESTDOC"));
    // LASTUPDATE and LASTSTAFF give the status change a stamp to compare and a column that records
    // the user.
    exec(QStringLiteral("create table TLH (KEYNO varchar(20) not null primary key, DOCNO varchar(20), "
                        "BOOKDATE date, STATUS varchar(1), AMOUNT double precision, LASTUPDATE timestamp, "
                        "LASTSTAFF varchar(10))"));
    exec(QStringLiteral("grant select, insert, update, delete on TLH to WOLAN"));
    exec(QStringLiteral(
        "create table TLL (KEYNO varchar(20), SEQ integer, ITEMNO varchar(20), CASENO varchar(10))"));
    exec(QStringLiteral("grant select, insert, update, delete on TLL to WOLAN"));
    // a header the database itself refuses to delete
    exec(QStringLiteral("create exception TLH_KEPT 'this header is kept'"));
    exec(QStringLiteral("grant usage on exception TLH_KEPT to WOLAN"));
    // A delete of any header whose STATUS is L raises TLH_KEPT; delete_refusedHeaderKeepsItsLines
    // uses this to make the server refuse a delete after the list's own checks have passed.
    exec(QStringLiteral("create trigger TLH_BD for TLH before delete as begin "
                        "if (old.STATUS = 'L') then exception TLH_KEPT; end"));
    // MASTERORDERBY and MASTERFILTER both name DOCNO, LINKFIELD ties TLL lines to TLH headers by
    // KEYNO, and REPORTFORM carries surrounding spaces, which the print test expects trimmed to
    // TLRPT.
    const QList<QPair<QString, QString>> params = {
        {"FORMCAPTION", "Test list"}, {"MASTERTABLE", "TLH"},    {"MASTERSELECTCOL", "*"},
        {"MASTERORDERBY", "DOCNO"},   {"MASTERFILTER", "DOCNO"}, {"DETAILTABLE", "TLL"},
        {"DETAILSELECTCOL", "*"},     {"LINKFIELD", "KEYNO"},    {"CHILDFORM", "TESTDOC"},
        {"REPORTFORM", " TLRPT "},    {"F9CAPTION", "Nine"},
    };
    // Each parameter is written for up to three lists: TLST as listed, TLST3 with a select list
    // that leaves out LASTUPDATE and LASTSTAFF, and TLST2 without DETAILTABLE and REPORTFORM, so
    // TLST2 has no lines and no report.
    for (const auto &p : params) {
        exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLST', '%1', '%2')")
                 .arg(p.first, p.second));
        // a list that does not read the rows' stamp
        exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLST3', '%1', '%2')")
                 .arg(p.first, p.first == QLatin1String("MASTERSELECTCOL")
                                   ? QStringLiteral("KEYNO, DOCNO, BOOKDATE, STATUS, AMOUNT")
                                   : p.second));
        if (p.first != QLatin1String("DETAILTABLE") && p.first != QLatin1String("REPORTFORM"))
            exec(QStringLiteral(
                     "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLST2', '%1', '%2')")
                     .arg(p.first, p.second));
    }
}

// Status L rows go back to O first, because the trigger would refuse to delete them; the tables
// are then emptied.
void tst_zlst_n::init()
{
    exec(QStringLiteral("update TLH set STATUS = 'O' where STATUS = 'L'"));
    exec(QStringLiteral("delete from TLL"));
    exec(QStringLiteral("delete from TLH"));
    // a locked month is never deleted: unlocked first
    exec(QStringLiteral("update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR in ('202503', '202504')"));
    exec(QStringLiteral("delete from RV_PERIOD where TRANYEAR in ('202503', '202504')"));
    // K1 is PO0001 of 5 March with amount 100 and, below, one line; K2 is O'B02, its apostrophe
    // doubled in the SQL, of 5 April with 250.5 and no line; K3 is PO0003 of 25 March with status
    // Y, amount 100 and no line.
    exec(QStringLiteral("insert into TLH (KEYNO, DOCNO, BOOKDATE, STATUS, AMOUNT) values "
                        "('K1', 'PO0001', '2025-03-05', 'O', 100)"));
    exec(QStringLiteral("insert into TLH (KEYNO, DOCNO, BOOKDATE, STATUS, AMOUNT) values "
                        "('K2', 'O''B02', '2025-04-05', 'O', 250.5)"));
    exec(QStringLiteral("insert into TLH (KEYNO, DOCNO, BOOKDATE, STATUS, AMOUNT) values "
                        "('K3', 'PO0003', '2025-03-25', 'Y', 100)"));
    exec(QStringLiteral("insert into TLL (KEYNO, SEQ, ITEMNO, CASENO) values ('K1', 1, 'ITEM1', 'C77')"));
    // Twelve Y flags, one per function named on the next line; open_isEmptyWithButtonsByRights
    // turns the first flag to N, and the Help button stays off.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYY"));
    rvglobal1().setPgmFunList(QStringLiteral("Help,New,Edit,Del,Status,View,Copy,Print,Nine,,,"));
    // Drops what the previous test recorded, so that size, first() and last_text() checks count
    // only this test's screens and boxes.
    g_opened.clear();
    m_boxes->clear();
}

// Deleting the list and clearing the launcher after each test keeps a list, or a launcher that
// captured a finished test's locals by reference, from reaching the next test.
void tst_zlst_n::cleanup()
{
    delete m_list;
    m_list = nullptr;
    Tfrm_zlst_n::setReportLauncher(nullptr);
}

// ProgramID must be set before LoadNewListParameters, since the parameters are stored under the
// program's ID; the buttons are updated afterwards from the loaded parameters and the function
// flags.
void tst_zlst_n::openList(const QString &program)
{
    m_list = make_form<Tfrm_zlst_n>();
    m_list->ProgramID = program;
    m_list->LoadNewListParameters();
    m_list->UpdateNewListButtons();
}

// The all-records tab asks before fetching, so Yes is queued before the change; the question is
// then answered at once and every row is fetched.
void tst_zlst_n::showAll()
{
    m_boxes->queue_answers({mrYes});
    m_list->RequestTabControlChange(1);
}

// A freshly opened list has its structure but no rows, and its buttons follow the function flags.
void tst_zlst_n::open_isEmptyWithButtonsByRights()
{
    // what an earlier list left in the shared line dataset
    run_remote_query(m_fx->m1->client_connection, QStringLiteral("MetaSql"), m_fx->m1->cds_DetailList,
                     QStringLiteral("select 1 as OTHERCOL from RDB$DATABASE"));
    rvglobal1().setPgmFunkey(QStringLiteral("NYYYYYYYYYYY"));
    openList(QStringLiteral("TLST"));
    QCOMPARE(m_list->windowTitle().left(9), QStringLiteral("Test list"));
    // the lines grid shows this list's line columns, with no lines yet
    TdbOClientDataset *lines = m_fx->m1->cds_DetailList;
    QVERIFY(lines->IsEmpty());
    QVERIFY(lines->FindField(QStringLiteral("ITEMNO")) != nullptr);
    QVERIFY(lines->FindField(QStringLiteral("OTHERCOL")) == nullptr);
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    QVERIFY(master->Active());
    QVERIFY(master->IsEmpty());
    // Ending in where 1=2 opens the master with its columns and no rows.
    QVERIFY(m_list->MasterSQL().endsWith(QStringLiteral("where 1=2")));
    QVERIFY(!m_list->btn_help->isEnabled());
    QVERIFY(m_list->btn_new->isEnabled());
    // Edit and Delete need a current row, so they stay off until showAll fills the list; F9 is off
    // as well, even though its caption is set.
    QVERIFY(!m_list->btn_edit->isEnabled());
    QVERIFY(!m_list->btn_del->isEnabled());
    QVERIFY(m_list->btn_report->isEnabled());
    QVERIFY(m_list->btn_F10->isEnabled());
    QVERIFY(!m_list->btn_F9->isEnabled());
    // Edit's tooltip comes from the function-name list; F9 takes its text from F9CAPTION and its
    // tooltip adds the key, while F10 keeps its key name as its text.
    QCOMPARE(m_list->btn_edit->toolTip(), QStringLiteral("Edit"));
    QCOMPARE(m_list->btn_F9->toolTip(), QStringLiteral("Nine (F9)"));
    QCOMPARE(m_list->btn_F9->text(), QStringLiteral("Nine"));
    QCOMPARE(m_list->btn_F10->text(), QStringLiteral("F10"));
    QVERIFY(m_list->P_Bottom->isVisibleTo(m_list));
    // no lines view is installed for its documents: the raw lines and no footer
    QCOMPARE(m_list->Grid_detail->dataSet(), m_fx->m1->cds_DetailList);
    QVERIFY(!m_list->Grid_footer->isVisibleTo(m_list));
    QCOMPARE(m_list->DetailFooterText(QStringLiteral("SEQ")), QString());

    // Once rows are shown Edit turns on, while Help stays off because its rights flag is still N.
    showAll();
    QCOMPARE(master->RecordCount(), 3);
    QVERIFY(m_list->btn_edit->isEnabled());
    QVERIFY(!m_list->btn_help->isEnabled());
}

// Answering No to the show-all question keeps the list empty and moves the tab back to the first
// one; answering Yes fetches all three rows.
void tst_zlst_n::allTab_asksAndShowsEveryRowInSearchOrder()
{
    openList(QStringLiteral("TLST"));
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    m_boxes->queue_answers({mrNo});
    m_list->RequestTabControlChange(1);
    QVERIFY(master->IsEmpty());
    QCOMPARE(m_list->RequestTabControl->currentIndex(), 0);

    m_boxes->queue_answers({mrYes});
    m_list->RequestTabControlChange(1);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你确定要查看所有的记录吗?"));
    QCOMPARE(master->RecordCount(), 3);
    // Row 0 is O'B02 because the DOCNO order puts it before PO0001 and PO0003; its apostrophe also
    // comes back intact.
    QCOMPARE(master->FieldValue(0, master->Fields().indexOf(master->FindField("DOCNO"))).toString(),
             QStringLiteral("O'B02"));
    // the current header's lines follow the cursor
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    QCOMPARE(m_fx->m1->cds_DetailList->RecordCount(), 1);
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K3")));
    QCOMPARE(m_fx->m1->cds_DetailList->RecordCount(), 0);

    // the sort tab flips the direction and leaves the remembered tab selected
    m_list->RequestTabControlChange(2);
    // The first click on the sort tab keeps ascending order and leaves the tab text ending in □;
    // the second click switches the query to desc.
    QVERIFY(m_list->RequestTabControl->tabText(2).endsWith(QStringLiteral("□")));
    QVERIFY(m_list->MasterSQL().endsWith(QStringLiteral("order by DOCNO")));
    m_list->RequestTabControlChange(2);
    QVERIFY(m_list->MasterSQL().endsWith(QStringLiteral("order by DOCNO desc")));
    QCOMPARE(m_list->RequestTabControl->currentIndex(), 1);

    // Going back to the first tab empties the list again.
    m_list->RequestTabControlChange(0);
    QVERIFY(master->IsEmpty());
}

// Each row gives the searched column, the typed text, the index of the match button, the expected
// start of the error (empty for none) and the keys expected in the list's order.
void tst_zlst_n::quickSearch_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match"); // 0 contains, 1 starts, 2 equals
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("keys");
    // po00 is trimmed and upper-cased to PO00, which occurs in both PO0003 and PO0001.
    QTest::newRow("text contains, upper-cased") << "DOCNO"
                                                << " po00 " << 0 << "" << QStringList{"K3", "K1"};
    // o'b becomes O'B, and its quote must reach the query without breaking it, so only K2 is
    // found.
    QTest::newRow("text with a quote") << "DOCNO"
                                       << "o'b" << 0 << "" << QStringList{"K2"};
    QTest::newRow("text equals") << "DOCNO"
                                 << "PO0001" << 2 << "" << QStringList{"K1"};
    // 0001 lies inside PO0001 but not at its start, so starts-with finds nothing and the no-record
    // box is expected.
    QTest::newRow("text starts with") << "DOCNO"
                                      << "0001" << 1 << "" << QStringList{};
    QTest::newRow("number") << "AMOUNT"
                            << "100" << 0 << "" << QStringList{"K1", "K3"};
    // Text that is not a number is refused, with the upper-cased text in the message, and the list
    // stays empty; 1 or 1=1 is refused the same way, so it never reaches the SQL as a condition.
    QTest::newRow("number refused") << "AMOUNT"
                                    << "12x" << 0 << "错误: 12X 不是一个正确的数字 !" << QStringList{};
    QTest::newRow("injection as number refused")
        << "AMOUNT"
        << "1 or 1=1" << 0 << "错误: 1 OR 1=1 不是一个正确的数字 !" << QStringList{};
    // 2025/03/25 matches K3's BOOKDATE; a word that is no date is refused with a message that goes
    // on to show a valid date form, so only its start is compared.
    QTest::newRow("date") << "BOOKDATE"
                          << "2025/03/25" << 0 << "" << QStringList{"K3"};
    QTest::newRow("date refused") << "BOOKDATE"
                                  << "yesterday" << 0
                                  << "错误: YESTERDAY 不是一个正确的日期! 正确日期如: " << QStringList{};
}

// Sets the grid's searched column, the text and the match button, then clicks search. An expected
// error must begin the raised message and leave the master empty. Otherwise nothing is raised, and
// the search box holds the trimmed, upper-cased text.
void tst_zlst_n::quickSearch()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, match);
    QFETCH(QString, error);
    QFETCH(QStringList, keys);
    openList(QStringLiteral("TLST"));
    m_list->Grid_master->GridColumnFieldname = column;
    m_list->Edit_search->setText(text);
    QRadioButton *const choice[] = {m_list->match_contains, m_list->match_starts, m_list->match_equals};
    choice[match]->setChecked(true);
    // Clears the boxes from opening the list, so that shown() below holds only what the search
    // itself showed.
    m_boxes->clear();
    const QString raised = raised_message([&] { m_list->btn_quicksearchClick(); });
    if (!error.isEmpty()) {
        QVERIFY2(raised.startsWith(error), qPrintable(raised));
        QVERIFY(m_fx->m1->cds_MasterList->IsEmpty());
        return;
    }
    QCOMPARE(raised, QString());
    QCOMPARE(m_list->Edit_search->text(), text.trimmed().toUpper());
    // nothing found is said, with the column searched; rows found need no word
    if (keys.isEmpty()) {
        QVERIFY2(m_boxes->last_text().startsWith(QStringLiteral("没有找到记录: ["))
                     && m_boxes->last_text().endsWith(QStringLiteral("中没有 \"") + text.trimmed().toUpper()
                                                      + QStringLiteral("\" !")),
                 qPrintable(m_boxes->last_text()));
    } else {
        QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->last_text()));
    }
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    const int keyCol = int(master->Fields().indexOf(master->FindField("KEYNO")));
    QStringList found;
    for (int row = 0; row < master->RecordCount(); ++row)
        found << master->FieldValue(row, keyCol).toString();
    // new searches sort descending while the sort tab shows its descending mark; equal amounts have no
    // order of their own
    if (column == QLatin1String("AMOUNT"))
        found.sort();
    QCOMPARE(found, keys);
}

// Edit checks the document's business month before it opens anything.
void tst_zlst_n::edit_refusedInALockedMonthAndOpensOtherwise()
{
    openList(QStringLiteral("TLST"));
    showAll();
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    // With 202504 locked, K3 of 25 March is refused with the April message and no screen opens,
    // while K1 of 5 March, in the unlocked 202503, opens in mode 1 with its key.
    exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ISLOCKED) values ('202504', 'Y')"));
    // 25 March belongs to the April business month
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K3")));
    QCOMPARE(raised_message([&] { m_list->btn_editClick(); }), kLockedApril);
    QVERIFY(g_opened.isEmpty());

    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    m_list->btn_editClick();
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened.at(0).mode, 1);
    QCOMPARE(g_opened.at(0).key, QStringLiteral("K1"));
    // the list is re-run and the cursor comes back to the document
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K1"));
}

// On TLST, which has a line table, Copy is refused with a box and opens nothing; View opens mode
// 2, and New opens mode 0 with the current K2 as its key.
void tst_zlst_n::copyRefusedWithLines_viewAndNewOpen()
{
    openList(QStringLiteral("TLST"));
    showAll();
    QVERIFY(m_fx->m1->cds_MasterList->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    m_list->btn_copyClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("此处不支持复制功能,请与供应商联系!"));
    QVERIFY(g_opened.isEmpty());
    m_list->btn_viewClick();
    m_list->btn_newClick();
    QCOMPARE(g_opened.size(), 2);
    QCOMPARE(g_opened.at(0).mode, 2);
    QCOMPARE(g_opened.at(1).mode, 0);
    QCOMPARE(g_opened.at(1).key, QStringLiteral("K2"));

    // The first list is deleted before TLST2 opens, because both lists work on the fixture's
    // shared master and line datasets.
    delete m_list;
    m_list = nullptr;
    openList(QStringLiteral("TLST2"));
    showAll();
    // Without a line table the bottom panel is hidden, and Copy opens a screen in mode 3.
    QVERIFY(!m_list->P_Bottom->isVisibleTo(m_list));
    m_list->btn_copyClick();
    QCOMPARE(g_opened.size(), 3);
    QCOMPARE(g_opened.at(2).mode, 3);
}

void tst_zlst_n::savedNewDocument_showsInTheListWithTheCursorOnIt()
{
    int saved = 0;
    // Each call inserts a header K91, K92 and so on, dated 1 May with DOCNO PO91, PO92, which
    // match no search below, and returns its key as a saved document does.
    g_saveNew = [&] {
        const QString key = QStringLiteral("K9%1").arg(++saved);
        exec(QStringLiteral("insert into TLH (KEYNO, DOCNO, BOOKDATE, STATUS, AMOUNT) values "
                            "('%1', 'PO9%2', '2025-05-01', 'O', 1)")
                 .arg(key)
                 .arg(saved));
        return key;
    };
    // Runs at scope exit, even after a failed check, so the hook does not reach later tests, and
    // the K9 rows are removed with it.
    auto cleanup = qScopeGuard([&] {
        g_saveNew = nullptr;
        exec(QStringLiteral("delete from TLH where KEYNO starting with 'K9'"));
    });
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    // Sorts the keys so that the checks below do not depend on the list's order.
    const auto keys = [master] {
        QStringList k;
        const int col = int(master->Fields().indexOf(master->FindField("KEYNO")));
        for (int row = 0; row < master->RecordCount(); ++row)
            k << master->FieldValue(row, col).toString();
        std::sort(k.begin(), k.end());
        return k;
    };

    // A list showing a search the new document is not part of: it shows beside the rows found.
    openList(QStringLiteral("TLST"));
    m_list->Grid_master->GridColumnFieldname = QStringLiteral("DOCNO");
    m_list->Edit_search->setText(QStringLiteral("PO0001"));
    m_list->match_equals->setChecked(true);
    // The equals search shows only K1; after New saves K91, the list holds K1 and K91 even though
    // PO91 does not equal PO0001, and the cursor rests on K91.
    m_list->btn_quicksearchClick();
    QCOMPARE(keys(), QStringList{QStringLiteral("K1")});
    m_list->btn_newClick();
    QCOMPARE(keys(), (QStringList{QStringLiteral("K1"), QStringLiteral("K91")}));
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K91"));

    // A list with nothing searched yet: the new document shows alone.
    delete m_list;
    m_list = nullptr;
    // A new list starts empty, and after New it shows the saved K92 alone, with the cursor on it.
    openList(QStringLiteral("TLST"));
    QVERIFY(master->IsEmpty());
    m_list->btn_newClick();
    QCOMPARE(keys(), QStringList{QStringLiteral("K92")});
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K92"));
}

void tst_zlst_n::delete_refusalsAndSuccess()
{
    openList(QStringLiteral("TLST"));
    showAll();
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;

    // lines still shown
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    m_boxes->queue_answers({mrYes});
    // K1's line is still in the lines grid, so the delete is refused and asks for the lines to be
    // removed through edit first; the header stays.
    QCOMPARE(raised_message([&] { m_list->btn_delClick(); }),
             QStringLiteral("错误:请先用 修改 功能删除明细表格中的数据,然后再用此功能删除信息 !"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K1'")), QStringLiteral("1"));

    // a document of a locked month stays; with lines still shown the lock is told, not the lines, which
    // 修改 could not remove either
    exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ISLOCKED) values ('202503', 'Y')"));
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    m_boxes->queue_answers({mrYes});
    QCOMPARE(raised_message([&] { m_list->btn_delClick(); }), kLockedMarch);
    // Edit is refused with the same March message.
    QCOMPARE(raised_message([&] { m_list->btn_editClick(); }), kLockedMarch);
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K1'")), QStringLiteral("1"));
    // The month is unlocked before its row is deleted, as in init; only then is April locked for
    // K3's turn.
    exec(QStringLiteral("update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '202503'"));
    exec(QStringLiteral("delete from RV_PERIOD where TRANYEAR = '202503'"));
    exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ISLOCKED) values ('202504', 'Y')"));
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K3")));
    m_boxes->queue_answers({mrYes});
    QCOMPARE(raised_message([&] { m_list->btn_delClick(); }), kLockedApril);
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K3'")), QStringLiteral("1"));
    exec(QStringLiteral("update RV_PERIOD set ISLOCKED = 'N' where TRANYEAR = '202504'"));
    exec(QStringLiteral("delete from RV_PERIOD where TRANYEAR = '202504'"));

    // the question answered with No
    m_boxes->queue_answers({mrNo});
    m_list->btn_delClick();
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K3'")), QStringLiteral("1"));

    // The boxes are cleared so that first() is this delete's question and the last box is the
    // success box; K3 has no lines and an unlocked month, so it is deleted and the list drops to
    // two rows.
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_delClick();
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("你确定要 删除 当前记录吗?"));
    QCOMPARE(m_boxes->last_text(), QStringLiteral("删除操作成功 !"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K3'")), QStringLiteral("0"));
    QCOMPARE(master->RecordCount(), 2);

    // a list without a line table cannot delete
    delete m_list;
    m_list = nullptr;
    openList(QStringLiteral("TLST2"));
    showAll();
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    m_boxes->queue_answers({mrYes});
    // TLST2 has no DETAILTABLE, so the delete stops with a missing-data box and K2 stays.
    m_list->btn_delClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("注意:缺少必要数据,不能进行删除操作!"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K2'")), QStringLiteral("1"));
}

// K2 is set to L so that the trigger refuses its delete; the line added after the list read K2 is
// not in the line dataset, so the client check passes and the server's refusal must leave both
// header and line.
void tst_zlst_n::delete_refusedHeaderKeepsItsLines()
{
    exec(QStringLiteral("update TLH set STATUS = 'L' where KEYNO = 'K2'"));
    openList(QStringLiteral("TLST"));
    showAll();
    QVERIFY(m_fx->m1->cds_MasterList->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    QVERIFY(m_fx->m1->cds_DetailList->IsEmpty());
    // another user gives the header a line after the list showed it without one
    exec(QStringLiteral("insert into TLL (KEYNO, SEQ, ITEMNO) values ('K2', 1, 'ITEM2')"));
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    // The failure is reported in boxes, not raised: the box before last holds the server's text,
    // of the custom kind, checked only to be non-empty and free of ?, and the failure box comes
    // last.
    QCOMPARE(raised_message([&] { m_list->btn_delClick(); }), QString());
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:删除操作失败!"));
    // what the server said comes first, in the plain box of request errors
    const QList<MessageBoxAnswerer::Shown> &shown = m_boxes->shown();
    QVERIFY(shown.size() >= 2);
    QVERIFY2(!shown.at(shown.size() - 2).text.isEmpty()
                 && !shown.at(shown.size() - 2).text.contains(QLatin1String("?")),
             qPrintable(shown.at(shown.size() - 2).text));
    QCOMPARE(shown.at(shown.size() - 2).kind, mkCustom);
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLH where KEYNO='K2'")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TLL where KEYNO='K2'")), QStringLiteral("1"));
    // The list still shows all three headers after the refusal.
    QCOMPARE(m_fx->m1->cds_MasterList->RecordCount(), 3);
}

// On K2 with status O, the first question leads to STATUS X with LASTSTAFF set to the fixture
// user, and the cursor stays on K2; a second click on the X row asks the other question and sets O
// again.
void tst_zlst_n::statusChange_cancelsAndRestores()
{
    openList(QStringLiteral("TLST"));
    showAll();
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_chgstatusClick();
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("你确定要 作废 当前记录吗?"));
    QCOMPARE(m_boxes->last_text(), QStringLiteral("状态修改操作成功!"));
    QCOMPARE(scalar(QStringLiteral("select STATUS from TLH where KEYNO='K2'")), QStringLiteral("X"));
    QCOMPARE(scalar(QStringLiteral("select LASTSTAFF from TLH where KEYNO='K2'")),
             QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K2"));

    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_chgstatusClick();
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("你确定要 恢复 当前记录吗?"));
    QCOMPARE(scalar(QStringLiteral("select STATUS from TLH where KEYNO='K2'")), QStringLiteral("O"));

    // approved offers restore; No changes nothing
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K3")));
    m_boxes->clear();
    m_boxes->queue_answers({mrNo});
    m_list->btn_chgstatusClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你确定要 恢复 当前记录吗?"));
    QCOMPARE(scalar(QStringLiteral("select STATUS from TLH where KEYNO='K3'")), QStringLiteral("Y"));

    // Another workstation changes the row after this list read it: the change is refused as changed
    // elsewhere, and what the other stored stays.
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    QCOMPARE(master->FindField(QStringLiteral("STATUS"))->value().toString(), QStringLiteral("O"));
    // LASTUPDATE is moved to now, so the stamp the list read no longer matches the row.
    exec(QStringLiteral("update TLH set STATUS='X', LASTUPDATE=current_timestamp, LASTSTAFF='OTHER' "
                        "where KEYNO='K2'"));
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_chgstatusClick();
    // The box before last is row_changed_message and the last is the failure box, while the
    // database keeps the other user's XOTHER.
    const QList<MessageBoxAnswerer::Shown> &shown = m_boxes->shown();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.at(shown.size() - 2).text, row_changed_message());
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:状态修改操作失败!"));
    QCOMPARE(scalar(QStringLiteral("select STATUS || LASTSTAFF from TLH where KEYNO='K2'")),
             QStringLiteral("XOTHER"));
    // the list shows what the other stored, on the same row, so the next F5 offers to restore it
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K2"));
    QCOMPARE(master->FindField(QStringLiteral("STATUS"))->value().toString(), QStringLiteral("X"));
    m_boxes->clear();
    m_boxes->queue_answers({mrNo});
    m_list->btn_chgstatusClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你确定要 恢复 当前记录吗?"));

    // a document of a locked month keeps its status, as it could not be deleted either
    exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ISLOCKED) values ('202504', 'Y')"));
    // K3 of 25 March falls in the locked 202504, so the change is refused with the April message
    // and K3 keeps Y.
    m_boxes->queue_answers({mrYes});
    QCOMPARE(raised_message([&] { m_list->btn_chgstatusClick(); }), kLockedApril);
    QCOMPARE(scalar(QStringLiteral("select STATUS from TLH where KEYNO='K3'")), QStringLiteral("Y"));
}

// TLST3 reads no LASTUPDATE, so the status value that was read guards the change instead: a change
// to the amount alone lets it through, while a change to the status by someone else refuses it.
void tst_zlst_n::statusChange_listWithoutStamp_goesOverTheStatusRead()
{
    openList(QStringLiteral("TLST3"));
    showAll();
    TdbOClientDataset *master = m_fx->m1->cds_MasterList;
    QVERIFY(!master->FindField(QStringLiteral("LASTUPDATE")));

    // Another workstation changed only the amount: the status read still holds, so the change is stored.
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    // Even LASTUPDATE changes here, so only a comparison of the status can let this change
    // through.
    exec(QStringLiteral("update TLH set AMOUNT=111, LASTUPDATE=current_timestamp where KEYNO='K1'"));
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_chgstatusClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("状态修改操作成功!"));
    QCOMPARE(scalar(QStringLiteral("select STATUS || cast(AMOUNT as integer) from TLH where KEYNO='K1'")),
             QStringLiteral("X111"));

    // Another workstation changed the status itself after this list read it: refused, the other's kept.
    QVERIFY(master->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
    QCOMPARE(master->FindField(QStringLiteral("STATUS"))->value().toString(), QStringLiteral("O"));
    // No stamp is touched here; only the status now differs from the O that the list read.
    exec(QStringLiteral("update TLH set STATUS='X', LASTSTAFF='OTHER' where KEYNO='K2'"));
    m_boxes->clear();
    m_boxes->queue_answers({mrYes});
    m_list->btn_chgstatusClick();
    const QList<MessageBoxAnswerer::Shown> &shown = m_boxes->shown();
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.at(shown.size() - 2).text, row_changed_message());
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:状态修改操作失败!"));
    QCOMPARE(scalar(QStringLiteral("select STATUS || LASTSTAFF from TLH where KEYNO='K2'")),
             QStringLiteral("XOTHER"));
    QCOMPARE(master->FindField(QStringLiteral("KEYNO"))->value().toString(), QStringLiteral("K2"));
    QCOMPARE(master->FindField(QStringLiteral("STATUS"))->value().toString(), QStringLiteral("X"));
}

// The launcher captures locals by reference, and cleanup resets it. On TLST it receives TLRPT,
// trimmed from REPORTFORM, and the current key.
void tst_zlst_n::print_needsAReportAndPassesTheKey()
{
    QString gotId, gotKey;
    Tfrm_zlst_n::setReportLauncher([&](const QString &id, const QString &key) {
        gotId = id;
        gotKey = key;
    });
    openList(QStringLiteral("TLST"));
    showAll();
    QVERIFY(m_fx->m1->cds_MasterList->Locate(QStringLiteral("KEYNO"), QStringLiteral("K1")));
    m_list->btn_reportClick();
    QCOMPARE(gotId, QStringLiteral("TLRPT"));
    QCOMPARE(gotKey, QStringLiteral("K1"));

    delete m_list;
    m_list = nullptr;
    gotId.clear();
    // TLST2 has no REPORTFORM, so clicking Print shows a box and the launcher is never called,
    // even with no row shown.
    openList(QStringLiteral("TLST2"));
    m_list->btn_reportClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:你的报表窗体参数(reprotform)为空!"));
    QVERIFY(gotId.isEmpty());
}

// A full application main, since the form under test is a widget.
QTEST_MAIN(tst_zlst_n)
#include "tst_zlst_n.moc"
