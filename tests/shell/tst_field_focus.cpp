// A field that a data module's rule refuses takes the focus, in the running program's set-up: the
// framework data module's uniqueness test, the business data module's template test and the accounting
// data module's account rules, each through the screen that edits its table.

#include "edit_host_fixture.h"

#include "framework/busy_cursor_qt.h"
#include "framework/zdtl.h"
#include "shell/accdtl.h"
#include "shell/program.h"
#include "shell/zpgmdtl.h"
#include "trustee/lettydtl.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

// Each row opens one program's record editor for a new record and fills it so that one rule fails.
// It then clicks OK and checks both the single error shown and where the focus lands.
class tst_field_focus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedField_takesTheFocus_data();
    void refusedField_takesTheFocus();

private:
    // Shared by all rows: it is started once in initTestCase and stopped in cleanupTestCase.
    ScreenSession m_s;
};

namespace {

// Fills the screen; the control that must take the focus after the refusal.
using Fill = std::function<QWidget *(QWidget *form)>;

} // namespace

// Lets the Fill function be a column of the data table and be read back with QFETCH.
Q_DECLARE_METATYPE(Fill)

void tst_field_focus::initTestCase()
{
    // what the program installs at its start (the session's answerer then takes the boxes)
    install_framework_services();
    QVERIFY(m_s.start());
    register_program_forms();
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    rvglobal1().setCompCur(QStringLiteral("RMB"));
    // Group account 9000 exists so the currency row can name a parent that passes and get as far
    // as the currency check.
    m_s.exec(
        QStringLiteral("insert into accm (accountno, description, typeid, entryside, levelno, currencyid, "
                       "status) values ('9000', 'Group', 'AS', 'D', 'G', 'RMB', 'O')"));
}

void tst_field_focus::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

void tst_field_focus::refusedField_takesTheFocus_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QString>("message");

    // Each fill ends by moving the focus to the description, so the field the rule refuses does
    // not already hold it before OK is clicked.
    QTest::newRow("framework module: a program id that exists")
        << QStringLiteral("ZPGMDTL") << Fill([](QWidget *w) -> QWidget * {
               auto *f = qobject_cast<Tfrm_zpgmdtl *>(w);
               type_into(f->EditProgramID, QStringLiteral("ZUSRMAS"));
               type_into(f->EditDescription, QStringLiteral("Again"));
               f->EditDescription->setFocus();
               return f->EditProgramID;
           })
        << QStringLiteral("Input Field: 'PROGRAMID' value already exists, try again!");
    QTest::newRow("business module: a template that does not exist")
        << QStringLiteral("LETTYDTL") << Fill([](QWidget *w) -> QWidget * {
               auto *f = qobject_cast<Tfrm_lettydtl *>(w);
               type_into(f->EditLETTERTYPEID, QStringLiteral("TF"));
               type_into(f->EditRTFID, QStringLiteral("NOSUCHRTF"));
               type_into(f->EditDESCRIPTION, QStringLiteral("Focus"));
               f->EditDESCRIPTION->setFocus();
               return f->EditRTFID;
           })
        << QStringLiteral("Input Field: 'RTFID' value not found, try again!");
    QTest::newRow("accounting module: a detail account without its parent")
        << QStringLiteral("ACCDTL") << Fill([](QWidget *w) -> QWidget * {
               auto *f = qobject_cast<Tfrm_accdtl *>(w);
               type_into(f->EditAccountNo, QStringLiteral("9100"));
               type_into(f->EditDescription, QStringLiteral("Detail"));
               f->EditDescription->setFocus();
               return f->EditParentAccount;
           })
        << QStringLiteral("Parent A/C Error: Must be input for Detail A/C!");
    QTest::newRow("accounting module: a parent that is no group")
        << QStringLiteral("ACCDTL") << Fill([](QWidget *w) -> QWidget * {
               auto *f = qobject_cast<Tfrm_accdtl *>(w);
               type_into(f->EditAccountNo, QStringLiteral("9100"));
               type_into(f->EditParentAccount, QStringLiteral("9999"));
               type_into(f->EditDescription, QStringLiteral("Detail"));
               f->EditDescription->setFocus();
               return f->EditParentAccount;
           })
        << QStringLiteral("Parent A/C Error: Not found");
    // 9000 is the group account added in initTestCase, so the parent passes and ZZZ is the only
    // refused value.
    QTest::newRow("accounting module: a currency that does not exist")
        << QStringLiteral("ACCDTL") << Fill([](QWidget *w) -> QWidget * {
               auto *f = qobject_cast<Tfrm_accdtl *>(w);
               type_into(f->EditAccountNo, QStringLiteral("9100"));
               type_into(f->EditParentAccount, QStringLiteral("9000"));
               type_into(f->EditCurrencyID, QStringLiteral("ZZZ"));
               type_into(f->EditDescription, QStringLiteral("Detail"));
               f->EditDescription->setFocus();
               return f->EditCurrencyID;
           })
        << QStringLiteral("Currency Code Error: Not found");
}

void tst_field_focus::refusedField_takesTheFocus()
{
    QFETCH(QString, program);
    QFETCH(Fill, fill);
    QFETCH(QString, message);
    // Cleared so that only this row's messages are compared.
    m_s.boxes->clear();
    // doInsert over the filter 1=0 opens a new record on an empty master set.
    auto host = open_edit_host(program, doInsert, QStringLiteral("1=0"));
    QVERIFY(host->ChildForm());
    QWidget *expected = fill(host->ChildForm());
    // Without this check, the focus comparison below could pass even if the refusal never moved
    // the focus.
    QVERIFY(QApplication::focusWidget() != expected);
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList{message});
    QCOMPARE(QApplication::focusWidget(), expected);
    // Closes the child form so the next row opens its own host.
    host->ChildForm()->FormClose();
}

QTEST_MAIN(tst_field_focus)
#include "tst_field_focus.moc"
