// The record-edit base and the edit host, driven through the generic list as the clerk drives them,
// against the embedded server: a small child form on a test table with lines.

#include "dataaccess/client/request_errors.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/zdtl.h"
#include "framework/zdtlmas.h"
#include "framework/record_edit_rules.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"

#include <QAction>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

namespace {

// These datasets are shared by every child form. initTestCase creates them before any Tfrm_TRECDTL
// is built, and cleanupTestCase deletes them.
TKWClientDataset *g_head = nullptr;
TKWClientDataset *g_lines = nullptr;

// The layout is a list of name;type;size triples and the key is a list of name;type pairs. Server
// failures reported through OnDataDone go to report_request_error, with the code narrowed to
// quint16.
TKWClientDataset *make_dataset(const QString &table, const QString &layout, const QString &keys)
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

// The child under test: a record with a code and a name, and its lines.
class Tfrm_TRECDTL : public Tfrm_zdtlmas
{
public:
    // Both datasets must already exist, because the form wires itself to them here. CODE is upper
    // case and required, so typed "new3" is stored as NEW3 and the field info says "(Required)".
    // Inserting starts on CODE and editing starts on NAME, which the edit and insert tests check.
    explicit Tfrm_TRECDTL(QWidget *parent = nullptr)
        : Tfrm_zdtlmas(parent)
    {
        setWindowTitle(QStringLiteral("Record"));
        setMasterDataSet(g_head);
        setDetailDataSet(g_lines);
        EditCODE = addEdit(QStringLiteral("CODE"), QStringLiteral("Code"), UpperCase | Required);
        EditNAME = addEdit(QStringLiteral("NAME"), QStringLiteral("Name"));
        InsertFocusControl = EditCODE;
        EditFocusControl = EditNAME;
    }
    // This override sets the master record's STATUS to O.
    void CopyMasterFieldProcess() override
    {
        MasterDataSet()->FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("O"));
    }
    QLineEdit *EditCODE = nullptr;
    QLineEdit *EditNAME = nullptr;
};

} // namespace

class tst_zdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void edit_savesWhatWasTypedAndRefreshesTheList();
    void insert_storesANewRecordUnderANewKey();
    void refusedSave_theNextKeyOnlyClearsTheGuard_data();
    void refusedSave_theNextKeyOnlyClearsTheGuard();
    void refusedByTheDatabase_correctedRecordSavesOnce_data();
    void refusedByTheDatabase_correctedRecordSavesOnce();
    void view_exitClosesWithoutAQuestion();
    void delete_removesTheLinesInTheSameRequest();
    void chgStatus_cancelsTheRecord();
    void copy_storesTheLinesWithTheNewRecordOnlyOnSave();
    void userLevel_data();
    void userLevel();
    void showFieldInfo_namesTheFieldItsSizeAndRequired();
    void missingChildClass_isRefusedBeforeEmbedding();

private:
    void exec(const QString &sql);
    Tfrm_zlst *openList();
    // Runs a command from the list while step drives the host.
    void run(Tdostatus command, const QString &key, std::function<void(Tfrm_zdtl *)> step);
    // Runs a single-value query through the session and returns it as an int, for row counts.
    int count(const QString &sql) { return m_session.scalar(sql).toInt(); }

    // m_comp is rebuilt for each test in init. m_list is created lazily by openList from *m_comp,
    // so cleanup must reset the list before the component it refers to.
    ScreenSession m_session;
    std::unique_ptr<Tfrm_zlstcomp> m_comp;
    std::unique_ptr<Tfrm_zlst> m_list;
};

// A QVERIFY failure here returns only from this helper; the message carries the database error and
// the SQL. The commit after each statement puts the fixture rows in the database before the
// screens query it.
void tst_zdtl::exec(const QString &sql)
{
    QSqlDatabase db = m_session.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

// The child class is registered as Tfrm_TRECDTL because the host looks the class up as "Tfrm_"
// plus the CHILDFORM parameter, as the missing-class test shows. The RV_PARAMETER rows under
// program TREC give the list its tables, sort order, link field and child form. The unique index
// on CODE is what the refusal test collides with, and a level-7 user serves the user-level test.
void tst_zdtl::initTestCase()
{
    QVERIFY(m_session.start());
    register_form_class<Tfrm_TRECDTL>(QStringLiteral("Tfrm_TRECDTL"));
    exec(QStringLiteral("create table TRE_H (KEYNO varchar(15) not null primary key, CODE varchar(10), "
                        "NAME varchar(40), STATUS varchar(1), FIRSTUPDATE timestamp, FIRSTSTAFF varchar(10), "
                        "LASTUPDATE timestamp, LASTSTAFF varchar(10))"));
    exec(QStringLiteral("grant select, insert, update, delete on TRE_H to WOLAN"));
    exec(QStringLiteral("create table TRE_L (KEYNO varchar(15) not null, SEQNO double precision not null, "
                        "ITEM varchar(20), FIRSTUPDATE timestamp, FIRSTSTAFF varchar(10), "
                        "LASTUPDATE timestamp, LASTSTAFF varchar(10), primary key (KEYNO, SEQNO))"));
    exec(QStringLiteral("grant select, insert, update, delete on TRE_L to WOLAN"));
    const QList<QPair<QString, QString>> params = {
        {"FORMCAPTION", "Records"}, {"MASTERTABLE", "TRE_H"},   {"MASTERORDERBY", "KEYNO"},
        {"DETAILTABLE", "TRE_L"},   {"DETAILORDERBY", "SEQNO"}, {"LINKFIELD", "KEYNO"},
        {"CHILDFORM", "TRECDTL"},
    };
    for (const auto &p : params)
        exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TREC', %1, %2)")
                 .arg(quoted_str(p.first), quoted_str(p.second)));
    // a code names one record: the database refuses a second one
    exec(QStringLiteral("create unique index UQ_TRE_H_CODE on TRE_H (CODE)"));
    exec(
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('BOSS', 'Boss', 7, 'O')"));

    const QString audit =
        QStringLiteral("FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                       "LASTSTAFF;ftString;10");
    g_head = make_dataset(
        QStringLiteral("TRE_H"),
        QStringLiteral("KEYNO;ftString;15;CODE;ftString;10;NAME;ftString;40;STATUS;ftString;1;") + audit,
        QStringLiteral("KEYNO;ftString;"));
    // Each new record gets a fresh key from next_key_no and status O. This is why a copy is saved
    // under a key other than K2.
    g_head->OnNewRecord = [](TdbOClientDataset &ds) {
        ds.FieldByName(QStringLiteral("KEYNO"))->setAsString(next_key_no());
        ds.FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("O"));
    };
    // The line key matches the table's primary key, KEYNO plus SEQNO.
    g_lines = make_dataset(QStringLiteral("TRE_L"),
                           QStringLiteral("KEYNO;ftString;15;SEQNO;ftFloat;0;ITEM;ftString;20;") + audit,
                           QStringLiteral("KEYNO;ftString;SEQNO;ftFloat;"));
}

// Lines are deleted before heads. The fixture has K1 with one line and K2 with three lines, I1 to
// I3. K1's LASTSTAFF is an empty string, which the user-level cases rely on. Global rights are
// reset to level 0, no hierarchy and every function key, and the recorded message boxes are
// cleared so each test sees only its own.
void tst_zdtl::init()
{
    exec(QStringLiteral("delete from TRE_L"));
    exec(QStringLiteral("delete from TRE_H"));
    exec(QStringLiteral("insert into TRE_H values ('K1', 'C1', 'One', 'O', null, 'ANN', null, '')"));
    exec(QStringLiteral("insert into TRE_H values ('K2', 'C2', 'Two', 'O', null, 'ANN', null, 'ANN')"));
    for (int seq : {1, 2, 3})
        exec(QStringLiteral(
                 "insert into TRE_L (KEYNO, SEQNO, ITEM, FIRSTSTAFF) values ('K2', %1, 'I%1', 'ANN')")
                 .arg(seq));
    exec(QStringLiteral("insert into TRE_L (KEYNO, SEQNO, ITEM) values ('K1', 1, 'other')"));
    rvglobal1().setUserLevelHierarchy(false);
    rvglobal1().setUserLevel(0);
    rvglobal1().setPgmFunkey(ScreenSession::allRights());
    rvglobal1().setPgmParameter(QString());
    m_session.boxes->clear();
    m_comp = std::make_unique<Tfrm_zlstcomp>();
}

// The list holds a reference to the component, so it is destroyed first.
void tst_zdtl::cleanup()
{
    m_list.reset();
    m_comp.reset();
}

// The datasets are deleted while the session and its data module still run.
void tst_zdtl::cleanupTestCase()
{
    delete g_head;
    delete g_lines;
    m_session.stop<Tfrm_zdtl>();
}

// The list takes its configuration from the TREC parameters. Boxes are cleared after the list
// opens, so the question raised while opening does not count towards a test's checks.
Tfrm_zlst *tst_zdtl::openList()
{
    m_comp->Pgm.LstFormPgmID = QStringLiteral("TREC");
    m_comp->MasterData.DataSet = zdm_master->cds_MasterList;
    m_comp->DetailData.DataSet = zdm_master->cds_DetailList;
    m_list = std::make_unique<Tfrm_zlst>(*m_comp);
    m_list->RequestTabControlChange(1); // all records (the answerer says Yes)
    m_session.boxes->clear();
    return m_list.get();
}

// An existing list is reused, so a test that calls openList and then queues answers keeps that
// order: the list is opened before the answers wait. An empty key leaves the list where it is, as
// an insert does.
void tst_zdtl::run(Tdostatus command, const QString &key, std::function<void(Tfrm_zdtl *)> step)
{
    Tfrm_zlst *list = m_list ? m_list.get() : openList();
    if (!key.isEmpty())
        QVERIFY(list->ds_master()->Locate(QStringLiteral("KEYNO"), key));
    // The step is registered before the command is issued because issuing it opens the host, and
    // the step must run while the host is shown.
    if (step)
        when_shown<Tfrm_zdtl>(step);
    list->setLstStatus(command);
}

// Ctrl+Enter asks the save question, and the fixture's answer lets it store. The caption is
// expected to hold the form caption, the command name and the record's first staff. After saving,
// the list must still sit on K2 and show the stored name, and the data module's head dataset must
// be left inactive and without cached updates.
void tst_zdtl::edit_savesWhatWasTypedAndRefreshesTheList()
{
    QString caption;
    run(doEdit, QStringLiteral("K2"), [&](Tfrm_zdtl *host) {
        caption = host->windowTitle();
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        QVERIFY(host->btn_ok->isVisible());
        QCOMPARE(QApplication::focusWidget(), child->EditNAME); // the edit focus control
        type_into(child->EditNAME, QStringLiteral("Two changed"));
        press(host, Qt::Key_Return, Qt::ControlModifier);
    });
    QVERIFY(caption.startsWith(QStringLiteral("Records - 修改, 创建: ANN")));
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要保存当前记录吗?"));
    QCOMPARE(m_session.scalar(QStringLiteral("select NAME from TRE_H where KEYNO='K2'")),
             QStringLiteral("Two changed"));
    QCOMPARE(m_session.scalar(QStringLiteral("select LASTSTAFF from TRE_H where KEYNO='K2'")),
             QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_L where KEYNO='K2'")), 3);
    // the list shows the stored row, on the record it was on
    QCOMPARE(m_list->ds_master()->FieldByName(QStringLiteral("KEYNO"))->asString(), QStringLiteral("K2"));
    QCOMPARE(m_list->ds_master()->FieldByName(QStringLiteral("NAME"))->asString(),
             QStringLiteral("Two changed"));
    QCOMPARE(m_list->statusText(Tfrm_zform::PanelMsg), QStringLiteral("修改记录成功."));
    // the data module's dataset is given back as it was
    QVERIFY(!g_head->Active());
    QVERIFY(!g_head->CachedUpdates());
}

// The key is read inside the step, after OK is clicked. The count of 3 is the two fixture rows
// plus the new one.
void tst_zdtl::insert_storesANewRecordUnderANewKey()
{
    QString saved;
    run(doInsert, QString(), [&](Tfrm_zdtl *host) {
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        QCOMPARE(QApplication::focusWidget(), child->EditCODE);
        type_into(child->EditCODE, QStringLiteral("new3"));
        type_into(child->EditNAME, QStringLiteral("Three"));
        click(host->btn_ok);
        saved = host->SavedKeyValue;
    });
    QVERIFY(!saved.isEmpty());
    QCOMPARE(m_session.scalar(QStringLiteral("select CODE from TRE_H where KEYNO=") + quoted_str(saved)),
             QStringLiteral("NEW3")); // typed in capitals
    QCOMPARE(
        m_session.scalar(QStringLiteral("select FIRSTSTAFF from TRE_H where KEYNO=") + quoted_str(saved)),
        QString::fromLatin1(DataModuleFixture::user));
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H")), 3);
}

// With Esc, the first No refuses the save, the next Esc is swallowed, and the second Esc asks to
// cancel; Yes then closes the host. With Ctrl+Enter, No refuses, the next press is swallowed, the
// second asks to save again and gets No. The host stays open and the test closes it.
void tst_zdtl::refusedSave_theNextKeyOnlyClearsTheGuard_data()
{
    // the key pressed right after the refused save: it does nothing, the same key again works
    QTest::addColumn<bool>("ctrlEnter"); // else Esc
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    const QString save = QStringLiteral("你确定要保存当前记录吗?");
    const QString cancel = QStringLiteral("你确定要取消当前的操作吗?");
    QTest::newRow("Esc") << false << QList<int>{mrNo, mrYes} << QStringList{save, cancel};
    QTest::newRow("Ctrl+Enter") << true << QList<int>{mrNo, mrNo} << QStringList{save, save};
}

void tst_zdtl::refusedSave_theNextKeyOnlyClearsTheGuard()
{
    QFETCH(bool, ctrlEnter);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    openList();
    m_session.boxes->queue_answers(answers);
    bool swallowed = false;
    bool closed = false;
    run(doEdit, QStringLiteral("K1"), [&](Tfrm_zdtl *host) {
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        type_into(child->EditNAME, QStringLiteral("never stored"));
        press(host, Qt::Key_Return, Qt::ControlModifier); // No: the host stays
        QVERIFY(host->isVisible());
        // After a refused save, KeyHandled is left set. This guard makes the next key do nothing.
        QVERIFY(child->KeyHandled);
        const auto next = [&] {
            if (ctrlEnter)
                press(host, Qt::Key_Return, Qt::ControlModifier);
            else
                press(host, Qt::Key_Escape);
        };
        const qsizetype shownBefore = m_session.boxes->shown().size();
        next(); // only clears the guard
        // The key counts as swallowed when no new box appeared and the guard is cleared.
        swallowed = m_session.boxes->shown().size() == shownBefore && !child->KeyHandled;
        next(); // asks again
        if (ctrlEnter)
            press(host, Qt::Key_Escape); // the refused save left the guard: this Esc clears it
        closed = !host->isVisible();
        if (!closed)
            host->done(QDialog::Rejected);
    });
    QVERIFY(swallowed);
    QCOMPARE(closed, !ctrlEnter);
    // Only question boxes are collected, so information messages do not affect the comparison.
    QStringList asked;
    for (const auto &shown : m_session.boxes->shown())
        if (is_question_kind(shown.kind))
            asked << shown.text;
    QCOMPARE(asked, questions);
    QCOMPARE(m_session.scalar(QStringLiteral("select NAME from TRE_H where KEYNO='K1'")),
             QStringLiteral("One"));
}

void tst_zdtl::refusedByTheDatabase_correctedRecordSavesOnce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("key");
    QTest::newRow("new record") << int(doInsert) << "";
    QTest::newRow("changed record") << int(doEdit) << "K2";
}

void tst_zdtl::refusedByTheDatabase_correctedRecordSavesOnce()
{
    QFETCH(int, command);
    QFETCH(QString, key);
    // All head rows are built into one string ordered by key, so any stored change shows up as a
    // difference.
    const QString rows = QStringLiteral("select list(KEYNO || ':' || CODE || ':' || NAME, ',') from "
                                        "(select KEYNO, CODE, NAME from TRE_H order by KEYNO)");
    const QString before = m_session.scalar(rows);
    QString refusal, stateAfterRefusal, typedAfterRefusal, storedAfterRefusal, saved;
    bool closed = false;
    run(Tdostatus(command), key, [&](Tfrm_zdtl *host) {
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        // The typed "c1" is upper-cased to C1, which is K1's code, so the unique index refuses the
        // save.
        type_into(child->EditCODE, QStringLiteral("c1")); // K1's code
        type_into(child->EditNAME, QStringLiteral("Mine"));
        // Boxes are cleared here so that last_text after the click is the refusal and not an
        // earlier message.
        m_session.boxes->clear();
        click(host->btn_ok); // Yes to the question; the database refuses
        refusal = m_session.boxes->last_text();
        storedAfterRefusal = m_session.scalar(rows);
        TdbOClientDataset *ds = child->MasterDataSet();
        stateAfterRefusal = ds->State() == TDataSetState::dsInsert ? QStringLiteral("insert")
                            : ds->State() == TDataSetState::dsEdit ? QStringLiteral("edit")
                                                                   : QStringLiteral("browse");
        typedAfterRefusal = child->EditCODE->text() + QLatin1Char('/') + child->EditNAME->text();
        type_into(child->EditCODE, QStringLiteral("c9"));
        click(host->btn_ok);
        closed = !host->isVisible();
        saved = host->SavedKeyValue;
    });
    QVERIFY2(refusal.contains(QStringLiteral("UQ_TRE_H_CODE")), qPrintable(refusal));
    QCOMPARE(storedAfterRefusal, before);
    // After the refusal, the dataset must stay in the state the command started in, with the typed
    // values kept. Correcting the code to C9 must then store exactly one record.
    QCOMPARE(stateAfterRefusal, command == doInsert ? QStringLiteral("insert") : QStringLiteral("edit"));
    QCOMPARE(typedAfterRefusal, QStringLiteral("C1/Mine"));
    QVERIFY(closed);
    // the corrected record only: no second row, no row under the refused code
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H where CODE='C9' and NAME='Mine'")), 1);
    // An insert adds a third row, while an edit changes K2 in place. C1 must still belong to K1
    // either way.
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H")), command == doInsert ? 3 : 2);
    QCOMPARE(m_session.scalar(QStringLiteral("select NAME from TRE_H where CODE='C1'")),
             QStringLiteral("One"));
    if (command == doEdit)
        QCOMPARE(saved, QStringLiteral("K2"));
}

// A view hides OK and opens the dataset read only. Cancel closes the host without a question, and
// the shared dataset's ReadOnly is turned off again afterwards.
void tst_zdtl::view_exitClosesWithoutAQuestion()
{
    bool okVisible = true;
    bool readOnly = false;
    run(doView, QStringLiteral("K1"), [&](Tfrm_zdtl *host) {
        okVisible = host->btn_ok->isVisible();
        readOnly = host->ChildForm()->MasterDataSet()->ReadOnly();
        click(host->btn_cancel);
    });
    QVERIFY(!okVisible);
    QVERIFY(readOnly);
    QVERIFY(m_session.boxes->shown().isEmpty());
    QVERIFY(!g_head->ReadOnly());
}

// The first delete is answered No. The second takes the fixture's default answer and must remove
// K2 and its lines while keeping K1's line, and the list can no longer find K2.
void tst_zdtl::delete_removesTheLinesInTheSameRequest()
{
    // No keeps the record and its lines
    openList();
    m_session.boxes->queue_answers({mrNo});
    run(doDel, QStringLiteral("K2"), nullptr);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要删除当前记录吗?"));
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H where KEYNO='K2'")), 1);

    run(doDel, QStringLiteral("K2"), nullptr);
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H where KEYNO='K2'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_L where KEYNO='K2'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_L where KEYNO='K1'")), 1);
    QVERIFY(!m_list->ds_master()->Locate(QStringLiteral("KEYNO"), QStringLiteral("K2")));
}

// The status-change question names the action. The record's STATUS becomes X and its LASTSTAFF is
// stamped with the fixture user.
void tst_zdtl::chgStatus_cancelsTheRecord()
{
    run(doChgStatus, QStringLiteral("K1"), nullptr);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("你确定要 作废 当前记录吗?"));
    QCOMPARE(m_session.scalar(QStringLiteral("select STATUS from TRE_H where KEYNO='K1'")),
             QStringLiteral("X"));
    QCOMPARE(m_session.scalar(QStringLiteral("select LASTSTAFF from TRE_H where KEYNO='K1'")),
             QString::fromLatin1(DataModuleFixture::user));
}

// A cancelled copy has the source's three lines loaded but stores nothing, and copy mode goes back
// to "N". A saved copy starts with the source code, gets a new key, and keeps the name and the
// item and sequence of each line. The copied lines are stamped with the fixture user, and the
// source record and its lines stay unchanged.
void tst_zdtl::copy_storesTheLinesWithTheNewRecordOnlyOnSave()
{
    const QString sourceLines =
        QStringLiteral("select list(ITEM || ':' || cast(SEQNO as integer), ',') from "
                       "(select ITEM, SEQNO from TRE_L where KEYNO='K2' order by SEQNO)");
    const QString before = m_session.scalar(sourceLines);

    // cancelled: nothing stored
    run(doCopy, QStringLiteral("K2"), [&](Tfrm_zdtl *host) {
        QCOMPARE(host->ChildForm()->DetailDataSet()->RecordCount(), 3);
        click(host->btn_cancel);
    });
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_L")), 4);
    QCOMPARE(rvglobal1().PgmInCopyMode(), QStringLiteral("N"));

    QString saved;
    run(doCopy, QStringLiteral("K2"), [&](Tfrm_zdtl *host) {
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        QCOMPARE(child->EditCODE->text(), QStringLiteral("C2"));
        type_into(child->EditCODE, QStringLiteral("C2B"));
        press(host, Qt::Key_Return, Qt::ControlModifier);
        saved = host->SavedKeyValue;
    });
    QVERIFY(!saved.isEmpty());
    QVERIFY(saved != QLatin1String("K2"));
    const QString where = QStringLiteral(" where KEYNO=") + quoted_str(saved);
    QCOMPARE(m_session.scalar(QStringLiteral("select CODE || '/' || NAME from TRE_H") + where),
             QStringLiteral("C2B/Two"));
    QCOMPARE(m_session.scalar(QStringLiteral("select list(ITEM || ':' || cast(SEQNO as integer), ',') from "
                                             "(select ITEM, SEQNO from TRE_L")
                              + where + QStringLiteral(" order by SEQNO)")),
             QStringLiteral("I1:1,I2:2,I3:3"));
    // the copied lines carry their own stamps
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_L") + where + QStringLiteral(" and FIRSTSTAFF=")
                   + quoted_str(QString::fromLatin1(DataModuleFixture::user))),
             3);
    QCOMPARE(m_session.scalar(sourceLines), before);
    QCOMPARE(m_session.scalar(QStringLiteral("select CODE from TRE_H where KEYNO='K2'")),
             QStringLiteral("C2"));
}

// The current user is at level 5 and the owner is level 7. The owner is LASTSTAFF, or FIRSTSTAFF
// when LASTSTAFF is empty. An owner missing from RV_USR, no owner at all, or hierarchy turned off
// all allow the command.
void tst_zdtl::userLevel_data()
{
    QTest::addColumn<QString>("lastStaff");
    QTest::addColumn<QString>("firstStaff");
    QTest::addColumn<bool>("hierarchy");
    QTest::addColumn<QString>("refusal");
    const QString msg = QStringLiteral("User Level not high enough to process this record!");
    QTest::newRow("owner of level 7") << "BOSS"
                                      << "" << true << msg;
    QTest::newRow("first staff when last is empty") << ""
                                                    << "BOSS" << true << msg;
    QTest::newRow("owner unknown to RV_USR") << "NOBODY"
                                             << "BOSS" << true << "";
    QTest::newRow("no owner") << ""
                              << "" << true << "";
    QTest::newRow("without hierarchy") << "BOSS"
                                       << "" << false << "";
}

void tst_zdtl::userLevel()
{
    QFETCH(QString, lastStaff);
    QFETCH(QString, firstStaff);
    QFETCH(bool, hierarchy);
    QFETCH(QString, refusal);
    exec(QStringLiteral("update TRE_H set LASTSTAFF=%1, FIRSTSTAFF=%2 where KEYNO='K1'")
             .arg(quoted_str(lastStaff), quoted_str(firstStaff)));
    rvglobal1().setUserLevelHierarchy(hierarchy);
    rvglobal1().setUserLevel(5);
    openList();
    // An allowed edit opens the host, and the step cancels it. An allowed delete or status change
    // asks one question, answered No. A refused command must raise the refusal without showing a
    // host or a box. In every case the function panel must be enabled again afterwards, and K1
    // must survive open.
    for (Tdostatus command : {doEdit, doDel, doChgStatus}) {
        bool shown = false;
        std::function<void(Tfrm_zdtl *)> step;
        if (command == doEdit && refusal.isEmpty()) {
            step = [&](Tfrm_zdtl *host) {
                shown = true;
                click(host->btn_cancel);
            };
        } else if (refusal.isEmpty()) {
            m_session.boxes->queue_answers({mrNo}); // allowed: the question comes, and No keeps the record
        }
        m_session.boxes->clear();
        const QString raised = raised_message([&] { run(command, QStringLiteral("K1"), step); });
        QCOMPARE(raised, refusal);
        if (command == doEdit)
            QCOMPARE(shown, refusal.isEmpty());
        else
            QCOMPARE(m_session.boxes->shown().size(), refusal.isEmpty() ? 1 : 0);
        QVERIFY(m_list->Panel_function->isEnabled());
    }
    QCOMPARE(count(QStringLiteral("select count(*) from TRE_H where KEYNO='K1' and STATUS='O'")), 1);
}

// processEvents lets each focus change reach the host, which then writes the field's name, size
// and required mark to the message panel. The program-id panel shows the child's program ID.
void tst_zdtl::showFieldInfo_namesTheFieldItsSizeAndRequired()
{
    QString code, name;
    run(doEdit, QStringLiteral("K1"), [&](Tfrm_zdtl *host) {
        auto *child = static_cast<Tfrm_TRECDTL *>(host->ChildForm());
        child->EditCODE->setFocus();
        QCoreApplication::processEvents();
        code = host->statusText(Tfrm_zform::PanelMsg);
        child->EditNAME->setFocus();
        QCoreApplication::processEvents();
        name = host->statusText(Tfrm_zform::PanelMsg);
        host->ShowFieldInfo(host->btn_ok); // not a data control: nothing changes
        QCOMPARE(host->statusText(Tfrm_zform::PanelMsg), name);
        QCOMPARE(host->statusText(Tfrm_zform::PanelProgramId), QStringLiteral("TRECDTL"));
        click(host->btn_cancel);
    });
    QCOMPARE(code, QStringLiteral("Field Name: CODE     Size: 10 (Required)"));
    QCOMPARE(name, QStringLiteral("Field Name: NAME     Size: 40"));
}

// The host is built with no list. The child class name is formed from ChildProgramID, so NOSUCH
// becomes Tfrm_NOSUCH. EmbedChildForm must raise before creating any child, and RunEditCommand
// raises the same message.
void tst_zdtl::missingChildClass_isRefusedBeforeEmbedding()
{
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("NOSUCH");
    host->Command = doEdit;
    QCOMPARE(raised_message([&] { host->EmbedChildForm(); }), QStringLiteral("Class Tfrm_NOSUCH not found"));
    QVERIFY(!host->ChildForm());
    QCOMPARE(raised_message([&] { host->RunEditCommand(); }), QStringLiteral("Class Tfrm_NOSUCH not found"));
}

// This test opens widgets, so it uses QTEST_MAIN, which creates a full QApplication, unlike the
// GUI-less writer test.
QTEST_MAIN(tst_zdtl)
#include "tst_zdtl.moc"
