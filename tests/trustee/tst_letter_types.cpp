// The letter-type screen in the edit host against the server: a type naming a template that does not
// exist is refused and nothing is stored, one naming a stored template is kept with its stamp, and a
// stored type keeps its key and template: only its description changes.

#include "shell/edit_host_fixture.h"

#include "dataaccess/routines/sql_builders.h"
#include "framework/form_registry.h"
#include "framework/zdtl.h"
#include "trustee/lettydtl.h"
#include "trustee/register_letter_forms.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Qt Test runs each private slot as a test, calling initTestCase once first, init before each test
// function and cleanupTestCase once at the end, so every test starts with the clerk's code set and
// no boxes recorded.
class tst_letter_types : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void newType_needsAStoredTemplate_data();
    void newType_needsAStoredTemplate();
    void storedType_changesOnlyItsDescription();

private:
    // Runs command on the type (none for a new one) in the edit host; step types, then Ctrl+Enter saves.
    void runTypeForm(Tdostatus command, const QString &type,
                     const std::function<void(Tfrm_lettydtl *)> &step);
    // The server session all tests share: started in initTestCase, it provides the boxes shown,
    // exec and scalar, and it is stopped once in cleanupTestCase.
    ScreenSession m_s;
};

void tst_letter_types::initTestCase()
{
    QVERIFY(m_s.start());
    register_letter_forms();
    // Templates are stored straight in RV_RTF so that the type screen's template lookup finds
    // them; the new type in the "stored template" row names TPL1.
    m_s.exec(QStringLiteral("insert into RV_RTF (RTFID, DESCRIPTION) values ('TPL1', 'first template')"));
    m_s.exec(QStringLiteral("insert into RV_RTF (RTFID, DESCRIPTION) values ('TPL2', 'second template')"));
}

void tst_letter_types::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_letter_types::init()
{
    // The user code is what the screen stamps into FIRSTSTAFF and LASTSTAFF, so the expected rows
    // end in LCLERK.
    rvglobal1().setUserCode(QStringLiteral("LCLERK"));
    // Cleared before each test so that errors_shown reads only the boxes this test raised.
    m_s.boxes->clear();
}

void tst_letter_types::runTypeForm(Tdostatus command, const QString &type,
                                   const std::function<void(Tfrm_lettydtl *)> &step)
{
    // For a new type the filter 1=2 matches no row, so the host opens with an empty record;
    // otherwise it selects the one row by its quoted key.
    const QString filter =
        command == doInsert ? QStringLiteral("1=2") : QStringLiteral("LETTERTYPEID=") + quoted_str(type);
    auto host = open_edit_host(QStringLiteral("LETTYDTL"), command, filter, QStringLiteral("LETTERTYPEID"));
    auto *form = qobject_cast<Tfrm_lettydtl *>(host->ChildForm());
    QVERIFY(form);
    // The callback is set before RunEditCommand, which brings up the Tfrm_zdtl it waits for; the
    // step fills the child form while it is shown, then Ctrl+Enter saves.
    when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *shown) {
        step(form);
        press(shown, Qt::Key_Return, Qt::ControlModifier);
    });
    host->RunEditCommand();
}

void tst_letter_types::newType_needsAStoredTemplate_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("rtfid");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");
    // Both refused rows expect this message as the first error shown; the accepted row expects
    // none.
    const QString notFound = QStringLiteral("Input Field: 'RTFID' value not found, try again!");
    QTest::newRow("unknown template") << "LT1"
                                      << "nope" << notFound << "";
    QTest::newRow("no template") << "LT2"
                                 << "" << notFound << "";
    // typed in lower case, kept in capitals, as the template's key is
    QTest::newRow("stored template") << "lt3"
                                     << "tpl1"
                                     << ""
                                     << "LT3|Reminder|TPL1|LCLERK|LCLERK";
}

void tst_letter_types::newType_needsAStoredTemplate()
{
    QFETCH(QString, type);
    QFETCH(QString, rtfid);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    // Both flags start false, so the checks below fail if the step never ran.
    bool rtfEnabled = false;
    bool keyFocused = false;
    runTypeForm(doInsert, QString(), [&](Tfrm_lettydtl *form) {
        // Read before anything is typed: a new type opens with the focus in its key field.
        keyFocused = QApplication::focusWidget() == form->EditLETTERTYPEID;
        rtfEnabled = form->EditRTFID->isEnabled() && form->btn_RTFID->isEnabled();
        type_into(form->EditLETTERTYPEID, type);
        type_into(form->EditDESCRIPTION, QStringLiteral("Reminder"));
        type_into(form->EditRTFID, rtfid);
    });
    QVERIFY(keyFocused);
    QVERIFY(rtfEnabled);
    // value(0) gives an empty string when no error was shown, which the accepted row's empty
    // refusal matches.
    QCOMPARE(errors_shown(*m_s.boxes).value(0), refusal);
    // The key is looked up in capitals because that is how it is stored; when the type was refused
    // there is no row, and the result is compared to an empty string.
    QCOMPARE(m_s.scalar(QStringLiteral("select LETTERTYPEID || '|' || DESCRIPTION || '|' || RTFID || '|' || "
                                       "FIRSTSTAFF || '|' || LASTSTAFF from LETTERTYPEM where LETTERTYPEID=")
                        + quoted_str(type.toUpper())),
             stored);
}

void tst_letter_types::storedType_changesOnlyItsDescription()
{
    // The type is stored directly with template TPL1, so the test can show that the edit leaves
    // RTFID alone.
    m_s.exec(QStringLiteral(
        "insert into LETTERTYPEM (LETTERTYPEID, DESCRIPTION, RTFID) values ('KEEP', 'old', 'TPL1')"));
    QStringList disabled;
    bool descriptionFocused = false;
    runTypeForm(doEdit, QStringLiteral("KEEP"), [&](Tfrm_lettydtl *form) {
        descriptionFocused = QApplication::focusWidget() == form->EditDESCRIPTION;
        // Each of the four widgets is checked, and the names of the disabled ones are gathered in
        // this order for the comparison below.
        for (QWidget *w : std::initializer_list<QWidget *>{form->EditLETTERTYPEID, form->btn_LETTERTYPEID,
                                                           form->EditRTFID, form->btn_RTFID})
            if (!w->isEnabled())
                disabled << w->objectName();
        type_into(form->EditDESCRIPTION, QStringLiteral("new"));
    });
    QVERIFY(descriptionFocused);
    QCOMPARE(disabled, (QStringList{"EditLETTERTYPEID", "btn_LETTERTYPEID", "EditRTFID", "btn_RTFID"}));
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    // Only the description is new: RTFID is still TPL1, and LASTSTAFF carries the clerk who saved.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select DESCRIPTION || '|' || RTFID || '|' || LASTSTAFF from LETTERTYPEM "
                                  "where LETTERTYPEID='KEEP'")),
        QStringLiteral("new|TPL1|LCLERK"));
}

QTEST_MAIN(tst_letter_types)
#include "tst_letter_types.moc"
