// The header-with-lines base in the edit host against the embedded server: line commands, line numbers
// kept consecutive and unique, refusals of posted and cancelled transactions.

#include "dataaccess/client/request_errors.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/zdtl.h"
#include "framework/zdtlhdr.h"
#include "framework/record_edit_rules.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Both datasets are created once in initTestCase and shared by every form the tests build. They
// outlive each host and are deleted only in cleanupTestCase.
TKWClientDataset *g_hdr_head = nullptr;
TKWClientDataset *g_hdr_lines = nullptr;

// Builds a client dataset for one server table on zdm_master's connection. The layout is a flat
// "name;type;size;" list and keys a "name;type;" list, as initTestCase passes them. Any request
// failure goes to report_request_error with the code narrowed to quint16.
TKWClientDataset *make_header_dataset(const QString &table, const QString &layout, const QString &keys)
{
    auto *ds = new TKWClientDataset(zdm_master);
    ds->setConnection(zdm_master->client_connection);
    ds->setServerTableName(table);
    ds->setFieldLayout(layout);
    ds->setKeyFieldNames(keys);
    ds->OnDataDone = [](TdbOClientDataset &, int code, const QString &message) {
        report_request_error(quint16(code), message);
    };
    return ds;
}

// Line-edit child form that the host embeds, registered by its class name in initTestCase before
// any host is opened.
class Tfrm_THDRDTL : public Tfrm_zdtlhdr
{
public:
    explicit Tfrm_THDRDTL(QWidget *parent = nullptr)
        : Tfrm_zdtlhdr(parent)
    {
        // The datasets are set before the edits are added, so each edit has a dataset to bind to.
        setMasterDataSet(g_hdr_head);
        setDetailDataSet(g_hdr_lines);
        // NAME is a header edit added with addEdit. SEQNO and ITEM are line edits added with
        // addLineEdit, and ITEM is the control named as the line page's focus control.
        EditNAME = addEdit(QStringLiteral("NAME"), QStringLiteral("Name"));
        EditSEQNO = addLineEdit(QStringLiteral("SEQNO"), QStringLiteral("Seq"));
        EditITEM = addLineEdit(QStringLiteral("ITEM"), QStringLiteral("Item"));
        LineEditFocusControl = EditITEM;
    }
    QLineEdit *EditNAME = nullptr;
    QLineEdit *EditSEQNO = nullptr;
    QLineEdit *EditITEM = nullptr;
};

} // namespace

// Runs the header-with-lines form inside a Tfrm_zdtl host against tables TH_H and TH_L. Each test
// reopens header H1 with a given command.
class tst_zdtlhdr : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void lineNumberRules();
    void save_renumbersTheLinesAndStoresThemWithTheHeader();
    void duplicateLineNumber_isRefusedButAnUnchangedOneIsNot();
    void openLine_refusesSaveAndExitAndF5Views();
    void status_data();
    void status();
    void view_keepsTheLineCommandsShut();
    void viewedLine_isReadOnlyAndRejectLeavesItAsStored_data();
    void viewedLine_isReadOnlyAndRejectLeavesItAsStored();

private:
    void exec(const QString &sql);
    Tfrm_THDRDTL *open(Tdostatus command, const QString &key = QStringLiteral("H1"));
    QString storedLines();

    ScreenSession m_session;
    std::unique_ptr<Tfrm_zdtl> m_host;
};

// Runs one statement on the fixture's connection and commits it at once, so the rows are committed
// before the datasets' client connection reads them. A failing statement fails the test with the
// server's error text followed by the SQL.
void tst_zdtlhdr::exec(const QString &sql)
{
    QSqlDatabase db = m_session.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

// Both tables carry the four audit columns the layouts name. TH_L's primary key is (KEYNO, SEQNO),
// so two lines of one header cannot share a number in storage. The RV_PARAMETER row stores SEQNO
// as DETAILORDERBY for program THDR.
void tst_zdtlhdr::initTestCase()
{
    QVERIFY(m_session.start());
    register_form_class<Tfrm_THDRDTL>(QStringLiteral("Tfrm_THDRDTL"));
    exec(QStringLiteral(
        "create table TH_H (KEYNO varchar(15) not null primary key, NAME varchar(40), "
        "STATUS varchar(1), FIRSTUPDATE timestamp, FIRSTSTAFF varchar(10), LASTUPDATE timestamp, "
        "LASTSTAFF varchar(10))"));
    exec(QStringLiteral("grant select, insert, update, delete on TH_H to WOLAN"));
    exec(QStringLiteral(
        "create table TH_L (KEYNO varchar(15) not null, SEQNO double precision not null, "
        "ITEM varchar(20), FIRSTUPDATE timestamp, FIRSTSTAFF varchar(10), LASTUPDATE timestamp, "
        "LASTSTAFF varchar(10), primary key (KEYNO, SEQNO))"));
    exec(QStringLiteral("grant select, insert, update, delete on TH_L to WOLAN"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('THDR', 'DETAILORDERBY', 'SEQNO')"));
    // Appended to both layouts so that each layout ends with the same four audit columns as its
    // table.
    const QString audit =
        QStringLiteral("FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                       "LASTSTAFF;ftString;10");
    g_hdr_head =
        make_header_dataset(QStringLiteral("TH_H"),
                            QStringLiteral("KEYNO;ftString;15;NAME;ftString;40;STATUS;ftString;1;") + audit,
                            QStringLiteral("KEYNO;ftString;"));
    g_hdr_lines = make_header_dataset(
        QStringLiteral("TH_L"), QStringLiteral("KEYNO;ftString;15;SEQNO;ftFloat;0;ITEM;ftString;20;") + audit,
        QStringLiteral("KEYNO;ftString;SEQNO;ftFloat;"));
}

// Every test starts from header H1 with status O and lines numbered 1, 2, 5, 7 (items I1, I2, I5,
// I7). The gaps let a save show the renumbering to 1..4.
void tst_zdtlhdr::init()
{
    exec(QStringLiteral("delete from TH_L"));
    exec(QStringLiteral("delete from TH_H"));
    exec(QStringLiteral("insert into TH_H (KEYNO, NAME, STATUS) values ('H1', 'Head', 'O')"));
    for (int seq : {1, 2, 5, 7})
        exec(QStringLiteral("insert into TH_L (KEYNO, SEQNO, ITEM) values ('H1', %1, 'I%1')").arg(seq));
    // Recorded boxes are cleared so that last_text and any queued answers belong to the current
    // test only.
    m_session.boxes->clear();
}

void tst_zdtlhdr::cleanup()
{
    // Drops the host after each test; open() always builds a new one.
    m_host.reset();
}

// The datasets are deleted before the session stops.
void tst_zdtlhdr::cleanupTestCase()
{
    delete g_hdr_head;
    delete g_hdr_lines;
    m_session.stop<Tfrm_zdtl>();
}

// Resetting m_host first destroys the previous host, if any. The master filter is built as KEYNO=
// plus the quoted key, so the default key selects header H1 only.
Tfrm_THDRDTL *tst_zdtlhdr::open(Tdostatus command, const QString &key)
{
    m_host.reset(make_form<Tfrm_zdtl>());
    m_host->ListProgramID = QStringLiteral("THDR");
    m_host->ChildProgramID = QStringLiteral("THDRDTL");
    m_host->Command = command;
    m_host->KeyFieldName = QStringLiteral("KEYNO");
    m_host->MasterFilter = QStringLiteral("KEYNO=") + quoted_str(key);
    m_host->LinkFieldName = QStringLiteral("KEYNO");
    m_host->DetailOrderBy = QStringLiteral("SEQNO");
    m_host->EmbedChildForm();
    m_host->show();
    return static_cast<Tfrm_THDRDTL *>(m_host->ChildForm());
}

// Lists H1's stored lines in SEQNO order as ITEM:SEQNO, joined by commas, with SEQNO cast to
// integer. The rows from init give "I1:1,I2:2,I5:5,I7:7".
QString tst_zdtlhdr::storedLines()
{
    return m_session.scalar(QStringLiteral("select list(ITEM || ':' || cast(SEQNO as integer), ',') from "
                                           "(select ITEM, SEQNO from TH_L where KEYNO='H1' order by SEQNO)"));
}

// largest_line_number reads the string "7" as the number 7 and takes the largest value, not the
// last one. interim_line_numbers({10, 2, 3}) gives 11, 12, 13, one number above the largest for
// each line. line_number_taken reports 5 as taken by another line, "5.0" as equal to 5, and an
// unchanged number or an unused 3 as free.
void tst_zdtlhdr::lineNumberRules()
{
    const QList<QVariant> numbers = {1, 2, 5, QStringLiteral("7")};
    QCOMPARE(largest_line_number(numbers), 7.0);
    QCOMPARE(largest_line_number({10, 2, 3}), 10.0); // not the last line's
    QCOMPARE(interim_line_numbers({10, 2, 3}), (QList<double>{11, 12, 13}));
    QVERIFY(line_number_taken(numbers, 0, 1, 5));
    QVERIFY(line_number_taken({QStringLiteral("5.0"), 2}, 1, 2, 5)); // compared as numbers
    QVERIFY(!line_number_taken(numbers, 2, 5, 5));                   // unchanged
    QVERIFY(!line_number_taken(numbers, 0, 1, 3));
}

// In header edit mode a new line opens with SEQNO 5. Accepting it with OK leaves the database
// unchanged, so lines are only written when the header is saved.
void tst_zdtlhdr::save_renumbersTheLinesAndStoresThemWithTheHeader()
{
    Tfrm_THDRDTL *f = open(doEdit);
    QCOMPARE(f->DetailDataSet()->RecordCount(), 4);
    QVERIFY(f->btn_detailnew->isEnabled());
    // a new line, held until the save, comes after the renumbered ones
    f->RunLineCommand(doInsert);
    QVERIFY(f->DetailLineOpen());
    QCOMPARE(f->EditSEQNO->text(), QStringLiteral("5"));
    type_into(f->EditITEM, QStringLiteral("new"));
    f->btn_detailokClick();
    QVERIFY(!f->DetailLineOpen());
    QCOMPARE(storedLines(), QStringLiteral("I1:1,I2:2,I5:5,I7:7"));

    // After the box text is checked, the save stores the lines renumbered consecutively in SEQNO
    // order, 5 and 7 becoming 3 and 4, with the new line after them as 5.
    click(m_host->btn_ok);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要保存当前记录吗?"));
    QCOMPARE(storedLines(), QStringLiteral("I1:1,I2:2,I5:3,I7:4,new:5"));
}

void tst_zdtlhdr::duplicateLineNumber_isRefusedButAnUnchangedOneIsNot()
{
    Tfrm_THDRDTL *f = open(doEdit);
    QVERIFY(f->DetailDataSet()->Locate(QStringLiteral("SEQNO"), 2));
    f->RunLineCommand(doEdit);
    type_into(f->EditSEQNO, QStringLiteral("5.0"));
    QCOMPARE(raised_message([&] { f->btn_detailokClick(); }),
             QStringLiteral("Duplicate Seq no., no Update!"));
    QVERIFY(f->DetailLineOpen());
    type_into(f->EditSEQNO, QStringLiteral("2"));
    type_into(f->EditITEM, QStringLiteral("I2b"));
    QCOMPARE(raised_message([&] { f->btn_detailokClick(); }), QString());
    QVERIFY(!f->DetailLineOpen());
}

// While a line is open, host OK and Cancel raise the same message. Esc is consumed (key set to 0)
// and closes the line while the host stays visible. F5 opens a read-only view with OK disabled,
// and F4 then adds nothing, so the count stays 4.
void tst_zdtlhdr::openLine_refusesSaveAndExitAndF5Views()
{
    Tfrm_THDRDTL *f = open(doEdit);
    f->RunLineCommand(doEdit);
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }),
             QStringLiteral("请先 保存 或 取消 下面的明细操作!"));
    QCOMPARE(raised_message([&] { m_host->btn_cancelClick(); }),
             QStringLiteral("请先 保存 或 取消 下面的明细操作!"));
    int key = Qt::Key_Escape; // on the line page Esc leaves the line, not the host
    m_host->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(key, 0);
    QVERIFY(!f->DetailLineOpen());
    QVERIFY(m_host->isVisible());
    key = Qt::Key_F5;
    m_host->FormKeyDown(key, Qt::NoModifier);
    QVERIFY(f->DetailLineOpen());
    QVERIFY(!f->btn_detailok->isEnabled());
    QCOMPARE(f->btn_detailview->toolTip(), QStringLiteral("F5 - View Record"));
    key = Qt::Key_F4; // line commands wait while a line is open
    m_host->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(f->DetailDataSet()->RecordCount(), 4);
}

// A posted (P) or cancelled (X) header refuses each command with its own message. An open (O)
// header lets erase through with no message.
void tst_zdtlhdr::status_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("posted edit") << "P" << int(doEdit) << "Transaction is Posted, NO Edit!";
    QTest::newRow("posted erase") << "P" << int(doDel) << "Transaction is Posted, NO Erase!";
    QTest::newRow("posted cancel") << "P" << int(doChgStatus) << "Transaction is Posted, NO Cancel!";
    QTest::newRow("cancelled edit") << "X" << int(doEdit) << "Transaction is Cancelled, NO Edit!";
    QTest::newRow("cancelled erase") << "X" << int(doDel) << "Transaction is Cancelled, NO Erase!";
    QTest::newRow("open") << "O" << int(doDel) << "";
}

void tst_zdtlhdr::status()
{
    QFETCH(QString, status);
    QFETCH(int, command);
    QFETCH(QString, message);
    // Updates every header row; init leaves only H1.
    exec(QStringLiteral("update TH_H set STATUS=%1").arg(quoted_str(status)));
    if (message.isEmpty())
        m_session.boxes->queue_answers({mrNo}); // the question comes only when nothing refuses first
    open(Tdostatus(command));
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }), message);
    // Every row, whether refused or answered No, must leave all four lines from init in place.
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from TH_L")), QStringLiteral("4"));
}

// In view mode new, edit and delete are disabled and only view works. The viewed line offers
// cancel but not OK.
void tst_zdtlhdr::view_keepsTheLineCommandsShut()
{
    Tfrm_THDRDTL *f = open(doView);
    QVERIFY(!f->btn_detailnew->isEnabled());
    QVERIFY(!f->btn_detailedit->isEnabled());
    QVERIFY(!f->btn_detaildel->isEnabled());
    QVERIFY(f->btn_detailview->isEnabled());
    f->RunLineCommand(doView);
    QVERIFY(f->DetailLineOpen());
    QVERIFY(!f->btn_detailok->isEnabled());
    QVERIFY(f->btn_detailcancel->isEnabled());
}

void tst_zdtlhdr::viewedLine_isReadOnlyAndRejectLeavesItAsStored_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("viewed while the header is edited") << int(doEdit);
    QTest::newRow("viewed while the header is viewed") << int(doView);
}

void tst_zdtlhdr::viewedLine_isReadOnlyAndRejectLeavesItAsStored()
{
    QFETCH(int, command);
    Tfrm_THDRDTL *f = open(Tdostatus(command));
    QVERIFY(f->DetailDataSet()->Locate(QStringLiteral("SEQNO"), 2));
    f->RunLineCommand(doView);
    QVERIFY(f->DetailLineOpen());
    QVERIFY(f->EditITEM->isReadOnly());
    QVERIFY(!f->EditITEM->isEnabled());
    f->EditITEM->setEnabled(true); // even reached, the line takes nothing
    type_into(f->EditITEM, QStringLiteral("changed"));
    QCOMPARE(f->DetailDataSet()->State(), TDataSetState::dsBrowse);
    f->btn_detailcancelClick();
    QVERIFY(!f->DetailLineOpen());
    QCOMPARE(f->DetailDataSet()->FieldByName(QStringLiteral("ITEM"))->asString(), QStringLiteral("I2"));
    if (command == doEdit) {
        // the lines can be changed again once the viewed line is left
        QVERIFY(!f->DetailDataSet()->ReadOnly());
        f->RunLineCommand(doEdit);
        QVERIFY(!f->EditITEM->isReadOnly());
        f->btn_detailcancelClick();
        click(m_host->btn_ok);
        QCOMPARE(storedLines(), QStringLiteral("I1:1,I2:2,I5:3,I7:4"));
    } else {
        // When the header is only viewed, the line dataset stays read-only after the viewed line
        // is closed.
        QVERIFY(f->DetailDataSet()->ReadOnly());
    }
}

QTEST_MAIN(tst_zdtlhdr)
#include "tst_zdtlhdr.moc"
