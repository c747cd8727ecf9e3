// The register-screen base: the rules of a register code, and a small vendor register driven through the
// edit host against the embedded server (binding by name, the code on insert, the checks in order, a
// code another workstation stored meanwhile, delete refusal, cancel and copy).

#include "support/screen_fixture.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/field_link.h"
#include "framework/zdtl.h"
#include "framework/zregister.h"
#include "framework/register_code_rules.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The rules the test register runs by: ExistsSelect ends in vendorid= for the code to be appended,
// the three messages are what the tests expect raised, codes must begin with V, and CName is
// declared required.
TRegisterCode vendor_code()
{
    TRegisterCode code;
    code.Field = QStringLiteral("VENDORID");
    code.ExistsSelect = QStringLiteral(" select vendorid from vendor where vendorid=");
    code.ExistsMessage = QStringLiteral("taken");
    code.DeleteMessage = QStringLiteral("never deleted");
    code.Prefix = QStringLiteral("V");
    code.PrefixMessage = QStringLiteral("must begin with V");
    code.RequiredFields = {QStringLiteral("CName")};
    return code;
}

// A vendor register of the test's own: two edits bound by name, one tagged control without an
// underscore, one untagged control, and a statement run just before the post (another workstation).
class Tfrm_TREG : public Tfrm_zregister
{
public:
    explicit Tfrm_TREG(QWidget *parent = nullptr)
        : Tfrm_zregister(vendor_code(), parent)
    {
        setMasterDataSet(dm_master1->cds_vendor);
        Edit_VENDORID = addTextEdit(QStringLiteral("Edit_VENDORID"), QStringLiteral("Code"), true);
        Edit_CName = addTextEdit(QStringLiteral("Edit_CName"), QStringLiteral("Name"));
        // Tagged but without an underscore, so no field name can be taken from it and it stays
        // unbound.
        Loose = addTextEdit(QStringLiteral("Loose"), QStringLiteral("Loose"));
        // The final 0 leaves it untagged: though its name has an underscore it is not bound, and
        // view mode leaves it enabled.
        Untagged = addTextEdit(QStringLiteral("Edit_EName"), QStringLiteral("English"), false, 0);
        addStatusCheck();
        setCodeAndNameEdits(Edit_VENDORID, Edit_CName);
    }
    // Codes are V plus the next number from the no8 key counter; InsertDefaults draws one this way
    // for each new record.
    QString NewCode() override { return QStringLiteral("V") + next_key_no(QStringLiteral("no8")); }
    void InsertDefaults() override
    {
        setMasterField("VENDORID", NewCode());
        // On a new record this leaves the status box unchecked.
        setMasterField("STATUS", QStringLiteral("O"));
    }
    void CheckRecord() override
    {
        // Runs before the code checks: an empty name is reported even when the code also holds a
        // bad character.
        if (field_text_empty(*MasterDataSet(), "CNAME", true))
            raise_error(QStringLiteral("name empty"));
    }
    void DtlBeforePost() override
    {
        // The base checks run first, so the hook fires after this screen has already tested the
        // code.
        Tfrm_zregister::DtlBeforePost();
        if (beforePost)
            beforePost();
    }
    QLineEdit *Edit_VENDORID, *Edit_CName, *Loose, *Untagged;
    // Set by a test to run a statement just before the post; cleared again before a retry.
    std::function<void()> beforePost;
};

} // namespace

class tst_zregister : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void refusedCodes_data();
    void refusedCodes();
    void fieldOfControlName_data();
    void fieldOfControlName();
    void codeCharMessage_namesTheFiveCharacters();

    void insert_bindsByNameDrawsTheCodeAndStores();
    void editAndView_codeEditableOnlyOnInsert();
    void newCode_checksInOrder_data();
    void newCode_checksInOrder();
    void codeStoredMeanwhile_refusedByTheKeyAndSavedOnceCorrected();
    void delete_alwaysRefused();
    void chgStatus_cancelsToXWithoutTheSaveChecks();
    void fieldInfo_marksTheCodeAndTheDeclaredFieldsRequired();
    void copy_takesANewCodeAndStatusO();

private:
    void exec(const QString &sql);
    // A host running command on the test register (the record of key when given).
    Tfrm_TREG *open(Tdostatus command, const QString &key = QString());

    ScreenSession m_s;
    std::unique_ptr<Tfrm_zdtl> m_host;
    // Code of the first vendor by id, read in init; the edit, view, delete and copy tests open
    // this record.
    QString m_vendor;
};

void tst_zregister::exec(const QString &sql)
{
    QSqlDatabase db = m_s.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_zregister::initTestCase()
{
    QVERIFY(m_s.start());
}

void tst_zregister::init()
{
    m_s.boxes->clear();
    m_vendor = m_s.scalar(QStringLiteral("select first 1 vendorid from vendor order by vendorid"));
    QVERIFY(!m_vendor.isEmpty());
}

void tst_zregister::cleanup()
{
    m_host.reset();
}

void tst_zregister::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

Tfrm_TREG *tst_zregister::open(Tdostatus command, const QString &key)
{
    // Each open replaces the previous host, so a test can open twice in a row.
    m_host = std::make_unique<Tfrm_zdtl>();
    m_host->ChildProgramID = QStringLiteral("TREG");
    m_host->Command = command;
    m_host->KeyFieldName = QStringLiteral("VENDORID");
    // 1=2 matches no row, so an insert starts from an empty master set; a key opens only that
    // vendor.
    m_host->MasterFilter =
        key.isEmpty() ? QStringLiteral("1=2") : QStringLiteral("VENDORID=") + quoted_str(key);
    auto *form = new Tfrm_TREG;
    m_host->EmbedChildForm(form);
    m_host->show();
    return form;
}

void tst_zregister::refusedCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "V0001" << false;
    QTest::newRow("letters and digits") << "ab12" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks only") << "   " << true;
    // Each of these codes holds one refused character between A and B; the row takes the code as
    // its name.
    for (const char *bad : {"A B", "A,B", "A_B", "A%B", "A?B", "A'B", "A\"B"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << true;
}

void tst_zregister::refusedCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, refused);
    QCOMPARE(register_code_refused(code), refused);
}

void tst_zregister::fieldOfControlName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    // control_field_name takes what follows the first underscore, and gives empty when there is no
    // underscore or nothing after it.
    QTest::newRow("edit") << "Edit_CName"
                          << "CName";
    QTest::newRow("first underscore only") << "Comb_TYPE_CNAME"
                                           << "TYPE_CNAME";
    QTest::newRow("no underscore") << "EditCName"
                                   << "";
    QTest::newRow("trailing underscore") << "Edit_"
                                         << "";
}

void tst_zregister::fieldOfControlName()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QCOMPARE(control_field_name(name), field);
}

void tst_zregister::codeCharMessage_namesTheFiveCharacters()
{
    // Compared word for word; newCode_checksInOrder expects the same text for each refused
    // character.
    QCOMPARE(
        register_code_char_message(),
        QStringLiteral(
            "编号不能为空,且编号中不能有 \",\" \"_\" \"%\" \"?\" \" \" 等字符,建议编号只用数字和字母 ! "));
}

void tst_zregister::insert_bindsByNameDrawsTheCodeAndStores()
{
    Tfrm_TREG *f = open(doInsert);
    // bound by name: the tagged edits with an underscore, not the others
    QVERIFY(field_link_of(f->Edit_CName));
    QCOMPARE(field_link_of(f->Edit_CName)->fieldName(), QStringLiteral("CName"));
    QVERIFY(!field_link_of(f->Loose));
    QVERIFY(!field_link_of(f->Untagged));
    // a text edit bound by name holds its field's width; one bound to nothing is given no length
    QCOMPARE(f->Edit_VENDORID->maxLength(), 15);
    QCOMPARE(f->Edit_CName->maxLength(), 120);
    QCOMPARE(f->Loose->maxLength(), QLineEdit().maxLength());
    QVERIFY(f->Edit_VENDORID->isEnabled());
    QVERIFY(f->Edit_CName->isEnabled());
    // The drawn code is already in the edit when the insert opens.
    const QString code = f->Edit_VENDORID->text();
    QVERIFY2(code.startsWith(QLatin1Char('V')) && code.size() > 1, qPrintable(code));
    QVERIFY(!f->check_Status->isChecked());

    f->Edit_CName->setFocus();
    type_into(f->Edit_CName, QStringLiteral("New vendor"));
    // OK runs the checks and posts; the stored row joins name and status, and SavedKeyValue holds
    // the drawn code.
    m_host->btn_okClick();
    QCOMPARE(m_host->SavedKeyValue, code);
    QCOMPARE(
        m_s.scalar(QStringLiteral("select cname || status from vendor where vendorid=") + quoted_str(code)),
        QStringLiteral("New vendorO"));
}

void tst_zregister::editAndView_codeEditableOnlyOnInsert()
{
    Tfrm_TREG *f = open(doEdit, m_vendor);
    QCOMPARE(f->Edit_VENDORID->text(), m_vendor);
    // Editing keeps the code fixed but leaves the name and status editable.
    QVERIFY(!f->Edit_VENDORID->isEnabled());
    QVERIFY(f->Edit_CName->isEnabled());
    QVERIFY(f->check_Status->isEnabled());
    m_host.reset();

    f = open(doView, m_vendor);
    for (QWidget *w :
         std::initializer_list<QWidget *>{f->Edit_VENDORID, f->Edit_CName, f->Loose, f->check_Status})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // a control without the tag is left as the form made it
    QVERIFY(f->Untagged->isEnabled());
}

void tst_zregister::newCode_checksInOrder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString chars = register_code_char_message();
    // Rows follow the order of the checks: the same V'1 code reports the empty name first and the
    // character rule only once a name is given; X1 passes the character rule and fails the prefix;
    // the last row needs a code that exists.
    QTest::newRow("name first") << "V'1"
                                << ""
                                << "name empty";
    QTest::newRow("quote") << "V'1"
                           << "n" << chars;
    QTest::newRow("blank inside") << "V 1"
                                  << "n" << chars;
    QTest::newRow("underscore") << "V_1"
                                << "n" << chars;
    QTest::newRow("prefix") << "X1"
                            << "n"
                            << "must begin with V";
    QTest::newRow("taken") << "<existing>"
                           << "n"
                           << "taken";
}

void tst_zregister::newCode_checksInOrder()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    if (code == QLatin1String("<existing>"))
        code = QStringLiteral("  ") + m_vendor + QStringLiteral(" "); // trimmed before the test
    Tfrm_TREG *f = open(doInsert);
    TdbOClientDataset *ds = f->MasterDataSet();
    set_field(*ds, "VENDORID", code);
    set_field(*ds, "CNAME", name);
    // Counted before the save so the test can show the refusal stored nothing.
    const int before = m_s.scalar(QStringLiteral("select count(*) from vendor")).toInt();
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), message);
    // nothing stored, the record stays new for the clerk to correct
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from vendor")).toInt(), before);
}

void tst_zregister::codeStoredMeanwhile_refusedByTheKeyAndSavedOnceCorrected()
{
    Tfrm_TREG *f = open(doInsert);
    const QString code = f->Edit_VENDORID->text();
    type_into(f->Edit_CName, QStringLiteral("mine"));
    // another workstation stores the same code after this screen's test and before its save
    f->beforePost = [&] {
        exec(QStringLiteral("insert into vendor (vendorid, cname, status) values (%1, 'theirs', 'O')")
                 .arg(quoted_str(code)));
    };
    // Though the screen's existence test passed earlier, the post is still refused with the same
    // taken message.
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), QStringLiteral("taken"));
    f->beforePost = nullptr;
    TdbOClientDataset *ds = f->MasterDataSet();
    QCOMPARE(ds->State(), TDataSetState::dsInsert);
    QCOMPARE(field_text(*ds, "CNAME"), QStringLiteral("mine"));
    // The refused post leaves the record in insert with the typed name and no update waiting to be
    // sent.
    QVERIFY(!ds->UpdatesPending());

    // Appending B gives a code nobody holds; afterwards the other workstation's row keeps its name
    // and this one is stored once as mine.
    set_field(*ds, "VENDORID", code + QStringLiteral("B"));
    m_host->btn_okClick();
    QCOMPARE(m_s.scalar(QStringLiteral("select cname from vendor where vendorid=") + quoted_str(code)),
             QStringLiteral("theirs"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) || cname from vendor where vendorid=")
                        + quoted_str(code + QStringLiteral("B")) + QStringLiteral(" group by cname")),
             QStringLiteral("1mine"));
}

void tst_zregister::delete_alwaysRefused()
{
    open(doDel, m_vendor);
    // Running the delete raises the refusal and the row is still there.
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }), QStringLiteral("never deleted"));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from vendor where vendorid=") + quoted_str(m_vendor)),
             QStringLiteral("1"));
}

void tst_zregister::chgStatus_cancelsToXWithoutTheSaveChecks()
{
    // a record the save's checks would refuse (no name) is cancelled all the same
    exec(QStringLiteral("insert into vendor (vendorid, cname, status) values ('VNONAME', null, 'O')"));
    open(doChgStatus, QStringLiteral("VNONAME"));
    // An empty raised message means nothing was raised, and the command returns Accepted.
    QCOMPARE(raised_message([&] { QCOMPARE(m_host->RunEditCommand(), int(QDialog::Accepted)); }), QString());
    // The first box shown is the confirmation question.
    QCOMPARE(m_s.boxes->shown().first().text, QStringLiteral("你确定要 作废 当前记录吗?"));
    // Status becomes X with the name still null, shown as -, and laststaff becomes the fixture's
    // user.
    QCOMPARE(m_s.scalar(QStringLiteral("select status || coalesce(cname, '-') || laststaff from vendor "
                                       "where vendorid='VNONAME'")),
             QStringLiteral("X-") + QString::fromLatin1(DataModuleFixture::user));
    // Removed again so later tests see the vendor table as before.
    exec(QStringLiteral("delete from vendor where vendorid='VNONAME'"));
}

void tst_zregister::fieldInfo_marksTheCodeAndTheDeclaredFieldsRequired()
{
    Tfrm_TREG *f = open(doEdit, m_vendor);
    QStringList shown;
    // EName is not in RequiredFields, so its line carries no Required mark; the code is marked
    // though only CName is declared.
    bind_field(f->Untagged, f->MasterDataSet(), QStringLiteral("EName")); // a field no check asks for
    for (QWidget *control : std::initializer_list<QWidget *>{f->Edit_VENDORID, f->Edit_CName, f->Untagged}) {
        m_host->ShowFieldInfo(control);
        shown << m_host->statusText(Tfrm_zform::PanelMsg);
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("Field Name: VENDORID     Size: 15 (Required)"),
                                 QStringLiteral("Field Name: CNAME     Size: 120 (Required)"),
                                 QStringLiteral("Field Name: ENAME     Size: 60")}));
}

void tst_zregister::copy_takesANewCodeAndStatusO()
{
    // The source vendor is cancelled first, to show the copy still gets status O.
    exec(QStringLiteral("update vendor set status='X' where vendorid=") + quoted_str(m_vendor));
    const QString name =
        m_s.scalar(QStringLiteral("select cname from vendor where vendorid=") + quoted_str(m_vendor));
    Tfrm_TREG *f = open(doCopy, m_vendor);
    const QString code = f->Edit_VENDORID->text();
    QVERIFY(code.startsWith(QLatin1Char('V')));
    QVERIFY(code != m_vendor);
    QVERIFY(f->Edit_VENDORID->isEnabled());
    QVERIFY(!f->check_Status->isChecked());
    // The copy keeps the name but takes a new code, and the code edit is enabled as on insert.
    QCOMPARE(f->Edit_CName->text(), name);
    m_host->btn_okClick();
    QCOMPARE(
        m_s.scalar(QStringLiteral("select cname || status from vendor where vendorid=") + quoted_str(code)),
        name + QStringLiteral("O"));
    // Restores the status for the tests after this one.
    exec(QStringLiteral("update vendor set status='O' where vendorid=") + quoted_str(m_vendor));
}

QTEST_MAIN(tst_zregister)
#include "tst_zregister.moc"
