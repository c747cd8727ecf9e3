// The letter receivers in the edit host against the server: a new receiver is stored active, one without
// a name is refused, a stored one keeps its name and its "Inactive" tick follows its status both ways.

#include "shell/edit_host_fixture.h"
#include "trustee_fixture.h"

#include "dataaccess/routines/rvglobal.h"
#include "trustee/mpfbank.h"
#include "trustee/register_trustee_forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

// Drives Tfrm_mpfbank inside the edit host against the server. One ScreenSession is shared by
// every test; its message boxes are emptied before each one.
class tst_mpfbank : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newReceiver_storedActive_data();
    void newReceiver_storedActive();
    void storedReceiver_keepsItsName_tickFollowsTheStatus_data();
    void storedReceiver_keepsItsName_tickFollowsTheStatus();

private:
    // Returns the single value the statement reads, through the shared session.
    QString q(const QString &sql) const { return m_s.scalar(sql); }
    ScreenSession m_s;
};

// The trustee forms are registered so open_edit_host can find the MPFBANK form. The user code set
// here is the value later expected in FIRSTSTAFF.
void tst_mpfbank::initTestCase()
{
    QVERIFY(m_s.start());
    register_trustee_forms();
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
}

// Empties the message boxes so errors_shown sees only what this test raised.
void tst_mpfbank::init()
{
    m_s.boxes->clear();
}

void tst_mpfbank::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

// Ticking "Inactive" while entering stores 'X'; leaving it unticked stores 'O'. A blank name is
// refused, and no row is added.
void tst_mpfbank::newReceiver_storedActive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("error");  // empty: stored
    QTest::addColumn<QString>("status"); // stored status
    QTest::newRow("active") << "NEW RECEIVER ONE" << false << ""
                            << "O";
    QTest::newRow("entered inactive") << "NEW RECEIVER TWO" << true << ""
                                      << "X";
    QTest::newRow("no name") << "" << false << "Bank Name empty !"
                             << "";
}

// The row count is read before the host opens so a refused save can be shown to add nothing. The
// filter "1=2" opens the host on no rows, in insert mode.
void tst_mpfbank::newReceiver_storedActive()
{
    QFETCH(QString, name);
    QFETCH(bool, tick);
    QFETCH(QString, error);
    QFETCH(QString, status);
    const QString before = q(QStringLiteral("select count(*) from mpfbank"));
    auto host = open_edit_host(QStringLiteral("MPFBANK"), doInsert, QStringLiteral("1=2"),
                               QStringLiteral("BANKNAME"));
    auto *form = qobject_cast<Tfrm_mpfbank *>(host->ChildForm());
    QVERIFY(form);
    // A new receiver starts unticked and with its name open for typing.
    QVERIFY(!form->CheckSTATUS->isChecked());
    QVERIFY(!form->EditBANKNAME->isReadOnly());
    type_into(form->EditBANKNAME, name);
    type_into(form->EditADDRESS1, QStringLiteral("1 Test Road"));
    type_into(form->EditTEL, QStringLiteral("2111 1111"));
    type_into(form->EditFAX, QStringLiteral("2111 1112"));
    if (tick)
        form->CheckSTATUS->click();
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_s.boxes), error.isEmpty() ? QStringList() : QStringList{error});
    if (error.isEmpty()) {
        // FIRSTSTAFF must hold the user code "ADMIN" set in initTestCase.
        QCOMPARE(q(QStringLiteral(
                       "select status || '|' || address1 || '|' || tel || '|' || fax || '|' || firststaff "
                       "from mpfbank where bankname='%1'")
                       .arg(name)),
                 status + QStringLiteral("|1 Test Road|2111 1111|2111 1112|ADMIN"));
    } else {
        QCOMPARE(q(QStringLiteral("select count(*) from mpfbank")), before);
        // Closes the form after the refused save, before the next data row opens another host.
        form->FormClose();
    }
}

// A row stored without a status shows unticked, as an active one does, so one click makes it
// inactive.
void tst_mpfbank::storedReceiver_keepsItsName_tickFollowsTheStatus_data()
{
    QTest::addColumn<QString>("stored"); // status before; "" for a row stored without one
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("after"); // status after one click on the tick box
    QTest::newRow("inactive made active") << "X" << true << "O";
    QTest::newRow("active made inactive") << "O" << false << "X";
    QTest::newRow("without status made inactive") << "" << false << "X";
}

void tst_mpfbank::storedReceiver_keepsItsName_tickFollowsTheStatus()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QFETCH(QString, after);
    // The data tag is upper-cased to give each row its own receiver, such as "STORED ACTIVE MADE
    // INACTIVE".
    const QString name = QStringLiteral("STORED ") + QString::fromLatin1(QTest::currentDataTag()).toUpper();
    // An empty status is written as SQL null, not as a quoted empty string.
    m_s.exec(QStringLiteral("insert into MPFBANK (BANKNAME, STATUS) values ('%1', %2)")
                 .arg(name, stored.isEmpty() ? QStringLiteral("null")
                                             : QLatin1Char('\'') + stored + QLatin1Char('\'')));
    auto host = open_edit_host(QStringLiteral("MPFBANK"), doEdit, QStringLiteral("BANKNAME='%1'").arg(name),
                               QStringLiteral("BANKNAME"));
    auto *form = qobject_cast<Tfrm_mpfbank *>(host->ChildForm());
    QVERIFY(form);
    QCOMPARE(form->CheckSTATUS->isChecked(), ticked);
    // the name is the key scheme lines and letters name: it cannot be typed over
    QVERIFY(form->EditBANKNAME->isReadOnly() || !form->EditBANKNAME->isEnabled());
    // A single click flips the tick. The contact is typed too, to show the other fields are saved
    // with the status.
    form->CheckSTATUS->click();
    type_into(form->EditCONTACT, QStringLiteral("Ms Test"));
    host->btn_ok->click();
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    QCOMPARE(q(QStringLiteral("select status || '|' || contact from mpfbank where bankname='%1'").arg(name)),
             after + QStringLiteral("|Ms Test"));
}

QTEST_MAIN(tst_mpfbank)
#include "tst_mpfbank.moc"
