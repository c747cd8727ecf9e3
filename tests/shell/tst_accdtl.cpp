// The chart of accounts as the accountant keeps it in the edit host: the dataset's post rules through the
// screen, and the analysis codes of a detail account written back with it.

#include "edit_host_fixture.h"

#include "dataaccess/dm/dm_masterac.h"
#include "framework/zdtl.h"
#include "shell/accdtl.h"
#include "shell/accdtl_rules.h"
#include "shell/zpass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Every test shares one session, started in initTestCase and stopped in cleanupTestCase, so rows
// from earlier tests stay. QtTest runs the slots in declaration order.
class tst_accdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void codeStatements_keepStoredRowsAndQuoteValues();
    void newAccounts_followTheDatasetRules();
    void savingADetailAccountTwice_leavesTheSameCodeRows();
    void deletingAnAccount_removesItsCodes();

private:
    std::unique_ptr<Tfrm_zdtl> openHost(Tdostatus command, const QString &filter);
    Tfrm_accdtl *form(Tfrm_zdtl *host) { return qobject_cast<Tfrm_accdtl *>(host->ChildForm()); }
    QRadioButton *radio(const QList<QRadioButton *> &radios, const QString &value);
    QString codeRows(const QString &account) const;
    ScreenSession m_s;
};

// Two open analysis codes and one with status 'X'; the detail screen's combo lists only the open
// two.
void tst_accdtl::initTestCase()
{
    QVERIFY(m_s.start());
    register_login_forms();
    // RMB is the currency that new accounts are stored with, as the final check in newAccounts
    // shows.
    rvglobal1().setCompCur(QStringLiteral("RMB"));
    m_s.exec(QStringLiteral("insert into acodem (ano, description, status) values ('A1', 'Sales', 'O')"));
    m_s.exec(QStringLiteral("insert into acodem (ano, description, status) values ('A2', 'Admin', 'O')"));
    m_s.exec(QStringLiteral("insert into acodem (ano, description, status) values ('A9', 'Closed', 'X')"));
}

void tst_accdtl::init()
{
    // The last test expects the codes it adds to be stamped with this user, so the user code is
    // set before each test.
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    // Cleared so that errors_shown sees only the boxes of the current test.
    m_s.boxes->clear();
}

void tst_accdtl::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

std::unique_ptr<Tfrm_zdtl> tst_accdtl::openHost(Tdostatus command, const QString &filter)
{
    return open_edit_host(QStringLiteral("ACCDTL"), command, filter, QStringLiteral("ACCOUNTNO"));
}

// Picks the radio button whose "value" property equals value; returns nullptr when none does, and
// callers click the result without checking.
QRadioButton *tst_accdtl::radio(const QList<QRadioButton *> &radios, const QString &value)
{
    for (QRadioButton *r : radios)
        if (r->property("value").toString() == value)
            return r;
    return nullptr;
}

// Lists an account's codes by ano as ano:firststaff:laststaff:firstupdate, so an unchanged result
// also means the stamps were left alone.
QString tst_accdtl::codeRows(const QString &account) const
{
    return m_s.scalar(
        QStringLiteral("select list(ano || ':' || firststaff || ':' || laststaff || ':' || "
                       "cast(firstupdate as varchar(30)), ',') from (select * from aarefm where "
                       "accountno='%1' order by ano)")
            .arg(account));
}

void tst_accdtl::codeStatements_keepStoredRowsAndQuoteValues()
{
    // With no codes, the only statement deletes every code of the account.
    const QStringList none = analysis_code_statements(QStringLiteral("1100"), {}, QStringLiteral("ANN"));
    QCOMPARE(none, QStringList{QStringLiteral("delete from aarefm where accountno='1100'")});
    const QStringList two = analysis_code_statements(
        QStringLiteral("O'1"), {QStringLiteral("A1"), QStringLiteral("A2")}, QStringLiteral("ANN"));
    // With two codes there is one delete of the other codes and one guarded insert per code; the
    // quote in O'1 is doubled to O''1.
    QCOMPARE(two.size(), 3);
    QCOMPARE(two.at(0),
             QStringLiteral("delete from aarefm where accountno='O''1' and ano not in ('A1','A2')"));
    QVERIFY(two.at(1).contains(
        QLatin1String("where not exists (select 1 from aarefm where accountno='O''1' and ano='A1')")));
    // A list line "A1;Sales" yields the code in front of the semicolon.
    QCOMPARE(analysis_code_of_line(QStringLiteral("A1;Sales")), QStringLiteral("A1"));
}

void tst_accdtl::newAccounts_followTheDatasetRules()
{
    struct Case
    {
        QString account, description, type, level, parent, message;
    };
    // The cases run in order: 1100 is refused without a parent and saved with 1000, 1200 is
    // refused because its parent 1100 is a detail account, and 3000 is typed as detail but stored
    // as group.
    const QList<Case> cases = {
        {"1000", "Assets", "AS", "G", "", ""},
        {"1001", "", "AS", "G", "", "Error: Account Description empty!"},
        {"1100", "Cash", "AS", "D", "", "Parent A/C Error: Must be input for Detail A/C!"},
        {"1100", "Cash", "AS", "D", "1000", ""},
        {"1200", "Bank", "AS", "D", "1100", "Parent A/C Error: Not found"}, // a detail parent
        {"1300", "Self", "AS", "G", "1300", "Parent A/C Error: cannot equal to A/C No.!"},
        {"3000", "Control", "XX", "D", "", ""}, // a control account is always a group account
    };
    for (const Case &c : cases) {
        m_s.boxes->clear();
        auto host = openHost(doInsert, QStringLiteral("1=0"));
        Tfrm_accdtl *f = form(host.get());
        QVERIFY(f);
        QCOMPARE(host->windowTitle(), QStringLiteral("Account  Maintenance "));
        // A new record starts with type AS and level D, both set by the dataset.
        QVERIFY(radio(f->RadioTypeID, QStringLiteral("AS"))->isChecked()); // the dataset's defaults
        QVERIFY(radio(f->RadioLevelNo, QStringLiteral("D"))->isChecked());
        type_into(f->EditAccountNo, c.account);
        if (!c.description.isEmpty())
            type_into(f->EditDescription, c.description);
        radio(f->RadioTypeID, c.type)->click();
        radio(f->RadioLevelNo, c.level)->click();
        if (!c.parent.isEmpty())
            type_into(f->EditParentAccount, c.parent);
        host->btn_ok->click();
        // Each case expects exactly its one message, or no message at all when it should save.
        QCOMPARE(errors_shown(*m_s.boxes), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            // A refused case leaves no row with that number and description.
            QCOMPARE(m_s.scalar(
                         QStringLiteral("select count(*) from accm where accountno='%1' and description='%2'")
                             .arg(c.account, c.description)),
                     QStringLiteral("0"));
            // A refused form stays open and is closed by hand before the next case.
            f->FormClose();
        }
    }
    // Each row joins number, type, level, parent ('-' when null), currency and status; only the
    // three accepted accounts exist here, since the tests that add 2000 and 5000 run later.
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select list(accountno || typeid || levelno || coalesce(parentaccount, '-') || "
                 "currencyid || status, ',') from (select * from accm order by accountno)")),
             QStringLiteral("1000ASG-RMBO,1100ASD1000RMBO,3000XXG-RMBO"));
}

void tst_accdtl::savingADetailAccountTwice_leavesTheSameCodeRows()
{
    // update or insert ... matching does not fail when account 2000 already exists.
    m_s.exec(QStringLiteral(
        "update or insert into accm (accountno, description, typeid, levelno, status, currencyid) "
        "values ('2000', 'Liabilities', 'LI', 'G', 'O', 'RMB') matching (accountno)"));
    m_s.exec(
        QStringLiteral("insert into accm (accountno, description, typeid, levelno, parentaccount, status, "
                       "currencyid) values ('2100', 'Payables', 'LI', 'D', '2000', 'O', 'RMB')"));
    m_s.exec(QStringLiteral("insert into aarefm (accountno, ano, firststaff, laststaff, firstupdate) values "
                            "('2100', 'A1', 'WANG', 'WANG', '2025-01-02 10:00:00')"));
    m_s.exec(QStringLiteral("insert into aarefm (accountno, ano, firststaff, laststaff, firstupdate) values "
                            "('2000', 'A2', 'WANG', 'WANG', '2025-01-02 10:00:00')"));
    const QString detailBefore = codeRows(QStringLiteral("2100"));
    const QString groupBefore = codeRows(QStringLiteral("2000"));
    QVERIFY(detailBefore.startsWith(QLatin1String("A1:WANG:WANG")));

    // Two rounds: the description changes each time, while the code rows and their stamps stay
    // exactly as they were before.
    for (int round = 0; round < 2; ++round) {
        auto host = openHost(doEdit, QStringLiteral("ACCOUNTNO='2100'"));
        Tfrm_accdtl *f = form(host.get());
        QCOMPARE(f->ListANO->count(), 1);
        QCOMPARE(f->ListANO->item(0)->text(), QStringLiteral("A1;Sales"));
        // Two entries, because A9 has status 'X'.
        QCOMPARE(f->ComboANO->count(), 2); // the active codes only
        QVERIFY(!f->GroupAnalysis->isVisible());
        type_into(f->EditDescription, QStringLiteral("Payables %1").arg(round));
        host->btn_ok->click();
        QCOMPARE(m_s.scalar(QStringLiteral("select description from accm where accountno='2100'")),
                 QStringLiteral("Payables %1").arg(round));
        QCOMPARE(codeRows(QStringLiteral("2100")), detailBefore);
    }
    // a group account's codes are left as they are
    auto group = openHost(doEdit, QStringLiteral("ACCOUNTNO='2000'"));
    // The code list of a group account is emptied, yet saving leaves its stored codes in place.
    form(group.get())->ListANO->clear();
    group->btn_ok->click();
    QCOMPARE(codeRows(QStringLiteral("2000")), groupBefore);

    // a code added and one removed in the list: the added one is the user's, the other goes
    auto host = openHost(doEdit, QStringLiteral("ACCOUNTNO='2100'"));
    Tfrm_accdtl *f = form(host.get());
    f->ComboANO->setCurrentIndex(f->ComboANO->findText(QStringLiteral("A2")));
    // Choosing A2 in the combo fills in its description from acodem.
    QCOMPARE(f->EditANODescription->text(), QStringLiteral("Admin"));
    f->btn_newClick();
    // Adding A2 a second time leaves the count at 2.
    f->btn_newClick(); // listed once
    QCOMPARE(f->ListANO->count(), 2);
    // Removing the first row, the A1 line loaded with the account, leaves only A2, as the final
    // check shows.
    f->ListANO->setCurrentRow(0);
    f->btn_delClick();
    host->btn_ok->click();
    // A1 is deleted, and A2 is inserted with SUPERVISOR as both first and last staff.
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select list(ano || firststaff || laststaff) from aarefm where accountno='2100'")),
             QStringLiteral("A2SUPERVISORSUPERVISOR"));
}

void tst_accdtl::deletingAnAccount_removesItsCodes()
{
    m_s.exec(QStringLiteral(
        "update or insert into accm (accountno, description, typeid, levelno, status, currencyid) "
        "values ('5000', 'Expenses', 'EX', 'G', 'O', 'RMB') matching (accountno)"));
    m_s.exec(
        QStringLiteral("insert into accm (accountno, description, typeid, levelno, parentaccount, status, "
                       "currencyid) values ('5100', 'Rent', 'EX', 'D', '5000', 'O', 'RMB')"));
    m_s.exec(QStringLiteral(
        "insert into aarefm (accountno, ano, firststaff, laststaff) values ('5100', 'A1', 'WANG', "
        "'WANG')"));
    // The host is built without being shown; RunEditCommand runs the delete and returns Accepted.
    auto host = std::make_unique<Tfrm_zdtl>();
    host->ChildProgramID = QStringLiteral("ACCDTL");
    host->Command = doDel;
    host->KeyFieldName = QStringLiteral("ACCOUNTNO");
    host->MasterFilter = QStringLiteral("ACCOUNTNO='5100'");
    host->EmbedChildForm();
    QCOMPARE(host->RunEditCommand(), int(QDialog::Accepted));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from accm where accountno='5100'")),
             QStringLiteral("0"));
    // Deleting the account also removed its analysis code row.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from aarefm where accountno='5100'")),
             QStringLiteral("0"));
}

QTEST_MAIN(tst_accdtl)
#include "tst_accdtl.moc"
