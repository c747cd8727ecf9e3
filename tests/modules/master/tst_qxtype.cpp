// The basic codes through their screen against the server: codes added, changed and deleted by the
// administrator, the refusals another user meets, the reserved code, codes in use, a new type under its
// fixed key and what one save sends.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/form_registry.h"
#include "modules/all/all_forms.h"
#include "modules/master/qxtype.h"
#include "modules/master/qxtype_rules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

// Drives the basic-code screen Tfrm_qxtype against a live server session and checks both what it
// shows and what it stores in qxtypel and qxtypeh. Each test starts a fresh ScreenSession as
// ADMIN, opens the screen on a type key, and works on lines through the detail buttons and keys
// the way a user would. It then saves through the session and reads the stored result back with
// direct SQL or sp_getqxtype. The session's boxes recorder keeps every message the screen showed,
// so tests clear it before an action and read its last text or count afterwards. The two texts
// below are compared verbatim with the refusals a non-admin user gets from the buttons and from
// F3/F4.
const QString kEditRefused = QStringLiteral("基本类型只有 ADMIN 用户才能修改和删除,其他用户只能增加 !");
const QString kDeleteRefused = QStringLiteral("基本类型只有 ADMIN 用户才能删除,其他用户只能增加 !");

} // namespace

class tst_qxtype : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts as ADMIN; a test for another user must change the user code after this and
    // before it opens the screen.
    void init();
    void cleanup();

    void admin_addsCodes_data();
    void admin_addsCodes();
    void otherUser_addsButCannotChangeOrDelete();
    void reservedCode_refusedBeforeTheQuestion();
    void codeInUse_refused_data();
    void codeInUse_refused();
    void departmentCode_inUseByDocument_refused();
    void lineChecks_emptyAndDuplicateCode();
    void newType_storedUnderItsFixedKey();
    void newType_existingTypeRefused();
    void deletesBeforeInserts_andOneRequest();
    void failedSave_storesNothing();
    void registry_opensTheScreen();

private:
    // The mode defaults to editing a stored type; omNew with an empty key opens a blank type whose
    // key follows from the type picked in the combo box.
    Tfrm_qxtype *openType(const QString &typeKey, int mode = Tfrm_zsimple::omEdit);
    // Puts the line with code vno current; false when the type has no such line.
    bool selectCode(Tfrm_qxtype *f, const QString &vno) const;
    // Adds a line through the detail panel as a user would. An empty cname leaves the name
    // untouched, so it stays blank. If a line check refuses the code, the panel stays open and the
    // QVERIFY2 reports the last message. A failed QVERIFY inside this helper returns only from the
    // helper, not from the calling test.
    void addCode(Tfrm_qxtype *f, const QString &vno, const QString &cname);
    // Writes a line straight into qxtypel without the screen, with the name equal to the code and
    // status O. Later checks rely on this: an untouched code still reads back with its name equal
    // to its code.
    void insertCode(const QString &typeKey, const QString &vno) const;
    QString codeName(const QString &typeKey, const QString &vno) const;

    ScreenSession m_s;
};

void tst_qxtype::init()
{
    QVERIFY(m_s.start());
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
}

void tst_qxtype::cleanup()
{
    m_s.stop<Tfrm_qxtype>();
}

Tfrm_qxtype *tst_qxtype::openType(const QString &typeKey, int mode)
{
    return open_screen<Tfrm_qxtype>(mode, typeKey);
}

bool tst_qxtype::selectCode(Tfrm_qxtype *f, const QString &vno) const
{
    return f->ds_qxl->Locate(QStringLiteral("VNO"), vno);
}

void tst_qxtype::addCode(Tfrm_qxtype *f, const QString &vno, const QString &cname)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    type_into(f->EditVNO, vno);
    if (!cname.isEmpty())
        type_into(f->EditCNAME, cname);
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
}

void tst_qxtype::insertCode(const QString &typeKey, const QString &vno) const
{
    m_s.exec(
        QStringLiteral("insert into qxtypel (keyno, vno, cname, ename, remark, status) values ('%1', '%2', "
                       "'%2', '', '', 'O')")
            .arg(typeKey, vno));
}

// Reads the stored name through sp_getqxtype. Tests treat an empty result as the code being
// absent, for example after a saved delete.
QString tst_qxtype::codeName(const QString &typeKey, const QString &vno) const
{
    return m_s.scalar(QStringLiteral("select ocname from sp_getqxtype('%1', '%2')").arg(typeKey, vno));
}

// Covers three cases. A code typed in lower case is stored upper-cased ("kg" becomes KG). An
// ordinary code is stored as typed. With a blank name the stored row is expected to read
// "||ADMIN": ename and cname are empty strings rather than NULL, and firststaff is ADMIN.
void tst_qxtype::admin_addsCodes_data()
{
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("cname");
    QTest::newRow("unit typed in lower case") << kUnitTypeKey << "kg"
                                              << "KG"
                                              << "Kilo";
    QTest::newRow("warehouse") << kWarehouseTypeKey << "WH9"
                               << "WH9"
                               << "Store 9";
    QTest::newRow("blank names") << kColourTypeKey << "GREY"
                                 << "GREY"
                                 << "";
}

void tst_qxtype::admin_addsCodes()
{
    QFETCH(QString, typeKey);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, cname);
    // The demo has a unit KG already; it is added here as if new.
    m_s.exec(QStringLiteral("delete from qxtypel where keyno='%1' and vno='%2'").arg(typeKey, stored));

    QPointer<Tfrm_qxtype> f = openType(typeKey);
    // Only the combo box is checked here; the code field is covered elsewhere.
    QVERIFY(!f->ComboBoxVTYPE->isEnabled()); // a stored type keeps its type
    addCode(f, typed, cname);
    QCOMPARE(f->ds_qxl->FieldByName("VNO")->asString(), stored);
    // The screen may be destroyed by a successful save, which is why it is held in a QPointer and
    // the next check accepts a null pointer.
    m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());

    // stored under the type's key, so the item master and the stock lookups find it
    QCOMPARE(m_s.scalar(QStringLiteral("select ovno from sp_getqxtype('%1', '%2')").arg(typeKey, stored)),
             stored);
    QCOMPARE(codeName(typeKey, stored), cname);
    // coalesce would show the word NULL, so the expected text proves that ename and cname were
    // written as empty strings when left blank. firststaff records the user who added the line.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select coalesce(ename, 'NULL') || '|' || coalesce(cname, 'NULL') || '|' || "
                                "firststaff from qxtypel where keyno='%1' and vno='%2'")
                     .arg(typeKey, stored)),
             QStringLiteral("|%1|ADMIN").arg(cname));
    // The save also stamps the type's header row with the current user.
    QCOMPARE(m_s.scalar(QStringLiteral("select laststaff from qxtypeh where keyno='%1'").arg(typeKey)),
             QStringLiteral("ADMIN"));
}

void tst_qxtype::otherUser_addsButCannotChangeOrDelete()
{
    // Set before the screen opens, so every check on the screen sees CLERK.
    rvglobal1().setUserCode(QStringLiteral("CLERK"));
    // TMP exists only in the database, so the clerk's refusals are tested on a stored line that
    // the clerk did not add.
    insertCode(kUnitTypeKey, QStringLiteral("TMP"));
    QPointer<Tfrm_qxtype> f = openType(kUnitTypeKey);
    QVERIFY(selectCode(f, QStringLiteral("TMP")));

    // Cleared so that last_text can only come from this click.
    m_s.boxes->clear();
    click(f->btn_detailedit);
    QCOMPARE(m_s.boxes->last_text(), kEditRefused);
    QVERIFY(!f->DetailShown());
    // The refusal comes before the dataset leaves browse state, so nothing is left half edited.
    QCOMPARE(f->ds_qxl->State(), TDataSetState::dsBrowse);

    m_s.boxes->clear();
    click(f->btn_detaildel);
    QCOMPARE(m_s.boxes->last_text(), kDeleteRefused);
    QCOMPARE(m_s.boxes->shown().size(), 1); // refused before any question
    // The refused delete left the line in the dataset.
    QVERIFY(selectCode(f, QStringLiteral("TMP")));

    // F3 and F4 are refused the same way
    m_s.boxes->clear();
    press(f, Qt::Key_F3);
    QCOMPARE(m_s.boxes->last_text(), kEditRefused);
    // The boxes are not cleared between the two keys, so each comparison reads the newest message.
    press(f, Qt::Key_F4);
    QCOMPARE(m_s.boxes->last_text(), kDeleteRefused);

    // adding is open to everybody
    addCode(f, QStringLiteral("BAG"), QStringLiteral("Bag"));
    m_s.save(f);
    QCOMPARE(codeName(kUnitTypeKey, QStringLiteral("BAG")), QStringLiteral("Bag"));
    // The clerk's save leaves TMP as it was inserted, with its name still equal to its code.
    QCOMPARE(codeName(kUnitTypeKey, QStringLiteral("TMP")), QStringLiteral("TMP"));
}

void tst_qxtype::reservedCode_refusedBeforeTheQuestion()
{
    QPointer<Tfrm_qxtype> f = openType(kUnitTypeKey);
    // Code 000 is present in the demo data for the unit type.
    QVERIFY(selectCode(f, QStringLiteral("000")));
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // Exactly one box is shown: the reserved-code refusal comes without the confirmation question.
    // Compare with a code in use, where the question comes first and makes two boxes.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("编号[ 000 ] 为系统预留编号,不能删除 !"));
    QVERIFY(selectCode(f, QStringLiteral("000")));
    // A save after the refusal must not delete 000 either.
    m_s.save(f);
    QVERIFY(!codeName(kUnitTypeKey, QStringLiteral("000")).isEmpty());
}

void tst_qxtype::codeInUse_refused_data()
{
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<QString>("use"); // the statement that uses code U9 (%1: an item, %2: a warehouse)
    QTest::addColumn<QString>("table");
    // Each row makes U9 used in a different place. The order-line row and the stock-row row show
    // that the check looks beyond qxitem, and the message must name exactly the table given in the
    // last column.
    QTest::newRow("unit of an item") << kUnitTypeKey << "update qxitem set unitvno='U9' where itemno='%1'"
                                     << "qxitem";
    QTest::newRow("unit of an order line only")
        << kUnitTypeKey
        << "insert into pol (keyno, iseq, itemno, whunitno, unitno, unitqty, qty, useqty, unitprice, amount, "
           "sourceno, status) values ('TPOL1', 1, '%1', 'PCS', 'U9', 1, 1, 0, 1, 1, 'TPOL1', 'O')"
        << "pol";
    QTest::newRow("warehouse of a stock row only")
        << kWarehouseTypeKey << "insert into whh (keyno, itemno, whvno, qty) values ('TWHH1', '%1', 'U9', 0)"
        << "whh";
    QTest::newRow("item type") << kItemTypeKey << "update qxitem set typevno='U9' where itemno='%1'"
                               << "qxitem";
}

void tst_qxtype::codeInUse_refused()
{
    QFETCH(QString, typeKey);
    QFETCH(QString, use);
    QFETCH(QString, table);
    insertCode(typeKey, QStringLiteral("U9"));
    // The lowest itemno supplies the item that the use statement's %1 points at.
    const QString item = m_s.scalar(QStringLiteral("select first 1 itemno from qxitem order by itemno"));
    // An empty result means the statement ran without error. It has to succeed, or the refusal
    // checked below would have nothing to find.
    QCOMPARE(m_s.owner(use.arg(item)), QString());

    QPointer<Tfrm_qxtype> f = openType(typeKey);
    QVERIFY(selectCode(f, QStringLiteral("U9")));
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // the question first, then the refusal
    QCOMPARE(m_s.boxes->shown().size(), 2);
    QCOMPARE(m_s.boxes->shown().first().kind, mkConfirmation);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("编号[ U9 ] 在表[ %1 ]中已经使用,不能删除!").arg(table));
    QVERIFY(selectCode(f, QStringLiteral("U9")));
    m_s.save(f);
    // The code survives the save with its inserted name.
    QCOMPARE(codeName(typeKey, QStringLiteral("U9")), QStringLiteral("U9"));
}

void tst_qxtype::departmentCode_inUseByDocument_refused()
{
    insertCode(kDepartmentTypeKey, QStringLiteral("D9"));
    insertCode(kDepartmentTypeKey, QStringLiteral("D8"));
    // D9 is used only as a document's department, in a table that has no link to items.
    m_s.exec(QStringLiteral("insert into returnih (keyno, deptvno) values ('TRI1', 'D9')"));
    QPointer<Tfrm_qxtype> f = openType(kDepartmentTypeKey);
    QVERIFY(selectCode(f, QStringLiteral("D9")));
    m_s.boxes->clear();
    click(f->btn_detaildel);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("编号[ D9 ] 在表[ returnih ]中已经使用,不能删除!"));
    // an unused department code goes
    QVERIFY(selectCode(f, QStringLiteral("D8")));
    // An unused code is deleted from the dataset at once; the database only changes at the save
    // below.
    click(f->btn_detaildel);
    QVERIFY(!selectCode(f, QStringLiteral("D8")));
    m_s.save(f);
    QVERIFY(codeName(kDepartmentTypeKey, QStringLiteral("D8")).isEmpty());
    QCOMPARE(codeName(kDepartmentTypeKey, QStringLiteral("D9")), QStringLiteral("D9"));
}

void tst_qxtype::lineChecks_emptyAndDuplicateCode()
{
    QPointer<Tfrm_qxtype> f = openType(kColourTypeKey);
    click(f->btn_detailnew);
    // A code of spaces only is trimmed to empty and refused.
    type_into(f->EditVNO, QStringLiteral("   "));
    // The line stays open after the refusal, so the same new line is retyped below.
    m_s.refuseLine(f, QStringLiteral("错误:编号不能为空"));
    type_into(f->EditVNO, QStringLiteral("red"));
    // "red" is upper-cased to RED, which the colour type already holds, so it is refused as a
    // duplicate.
    m_s.refuseLine(f, QStringLiteral("错误:该编号已经存在于表格中!"));
    // The boxes were not cleared, yet only one box is recorded for the two refusals, and it is an
    // information box.
    QCOMPARE(m_s.boxes->shown().size(), 1);
    QCOMPARE(m_s.boxes->shown().last().kind, mkInformation); // told, not raised as an error
    type_into(f->EditVNO, QStringLiteral("PINK"));
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());

    // a code deleted while the screen is open can be added again; its new name is what is stored
    QVERIFY(selectCode(f, QStringLiteral("PINK")));
    click(f->btn_detaildel);
    addCode(f, QStringLiteral("PINK"), QStringLiteral("Pink"));
    // changing a name: the warning is asked, the code itself stays locked
    QVERIFY(selectCode(f, QStringLiteral("RED")));
    m_s.boxes->clear();
    click(f->btn_detailedit);
    QCOMPARE(m_s.boxes->shown().size(), 1);
    // Only the start of the warning is compared.
    QVERIFY(m_s.boxes->last_text().startsWith(QStringLiteral("警告:修改后的类型名称不会更新以前使用的地方")));
    QVERIFY(f->DetailShown());
    // While a name is edited, the code field is disabled so the code cannot change.
    QVERIFY(!f->EditVNO->isEnabled());
    type_into(f->EditCNAME, QStringLiteral("Scarlet"));
    click(f->btn_detailok);
    m_s.save(f);
    QCOMPARE(codeName(kColourTypeKey, QStringLiteral("PINK")), QStringLiteral("Pink"));
    QCOMPARE(codeName(kColourTypeKey, QStringLiteral("RED")), QStringLiteral("Scarlet"));
}

void tst_qxtype::newType_storedUnderItsFixedKey()
{
    // The departments' header is gone (with its codes): a new one is made for the type.
    m_s.exec(QStringLiteral("delete from qxtypel where keyno='%1'").arg(kDepartmentTypeKey));
    m_s.exec(QStringLiteral("delete from qxtypeh where keyno='%1'").arg(kDepartmentTypeKey));

    // A blank new type: no key and no type chosen yet.
    QPointer<Tfrm_qxtype> f = openType(QString(), Tfrm_zsimple::omNew);
    QVERIFY(f->ComboBoxVTYPE->isEnabled());
    // The combo box offers the basic types in the demo database; adding one to QXTYPE would change
    // this count.
    QCOMPARE(f->ComboBoxVTYPE->count(), 5);
    m_s.boxes->clear();
    // New lines are refused until a type is chosen, because there is no key to put them under.
    click(f->btn_detailnew); // no type yet
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:类型不能为空 !"));
    QVERIFY(!f->DetailShown());

    f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(QStringLiteral("部门")));
    addCode(f, QStringLiteral("L1"), QStringLiteral("Line one"));
    QVERIFY(!f->ComboBoxVTYPE->isEnabled()); // locked once the type has a code
    QVERIFY(selectCode(f, QStringLiteral("L1")));
    click(f->btn_detaildel);
    QVERIFY(f->ComboBoxVTYPE->isEnabled()); // and free again without one
    addCode(f, QStringLiteral("L2"), QStringLiteral("Line two"));
    m_s.save(f);

    // The header is created under the type's fixed key (kDepartmentTypeKey), with vtype set to the
    // name picked in the combo box.
    QCOMPARE(m_s.scalar(QStringLiteral("select vtype from qxtypeh where keyno='%1'").arg(kDepartmentTypeKey)),
             QStringLiteral("部门"));
    QCOMPARE(codeName(kDepartmentTypeKey, QStringLiteral("L2")), QStringLiteral("Line two"));
    // L2 is stored under no other key, so the new lines followed the header's fixed key.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from qxtypel where keyno<>'%1' and vno='L2'")
                            .arg(kDepartmentTypeKey)),
             QStringLiteral("0"));
}

void tst_qxtype::newType_existingTypeRefused()
{
    QPointer<Tfrm_qxtype> f = openType(QString(), Tfrm_zsimple::omNew);
    f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(QStringLiteral("单位")));
    addCode(f, QStringLiteral("X1"), QStringLiteral("x"));
    m_s.boxes->clear();
    // The unit type's header already exists, so the save is refused. The screen stays open and X1
    // is not stored.
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("类型 [单位] 已经存在,不能再新增!"));
    QVERIFY(f->isVisible());
    QVERIFY(codeName(kUnitTypeKey, QStringLiteral("X1")).isEmpty());
}

void tst_qxtype::deletesBeforeInserts_andOneRequest()
{
    insertCode(kColourTypeKey, QStringLiteral("OLD1"));
    insertCode(kColourTypeKey, QStringLiteral("OLD2"));
    QPointer<Tfrm_qxtype> f = openType(kColourTypeKey);
    addCode(f, QStringLiteral("NEW1"), QStringLiteral("New one"));
    QVERIFY(selectCode(f, QStringLiteral("OLD2")));
    click(f->btn_detaildel);
    addCode(f, QStringLiteral("NEW2"), QStringLiteral("New two"));
    QVERIFY(selectCode(f, QStringLiteral("OLD1")));
    click(f->btn_detaildel);

    // What the save sends besides the header's stamp: the deletes first, then the new codes in the order
    // they were added.
    const QStringList sent = f->Session().PendingStatements();
    QCOMPARE(sent.size(), 4);
    for (int i : {0, 1})
        QVERIFY2(sent.at(i).startsWith(QLatin1String("delete"), Qt::CaseInsensitive), qPrintable(sent.at(i)));
    QVERIFY(sent.at(0).contains(QLatin1String("OLD1")) && sent.at(1).contains(QLatin1String("OLD2")));
    for (int i : {2, 3})
        QVERIFY2(sent.at(i).startsWith(QLatin1String("insert"), Qt::CaseInsensitive), qPrintable(sent.at(i)));
    QVERIFY(sent.at(2).contains(QLatin1String("NEW1")) && sent.at(3).contains(QLatin1String("NEW2")));
    m_s.save(f);
    QVERIFY(codeName(kColourTypeKey, QStringLiteral("OLD1")).isEmpty());
    QVERIFY(codeName(kColourTypeKey, QStringLiteral("OLD2")).isEmpty());
    QCOMPARE(codeName(kColourTypeKey, QStringLiteral("NEW2")), QStringLiteral("New two"));
}

void tst_qxtype::failedSave_storesNothing()
{
    insertCode(kColourTypeKey, QStringLiteral("OLD1"));
    // The database refuses one of the codes: nothing of the save may be stored, the delete neither.
    QCOMPARE(m_s.owner(QStringLiteral("alter table qxtypel add constraint ck_test_vno check (vno<>'BAD')")),
             QString());
    // laststaff is read beforehand to show that the header stamp is undone together with the
    // lines.
    const QString before =
        m_s.scalar(QStringLiteral("select laststaff from qxtypeh where keyno='%1'").arg(kColourTypeKey));
    QPointer<Tfrm_qxtype> f = openType(kColourTypeKey);
    QVERIFY(selectCode(f, QStringLiteral("OLD1")));
    click(f->btn_detaildel);
    addCode(f, QStringLiteral("GOOD"), QStringLiteral("Good"));
    addCode(f, QStringLiteral("BAD"), QStringLiteral("Bad"));
    m_s.save(f);
    // After the failed save the screen stays open, so the user keeps the pending changes.
    QVERIFY(!f.isNull() && f->isVisible());
    QCOMPARE(codeName(kColourTypeKey, QStringLiteral("OLD1")), QStringLiteral("OLD1"));
    QVERIFY(codeName(kColourTypeKey, QStringLiteral("GOOD")).isEmpty());
    QCOMPARE(m_s.scalar(QStringLiteral("select laststaff from qxtypeh where keyno='%1'").arg(kColourTypeKey)),
             before);
}

void tst_qxtype::registry_opensTheScreen()
{
    // Registers the forms first; until then the registry cannot map the program id QXTYPE to a
    // class.
    register_modules_forms();
    std::unique_ptr<QWidget> w(
        FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("QXTYPE"))));
    QVERIFY(qobject_cast<Tfrm_qxtype *>(w.get()));
    // reached from the menu through the document list, which opens the screen named by CHILDFORM
    QCOMPARE(m_s.scalar(QStringLiteral("select upper(reportgroup) from rv_pgm where programid='QXTYPE'")),
             QStringLiteral("PGM2"));
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select pvalue from rv_parameter where key1id='QXTYPE' and key2id='CHILDFORM'")),
             QStringLiteral("QXTYPE"));
    QCOMPARE(m_s.scalar(QStringLiteral("select parentmenuid from rv_menuoption where programid='QXTYPE'")),
             QStringLiteral("500"));
}

QTEST_MAIN(tst_qxtype)
#include "tst_qxtype.moc"
