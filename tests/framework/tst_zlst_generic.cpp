/*
 * Drives the generic list screen against a database fixture. initTestCase creates small master,
 * detail and amount tables and writes parameter rows that define several list programs: minimal,
 * full with detail and child form, broken child, XML-overridden, and two rounding programs. Each
 * test fills a list component, and open builds the list from it; cleanup frees the list before its
 * component. Two registered dialogs record into g_opened_lists what the list handed them, a
 * report-centre hook records prints into g_printed, and MessageBoxAnswerer answers confirmations
 * from a queue. init wipes the ini file, the session switches and these recorders before every
 * test.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/list_parameters.h"
#include "framework/zlst.h"
#include "framework/zlst3.h"
#include "framework/zlstcomp.h"
#include "framework/zlstparm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// One record per child form or process dialog the list opened: its title, the master filter, link
// field, command and child program it was given.
struct OpenedList
{
    QString caption;
    QString filter;
    QString link;
    int command;
    QString childProgram;
};
QList<OpenedList> g_opened_lists;
// The key the record-edit form reports as saved. The print-after-save check reads it.
QString g_savedKey;
// Run while the record-edit form is open (a key the user presses on the list behind it).
std::function<void()> g_whileOpen;

// A record-edit form that records what the list handed it and reports a save.
class Tfrm_GEDIT : public QDialog
{
public:
    using QDialog::QDialog;
    // Does not show or run a modal loop. It records the title and the properties the list set,
    // reports g_savedKey through SavedKeyValue, runs g_whileOpen as if the user pressed keys
    // behind it, and returns Accepted.
    int exec() override
    {
        g_opened_lists.append({windowTitle(), property("MasterFilter").toString(),
                               property("LinkFieldName").toString(), property("Command").toInt(),
                               property("ChildProgramID").toString()});
        setProperty("SavedKeyValue", g_savedKey);
        if (g_whileOpen)
            g_whileOpen();
        return QDialog::Accepted;
    }
};

// A process dialog that works without showing and moves the list to another row.
class Tfrm_GPROC : public Tfrm_zlst3
{
public:
    using Tfrm_zlst3::Tfrm_zlst3;
    // Records the key it received, then hides itself, marks itself processed and leaves "c0" as
    // the key. The functionKeys rows expect the list to stand on C03 afterwards.
    void SetupForm() override
    {
        g_opened_lists.append({QStringLiteral("process ") + KeyValue, QString(), QString(), 0, QString()});
        ShowFlag = QStringLiteral("N");
        ProcessedFlag = QStringLiteral("Y");
        KeyValue = QStringLiteral("c0");
    }
};

// The four arguments the list passes to the report-centre hook.
struct Printed
{
    QString report;
    QString key;
    int output;
    bool atOnce;
};
QList<Printed> g_printed;

// Runs f on the modal window of class T as soon as it shows (the list runs queries, and so nested event
// loops, before it shows).
template <class T>
void when_list_modal(QObject *context, std::function<void(T *)> f)
{
    // Polls every 5 ms on a timer owned by context. Once a modal widget of class T is active, the
    // timer is stopped and scheduled for deletion before f runs, so f runs once. If no such window
    // appears, the timer polls until context is destroyed.
    auto *timer = new QTimer(context);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, context, [timer, f] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

} // namespace

class tst_zlst_generic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void minimalProgram_opensWithSelectStarAndNoDetail();
    void definition_data();
    void definition();
    void packetSize_data();
    void packetSize();
    void allTab_asksFirst();
    void quickSearch_data();
    void quickSearch();
    void titleClick_keepsWhatTheListShows();
    void sortTab_togglesAndIniDescends();
    void detailRows_followTheMasterWithAQuotedLink();
    void lookupMode_data();
    void lookupMode();
    void commands_openTheChildFormByRightsAndRefresh();
    void commands_ignoredWhileOneRuns();
    void commands_missingChildFormRaisesAndFreesTheList();
    void functionKeys_data();
    void functionKeys();
    void keys_reachTheFormFromItsControls();
    void print_byKeysAndAfterSave();
    void tabString_replacesTabsAndSearches();
    void xmlParameters_skipRowsAndTakeTheCatalogueCaption();
    void percentTab_opensTheSettingsWithTheListsValues();
    void export_writesTheShownColumnsAsHtml();
    void amounts_roundedLocallyForTwoPrograms();
    void runGenericList_showsModallyAndClosesTheRows();

private:
    void exec(const QString &sql);
    void param(const QString &program, const QString &name, const QString &value);
    Tfrm_zlst *open(const QString &program);
    void showAll();
    QStringList codes() const;

    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
    std::unique_ptr<Tfrm_zlstcomp> m_comp;
    std::unique_ptr<Tfrm_zlst> m_list;
};

void tst_zlst_generic::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    // QVERIFY2 inside this void helper only returns from the helper; the failure is still recorded
    // for the running test. Each statement is committed at once.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_zlst_generic::param(const QString &program, const QString &name, const QString &value)
{
    // Each call stores one setting for one program. quoted_str quotes all three values, so a value
    // may contain quotes.
    exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values (%1, %2, %3)")
             .arg(quoted_str(program), quoted_str(name), quoted_str(value)));
}

void tst_zlst_generic::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    // The list finds these two dialogs through the registry by their class names.
    register_form_class<Tfrm_GEDIT>(QStringLiteral("Tfrm_GEDIT"));
    register_form_class<Tfrm_GPROC>(QStringLiteral("Tfrm_GPROC"));
    exec(QStringLiteral("create table TGM (CODE varchar(20) not null primary key, NAME varchar(40), "
                        "BORN timestamp, STATUS varchar(1), FIRSTSTAFF varchar(10), FIRSTUPDATE timestamp)"));
    // Every test table is granted to the WOLAN account, just after it is created.
    exec(QStringLiteral("grant select, insert, update, delete on TGM to WOLAN"));
    exec(QStringLiteral("create table TGD (CODE varchar(20), SEQ integer, NOTE varchar(20))"));
    exec(QStringLiteral("grant select, insert, update, delete on TGD to WOLAN"));
    // The rows are chosen for the searches: B'02 and O'Brien carry quotes. BORN values fall at
    // 10:00 and 23:59 on 5 March and at midnight on 6 March, and D04 has no date. Only A01 has a
    // creator and creation time for the audit note.
    exec(QStringLiteral("insert into TGM values ('A01', 'Alpha', '2025-03-05 10:00:00', 'O', 'ANN', "
                        "'2025-01-02 08:00:00')"));
    exec(
        QStringLiteral("insert into TGM values ('B''02', 'O''Brien', '2025-03-05 23:59:00', 'O', '', null)"));
    exec(QStringLiteral("insert into TGM values ('C03', 'charlie', '2025-03-06 00:00:00', 'X', '', null)"));
    exec(QStringLiteral("insert into TGM values ('D04', 'Delta', null, 'O', '', null)"));
    // A01 has two detail rows, B'02 has one and C03 has none.
    exec(QStringLiteral("insert into TGD values ('A01', 1, 'a1')"));
    exec(QStringLiteral("insert into TGD values ('A01', 2, 'a2')"));
    exec(QStringLiteral("insert into TGD values ('B''02', 1, 'b1')"));

    param(QStringLiteral("GMIN"), QStringLiteral("FORMCAPTION"), QStringLiteral("Minimal list"));
    param(QStringLiteral("GMIN"), QStringLiteral("MASTERTABLE"), QStringLiteral("TGM"));
    param(QStringLiteral("GMIN"), QStringLiteral("MASTERORDERBY"), QStringLiteral("CODE"));

    // Full program: CODE:80 gives the code column 80 px, NODISPLAY hides NAME, and only three
    // columns appear. Detail rows link on CODE. GEDIT is the child and F11 form, and GRPT is the
    // report.
    const QList<QPair<QString, QString>> full = {
        {"FORMCAPTION", "Full list"},
        {"MASTERTABLE", "TGM"},
        {"MASTERORDERBY", "CODE"},
        {"MASTERSELECTCOL", "CODE,NAME,BORN,STATUS,FIRSTSTAFF,FIRSTUPDATE"},
        {"MASTERVIEWCOL", "CODE:80,NAME,BORN"},
        {"MASTERGRIDCOL", "Code,NODISPLAY,Born"},
        {"DETAILTABLE", "TGD"},
        {"DETAILSELECTCOL", "CODE,SEQ,NOTE"},
        {"DETAILORDERBY", "SEQ"},
        {"LINKFIELD", "CODE"},
        {"CHILDFORM", "GEDIT"},
        {"REPORTFORM", "GRPT"},
        {"F11FORM", "GEDIT"},
        {"F9CAPTION", "Nine"},
    };
    for (const auto &p : full)
        param(QStringLiteral("GFULL"), p.first, p.second);

    param(QStringLiteral("GNOCHILD"), QStringLiteral("FORMCAPTION"), QStringLiteral("Broken child"));
    param(QStringLiteral("GNOCHILD"), QStringLiteral("MASTERTABLE"), QStringLiteral("TGM"));
    param(QStringLiteral("GNOCHILD"), QStringLiteral("MASTERORDERBY"), QStringLiteral("CODE"));
    param(QStringLiteral("GNOCHILD"), QStringLiteral("CHILDFORM"), QStringLiteral("NOSUCHFORM"));

    // The table row here names a missing table; the XML test supplies working values, and the
    // catalogue row supplies the title.
    param(QStringLiteral("GXML"), QStringLiteral("MASTERTABLE"), QStringLiteral("NOSUCHTABLE"));
    param(QStringLiteral("GXML"), QStringLiteral("FORMCAPTION"), QStringLiteral("Rows caption"));
    exec(QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('GXML', 'Catalogue caption')"));

    exec(QStringLiteral("create table TJP (CODE varchar(20), PAYAMOUNT double precision)"));
    exec(QStringLiteral("grant select, insert, update, delete on TJP to WOLAN"));
    exec(QStringLiteral(
        "create table TAD (CODE varchar(20), CAC_AMT double precision, ARC_AMT double precision, "
        "CAD_AMT double precision, ARD_AMT double precision, ARC_APPLY double precision, "
        "ARD_APPLY double precision)"));
    exec(QStringLiteral("grant select, insert, update, delete on TAD to WOLAN"));
    // The amounts end in a third decimal, so that the list's two-place rounding is visible: 2.345,
    // 1.004, -2.345 and 10.126.
    exec(QStringLiteral("insert into TJP values ('J1', 2.345)"));
    exec(QStringLiteral("insert into TAD values ('J1', 2.345, 1.004, 0, -2.345, 10.126, 3)"));
    // Both programs read TJP, and only APPLYHDR also has the TAD detail rows.
    for (const QString &program : {QStringLiteral("JOBPAYHDR"), QStringLiteral("APPLYHDR")}) {
        param(program, QStringLiteral("FORMCAPTION"), program);
        param(program, QStringLiteral("MASTERTABLE"), QStringLiteral("TJP"));
        param(program, QStringLiteral("MASTERORDERBY"), QStringLiteral("CODE"));
    }
    param(QStringLiteral("APPLYHDR"), QStringLiteral("DETAILTABLE"), QStringLiteral("TAD"));
    param(QStringLiteral("APPLYHDR"), QStringLiteral("DETAILORDERBY"), QStringLiteral("CODE"));
    param(QStringLiteral("APPLYHDR"), QStringLiteral("LINKFIELD"), QStringLiteral("CODE"));

    // Every print goes to this hook instead of a report centre, so the tests can count and inspect
    // prints.
    Tfrm_zlst::setReportCentre([](const QString &report, const QString &key, int output, bool atOnce) {
        g_printed.append({report, key, output, atOnce});
    });
}

void tst_zlst_generic::init()
{
    // Removing the ini file drops any Packet Size, Tab String, sort order or print option an
    // earlier test wrote.
    QFile::remove(default_ini_path());
    rvglobal1().setLoadAllRecordOverride(false);
    rvglobal1().setPgmParameter(QString());
    // Twelve Y flags grant every function. The tests switch single positions to N: the fourth in
    // the commands test, where delete is then disabled, and the eighth in the print test, where
    // printing is.
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYY"));
    rvglobal1().setPgmFunList(QStringLiteral("Help,New,Edit,Del,Status,View,Copy,Print,Nine,,,"));
    g_opened_lists.clear();
    g_printed.clear();
    g_savedKey.clear();
    g_whileOpen = nullptr;
    m_boxes->clear();
    // A fresh component for each test, so that settings such as lookup mode or F9 do not carry
    // over.
    m_comp = std::make_unique<Tfrm_zlstcomp>();
}

void tst_zlst_generic::cleanup()
{
    // The list is built from *m_comp, so it is freed first.
    m_list.reset();
    m_comp.reset();
}

Tfrm_zlst *tst_zlst_generic::open(const QString &program)
{
    m_comp->Pgm.LstFormPgmID = program;
    m_comp->MasterData.DataSet = m_fx->zdm->cds_MasterList;
    m_comp->DetailData.DataSet = m_fx->zdm->cds_DetailList;
    // The new list is built before the old one is released. Tests that reopen call m_list.reset()
    // first.
    m_list = std::make_unique<Tfrm_zlst>(*m_comp);
    return m_list.get();
}

void tst_zlst_generic::showAll()
{
    // The "All" tab asks for confirmation first, so Yes is queued before switching to it.
    m_boxes->queue_answers({mrYes});
    m_list->RequestTabControlChange(1);
}

QStringList tst_zlst_generic::codes() const
{
    QStringList result;
    TdbOClientDataset *ds = m_list->ds_master();
    // Looks up the CODE column once, then reads it row by row in dataset order.
    const int column = int(ds->Fields().indexOf(ds->FindField(QStringLiteral("CODE"))));
    for (int row = 0; row < ds->RecordCount(); ++row)
        result << ds->FieldValue(row, column).toString();
    return result;
}

void tst_zlst_generic::minimalProgram_opensWithSelectStarAndNoDetail()
{
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    // The default packet size opens the list with the filter 1=2, so no rows are loaded.
    QCOMPARE(list->MasterSQL(), QStringLiteral("select * from TGM where 1=1 and 1=2 order by CODE"));
    QVERIFY(list->ds_master()->Active());
    QVERIFY(list->ds_master()->IsEmpty());
    QVERIFY(!list->detailShown());
    QVERIFY(!list->Grid_detail->isVisibleTo(list));
    QVERIFY(list->Grid_master->columns().isEmpty());
    QVERIFY(list->windowTitle().startsWith(QStringLiteral("Minimal list")));
    QCOMPARE(list->statusText(Tfrm_zform::PanelProgramId), QStringLiteral("GMIN"));
    QCOMPARE(list->KeyFieldName(), QStringLiteral("CODE"));
    QVERIFY(!list->btn_ok->isVisibleTo(list));
    QVERIFY(list->match_contains->isChecked());
    // without a CHILDFORM nothing can be opened, without a REPORTFORM nothing printed
    QVERIFY(!list->btn_new->isEnabled());
    QVERIFY(!list->btn_report->isEnabled());
    QVERIFY(!list->ActionPrint2JobCmd->isEnabled());
    QVERIFY(list->btn_help->isEnabled());

    showAll();
    QCOMPARE(codes(), (QStringList{"A01", "B'02", "C03", "D04"}));
    // With no select list, the query is select *, so all six TGM fields appear.
    QCOMPARE(list->Grid_master->model()->columnCount(), 6); // every field
    QCOMPARE(list->statusText(Tfrm_zform::PanelRecordCount), QStringLiteral("4 条记录"));

    // the first tab only resets the query text; the rows on screen stay
    list->RequestTabControlChange(0);
    QCOMPARE(list->ds_master()->RecordCount(), 4);
    QCOMPARE(list->MasterSQL(), QStringLiteral("select * from TGM where 1=1 and 1=2 order by CODE"));
}

// Each row breaks one setting and names the message the list constructor must raise; an empty
// message means the list is built. Worked rows: a master select "NAME,BORN" lacks the link CODE
// and is refused. A set master select with an empty detail select is refused for DETAILSELECTCOL.
// "NAME,CODE" with "SEQ,CODE" passes, and both selects empty skips the check.
void tst_zlst_generic::definition_data()
{
    QTest::addColumn<bool>("masterDataset");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("detailTable");
    QTest::addColumn<bool>("detailDataset");
    QTest::addColumn<QString>("detailOrder");
    QTest::addColumn<QString>("detailSelect");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    QTest::newRow("no master dataset") << false << "NOPARAMS"
                                       << "c"
                                       << "TGM"
                                       << "CODE"
                                       << ""
                                       << "" << true << ""
                                       << ""
                                       << ""
                                       << "主表数据源设置错误!";
    QTest::newRow("no program id") << true << ""
                                   << "c"
                                   << "TGM"
                                   << "CODE"
                                   << ""
                                   << "" << true << ""
                                   << ""
                                   << ""
                                   << "程序模块编号设置错误!";
    QTest::newRow("no caption") << true << "NOPARAMS"
                                << ""
                                << "TGM"
                                << "CODE"
                                << ""
                                << "" << true << ""
                                << ""
                                << ""
                                << "Parameter: FORMCAPTION setup Error.";
    QTest::newRow("no table") << true << "NOPARAMS"
                              << "c"
                              << ""
                              << "CODE"
                              << ""
                              << "" << true << ""
                              << ""
                              << ""
                              << "Parameter: MASTERTABLE setup Error.";
    QTest::newRow("no order") << true << "NOPARAMS"
                              << "c"
                              << "TGM"
                              << ""
                              << ""
                              << "" << true << ""
                              << ""
                              << ""
                              << "Parameter: MASTERORDERBY setup Error.";
    QTest::newRow("detail without dataset") << true << "NOPARAMS"
                                            << "c"
                                            << "TGM"
                                            << "CODE"
                                            << ""
                                            << "TGD" << false << "SEQ"
                                            << ""
                                            << "CODE"
                                            << "Detail List dataset: setup Error.";
    QTest::newRow("detail without order") << true << "NOPARAMS"
                                          << "c"
                                          << "TGM"
                                          << "CODE"
                                          << ""
                                          << "TGD" << true << ""
                                          << ""
                                          << "CODE"
                                          << "Parameter: DETAILORDERBY setup Error.";
    QTest::newRow("detail without link") << true << "NOPARAMS"
                                         << "c"
                                         << "TGM"
                                         << "CODE"
                                         << ""
                                         << "TGD" << true << "SEQ"
                                         << ""
                                         << ""
                                         << "Parameter: LINKFIELD setup Error.";
    QTest::newRow("select lacks the link")
        << true << "NOPARAMS"
        << "c"
        << "TGM"
        << "CODE"
        << "NAME,BORN"
        << "TGD" << true << "SEQ"
        << "CODE,SEQ"
        << "CODE"
        << "Parameter: MASTERSELECTCOL do not contain field: CODE setup Error.";
    QTest::newRow("empty detail select refused")
        << true << "NOPARAMS"
        << "c"
        << "TGM"
        << "CODE"
        << "CODE,NAME"
        << "TGD" << true << "SEQ"
        << ""
        << "CODE"
        << "Parameter: DETAILSELECTCOL do not contain field: CODE setup "
           "Error.";
    QTest::newRow("link among other columns accepted") << true << "NOPARAMS"
                                                       << "c"
                                                       << "TGM"
                                                       << "CODE"
                                                       << "NAME,CODE"
                                                       << "TGD" << true << "SEQ"
                                                       << "SEQ,CODE"
                                                       << "CODE"
                                                       << "";
    QTest::newRow("no select: nothing tested") << true << "NOPARAMS"
                                               << "c"
                                               << "TGM"
                                               << "CODE"
                                               << ""
                                               << "TGD" << true << "SEQ"
                                               << ""
                                               << "CODE"
                                               << "";
}

void tst_zlst_generic::definition()
{
    QFETCH(bool, masterDataset);
    QFETCH(QString, program);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QString, orderBy);
    QFETCH(QString, select);
    QFETCH(QString, detailTable);
    QFETCH(bool, detailDataset);
    QFETCH(QString, detailOrder);
    QFETCH(QString, detailSelect);
    QFETCH(QString, link);
    QFETCH(QString, message);
    Tfrm_zlstcomp comp;
    comp.Pgm.LstFormPgmID = program;
    comp.MasterData.DataSet = masterDataset ? m_fx->zdm->cds_MasterList : nullptr;
    comp.DetailData.DataSet = detailDataset ? m_fx->zdm->cds_DetailList : nullptr;
    comp.LstForm().Caption = caption;
    comp.MasterData.TableName = table;
    comp.MasterData.OrderBy = orderBy;
    comp.MasterData.SelectColumn = select;
    comp.DetailData.TableName = detailTable;
    comp.DetailData.OrderBy = detailOrder;
    comp.DetailData.SelectColumn = detailSelect;
    comp.DatasetLinkFieldName = link;
    std::unique_ptr<Tfrm_zlst> list;
    // raised_message returns the text of the error thrown by the lambda, or an empty string. When
    // the constructor throws, the list pointer stays null.
    QCOMPARE(raised_message([&] { list = std::make_unique<Tfrm_zlst>(comp); }), message);
    QCOMPARE(list != nullptr, message.isEmpty());
}

void tst_zlst_generic::packetSize_data()
{
    QTest::addColumn<QString>("packet"); // null: not written
    QTest::addColumn<bool>("loadAll");
    QTest::addColumn<int>("rows");
    // Worked rows: no ini value keeps the default of 15 and opens empty. 0 loads all 4 rows, 40
    // opens empty, and the load-all switch overrides 40. "x" is not a number and keeps 15.
    QTest::newRow("default 15 opens empty") << QString() << false << 0;
    QTest::newRow("0 opens with all rows") << "0" << false << 4;
    QTest::newRow("40 opens empty") << "40" << false << 0;
    QTest::newRow("load-all override") << "40" << true << 4;
    QTest::newRow("not a number keeps 15") << "x" << false << 0;
}

void tst_zlst_generic::packetSize()
{
    QFETCH(QString, packet);
    QFETCH(bool, loadAll);
    QFETCH(int, rows);
    if (!packet.isNull())
        ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Packet Size"), packet);
    rvglobal1().setLoadAllRecordOverride(loadAll);
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    QCOMPARE(list->ds_master()->RecordCount(), rows);
    // A packet size of 0 goes with loading every row and the filter 1=1; any other size opens with
    // 1=2.
    QCOMPARE(list->PacketSize() == 0, rows > 0);
    QCOMPARE(list->MasterFilter(), rows > 0 ? QStringLiteral("1=1") : QStringLiteral("1=2"));
}

void tst_zlst_generic::allTab_asksFirst()
{
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    // Answering No must keep the list empty and put the tab control back on tab 0.
    m_boxes->queue_answers({mrNo});
    list->RequestTabControlChange(1);
    QCOMPARE(m_boxes->last_text(), QStringLiteral("你确定要查看所有的记录吗?"));
    QVERIFY(list->ds_master()->IsEmpty());
    QCOMPARE(list->RequestTabControl->currentIndex(), 0);
    showAll();
    QCOMPARE(list->ds_master()->RecordCount(), 4);
    QVERIFY(list->btn_help->isEnabled());
}

void tst_zlst_generic::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    // Worked rows: "bri" finds O'Brien because contains ignores case. "b'" with upper-casing
    // starts the code B'02, but "a" with case kept starts no code. A date matches its whole day:
    // "2025/03/05" finds A01 and B'02. Dashes work too, but "2025/3/5" without leading zeros is
    // refused with the date-format message.
    QTest::addColumn<int>("match"); // 0 contains, 1 starts, 2 equals
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // codes joined by "|"
    QTest::addColumn<QString>("message");
    QTest::newRow("contains, any case") << "NAME" << 0 << false << "bri"
                                        << "B'02"
                                        << "";
    QTest::newRow("a quote finds its row") << "NAME" << 0 << false << "o'b"
                                           << "B'02"
                                           << "";
    QTest::newRow("equals with a quote") << "NAME" << 2 << false << "O'Brien"
                                         << "B'02"
                                         << "";
    QTest::newRow("starts, upper-cased") << "CODE" << 1 << true << "b'"
                                         << "B'02"
                                         << "";
    QTest::newRow("starts, case kept") << "CODE" << 1 << false << "a"
                                       << ""
                                       << "";
    // a title clicked with no text sorts what "show all" shows
    QTest::newRow("blank text: every row, by the title") << "NAME" << 0 << true << "  "
                                                         << "A01|D04|B'02|C03"
                                                         << "";
    QTest::newRow("a whole day") << "BORN" << 0 << true << "2025/03/05"
                                 << "A01|B'02"
                                 << "";
    QTest::newRow("other separators") << "BORN" << 0 << true << "2025-03-06"
                                      << "C03"
                                      << "";
    QTest::newRow("no leading zeros") << "BORN" << 0 << true << "2025/3/5"
                                      << ""
                                      << "请输入正确的日期格式(如: 2011/01/31)!";
}

void tst_zlst_generic::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(int, match);
    QFETCH(bool, upper);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(QString, message);
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    // With four rows shown, a refused search can be seen to leave the rows untouched.
    showAll(); // rows on screen, so a refused search visibly leaves them
    QRadioButton *const buttons[] = {list->match_contains, list->match_starts, list->match_equals};
    buttons[match]->setChecked(true);
    list->CheckUpperCase->setChecked(upper);
    list->Edit_search->setText(text);
    QCOMPARE(raised_message([&] { list->Grid_masterTitleClick(field); }), message);
    if (!message.isEmpty()) {
        QCOMPARE(list->ds_master()->RecordCount(), 4);
        return;
    }
    QCOMPARE(codes().join(QLatin1Char('|')), found);
    QCOMPARE(list->SearchField(), field);
    // A successful search also remembers the clicked field and orders the query by it.
    QVERIFY(list->MasterSQL().endsWith(QStringLiteral(" order by ") + field));
}

void tst_zlst_generic::titleClick_keepsWhatTheListShows()
{
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    // opened empty: a title only chooses the order, the opening filter stays
    list->Grid_masterTitleClick(QStringLiteral("NAME"));
    QVERIFY(list->ds_master()->IsEmpty());
    // every row shown: a title sorts them, again and again
    showAll();
    list->Grid_masterTitleClick(QStringLiteral("NAME"));
    QCOMPARE(codes(), (QStringList{"A01", "D04", "B'02", "C03"}));
    list->Grid_masterTitleClick(QStringLiteral("CODE"));
    QCOMPARE(codes(), (QStringList{"A01", "B'02", "C03", "D04"}));
    // a search narrows the rows; a title then searches as the text says
    list->Edit_search->setText(QStringLiteral("a"));
    list->Grid_masterTitleClick(QStringLiteral("NAME"));
    // "a" occurs in Alpha, Delta and charlie but not in O'Brien; the rows come out sorted by NAME.
    QCOMPARE(codes(), (QStringList{"A01", "D04", "C03"}));
    // the first tab puts the opening filter back: with the text cleared a title finds nothing again
    list->RequestTabControlChange(0);
    list->Edit_search->clear();
    list->Grid_masterTitleClick(QStringLiteral("CODE"));
    QVERIFY(list->ds_master()->IsEmpty());
}

void tst_zlst_generic::sortTab_togglesAndIniDescends()
{
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    QCOMPARE(list->RequestTabControl->tabText(2), QStringLiteral("按所选列排序□"));
    showAll();
    list->RequestTabControl->setCurrentIndex(2);
    // The sort tab flips the order to descending, changes its mark from □ to ◆, reports the order
    // in the message panel and returns to tab 0.
    list->RequestTabControlChange(2);
    QCOMPARE(codes().first(), QStringLiteral("D04"));
    QCOMPARE(list->RequestTabControl->tabText(2), QStringLiteral("按所选列排序◆"));
    QCOMPARE(list->statusText(Tfrm_zform::PanelMsg), QStringLiteral("表格现在是按降序排列"));
    QCOMPARE(list->RequestTabControl->currentIndex(), 0);
    // a search keeps the descending order
    list->Edit_search->setText(QStringLiteral("0"));
    // Every code contains "0", so all four rows come back, still in descending order.
    list->btn_quicksearchClick();
    QCOMPARE(codes(), (QStringList{"D04", "C03", "B'02", "A01"}));
    list->RequestTabControlChange(2);
    QCOMPARE(codes().first(), QStringLiteral("A01"));
    QCOMPARE(list->RequestTabControl->tabText(2), QStringLiteral("按所选列排序□"));
    m_list.reset();

    // An ini sort order of D starts the list descending. A packet size of 0 loads the rows at
    // once, so D04 is first.
    ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Table Sort Order"),
              QStringLiteral("D"));
    ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Packet Size"), QStringLiteral("0"));
    list = open(QStringLiteral("GMIN"));
    QCOMPARE(list->RequestTabControl->tabText(2), QStringLiteral("按所选列排序◆"));
    QCOMPARE(codes().first(), QStringLiteral("D04"));
}

void tst_zlst_generic::detailRows_followTheMasterWithAQuotedLink()
{
    Tfrm_zlst *list = open(QStringLiteral("GFULL"));
    QVERIFY(list->detailShown());
    QVERIFY(list->Grid_detail->isVisibleTo(list));
    // The view columns from the parameters give three columns: CODE at 80 px, NAME hidden, and
    // BORN. CODE is highlighted as the key field.
    QCOMPARE(list->Grid_master->columns().size(), 3);
    QCOMPARE(list->Grid_master->columns().at(0).Width, 80);
    QVERIFY(!list->Grid_master->columns().at(1).Visible);
    QCOMPARE(list->Grid_master->highlightedField(), QStringLiteral("CODE"));
    showAll();
    TdbOClientDataset *master = list->ds_master();
    TdbOClientDataset *detail = list->ds_detail();
    // Moving the master cursor refreshes the detail rows. B'02 proves that the link value is
    // quoted correctly.
    QVERIFY(master->Locate(QStringLiteral("CODE"), QStringLiteral("A01")));
    QCOMPARE(detail->RecordCount(), 2);
    QVERIFY(master->Locate(QStringLiteral("CODE"), QStringLiteral("B'02")));
    QCOMPARE(detail->RecordCount(), 1);
    QCOMPARE(detail->FieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("b1"));
    QVERIFY(master->Locate(QStringLiteral("CODE"), QStringLiteral("C03")));
    QCOMPARE(detail->RecordCount(), 0);
}

void tst_zlst_generic::lookupMode_data()
{
    QTest::addColumn<QString>("resultField");
    QTest::addColumn<QString>("expected");
    // With no result field the lookup returns the lookup field NAME; a set result field returns
    // that field instead.
    QTest::newRow("lookup field") << ""
                                  << "O'Brien";
    QTest::newRow("result field wins") << "CODE"
                                       << "B'02";
}

void tst_zlst_generic::lookupMode()
{
    QFETCH(QString, resultField);
    QFETCH(QString, expected);
    m_comp->LookupMode = true;
    m_comp->LookupField = QStringLiteral("NAME");
    m_comp->LookupResultField = resultField;
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    // Lookup mode shows OK, switches to starts-with matching and hides the packet panel.
    QVERIFY(list->btn_ok->isVisibleTo(list));
    QVERIFY(list->match_starts->isChecked());
    QVERIFY(!list->Panel_packet->isVisibleTo(list));
    list->SetLookupSearchText(QStringLiteral("b"));
    QCOMPARE(codes(), QStringList{"B'02"});
    int key = Qt::Key_Return;
    // Ctrl+Return is consumed (the key is set to 0) and accepts the lookup.
    list->FormKeyDown(key, Qt::ControlModifier);
    QCOMPARE(key, 0);
    QCOMPARE(list->result(), int(QDialog::Accepted));
    QString value;
    list->GetLookupResult(value);
    QCOMPARE(value, expected);
}

void tst_zlst_generic::commands_openTheChildFormByRightsAndRefresh()
{
    rvglobal1().setPgmFunkey(QStringLiteral("YYYNYYYYYYYY"));
    Tfrm_zlst *list = open(QStringLiteral("GFULL"));
    QVERIFY(list->btn_new->isEnabled());
    QVERIFY(!list->btn_edit->isEnabled()); // no rows yet
    showAll();
    QVERIFY(list->btn_edit->isEnabled());
    QVERIFY(!list->btn_del->isEnabled());
    QVERIFY(!list->ActionDeleteCmd->isEnabled());
    QVERIFY(list->btn_F11->isEnabled());
    QVERIFY(!list->btn_F9->isEnabled()); // no program behind F9
    QCOMPARE(list->btn_F9->toolTip(), QStringLiteral("Nine (F9)"));
    QCOMPARE(list->btn_F9->text(), QStringLiteral("Nine"));

    QVERIFY(list->ds_master()->Locate(QStringLiteral("CODE"), QStringLiteral("B'02")));
    int key = Qt::Key_F4;
    // With delete denied, F4 opens nothing.
    list->FormKeyDown(key, Qt::NoModifier);
    QVERIFY(g_opened_lists.isEmpty());

    key = Qt::Key_F3;
    list->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(g_opened_lists.size(), 1);
    // F3 edits the current row, and its quote is doubled in the filter, as in CODE='B''02'. The
    // title ends with the edit word, and afterwards the cursor and the function panel are back.
    QCOMPARE(g_opened_lists[0].filter, QStringLiteral("CODE='B''02'"));
    QCOMPARE(g_opened_lists[0].command, int(doEdit));
    QCOMPARE(g_opened_lists[0].link, QStringLiteral("CODE"));
    QCOMPARE(g_opened_lists[0].childProgram, QStringLiteral("GEDIT"));
    QVERIFY(g_opened_lists[0].caption.endsWith(QStringLiteral(" - 修改")));
    QCOMPARE(list->statusText(Tfrm_zform::PanelMsg), QStringLiteral("修改记录成功."));
    QCOMPARE(list->ds_master()->FieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B'02"));
    QVERIFY(list->Panel_function->isEnabled());

    key = Qt::Key_F2;
    list->FormKeyDown(key, Qt::NoModifier);
    // F2 inserts with the filter 1=2, so the child form starts with no existing row.
    QCOMPARE(g_opened_lists.last().filter, QStringLiteral("1=2"));
    QCOMPARE(g_opened_lists.last().command, int(doInsert));

    // the audit note of the creator, for edit and view
    QVERIFY(list->ds_master()->Locate(QStringLiteral("CODE"), QStringLiteral("A01")));
    // Outside lookup mode, OK views the current row. Because A01 has a creator, the title appends
    // the creator and creation date.
    list->btn_okClick(); // not a picker: the double click views
    QCOMPARE(g_opened_lists.last().command, int(doView));
    QVERIFY(g_opened_lists.last().caption.contains(QStringLiteral(" - 浏览, 创建: ANN 于 2025-01-02")));

    key = Qt::Key_F11;
    list->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(g_opened_lists.last().filter, QStringLiteral("CODE='A01'"));
    // F11 opens its form on the current row with an empty command word but the same creator note.
    QVERIFY(g_opened_lists.last().caption.contains(QStringLiteral(" - , 创建: ANN")));
}

void tst_zlst_generic::commands_ignoredWhileOneRuns()
{
    Tfrm_zlst *list = open(QStringLiteral("GFULL"));
    showAll();
    // Runs while the edit form is open: both panels must be disabled, and an F2 pressed then must
    // open nothing.
    g_whileOpen = [list] {
        QVERIFY(!list->Panel_function->isEnabled());
        QVERIFY(!list->Panel_search->isEnabled());
        int key = Qt::Key_F2;
        list->FormKeyDown(key, Qt::NoModifier);
    };
    int key = Qt::Key_F3;
    list->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(g_opened_lists.size(), 1);
    QCOMPARE(g_opened_lists[0].command, int(doEdit));
    g_whileOpen = nullptr;
    key = Qt::Key_F2;
    list->FormKeyDown(key, Qt::NoModifier);
    // Once the first command has finished, F2 works again.
    QCOMPARE(g_opened_lists.size(), 2);
}

void tst_zlst_generic::commands_missingChildFormRaisesAndFreesTheList()
{
    Tfrm_zlst *list = open(QStringLiteral("GNOCHILD"));
    showAll();
    // Tried twice, so that the first failure is shown to have re-enabled the panels and unwound
    // the busy cursor completely.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // a failed command leaves the list ready for the next one
        QCOMPARE(raised_message([&] { list->runAction(list->ActionEditCmd); }),
                 QStringLiteral("Class Tfrm_NOSUCHFORM not found"));
        QVERIFY(list->Panel_function->isEnabled());
        QVERIFY(list->Panel_search->isEnabled());
    }
    QCOMPARE(BusyCursor::depth(), 0);
}

void tst_zlst_generic::functionKeys_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("callBy");
    QTest::addColumn<QString>("opened"); // caption suffix or "process <key>"; empty: nothing opened
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("cursor");
    // Worked rows: callBy ZDTL opens the record-edit form on A01. ZRPT prints report GREP for key
    // A01 with output 0, not at once. GPROC runs the process dialog through the registry, which
    // moves the cursor to C03, and CREDITEXTR does nothing.
    QTest::newRow("record-edit form") << "GEDIT"
                                      << "ZDTL"
                                      << " - , 创建: ANN"
                                      << ""
                                      << "A01";
    QTest::newRow("report") << "GREP"
                            << "ZRPT"
                            << ""
                            << "GREP A01 0 0"
                            << "A01";
    QTest::newRow("process dialog moves the cursor") << "GPROC"
                                                     << ""
                                                     << "process A01"
                                                     << ""
                                                     << "C03";
    QTest::newRow("credit extract does nothing") << "CREDITEXTR"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "A01";
}

void tst_zlst_generic::functionKeys()
{
    QFETCH(QString, program);
    QFETCH(QString, callBy);
    QFETCH(QString, opened);
    QFETCH(QString, printed);
    QFETCH(QString, cursor);
    // The F9 program and its call mode are set on the component before the list is built.
    m_comp->Pgm.F9PgmID = program;
    m_comp->F9CallBy = callBy;
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    showAll();
    QVERIFY(list->btn_F9->isEnabled());
    int key = Qt::Key_F9;
    list->FormKeyDown(key, Qt::NoModifier);
    QCOMPARE(g_opened_lists.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty() && callBy == QLatin1String("ZDTL")) {
        QVERIFY(g_opened_lists[0].caption.contains(opened));
        QCOMPARE(g_opened_lists[0].link, QStringLiteral("CODE"));
        QCOMPARE(g_opened_lists[0].filter, QStringLiteral("CODE='A01'"));
    } else if (!opened.isEmpty()) {
        QCOMPARE(g_opened_lists[0].caption, opened);
    }
    QStringList prints;
    for (const Printed &p : std::as_const(g_printed))
        prints << QStringLiteral("%1 %2 %3 %4").arg(p.report, p.key).arg(p.output).arg(int(p.atOnce));
    QCOMPARE(prints.join(QLatin1Char('|')), printed);
    QCOMPARE(list->ds_master()->FieldByName(QStringLiteral("CODE"))->asString(), cursor);
}

void tst_zlst_generic::keys_reachTheFormFromItsControls()
{
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    list->show();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    list->Edit_search->setFocus();
    // Typing "c" and Return runs a quick search that leaves only C03. Escape then closes the list
    // and its dataset.
    QTest::keyClicks(list->Edit_search, QStringLiteral("c"));
    QTest::keyClick(list->Edit_search, Qt::Key_Return);
    QCOMPARE(codes(), QStringList{"C03"});
    QTest::keyClick(list->Edit_search, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(!list->ds_master()->Active());
}

void tst_zlst_generic::print_byKeysAndAfterSave()
{
    // Option J makes Ctrl+J send the current row straight to the output job.
    ini_write(default_ini_path(), QStringLiteral("GFULL"), QStringLiteral("Doc Print Option"),
              QStringLiteral("J"));
    Tfrm_zlst *list = open(QStringLiteral("GFULL"));
    QCOMPARE(list->DocPrintOption(), QStringLiteral("J"));
    showAll();
    QVERIFY(list->ds_master()->Locate(QStringLiteral("CODE"), QStringLiteral("C03")));
    int key = Qt::Key_F8;
    list->FormKeyDown(key, Qt::NoModifier);
    key = Qt::Key_J;
    list->FormKeyDown(key, Qt::ControlModifier);
    QCOMPARE(g_printed.size(), 2);
    QCOMPARE(g_printed[0].report, QStringLiteral("GRPT"));
    QCOMPARE(g_printed[0].key, QStringLiteral("C03"));
    QCOMPARE(g_printed[0].output, 0);
    QVERIFY(!g_printed[0].atOnce);
    // F8 opens the report centre with output 0, while Ctrl+J prints with output 3 at once.
    QCOMPARE(g_printed[1].output, 3);
    QVERIFY(g_printed[1].atOnce);
    // the cursor comes back to the printed row after the refresh
    QCOMPARE(list->ds_master()->FieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C03"));

    // a saved record goes to the output job without the report centre showing
    g_printed.clear();
    g_savedKey = QStringLiteral("A01");
    // Setting the insert status opens the edit form, which reports A01 as saved, and with option J
    // that key is printed at once.
    list->setLstStatus(doInsert);
    QCOMPARE(g_printed.size(), 1);
    QCOMPARE(g_printed[0].key, QStringLiteral("A01"));
    QCOMPARE(g_printed[0].output, 3);
    QVERIFY(g_printed[0].atOnce);
    QCOMPARE(list->statusText(Tfrm_zform::PanelMsg), QStringLiteral("打印完成!"));
    m_list.reset();

    // without the print right Ctrl+J does nothing
    g_printed.clear();
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYNYYYY"));
    list = open(QStringLiteral("GFULL"));
    QVERIFY(!list->btn_report->isEnabled());
    QVERIFY(!list->ActionPrint2JobCmd->isEnabled());
    key = Qt::Key_J;
    list->FormKeyDown(key, Qt::ControlModifier);
    QVERIFY(g_printed.isEmpty());
}

void tst_zlst_generic::tabString_replacesTabsAndSearches()
{
    // Six tabs are defined. The third is always the sort tab whatever its text. "c" becomes a
    // starts-with search on the key field, "<=" moves to the first row and "=>" to the last.
    ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Tab String"),
              QStringLiteral("Keep,All,Sort,c,<=,=>"));
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    QCOMPARE(list->RequestTabControl->count(), 6);
    QCOMPARE(list->RequestTabControl->tabText(0), QStringLiteral("Keep"));
    QCOMPARE(list->RequestTabControl->tabText(2), QStringLiteral("按所选列排序□"));
    list->RequestTabControlChange(3);
    QCOMPARE(list->QuickSearchCondition(), QStringLiteral("CODE like 'C%'"));
    QCOMPARE(codes(), QStringList{"C03"});
    showAll();
    list->RequestTabControlChange(5);
    QCOMPARE(list->ds_master()->RecNo(), 4);
    list->RequestTabControlChange(4);
    QCOMPARE(list->ds_master()->RecNo(), 1);
}

void tst_zlst_generic::xmlParameters_skipRowsAndTakeTheCatalogueCaption()
{
    // XML parameters take precedence over the parameter rows for table and order. The title comes
    // from the program catalogue row.
    rvglobal1().setPgmParameter(QStringLiteral(
        "<root><GXML FORMCAPTION=\"xml caption\" MASTERTABLE=\"TGM\" MASTERORDERBY=\"NAME\"/></root>"));
    Tfrm_zlst *list = open(QStringLiteral("GXML"));
    QVERIFY(list->windowTitle().startsWith(QStringLiteral("Catalogue caption")));
    QCOMPARE(list->MasterSQL(), QStringLiteral("select * from TGM where 1=1 and 1=2 order by NAME"));
}

void tst_zlst_generic::percentTab_opensTheSettingsWithTheListsValues()
{
    ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Tab String"),
              QStringLiteral("K,A,S,%"));
    ini_write(default_ini_path(), QStringLiteral("GMIN"), QStringLiteral("Packet Size"),
              QStringLiteral("40"));
    Tfrm_zlst *list = open(QStringLiteral("GMIN"));
    QStringList tabs;
    int packets = -1;
    // Start values that no open dialog would give, so that a dialog that never opened fails the
    // checks.
    bool descending = true;
    when_list_modal<Tfrm_zlstparm>(this, [&](Tfrm_zlstparm *dialog) {
        for (int i = 0; i < dialog->lst_tabs->count(); ++i)
            tabs << dialog->lst_tabs->item(i)->text();
        packets = dialog->edt_packets->value();
        descending = dialog->chk_sortdesc->isChecked();
        dialog->btn_close->click();
    });
    list->RequestTabControlChange(3);
    // The settings dialog lists the list's own tabs, with the sort tab's text, its packet size 40,
    // and ascending order.
    QCOMPARE(tabs, (QStringList{"K", "A", "按所选列排序□", "%"}));
    QCOMPARE(packets, 40);
    QVERIFY(!descending);
}

void tst_zlst_generic::export_writesTheShownColumnsAsHtml()
{
    QString opened;
    // Replaces opening the written file with a hook that records its path. The hook is cleared
    // after the second export because it captures a local variable.
    Tfrm_zlst::setFileOpener([&opened](const QString &file) { opened = file; });
    const QString file = QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("temp.html"));
    QFile::remove(file);
    Tfrm_zlst *list = open(QStringLiteral("GFULL"));
    list->ExportToHtml();
    // With no rows, the export only reports that there is nothing to export: no file is written
    // and nothing is opened.
    QCOMPARE(list->statusText(Tfrm_zform::PanelMsg), QStringLiteral("没有数据,不能导出"));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFile::exists(file));

    showAll();
    QVERIFY(list->ds_master()->Locate(QStringLiteral("CODE"), QStringLiteral("C03")));
    list->ExportToHtml();
    Tfrm_zlst::setFileOpener(nullptr);
    QCOMPARE(opened, file);
    QFile html(file);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QVERIFY(text.contains(QStringLiteral("<th>Code</th><th>Born</th></tr>")));
    QVERIFY(text.contains(QStringLiteral("<td>B'02</td>")));
    QVERIFY(!text.contains(QStringLiteral("Brien"))); // a hidden column stays out
    // Five rows: one header row plus the four data rows. Only the shown Code and Born columns are
    // written, and the cursor ends on the first row.
    QCOMPARE(text.count(QStringLiteral("<tr>")), 5);
    QCOMPARE(list->ds_master()->RecNo(), 1);
}

void tst_zlst_generic::amounts_roundedLocallyForTwoPrograms()
{
    Tfrm_zlst *list = open(QStringLiteral("JOBPAYHDR"));
    showAll();
    // Worked values: 2.345 shows as 2.35, 1.004 as 1.0, -2.345 as -2.35 and 10.126 as 10.13.
    QCOMPARE(list->ds_master()->FieldByName(QStringLiteral("PAYAMOUNT"))->value().toDouble(), 2.35);
    m_list.reset();

    // A fresh component, so nothing from the JOBPAYHDR list carries over to APPLYHDR.
    m_comp = std::make_unique<Tfrm_zlstcomp>();
    list = open(QStringLiteral("APPLYHDR"));
    showAll();
    TdbOClientDataset *lines = list->ds_detail();
    QCOMPARE(lines->RecordCount(), 1);
    QCOMPARE(lines->FieldByName(QStringLiteral("CAC_AMT"))->value().toDouble(), 2.35);
    QCOMPARE(lines->FieldByName(QStringLiteral("ARC_AMT"))->value().toDouble(), 1.0);
    QCOMPARE(lines->FieldByName(QStringLiteral("ARD_AMT"))->value().toDouble(), -2.35);
    QCOMPARE(lines->FieldByName(QStringLiteral("ARC_APPLY"))->value().toDouble(), 10.13);
    // only the copy on screen: the rows in the database keep their values
    QSqlQuery q(m_fx->db.connection());
    QVERIFY(q.exec(QStringLiteral("select PAYAMOUNT from TJP where CODE='J1'")) && q.next());
    QCOMPARE(q.value(0).toDouble(), 2.345);
    QVERIFY(q.exec(QStringLiteral("select CAC_AMT from TAD where CODE='J1'")) && q.next());
    QCOMPARE(q.value(0).toDouble(), 2.345);
}

void tst_zlst_generic::runGenericList_showsModallyAndClosesTheRows()
{
    m_comp->Pgm.LstFormPgmID = QStringLiteral("GMIN");
    m_comp->MasterData.DataSet = m_fx->zdm->cds_MasterList;
    m_comp->DetailData.DataSet = m_fx->zdm->cds_DetailList;
    bool seen = false;
    // Runs inside run_generic_list's modal loop: records that the rows are open, then closes the
    // list with Escape.
    when_list_modal<Tfrm_zlst>(this, [&](Tfrm_zlst *list) {
        seen = list->ds_master()->Active();
        int key = Qt::Key_Escape;
        list->FormKeyDown(key, Qt::NoModifier);
    });
    run_generic_list(*m_comp);
    QVERIFY(seen);
    // After the modal run, the master dataset is closed and its AfterScroll handler is cleared.
    QVERIFY(!m_fx->zdm->cds_MasterList->Active());
    QVERIFY(!m_fx->zdm->cds_MasterList->AfterScroll);
}

QTEST_MAIN(tst_zlst_generic)
#include "tst_zlst_generic.moc"
