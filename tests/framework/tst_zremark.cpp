// Remarks and pictures of a record, edited from its record-edit form in the edit host: they are stored
// with the record's save, in the same request, and not at all when the record is cancelled.

#include "support/screen_fixture.h"

#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/zdtl.h"
#include "framework/zdtlmas.h"
#include "framework/zimage.h"
#include "framework/zlst.h"
#include "framework/zremark.h"
#include "framework/zrmkdtl.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// The edit host builds Tfrm_TRMDTL by its registered class name, and that constructor takes only a
// parent, so the TRM_H dataset reaches the form through this pointer. It is null before
// initTestCase and deleted in cleanupTestCase, so forms can only be opened between the two.
TKWClientDataset *g_remark_head = nullptr;

// The smallest record-edit form for these tests: the TRM_H dataset as master and one NAME edit.
// The remark and picture columns are reached only through ProcessRemarkField and
// ProcessImageField.
class Tfrm_TRMDTL : public Tfrm_zdtlmas
{
public:
    explicit Tfrm_TRMDTL(QWidget *parent = nullptr)
        : Tfrm_zdtlmas(parent)
    {
        setMasterDataSet(g_remark_head);
        addEdit(QStringLiteral("NAME"), QStringLiteral("Name"));
    }
};

} // namespace

// init() gives every test the same seeded rows (K1 with remark R1 and picture IM1). cleanup()
// drops the host, so no form outlives its test.
class tst_zremark : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void remark_changedAndRecordCancelled_keepsTheOldRemark();
    void remark_changedAndRecordSaved_keepsItsIdAndQuotesTheText();
    void remark_emptiedInInsert_storesNothing();
    void picture_replacedAndSaved_getsANewIdAndTheOldRowGoes();
    void remark_editedTwiceBeforeTheSave_showsTheFirstEditAndIsStoredOnce_data();
    void remark_editedTwiceBeforeTheSave_showsTheFirstEditAndIsStoredOnce();
    void picture_reopenedBeforeTheSave_keepsTheNewPicture_data();
    void picture_reopenedBeforeTheSave_keepsTheNewPicture();
    void viewMode_editorsCannotSave();
    void referenceSearch_picksFromTheRemarkLibrary();
    void lineLimit_enterInTheRemarkAndTheLibrary_data();
    void lineLimit_enterInTheRemarkAndTheLibrary();

private:
    // QVERIFY2 only leaves this helper, so a failed statement is logged but the calling test keeps
    // running. The commit makes the rows visible to the client dataset, which works through
    // zdm_master's connection and not this one.
    void exec(const QString &sql);
    // The default filter picks the K1 row seeded by init(). "1=2" matches no row and is paired
    // with doInsert for a new record.
    Tfrm_TRMDTL *open(Tdostatus command, const QString &filter = QStringLiteral("KEYNO='K1'"));
    // Opens the record's remark editor, replaces its text and confirms with OK.
    void editRemark(Tfrm_TRMDTL *f, const QString &text);

    ScreenSession m_session;
    // Owns the edit host. Resetting it, in open() or cleanup(), closes the previous host along
    // with its child form.
    std::unique_ptr<Tfrm_zdtl> m_host;
};

void tst_zremark::exec(const QString &sql)
{
    QSqlDatabase db = m_session.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_zremark::initTestCase()
{
    QVERIFY(m_session.start());
    register_form_class<Tfrm_TRMDTL>(QStringLiteral("Tfrm_TRMDTL"));
    exec(QStringLiteral(
        "create table TRM_H (KEYNO varchar(15) not null primary key, NAME varchar(40), "
        "REMARKID varchar(15), IMAGEID varchar(15), FIRSTUPDATE timestamp, FIRSTSTAFF varchar(10), "
        "LASTUPDATE timestamp, LASTSTAFF varchar(10))"));
    exec(QStringLiteral("grant select, insert, update, delete on TRM_H to WOLAN"));
    // The layout is a list of name;type;size triples, and it must name the same columns as the
    // TRM_H table created above.
    g_remark_head = new TKWClientDataset(zdm_master);
    g_remark_head->setConnection(zdm_master->client_connection);
    g_remark_head->setServerTableName(QStringLiteral("TRM_H"));
    g_remark_head->setFieldLayout(
        QStringLiteral("KEYNO;ftString;15;NAME;ftString;40;REMARKID;ftString;15;IMAGEID;ftString;15;"
                       "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                       "LASTSTAFF;ftString;10"));
    g_remark_head->setKeyFieldNames(QStringLiteral("KEYNO;ftString;"));
    // Failed requests on this dataset go to report_request_error, the same path real screens take.
    g_remark_head->OnDataDone = [](TdbOClientDataset &, int code, const QString &message) {
        report_request_error(quint16(code), message);
    };
    // Every new record gets key K9, which is the row the insert tests look up after the save.
    g_remark_head->OnNewRecord = [](TdbOClientDataset &ds) {
        ds.FieldByName(QStringLiteral("KEYNO"))->setAsString(QStringLiteral("K9"));
    };
}

void tst_zremark::init()
{
    // RV_REMARK2 and RV_IMAGE are emptied and reseeded, so the row counts checked later include
    // only R1 and IM1 (IM1 has a description but no content).
    exec(QStringLiteral("delete from TRM_H"));
    exec(QStringLiteral("delete from RV_REMARK2"));
    exec(QStringLiteral("delete from RV_IMAGE"));
    exec(QStringLiteral(
        "insert into TRM_H (KEYNO, NAME, REMARKID, IMAGEID) values ('K1', 'One', 'R1', 'IM1')"));
    exec(QStringLiteral(
        "insert into RV_REMARK2 (REMARKID, REMARKCONTENT, CONTENTWIDTH) values ('R1', 'old text', 300)"));
    exec(QStringLiteral("insert into RV_IMAGE (IMAGEID, DESCRIPTION) values ('IM1', '/old.jpg')"));
    // Forgets message boxes shown by earlier tests, so later checks of m_session.boxes see only
    // this test's boxes.
    m_session.boxes->clear();
}

void tst_zremark::cleanup()
{
    m_host.reset();
}

void tst_zremark::cleanupTestCase()
{
    delete g_remark_head;
    m_session.stop<Tfrm_zdtl>();
}

Tfrm_TRMDTL *tst_zremark::open(Tdostatus command, const QString &filter)
{
    // A new host is made for every call, and the previous one is destroyed by the reset. Command,
    // key field and filter must be set before EmbedChildForm.
    m_host.reset(make_form<Tfrm_zdtl>());
    m_host->ChildProgramID = QStringLiteral("TRMDTL");
    m_host->Command = command;
    m_host->KeyFieldName = QStringLiteral("KEYNO");
    m_host->MasterFilter = filter;
    m_host->EmbedChildForm();
    m_host->show();
    // static_cast assumes ChildProgramID "TRMDTL" yields a Tfrm_TRMDTL. The library test, which
    // opens another form, checks its cast with qobject_cast instead.
    return static_cast<Tfrm_TRMDTL *>(m_host->ChildForm());
}

void tst_zremark::editRemark(Tfrm_TRMDTL *f, const QString &text)
{
    // The handler has to be registered before ProcessRemarkField, because that call opens the
    // editor and returns only after the handler's OK click closes it.
    when_shown<Tfrm_zremark>([text](Tfrm_zremark *editor) {
        editor->MemoRemarkContent->setPlainText(text);
        click(editor->btn_ok);
    });
    f->ProcessRemarkField(f->MasterDataSet(), QStringLiteral("REMARKID"), 0);
}

// Editing a remark only queues statements on the form, so RV_REMARK2 still holds "old text" until
// the record is saved. Cancelling the record must drop the queue without running it.
void tst_zremark::remark_changedAndRecordCancelled_keepsTheOldRemark()
{
    Tfrm_TRMDTL *f = open(doEdit);
    editRemark(f, QStringLiteral("new text"));
    QVERIFY(!f->HeldStatements().isEmpty());
    QCOMPARE(m_session.scalar(QStringLiteral("select REMARKCONTENT from RV_REMARK2 where REMARKID='R1'")),
             QStringLiteral("old text"));
    m_host->btn_cancelClick();
    QCOMPARE(m_session.scalar(QStringLiteral("select REMARKCONTENT from RV_REMARK2 where REMARKID='R1'")),
             QStringLiteral("old text"));
    QVERIFY(f->HeldStatements().isEmpty());
}

// The apostrophe in "it's new" checks that the queued UPDATE quotes the text. Saving keeps remark
// id R1 and stamps LASTSTAFF with the fixture's user.
void tst_zremark::remark_changedAndRecordSaved_keepsItsIdAndQuotesTheText()
{
    Tfrm_TRMDTL *f = open(doEdit);
    editRemark(f, QStringLiteral("it's new"));
    m_host->btn_okClick();
    QCOMPARE(m_session.scalar(QStringLiteral("select REMARKCONTENT from RV_REMARK2 where REMARKID='R1'")),
             QStringLiteral("it's new"));
    QCOMPARE(m_session.scalar(QStringLiteral("select REMARKID from TRM_H where KEYNO='K1'")),
             QStringLiteral("R1"));
    QCOMPARE(m_session.scalar(QStringLiteral("select LASTSTAFF from RV_REMARK2 where REMARKID='R1'")),
             QString::fromLatin1(DataModuleFixture::user));
}

// On a new record the editor offers a fresh id. Confirming it with no text must add no RV_REMARK2
// row (the count stays at R1's 1) and must leave K9's REMARKID null, which coalesce turns into
// '-'.
void tst_zremark::remark_emptiedInInsert_storesNothing()
{
    Tfrm_TRMDTL *f = open(doInsert, QStringLiteral("1=2"));
    QString shownId;
    when_shown<Tfrm_zremark>([&](Tfrm_zremark *editor) {
        shownId = editor->EditRemarkID->text();
        click(editor->btn_ok);
    });
    f->ProcessRemarkField(f->MasterDataSet(), QStringLiteral("REMARKID"), 0);
    QVERIFY(!shownId.isEmpty()); // a new id is offered
    m_host->btn_okClick();
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_REMARK2")), QStringLiteral("1"));
    QCOMPARE(m_session.scalar(QStringLiteral("select coalesce(REMARKID, '-') from TRM_H where KEYNO='K9'")),
             QStringLiteral("-"));
}

// Replacing a picture must store it under a new id when the record is saved. IM1 stays in place
// until then (count 1 before the save) and is gone afterwards, leaving one row. The BMP is stored
// as JPEG, so its content starts with the FFD8 JPEG marker.
void tst_zremark::picture_replacedAndSaved_getsANewIdAndTheOldRowGoes()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString folder = m_session.fx->temp.filePath(QString(130, QLatin1Char('d')));
    // A 130-character folder name pushes the path past the 120 characters that DESCRIPTION keeps,
    // so the later check can show that the stored description is cut to bmp.left(120).
    QVERIFY(QDir().mkpath(folder));
    const QString bmp = folder + QStringLiteral("/pic.bmp");
    QVERIFY(picture.save(bmp, "BMP"));

    Tfrm_TRMDTL *f = open(doEdit);
    when_shown<Tfrm_zimage>([&](Tfrm_zimage *editor) {
        QCOMPARE(editor->EditImageID->text(), QStringLiteral("IM1"));
        editor->ChooseImageFile(bmp);
        click(editor->btn_ok);
    });
    f->ProcessImageField(f->MasterDataSet(), QStringLiteral("IMAGEID"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_IMAGE where IMAGEID='IM1'")),
             QStringLiteral("1"));
    m_host->btn_okClick();

    const QString newId = m_session.scalar(QStringLiteral("select IMAGEID from TRM_H where KEYNO='K1'"));
    QVERIFY(!newId.isEmpty());
    QVERIFY(newId != QLatin1String("IM1"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_IMAGE")), QStringLiteral("1"));
    // a path longer than the column is cut, the content is JPEG
    QCOMPARE(m_session.scalar(QStringLiteral("select DESCRIPTION from RV_IMAGE where IMAGEID=")
                              + quoted_str(newId)),
             bmp.left(120));
    QSqlQuery q(m_session.fx->db.connection());
    QVERIFY(q.exec(QStringLiteral("select IMAGECONTENT from RV_IMAGE where IMAGEID=") + quoted_str(newId)));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toByteArray().startsWith(QByteArray::fromHex("FFD8")));
}

// The same double edit on a stored remark (id R1) and on a new record's remark (a freshly offered
// id).
void tst_zremark::remark_editedTwiceBeforeTheSave_showsTheFirstEditAndIsStoredOnce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("filter");
    QTest::newRow("a stored remark") << int(doEdit) << "KEYNO='K1'";
    QTest::newRow("a new record's remark") << int(doInsert) << "1=2";
}

// The second opening must show the first edit's text and id, although nothing is stored yet. After
// the save there must be exactly one row for that id, holding "second". The Firebird list()
// aggregate joins the contents, so a duplicate row would show as "2:first,second" or similar.
void tst_zremark::remark_editedTwiceBeforeTheSave_showsTheFirstEditAndIsStoredOnce()
{
    QFETCH(int, command);
    QFETCH(QString, filter);
    Tfrm_TRMDTL *f = open(Tdostatus(command), filter);
    editRemark(f, QStringLiteral("first"));
    const QString id = f->MasterDataSet()->FieldByName(QStringLiteral("REMARKID"))->asString();
    QString shown, shownId;
    when_shown<Tfrm_zremark>([&](Tfrm_zremark *editor) {
        shown = editor->MemoRemarkContent->toPlainText();
        shownId = editor->EditRemarkID->text();
        editor->MemoRemarkContent->setPlainText(QStringLiteral("second"));
        click(editor->btn_ok);
    });
    f->ProcessRemarkField(f->MasterDataSet(), QStringLiteral("REMARKID"), 0);
    QCOMPARE(shown, QStringLiteral("first"));
    QCOMPARE(shownId, id);
    m_host->btn_okClick();
    // The host hides only when the save succeeded, so this is checked before the stored rows are
    // read.
    QVERIFY(!m_host->isVisible());
    // K9 comes from OnNewRecord in initTestCase.
    const QString key = command == doInsert ? QStringLiteral("K9") : QStringLiteral("K1");
    QCOMPARE(m_session.scalar(QStringLiteral("select REMARKID from TRM_H where KEYNO=") + quoted_str(key)),
             id);
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) || ':' || list(REMARKCONTENT) from RV_REMARK2 "
                                             "where REMARKID=")
                              + quoted_str(id)),
             QStringLiteral("1:second"));
}

// The second opening either confirms the picture unchanged or chooses a different file.
void tst_zremark::picture_reopenedBeforeTheSave_keepsTheNewPicture_data()
{
    QTest::addColumn<bool>("changeAgain");
    QTest::newRow("saved unchanged") << false;
    QTest::newRow("changed again") << true;
}

// The two pictures differ in width (40 and 20), so the stored content shows which one was kept.
// The record keeps the id given on the first choice even when the picture is changed again.
// RV_IMAGE must end with a single row whose description is the last file chosen.
void tst_zremark::picture_reopenedBeforeTheSave_keepsTheNewPicture()
{
    QFETCH(bool, changeAgain);
    const QString folder = m_session.fx->temp.path();
    const QString first = folder + QStringLiteral("/first.jpg");
    const QString second = folder + QStringLiteral("/second.jpg");
    for (const QString &path : {first, second}) {
        QImage picture(path == first ? 40 : 20, 30, QImage::Format_RGB32);
        picture.fill(path == first ? Qt::red : Qt::blue);
        QVERIFY(picture.save(path, "JPG"));
    }

    Tfrm_TRMDTL *f = open(doEdit);
    when_shown<Tfrm_zimage>([&](Tfrm_zimage *editor) {
        editor->ChooseImageFile(first);
        click(editor->btn_ok);
    });
    f->ProcessImageField(f->MasterDataSet(), QStringLiteral("IMAGEID"));
    const QString newId = f->MasterDataSet()->FieldByName(QStringLiteral("IMAGEID"))->asString();
    QVERIFY(!newId.isEmpty() && newId != QLatin1String("IM1"));

    QString location;
    bool picture = false;
    // On reopening, the editor must show the first chosen file's location and its pixmap from the
    // pending choice, since nothing has been written yet.
    when_shown<Tfrm_zimage>([&](Tfrm_zimage *editor) {
        location = editor->EditImageLocation->text();
        picture = !editor->ImageContent->pixmap().isNull();
        if (changeAgain)
            editor->ChooseImageFile(second);
        click(editor->btn_ok);
    });
    f->ProcessImageField(f->MasterDataSet(), QStringLiteral("IMAGEID"));
    QCOMPARE(location, first);
    QVERIFY(picture);
    m_host->btn_okClick();
    QVERIFY(!m_host->isVisible());

    // one picture: the last one chosen, under the record's id; the old one is gone
    const QString stored = m_session.scalar(QStringLiteral("select IMAGEID from TRM_H where KEYNO='K1'"));
    QCOMPARE(stored, newId);
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) || ':' || list(DESCRIPTION) from RV_IMAGE")),
             QStringLiteral("1:") + (changeAgain ? second : first));
    QSqlQuery q(m_session.fx->db.connection());
    QVERIFY(q.exec(QStringLiteral("select IMAGECONTENT from RV_IMAGE where IMAGEID=") + quoted_str(stored)));
    QVERIFY(q.next());
    QImage storedPicture;
    QVERIFY(storedPicture.loadFromData(q.value(0).toByteArray()));
    QCOMPARE(storedPicture.width(), changeAgain ? 20 : 40);
}

// In view mode both editors show the stored data, but OK (and Clear for the picture) are disabled
// and nothing is queued. The flags start true, so a handler that never ran also fails the checks.
void tst_zremark::viewMode_editorsCannotSave()
{
    Tfrm_TRMDTL *f = open(doView);
    bool remarkSave = true, imageSave = true, imageClear = true;
    when_shown<Tfrm_zremark>([&](Tfrm_zremark *editor) {
        remarkSave = editor->btn_ok->isEnabled();
        QCOMPARE(editor->MemoRemarkContent->toPlainText(), QStringLiteral("old text"));
        click(editor->btn_cancel);
    });
    f->ProcessRemarkField(f->MasterDataSet(), QStringLiteral("REMARKID"), 0);
    when_shown<Tfrm_zimage>([&](Tfrm_zimage *editor) {
        imageSave = editor->btn_ok->isEnabled();
        imageClear = editor->btn_clear->isEnabled();
        click(editor->btn_cancel);
    });
    f->ProcessImageField(f->MasterDataSet(), QStringLiteral("IMAGEID"));
    QVERIFY(!remarkSave);
    QVERIFY(!imageSave);
    QVERIFY(!imageClear);
    QVERIFY(f->HeldStatements().isEmpty());
}

// RV_REMARK is not emptied by init(), so the library row is added here. It is deleted before the
// QCOMPAREs, because a failing compare returns early and would leave it behind.
void tst_zremark::referenceSearch_picksFromTheRemarkLibrary()
{
    exec(QStringLiteral("insert into RV_REMARK (REMARKID, DESCRIPTION, REMARKCONTENT, CONTENTWIDTH) "
                        "values ('LIBA', 'Terms', 'from the library', 400)"));
    Tfrm_TRMDTL *f = open(doEdit);
    QString memo;
    // -1 marks that the list handler never ran.
    int rows = -1;
    when_shown<Tfrm_zremark>([&](Tfrm_zremark *editor) {
        editor->EditRefRemark->setText(QStringLiteral("li"));
        // Registered inside the remark editor's handler, before btn_refsearch opens the list
        // modally. Its OK takes the only row found.
        when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
            rows = list->ds_master()->RecordCount();
            list->btn_okClick();
        });
        click(editor->btn_refsearch);
        memo = editor->MemoRemarkContent->toPlainText();
        click(editor->btn_cancel);
    });
    f->ProcessRemarkField(f->MasterDataSet(), QStringLiteral("REMARKID"), 0);
    exec(QStringLiteral("delete from RV_REMARK where REMARKID='LIBA'"));
    QCOMPARE(rows, 1);
    // The chosen library text is added on a new line after the existing "old text" instead of
    // replacing it.
    QCOMPARE(memo, QStringLiteral("old text\nfrom the library"));
}

void tst_zremark::lineLimit_enterInTheRemarkAndTheLibrary_data()
{
    QTest::addColumn<bool>("library"); // the remark library's form in the edit host, else a record's remark
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("caretLine"); // the caret at the end of this line (0-based)
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretLineAfter");
    for (bool library : {false, true}) {
        const char *where = library ? "library" : "remark";
        QTest::addRow("%s: full at the last line, refused", where) << library << 2 << 1 << "one\ntwo" << 1;
        QTest::addRow("%s: within the text, to the next line", where) << library << 2 << 0 << "one\ntwo" << 1;
        QTest::addRow("%s: room left, a new line", where) << library << 3 << 1 << "one\ntwo\n" << 2;
        QTest::addRow("%s: no limit, a new line", where) << library << 0 << 1 << "one\ntwo\n" << 2;
    }
}

// Runs the same Enter handling in the remark library's own form and in the record's remark editor,
// which are two separate widgets with their own line-limit spin box.
void tst_zremark::lineLimit_enterInTheRemarkAndTheLibrary()
{
    QFETCH(bool, library);
    QFETCH(int, limit);
    QFETCH(int, caretLine);
    QFETCH(QString, after);
    QFETCH(int, caretLineAfter);
    QPlainTextEdit *memo = nullptr;
    QSpinBox *spin = nullptr;
    std::unique_ptr<Tfrm_zremark> editor;
    if (library) {
        register_form_class<Tfrm_zrmkdtl>(QStringLiteral("Tfrm_zrmkdtl"));
        m_host.reset(make_form<Tfrm_zdtl>());
        m_host->ChildProgramID = QStringLiteral("ZRMKDTL");
        m_host->Command = doInsert;
        m_host->KeyFieldName = QStringLiteral("REMARKID");
        m_host->MasterFilter = QStringLiteral("1=2");
        m_host->EmbedChildForm();
        m_host->show();
        // The key press needs an active window, otherwise setFocus and keyClick do not reach the
        // memo.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        auto *form = qobject_cast<Tfrm_zrmkdtl *>(m_host->ChildForm());
        QVERIFY(form);
        memo = form->MemoRemarkContent;
        spin = form->SpinLineLimit;
    } else {
        // LoadRemark with an empty id and SetEditable("Y") give a blank editor that accepts
        // typing, without any record behind it.
        editor.reset(make_form<Tfrm_zremark>());
        editor->LoadRemark(QString());
        editor->SetEditable(QStringLiteral("Y"));
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        memo = editor->MemoRemarkContent;
        spin = editor->SpinLineLimit;
    }
    // The limit is set before the text and caret, so it is already in force when Enter is pressed.
    spin->setValue(limit);
    memo->setFocus();
    memo->setPlainText(QStringLiteral("one\ntwo"));
    QTextCursor cursor(memo->document()->findBlockByNumber(caretLine));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo->setTextCursor(cursor);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), after);
    QCOMPARE(memo->textCursor().blockNumber(), caretLineAfter);
    if (library)
        m_host->ChildForm()->FormClose();
}

QTEST_MAIN(tst_zremark)
#include "tst_zremark.moc"
