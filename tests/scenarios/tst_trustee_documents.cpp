// A trustee clerk's morning through the screens: a new letter receiver, the MPF scheme lines of a case
// found by its HCB number naming that receiver, a dividend voucher paying two cases, the voucher corrected
// (one case taken off, another put on), and the receiver retired: old scheme lines still show it, new ones
// can no longer name it.

#include "shell/edit_host_fixture.h"
#include "support/screen_fixture.h"

#include "dataaccess/routines/rvglobal.h"
#include "framework/kwedits.h"
#include "trustee/mpf.h"
#include "trustee/mpfbank.h"
#include "trustee/othertran.h"
#include "trustee/register_trustee_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

// One five-stage scenario. Each test starts a fresh session, whose init adds three open cases and
// a payee type that the voucher stages refer to by HCB number and by VID.
class tst_trustee_documents : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiver_schemeLines_voucher_correction_retiredReceiver();

private:
    QString q(const QString &sql) const { return m_s.scalar(sql); }
    void voucherLine(Tfrm_othertran *f, const QString &courtNo, const QString &amount, const QString &payTo);
    ScreenSession m_s;
};

// The three cases differ only in key, HCB number, case number and client name. The SCP payee type
// is what voucherLine types as pay-to, and step 4 shows it stored as its description.
void tst_trustee_documents::init()
{
    QVERIFY(m_s.start());
    register_trustee_forms();
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    for (const char *values : {"('SC1', 'HCB501/2021', '501/2021', 'FIRST ESTATE', 'O')",
                               "('SC2', 'HCB502/2021', '502/2021', 'SECOND ESTATE', 'O')",
                               "('SC3', 'HCB503/2021', '503/2021', 'THIRD ESTATE', 'O')"})
        m_s.exec(QStringLiteral("insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS) values ")
                 + QString::fromLatin1(values));
    m_s.exec(
        QStringLiteral("insert into OTHERTRANTYPE (ISEQ, VID, VDESC) values (81, 'SCP', 'Scenario Payee')"));
}

void tst_trustee_documents::cleanup()
{
    m_s.stop<QWidget>();
}

void tst_trustee_documents::voucherLine(Tfrm_othertran *f, const QString &courtNo, const QString &amount,
                                        const QString &payTo)
{
    click(f->btn_detailnew);
    // The court number field gets focus before its text is typed, in the order a user would enter
    // it.
    f->editCOURTNO->setFocus();
    type_into(f->editCOURTNO, courtNo); // the case and its client come with the HCB number
    type_into(f->editLAMOUNT, amount);
    type_into(f->editPAYTOID, payTo);
    click(f->btn_detailok);
    // A detail panel that is still shown means the line was refused; the failure then reports the
    // last message box's text.
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
}

void tst_trustee_documents::receiver_schemeLines_voucher_correction_retiredReceiver()
{
    // 1. a new receiver
    {
        // The filter "1=2" matches no rows, so the insert starts from an empty set; BANKNAME is
        // the key field.
        auto host = open_edit_host(QStringLiteral("MPFBANK"), doInsert, QStringLiteral("1=2"),
                                   QStringLiteral("BANKNAME"));
        auto *form = qobject_cast<Tfrm_mpfbank *>(host->ChildForm());
        QVERIFY(form);
        type_into(form->EditBANKNAME, QStringLiteral("SCENARIO TRUSTEE BANK"));
        type_into(form->EditADDRESS1, QStringLiteral("5 Scenario Road"));
        type_into(form->EditCONTACT, QStringLiteral("Mr Scene"));
        host->btn_ok->click();
        // An empty list means no error or warning box was shown, so the save went through.
        QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    }

    // 2. the scheme lines of the second case, found by its HCB number
    QPointer<Tfrm_mpf> mpf = open_screen<Tfrm_mpf>(Tfrm_zsimple::omNew);
    mpf->editCOURTNO->setFocus();
    type_into(mpf->editCOURTNO, QStringLiteral("HCB502/2021"));
    // Typing the HCB number filled in the case number, which proves the case lookup ran.
    QCOMPARE(mpf->editCaseNo->text(), QStringLiteral("502/2021"));
    click(mpf->btn_detailnew);
    // The receiver saved in step 1 is offered in the bank combo and is chosen by its name.
    mpf->ComboBoxBANKNAME->setCurrentIndex(
        mpf->ComboBoxBANKNAME->findText(QStringLiteral("SCENARIO TRUSTEE BANK")));
    type_into(mpf->editSCHEMENAME, QStringLiteral("Master Trust"));
    type_into(mpf->editYOURREF, QStringLiteral("REF-1"));
    click(mpf->btn_detailok);
    const QString mpfKey = m_s.save(mpf);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("New Completed!"));
    // Joins header and line: the client name comes from the case, and the address and contact were
    // copied from the receiver into the scheme line.
    QCOMPARE(
        q(QStringLiteral("select h.clientname || '|' || l.bankname || '|' || l.address1 || '|' || l.contact "
                         "|| '|' || l.yourref from mpfh h join mpfl l on l.keyno=h.keyno where h.keyno='%1'")
              .arg(mpfKey)),
        QStringLiteral("SECOND ESTATE|SCENARIO TRUSTEE BANK|5 Scenario Road|Mr Scene|REF-1"));

    // 3. a dividend paid to two cases
    QPointer<Tfrm_othertran> voucher = open_screen<Tfrm_othertran>(Tfrm_zsimple::omNew);
    voucher->ComboBoxVTYPE->setCurrentIndex(
        voucher->ComboBoxVTYPE->findText(QStringLiteral("1st Dividend Paid")));
    voucherLine(voucher, QStringLiteral("HCB501/2021"), QStringLiteral("60"), QStringLiteral("SCP"));
    voucherLine(voucher, QStringLiteral("HCB502/2021"), QStringLiteral("40.5"), QStringLiteral("SCP"));
    const QString voucherKey = m_s.save(voucher);
    const QString number =
        q(QStringLiteral("select tranno from othertranh where keyno='%1'").arg(voucherKey));
    // The completion message carries the transaction number that was stored with the header.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("OtherTran completed, Trans No: ") + number);
    // The header amount is the sum of the lines: 60 + 40.5 = 100.5.
    QCOMPARE(q(QStringLiteral("select amount from othertranh where keyno='%1'").arg(voucherKey)).toDouble(),
             100.5);

    // 4. corrected: the first case comes off, the third goes on
    voucher = open_screen<Tfrm_othertran>(Tfrm_zsimple::omEdit, voucherKey);
    // Moves the line dataset onto the 501/2021 row, so the delete button removes that line.
    QVERIFY(voucher->ds_qxl->Locate(QStringLiteral("CASENO"), QStringLiteral("501/2021")));
    click(voucher->btn_detaildel);
    voucherLine(voucher, QStringLiteral("HCB503/2021"), QStringLiteral("10"), QStringLiteral("SCP"));
    m_s.save(voucher);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    // Ordered by case number with amounts cast to two decimals; pay-to holds the payee type's
    // description, not the SCP code typed.
    QCOMPARE(
        q(QStringLiteral("select list(trim(caseno) || '=' || cast(amount as numeric(18,2)) || '=' || payto, "
                         "',') from (select * from othertranl where keyno='%1' order by caseno)")
              .arg(voucherKey)),
        QStringLiteral("502/2021=40.50=Scenario Payee,503/2021=10.00=Scenario Payee"));
    // The header total is recomputed to 40.5 + 10 = 50.5, and the transaction number is the one
    // from the first save.
    QCOMPARE(q(QStringLiteral("select cast(amount as numeric(18,2)) || '|' || tranno from othertranh "
                              "where keyno='%1'")
                   .arg(voucherKey)),
             QStringLiteral("50.50|") + number);

    // 5. the receiver retired
    {
        auto host =
            open_edit_host(QStringLiteral("MPFBANK"), doEdit,
                           QStringLiteral("BANKNAME='SCENARIO TRUSTEE BANK'"), QStringLiteral("BANKNAME"));
        auto *form = qobject_cast<Tfrm_mpfbank *>(host->ChildForm());
        QVERIFY(form);
        // Toggles the receiver's status box from its state after step 1; the checks below show
        // that it is retired.
        form->CheckSTATUS->click();
        host->btn_ok->click();
        QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    }
    mpf = open_screen<Tfrm_mpf>(Tfrm_zsimple::omView, mpfKey);
    click(mpf->btn_DetailView);
    // A scheme line already stored still shows the retired receiver's name.
    QCOMPARE(mpf->ComboBoxBANKNAME->currentText(), QStringLiteral("SCENARIO TRUSTEE BANK"));
    mpf->btn_okClick();
    mpf = open_screen<Tfrm_mpf>(Tfrm_zsimple::omNew);
    // A new entry no longer offers the receiver: findText returns -1.
    QCOMPARE(mpf->ComboBoxBANKNAME->findText(QStringLiteral("SCENARIO TRUSTEE BANK")), -1);
}

QTEST_MAIN(tst_trustee_documents)
#include "tst_trustee_documents.moc"
