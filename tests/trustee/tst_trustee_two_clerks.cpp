// Two trustee clerks on one document. The same other-transaction voucher or MPF header is open at the
// screen and at another workstation; the other workstation saves first. The screen's save then stores
// nothing, tells the clerk why and keeps what was typed; reopened, it saves over the other clerk's version.
// A voucher's total is the sum of its lines whatever was refused or stored.

#include "dataaccess/client/request_errors.h"
#include "trustee_fixture.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwedits.h"
#include "trustee/jobcase_rules.h"
#include "trustee/mpf.h"
#include "trustee/mpf_rules.h"
#include "trustee/othertran.h"
#include "trustee/othertran_rules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString kVoucher = QStringLiteral("TWO1");
const QString kScheme = QStringLiteral("TWOM1");

// What the database holds of the voucher: description, total and the lines in order.
const QString kVoucherStored = QStringLiteral(
    "select coalesce(h.remark, '') || '|' || cast(h.amount as numeric(18,2)) || '|' || coalesce((select "
    "list(iseq || ':' || trim(caseno) || '=' || cast(amount as numeric(18,2)), ',') from (select * from "
    "othertranl l where l.keyno=h.keyno order by iseq)), '') from othertranh h where h.keyno='TWO1'");
// The voucher's total less the sum of its lines, in cents.
const QString kVoucherOff = QStringLiteral(
    "select cast(h.amount as numeric(18,2)) - cast(coalesce((select sum(amount) from othertranl l where "
    "l.keyno=h.keyno), 0) as numeric(18,2)) from othertranh h where h.keyno='TWO1'");
// What the database holds of the MPF header: the case and the scheme lines in order.
const QString kSchemeStored = QStringLiteral(
    "select h.caseno || '|' || h.courtno || '|' || coalesce((select list(iseq || ':' || trim(bankname) || "
    "'=' || schemename, ',') from (select * from mpfl l where l.keyno=h.keyno order by iseq)), '') from mpfh "
    "h where h.keyno='TWOM1'");

} // namespace

class tst_trustee_two_clerks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void voucherSavedElsewhere_screenStoresNothing_data();
    void voucherSavedElsewhere_screenStoresNothing();
    void schemeSavedElsewhere_screenStoresNothing_data();
    void schemeSavedElsewhere_screenStoresNothing();
    void newVouchersAtOnce_eachItsOwnNumbers();
    void newSchemesOfOneCaseAtOnce_secondTold();
    void saveRefusals_wordedAgainInEnglish();

private:
    // The other workstation: its own connection to the same server and its own datasets of the document.
    std::unique_ptr<TDocumentSession> otherClerk(const TDocumentDefinition &definition);
    QString q(const QString &sql) const { return m_s.scalar(sql); }
    // The screen's save is refused with the message of a record changed elsewhere; the screen stays.
    void refusedAtTheScreen(Tfrm_trusteedocument *f);

    ScreenSession m_s;
    std::unique_ptr<TdbOClientConnection> m_other;
    std::unique_ptr<QObject> m_otherDatasets;
};

void tst_trustee_two_clerks::init()
{
    QVERIFY(m_s.start());
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    const TrusteeRows rows{m_s};
    rows.standard();
    rows.jobCase(QStringLiteral("TJ4"), QStringLiteral("104/2020"), QStringLiteral("HCB104/2020"),
                 QStringLiteral("DELTA CLIENT"));
    m_other = std::make_unique<TdbOClientConnection>();
    m_other->Server = dm_master1->client_connection->Server;
    m_other->Port = dm_master1->client_connection->Port;
    m_other->ConnectionKey = dm_master1->client_connection->ConnectionKey;
    m_other->SessionToken = dm_master1->client_connection->SessionToken; // the test's clerk at another desk
}

void tst_trustee_two_clerks::cleanup()
{
    m_otherDatasets.reset();
    m_other.reset();
    m_s.stop<Tfrm_trusteedocument>();
}

std::unique_ptr<TDocumentSession> tst_trustee_two_clerks::otherClerk(const TDocumentDefinition &definition)
{
    m_otherDatasets = std::make_unique<QObject>();
    QList<TdbOClientDataset *> datasets;
    for (const TDocumentTable *table : {&definition.HeaderTable, &definition.LineTable})
        datasets << create_table_dataset(m_otherDatasets.get(), table->Dataset, m_other.get());
    wire_module_datasets(datasets, dm_master1->cds_query->OnDataDone);
    return std::make_unique<TDocumentSession>(definition, datasets.at(0), datasets.at(1));
}

void tst_trustee_two_clerks::refusedAtTheScreen(Tfrm_trusteedocument *f)
{
    // The refusal is in the screen's English; the program as a whole spoke the session's Chinese while the
    // save waited for the server.
    dm_master1->LanguageID = QStringLiteral("C");
    QCOMPARE(languages_while([&] { m_s.save(f); }), QSet<QString>{QStringLiteral("C")});
    QCOMPARE(m_s.boxes->last_text(), row_changed_message_english());
    QVERIFY(f->isVisible());
    QCOMPARE(f->ds_qxh->State(), TDataSetState::dsEdit);
}

// What each clerk does to the voucher of lines 1 (101/2020, 40) and 2 (102/2020, 30).
void tst_trustee_two_clerks::voucherSavedElsewhere_screenStoresNothing_data()
{
    QTest::addColumn<QString>("elsewhere"); // "line1", "line2", "new" (103/2020), "delete2", "header"
    QTest::addColumn<QString>("here");      // as elsewhere; "new" adds 104/2020, "newsame" 103/2020
    QTest::newRow("the same line") << "line1"
                                   << "line1";
    QTest::newRow("different lines") << "line1"
                                     << "line2";
    QTest::newRow("a line added on both") << "new"
                                          << "new";
    QTest::newRow("the same case added on both") << "new"
                                                 << "newsame";
    QTest::newRow("a line deleted there, changed here") << "delete2"
                                                        << "line2";
    QTest::newRow("the description there, a line deleted here") << "header"
                                                                << "delete2";
    QTest::newRow("a line there, the description here") << "line2"
                                                        << "header";
}

void tst_trustee_two_clerks::voucherSavedElsewhere_screenStoresNothing()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, here);
    m_s.exec(QStringLiteral("insert into OTHERTRANH (KEYNO, PREFIXID, TRANNO, VTYPE, AMOUNT, REMARK, STATUS) "
                            "values ('TWO1', 'ST', 'ST9901010001', 'Release Charge', 0, 'opened', 'O')"));
    for (const char *values : {"('TWO1', 1, '101/2020', 'HCB101/2020', 'TJ1', 100, 100, 40, 'ST1')",
                               "('TWO1', 2, '102/2020', 'HCB102/2020', 'TJ2', 100, 100, 30, 'ST2')"})
        m_s.exec(QStringLiteral("insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, JOBCASEKEYNO, BALAMT, "
                                "ACCAMT, AMOUNT, PAYMENTNO) values ")
                 + QString::fromLatin1(values));
    QCOMPARE(q(kVoucherStored), QStringLiteral("opened|70.00|1:101/2020=40.00,2:102/2020=30.00"));

    // Both open the voucher.
    QPointer<Tfrm_othertran> f = open_screen<Tfrm_othertran>(Tfrm_zsimple::omEdit, kVoucher);
    std::unique_ptr<TDocumentSession> other = otherClerk(othertran_document());
    QVERIFY(other);
    other->Open(TDocumentSession::omEdit, kVoucher);

    // The other workstation saves first.
    if (elsewhere == QLatin1String("header")) {
        other->SetHeader(QStringLiteral("REMARK"), QStringLiteral("elsewhere"));
    } else if (elsewhere == QLatin1String("new")) {
        other->NewLine();
        othertran_take_case(*other, find_jobcase(TJobCaseKey::CaseNo, QStringLiteral("103/2020")));
        other->SetLine(QStringLiteral("AMOUNT"), 5.0);
        other->ConfirmLine();
    } else {
        QVERIFY(other->Lines().Locate(QStringLiteral("ISEQ"), elsewhere.right(1).toInt()));
        if (elsewhere.startsWith(QLatin1String("delete"))) {
            other->DeleteLine();
        } else {
            other->EditLine();
            other->SetLine(QStringLiteral("AMOUNT"), 25.0);
            other->ConfirmLine();
        }
    }
    other->Save();
    const QString stored = q(kVoucherStored);
    QVERIFY(stored != QStringLiteral("opened|70.00|1:101/2020=40.00,2:102/2020=30.00"));
    QCOMPARE(q(kVoucherOff).toDouble(), 0.0);

    // The clerk at the screen makes a change of its own and saves.
    m_s.boxes->clear();
    if (here == QLatin1String("header")) {
        type_into(f->editREMARKH, QStringLiteral("here"));
    } else if (here.startsWith(QLatin1String("new"))) {
        // a case of its own, or the one the other clerk has just added
        click(f->btn_detailnew);
        f->editCaseNo->setFocus();
        type_into(f->editCaseNo,
                  here == QLatin1String("new") ? QStringLiteral("104/2020") : QStringLiteral("103/2020"));
        type_into(f->editLAMOUNT, QStringLiteral("7"));
        click(f->btn_detailok);
    } else {
        QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), here.right(1).toInt()));
        if (here.startsWith(QLatin1String("delete"))) {
            click(f->btn_detaildel);
        } else {
            click(f->btn_detailedit);
            type_into(f->editLAMOUNT, QStringLiteral("10"));
            click(f->btn_detailok);
        }
    }
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    const double typedTotal = f->editAMOUNT->value();
    refusedAtTheScreen(f);
    // nothing of it stored, the total still its lines' sum; the typing kept on the screen
    QCOMPARE(q(kVoucherStored), stored);
    QCOMPARE(q(kVoucherOff).toDouble(), 0.0);
    QCOMPARE(f->editAMOUNT->value(), typedTotal);
    // a second try is refused the same way
    refusedAtTheScreen(f);
    QCOMPARE(q(kVoucherStored), stored);

    // Closed and reopened, the screen shows the other clerk's version and saves over it.
    click(f->btn_exit);
    QVERIFY(f.isNull() || !f->isVisible());
    delete f.data();
    f = open_screen<Tfrm_othertran>(Tfrm_zsimple::omEdit, kVoucher);
    QCOMPARE(f->editREMARKH->text(), stored.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(f->editAMOUNT->value(), stored.section(QLatin1Char('|'), 1, 1).toDouble());
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), 1));
    click(f->btn_detailedit);
    type_into(f->editLAMOUNT, QStringLiteral("12.5"));
    click(f->btn_detailok);
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    // the other clerk's version with the screen's new amount on line 1; the total follows the lines
    const auto withoutTotal = [](const QString &voucher) {
        return voucher.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
               + voucher.section(QLatin1Char('|'), 2);
    };
    QString expected = withoutTotal(stored);
    expected.replace(QRegularExpression(QStringLiteral("1:101/2020=[0-9.]+")),
                     QStringLiteral("1:101/2020=12.50"));
    QCOMPARE(withoutTotal(q(kVoucherStored)), expected);
    QCOMPARE(q(kVoucherOff).toDouble(), 0.0);
}

// What each clerk does to the MPF header of case 101/2020 with scheme lines 1 (bank A) and 2 (bank B).
void tst_trustee_two_clerks::schemeSavedElsewhere_screenStoresNothing_data()
{
    QTest::addColumn<QString>("elsewhere"); // "line1", "line2", "new", "delete2", "case"
    QTest::addColumn<QString>("here");
    QTest::newRow("the same line") << "line1"
                                   << "line1";
    QTest::newRow("different lines") << "line1"
                                     << "line2";
    QTest::newRow("a line added on both") << "new"
                                          << "new";
    QTest::newRow("a line deleted there, changed here") << "delete2"
                                                        << "line2";
    QTest::newRow("the case there, a line here") << "case"
                                                 << "line1";
}

void tst_trustee_two_clerks::schemeSavedElsewhere_screenStoresNothing()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, here);
    m_s.exec(QStringLiteral("insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) values "
                            "('TWOM1', '101/2020', 'HCB101/2020', 'ALPHA CLIENT', 'O')"));
    for (const char *values :
         {"(1, 'TWOM1', 'TEST BANK A', 'Plan A', 'O')", "(2, 'TWOM1', 'TEST BANK B', 'Plan B', 'O')"})
        m_s.exec(QStringLiteral("insert into MPFL (ISEQ, KEYNO, BANKNAME, SCHEMENAME, STATUS) values ")
                 + QString::fromLatin1(values));
    const QString opened = QStringLiteral("101/2020|HCB101/2020|1:TEST BANK A=Plan A,2:TEST BANK B=Plan B");
    QCOMPARE(q(kSchemeStored), opened);

    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, kScheme);
    std::unique_ptr<TDocumentSession> other = otherClerk(mpf_document());
    QVERIFY(other);
    other->Open(TDocumentSession::omEdit, kScheme);

    if (elsewhere == QLatin1String("case")) {
        other->SetHeader(QStringLiteral("CASENO"), QStringLiteral("102/2020"));
        other->SetHeader(QStringLiteral("COURTNO"), QStringLiteral("HCB102/2020"));
        other->SetHeader(QStringLiteral("CLIENTNAME"), QStringLiteral("BETA CLIENT"));
    } else if (elsewhere == QLatin1String("new")) {
        other->NewLine();
        other->SetLine(QStringLiteral("BANKNAME"), QStringLiteral("TEST BANK A"));
        other->SetLine(QStringLiteral("SCHEMENAME"), QStringLiteral("Plan There"));
        other->ConfirmLine();
    } else {
        QVERIFY(other->Lines().Locate(QStringLiteral("ISEQ"), elsewhere.right(1).toInt()));
        if (elsewhere.startsWith(QLatin1String("delete"))) {
            other->DeleteLine();
        } else {
            other->EditLine();
            other->SetLine(QStringLiteral("SCHEMENAME"), QStringLiteral("Plan There"));
            other->ConfirmLine();
        }
    }
    other->Save();
    const QString stored = q(kSchemeStored);
    QVERIFY(stored != opened);

    m_s.boxes->clear();
    if (here == QLatin1String("new")) {
        click(f->btn_detailnew);
        f->ComboBoxBANKNAME->setCurrentIndex(f->ComboBoxBANKNAME->findText(QStringLiteral("TEST BANK B")));
        type_into(f->editSCHEMENAME, QStringLiteral("Plan Here"));
        click(f->btn_detailok);
    } else {
        QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), here.right(1).toInt()));
        click(f->btn_detailedit);
        type_into(f->editSCHEMENAME, QStringLiteral("Plan Here"));
        click(f->btn_detailok);
    }
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    refusedAtTheScreen(f);
    QCOMPARE(q(kSchemeStored), stored);
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("SCHEMENAME"), QStringLiteral("Plan Here")));
    // one header per case still
    QCOMPARE(q(QStringLiteral("select count(*) from mpfh")), QStringLiteral("1"));

    // Closed and reopened, the screen shows the other clerk's version and saves over it.
    click(f->btn_exit);
    delete f.data();
    f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omEdit, kScheme);
    QCOMPARE(f->editCaseNo->text(), stored.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(f->ds_qxl->RecordCount(), stored.section(QLatin1Char('|'), 2).split(QLatin1Char(',')).size());
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), 1));
    click(f->btn_detailedit);
    type_into(f->editSCHEMENAME, QStringLiteral("Plan Again"));
    click(f->btn_detailok);
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    QString expected = stored;
    expected.replace(QRegularExpression(QStringLiteral("1:TEST BANK A=[^,]+")),
                     QStringLiteral("1:TEST BANK A=Plan Again"));
    QCOMPARE(q(kSchemeStored), expected);
}

// Two clerks type a new voucher each for the same case and save one after the other: both are stored,
// each with a number and payment numbers of its own and its lines' sum as total.
void tst_trustee_two_clerks::newVouchersAtOnce_eachItsOwnNumbers()
{
    QPointer<Tfrm_othertran> f = open_screen<Tfrm_othertran>(Tfrm_zsimple::omNew);
    f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(QStringLiteral("Release Charge")));
    click(f->btn_detailnew);
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, QStringLiteral("101/2020"));
    type_into(f->editLAMOUNT, QStringLiteral("10"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    const QString screenKey = f->ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString();

    std::unique_ptr<TDocumentSession> other = otherClerk(othertran_document());
    QVERIFY(other);
    other->Open(TDocumentSession::omNew);
    other->SetHeader(QStringLiteral("VTYPE"), QStringLiteral("Release Charge"));
    for (const auto &[caseNo, amount] : {std::pair{"101/2020", 20.0}, std::pair{"102/2020", 2.5}}) {
        other->NewLine();
        othertran_take_case(*other, find_jobcase(TJobCaseKey::CaseNo, QString::fromLatin1(caseNo)));
        other->SetLine(QStringLiteral("AMOUNT"), amount);
        other->ConfirmLine();
    }
    const QString otherKey = other->HeaderTrimmed(QStringLiteral("KEYNO"));
    QVERIFY(otherKey != screenKey);
    other->Save();
    m_s.save(f);
    QVERIFY2(m_s.boxes->last_text().startsWith(QLatin1String("OtherTran completed, Trans No: ST")),
             qPrintable(m_s.boxes->last_text()));

    const QString totals = QStringLiteral(
        "select h.tranno || '|' || cast(h.amount as numeric(18,2)) || '|' || cast((select sum(amount) from "
        "othertranl l where l.keyno=h.keyno) as numeric(18,2)) from othertranh h where h.keyno='%1'");
    const QString screenVoucher = q(totals.arg(screenKey));
    const QString otherVoucher = q(totals.arg(otherKey));
    QCOMPARE(screenVoucher.section(QLatin1Char('|'), 1), QStringLiteral("10.00|10.00"));
    QCOMPARE(otherVoucher.section(QLatin1Char('|'), 1), QStringLiteral("22.50|22.50"));
    QVERIFY2(!screenVoucher.section(QLatin1Char('|'), 0, 0).isEmpty()
                 && screenVoucher.section(QLatin1Char('|'), 0, 0)
                        != otherVoucher.section(QLatin1Char('|'), 0, 0),
             qPrintable(screenVoucher + QLatin1Char(' ') + otherVoucher));
    QCOMPARE(q(QStringLiteral("select count(distinct paymentno) || '/' || count(*) from othertranl where "
                              "keyno in ('%1', '%2')")
                   .arg(screenKey, otherKey)),
             QStringLiteral("3/3"));
}

// Two clerks type a new MPF header for the same case; the other workstation's is stored after the screen
// checked the case and before its own is: the database keeps one header per case, and the clerk is told
// the case is taken, not what the database said. The trigger stands in for the other workstation: it stores
// that header in the screen's save, just ahead of the screen's own.
void tst_trustee_two_clerks::newSchemesOfOneCaseAtOnce_secondTold()
{
    // (made by the database's owner: no workstation may change the schema)
    QCOMPARE(m_s.owner(QStringLiteral(
                 "create trigger TST_MPFH_ELSEWHERE for MPFH active before insert position 0 as begin "
                 "if (new.keyno <> 'ELSEWHERE' and new.caseno = '104/2020') then "
                 "insert into MPFH (KEYNO, CASENO, COURTNO, CLIENTNAME, STATUS) "
                 "values ('ELSEWHERE', new.caseno, new.courtno, 'DELTA CLIENT', 'O'); end")),
             QString());
    QPointer<Tfrm_mpf> f = open_screen<Tfrm_mpf>(Tfrm_zsimple::omNew);
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, QStringLiteral("104/2020"));
    QCOMPARE(f->editCOURTNO->text(), QStringLiteral("HCB104/2020"));
    click(f->btn_detailnew);
    f->ComboBoxBANKNAME->setCurrentIndex(f->ComboBoxBANKNAME->findText(QStringLiteral("TEST BANK A")));
    type_into(f->editSCHEMENAME, QStringLiteral("Plan Here"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    const QString key = f->ds_qxh->FieldByName(QStringLiteral("KEYNO"))->asString();

    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Case No. has been used !"));
    QVERIFY(f->isVisible());
    QCOMPARE(q(QStringLiteral("select count(*) from mpfl where keyno='%1'").arg(key)), QStringLiteral("0"));
    QCOMPARE(q(QStringLiteral("select count(*) from mpfh where keyno='%1'").arg(key)), QStringLiteral("0"));
}

void tst_trustee_two_clerks::saveRefusals_wordedAgainInEnglish()
{
    // what a save raised in the session's Chinese, as the trustee screens then show it
    dm_master1->LanguageID = QStringLiteral("C");
    const QString number = QStringLiteral("ST2612160001");
    const struct
    {
        QString raised, number, shown;
    } cases[] = {
        {row_changed_message(), QString(), row_changed_message_english()},
        {number_taken_message(number), number, number_taken_message(number, QStringLiteral("E"))},
        // another number than the document's, and any other refusal, stay as they came
        {number_taken_message(number), QStringLiteral("ST1"), number_taken_message(number)},
        {QStringLiteral("Error: 500, Msg: lost"), number, QStringLiteral("Error: 500, Msg: lost")},
    };
    for (const auto &c : cases)
        QCOMPARE(english_save_refusal(c.raised, c.number), c.shown);
}

QTEST_MAIN(tst_trustee_two_clerks)
#include "tst_trustee_two_clerks.moc"
