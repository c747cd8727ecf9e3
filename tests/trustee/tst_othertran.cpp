// The other-transaction vouchers through their screen against the server: the balance of a line's amount
// against its case, the pay-to entry the dividend types need, the duplicate case, the type list, the
// number drawn at the first save, the total the database keeps and a voucher stored in one request.

#include "trustee_fixture.h"

#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwedits.h"
#include "framework/zlst.h"
#include "trustee/othertran.h"
#include "trustee/register_trustee_forms.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

// Each test function runs between init and cleanup. So every one starts its own session, seeds the
// standard trustee rows, and leaves no form of this screen open for the next.
class tst_othertran : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineAmount_againstTheCaseBalance_data();
    void lineAmount_againstTheCaseBalance();
    void payTo_data();
    void payTo();
    void casePicker_takesTheCaseWithItsBalance();
    void lineRefusals_data();
    void lineRefusals();
    void duplicateCase_allowedAgainAfterItsLineIsDeleted();
    void voucherWithoutLines_getsANumber();
    void voucher_storedWithItsLinesAndTotal();
    void failedLine_storesNothingAndBurnsNoNumber();
    void editedVoucher_linesChangedAndTotalFollows();
    void typeList_lockedByLines_andDescriptionControl();
    void amountTakingTheFocus_isReplacedByWhatIsTyped();
    void pages_tabDownInTheirOrder();
    void program_reachedThroughTheList();

private:
    // Opens the screen in new mode. An empty type leaves the type list as the screen proposes it,
    // which the no-type refusals need. Otherwise the entry is chosen by its text; a text not in
    // the list makes findText return -1, which clears the selection.
    Tfrm_othertran *openNew(const QString &type);
    // A new line for the case typed (Enter looks it up), with amount and pay-to; accepted or refused
    // with the message returned (empty: accepted).
    QString addLine(Tfrm_othertran *f, const QString &caseNo, const QString &amount,
                    const QString &payTo = QString());
    QString q(const QString &sql) const { return m_s.scalar(sql); }

    // Holds the connection, the recorder of message boxes (boxes) and the save and refusal helpers
    // that every test uses.
    ScreenSession m_s;
};

void tst_othertran::init()
{
    // A failed start stops the test here, before any form is opened on a missing connection.
    QVERIFY(m_s.start());
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    // Seeds the standard trustee rows used by the tests. Case 101/2020 is checked below to come
    // with balance 100 and job-case key TJ1.
    TrusteeRows{m_s}.standard();
}

void tst_othertran::cleanup()
{
    // Closes any screen of this type still open, so a test that failed midway does not leave a
    // form behind for the next one.
    m_s.stop<Tfrm_othertran>();
}

Tfrm_othertran *tst_othertran::openNew(const QString &type)
{
    auto *f = open_screen<Tfrm_othertran>(Tfrm_zsimple::omNew);
    // Selecting the type before any line exists matters, because the tests below show the type
    // list locks once a line is open or kept.
    if (!type.isEmpty())
        f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(type));
    return f;
}

QString tst_othertran::addLine(Tfrm_othertran *f, const QString &caseNo, const QString &amount,
                               const QString &payTo)
{
    // Cleared so that last_text reports only what the new-line click raises, not a message left
    // over from an earlier line.
    m_s.boxes->clear();
    click(f->btn_detailnew);
    // If the detail panel did not open, the new-line click itself was refused (for example with no
    // type chosen). Its message is returned without typing anything.
    if (!f->DetailShown())
        return m_s.boxes->last_text();
    // Focus is set before typing so that the Enter sent with the case number runs the lookup on
    // the case field. The lookup fills the court number, client, job-case key and balances.
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, caseNo);
    // An empty amount or pay-to leaves whatever the lookup or the new line proposed in that field.
    if (!amount.isEmpty())
        type_into(f->editLAMOUNT, amount);
    if (!payTo.isEmpty())
        type_into(f->editPAYTOID, payTo);
    // Cleared again so that a message raised by the lookup is not mistaken for the reason OK was
    // refused.
    m_s.boxes->clear();
    click(f->btn_detailok);
    // A panel still shown after OK means the line was refused, and the last box holds the reason.
    // A closed panel means the line was accepted, reported as an empty string.
    return f->DetailShown() ? m_s.boxes->last_text() : QString();
}

void tst_othertran::lineAmount_againstTheCaseBalance_data()
{
    // Case 101/2020 comes with balance 100 and accepted amount 100. So 100 is the whole balance
    // and 100.01 is over it. -100 brings the accepted amount to 100-100=0 and is allowed, while
    // -100.01 would make it -0.01 and is refused. Zero is refused on its own.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("the whole balance") << "100"
                                       << "";
    QTest::newRow("a cent over the balance") << "100.01"
                                             << "Error: Amount is greater than Balance Avaliable amount !";
    QTest::newRow("a credit of what was received") << "-100"
                                                   << "";
    QTest::newRow("a cent beyond it") << "-100.01"
                                      << "Error: Amount+Acc Amt is less than 0 !";
    QTest::newRow("nothing") << "0"
                             << "Amount zero!";
}

void tst_othertran::lineAmount_againstTheCaseBalance()
{
    QFETCH(QString, amount);
    QFETCH(QString, message);
    // A QPointer reads as null if the form is destroyed, instead of dangling.
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Ad Valorem Fee"));
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), amount), message);
    // the case came with its balance, whatever the outcome
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BALAMT"))->asFloat(), 100.0);
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("ACCAMT"))->asFloat(), 100.0);
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("CLIENTNAME"))->asString(),
             QStringLiteral("ALPHA CLIENT"));
    // The lookup filled the line's case fields whether or not the amount was then accepted.
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("JOBCASEKEYNO"))->asString(), QStringLiteral("TJ1"));
    if (message.isEmpty()) {
        // With a single accepted line, the header total shown is that line's amount.
        QCOMPARE(f->editAMOUNT->value(), amount.toDouble());
        return;
    }
    // a refused line leaves its case free: rejected, the same case is kept on the next line
    click(f->btn_detailcancel);
    // The same case is accepted with 50 straight after the refusal. The header total is 50 alone,
    // since the refused amount was never kept.
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("50")), QString());
    QCOMPARE(f->editAMOUNT->value(), 50.0);
}

void tst_othertran::payTo_data()
{
    // Dividend-paid types refuse an empty pay-to, while the fee and income types accept one and
    // store PAYTO empty. A known id typed in lower case is stored upper-cased with its payee name
    // from the pay-to list. An unknown id is refused with the id named in the message.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payTo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored"); // PAYTO kept on the line
    QTest::newRow("dividend without pay-to") << "1st Dividend Paid"
                                             << ""
                                             << "Pay To is empty!"
                                             << "";
    QTest::newRow("other dividend without pay-to") << "Other Dividend Paid"
                                                   << ""
                                                   << "Pay To is empty!"
                                                   << "";
    QTest::newRow("dividend with pay-to") << "3rd Dividend Paid"
                                          << "tp2"
                                          << ""
                                          << "Test Payee Two";
    QTest::newRow("fee without pay-to") << "Ad Valorem Fee"
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("income without pay-to") << "Actual Dividend Income (1%)"
                                           << ""
                                           << ""
                                           << "";
    QTest::newRow("pay-to not in the list") << "1st Dividend Paid"
                                            << "NOBODY"
                                            << "Pay To [NOBODY] is not in the Pay To list!"
                                            << "";
}

void tst_othertran::payTo()
{
    QFETCH(QString, type);
    QFETCH(QString, payTo);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QPointer<Tfrm_othertran> f = openNew(type);
    // Case 102/2020 with amount 10 is within its balance, so only the pay-to check can refuse the
    // line.
    QCOMPARE(addLine(f, QStringLiteral("102/2020"), QStringLiteral("10"), payTo), message);
    if (message.isEmpty()) {
        QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("PAYTO"))->asString(), stored);
        // toUpper maps "tp2" to the stored "TP2". For rows without a pay-to, both sides are empty.
        QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("PAYTOID"))->asString(), payTo.toUpper());
    }
}

void tst_othertran::casePicker_takesTheCaseWithItsBalance()
{
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Ad Valorem Fee"));
    click(f->btn_detailnew);
    // The handler is registered before the case button is clicked, so it runs on the list as soon
    // as that list appears. It moves to 102/2020 and confirms it as if OK were pressed.
    when_shown<Tfrm_zlst>([](Tfrm_zlst *list) {
        QVERIFY(list->ds_master()->Locate(QStringLiteral("CASENO"), QStringLiteral("102/2020")));
        list->btn_okClick();
    });
    click(f->editCaseNoBtn);
    // Picking from the list fills the same fields as the Enter lookup: court number, client,
    // job-case key and balance.
    QCOMPARE(f->editCaseNo->text(), QStringLiteral("102/2020"));
    QCOMPARE(f->editCOURTNO->text(), QStringLiteral("HCB102/2020"));
    QCOMPARE(f->editCLIENTNAME->text(), QStringLiteral("BETA CLIENT"));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("JOBCASEKEYNO"))->asString(), QStringLiteral("TJ2"));
    QCOMPARE(f->editBALAMT->value(), 100.0);
    // 7 is within the balance of 100, so OK must close the panel. If it does not, the last box is
    // printed to say why.
    type_into(f->editLAMOUNT, QStringLiteral("7"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
}

void tst_othertran::lineRefusals_data()
{
    QTest::addColumn<QString>("caseNo");
    QTest::addColumn<bool>("lookUp");     // Enter pressed in the case number
    QTest::addColumn<QString>("courtNo"); // typed afterwards without Enter; "-" leaves it
    QTest::addColumn<QString>("message");
    // Shared by the three rows in which the case and court number typed at OK do not name one open
    // case together: an unknown case, a closed case, and the court number of a different case.
    const QString missing = QStringLiteral("Billing From Case No. or HCB No. is not exist!");
    // Looked up with Enter, an unknown case empties the line, so OK finds no case number at all
    // rather than a mismatch.
    QTest::newRow("unknown case looked up: the line is emptied") << "999/2020" << true << "-"
                                                                 << "Case No. empty!";
    QTest::newRow("unknown case typed") << "999/2020" << false << "HCB999/2020" << missing;
    QTest::newRow("closed case typed") << "109/2020" << false << "HCB109/2020" << missing;
    QTest::newRow("numbers of two cases") << "101/2020" << true << "HCB102/2020" << missing;
    QTest::newRow("no court number") << "101/2020" << true << ""
                                     << "Court No. empty!";
    QTest::newRow("no case") << "" << false << "-"
                             << "Case No. empty!";
}

void tst_othertran::lineRefusals()
{
    QFETCH(QString, caseNo);
    QFETCH(bool, lookUp);
    QFETCH(QString, courtNo);
    QFETCH(QString, message);
    // Release Charge needs no pay-to, so only the case and court checks can refuse these lines.
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Release Charge"));
    click(f->btn_detailnew);
    // Select-all and Delete clear the field, then the keys are typed without Enter. No lookup
    // runs, and a value left by an earlier lookup is replaced rather than appended to.
    const auto typeOnly = [](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    if (lookUp) {
        f->editCaseNo->setFocus();
        type_into(f->editCaseNo, caseNo);
    } else {
        typeOnly(f->editCaseNo, caseNo);
    }
    // The "-" marker keeps whatever the lookup left in the court number. An empty string clears
    // it, which gives the no-court-number row.
    if (courtNo != QLatin1String("-"))
        typeOnly(f->editCOURTNO, courtNo);
    type_into(f->editLAMOUNT, QStringLiteral("5"));
    m_s.refuseLine(f, message);
    // While the refused line is still open, it holds sequence number 1.
    QCOMPARE(f->LastSeq(), 1);
    // Reject gives the number back and leaves no line
    press(f, Qt::Key_Escape);
    QVERIFY(!f->DetailShown());
    // After the rejection the sequence drops back to 0 and the line dataset is empty, so the next
    // line would take number 1 again.
    QCOMPARE(f->LastSeq(), 0);
    QVERIFY(f->ds_qxl->IsEmpty());
}

void tst_othertran::duplicateCase_allowedAgainAfterItsLineIsDeleted()
{
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Payments by Bankrupt"));
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("40")), QString());
    QCOMPARE(addLine(f, QStringLiteral("102/2020"), QStringLiteral("30")), QString());
    // typed with blanks, it is still the same case
    QCOMPARE(addLine(f, QStringLiteral("101 / 2020"), QStringLiteral("20")),
             QStringLiteral("Error: Case No. is exist in detail !"));
    click(f->btn_detailcancel);
    // Only the two kept lines hold numbers; the refused and cancelled third line gave its number
    // back.
    QCOMPARE(f->LastSeq(), 2);

    // Locate makes the 101/2020 line current, so the delete button removes that line.
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("CASENO"), QStringLiteral("101/2020")));
    m_s.boxes->clear();
    click(f->btn_detaildel);
    // Delete asks for confirmation. The total then falls from 40+30=70 to 30, which shows the line
    // was removed.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Delete this detail?"));
    QCOMPARE(f->editAMOUNT->value(), 30.0);
    // a new line proposes the amount of the last line kept
    click(f->btn_detailnew);
    // The amount proposed on the new line is 30, the kept line's amount, not the 40 that was
    // deleted.
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 30.0);
    click(f->btn_detailcancel);
    // Once its line is deleted, 101/2020 is no longer a duplicate. The total becomes 30+25=55.
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("25")), QString());
    QCOMPARE(f->editAMOUNT->value(), 55.0);

    // save returns the key of the stored header, which the queries below use to find its rows.
    const QString key = m_s.save(f);
    // Only the kept lines are stored, listed by case: 101/2020 has the 25 it was re-entered with,
    // and the deleted 40 is gone.
    QCOMPARE(q(QStringLiteral("select list(trim(caseno) || '=' || cast(amount as numeric(18,2)), ',') from "
                              "(select caseno, amount from othertranl where keyno='%1' order by caseno)")
                   .arg(key)),
             QStringLiteral("101/2020=25.00,102/2020=30.00"));
    QCOMPARE(q(QStringLiteral("select amount from othertranh where keyno='%1'").arg(key)).toDouble(), 55.0);
}

void tst_othertran::voucherWithoutLines_getsANumber()
{
    QPointer<Tfrm_othertran> f = openNew(QString());
    // The prefix is proposed on opening, before any type is chosen.
    QCOMPARE(f->Edit_PREFIXID->text(), QStringLiteral("ST"));
    // without a type there is neither a line nor a save
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("1")),
             QStringLiteral("Error: Type is empty!"));
    // Saving without a type is refused with the same check. The form stays open, so no header is
    // written.
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Type is empty!"));
    QVERIFY(f->isVisible());

    f->ComboBoxVTYPE->setCurrentIndex(
        f->ComboBoxVTYPE->findText(QStringLiteral("Balance from Official Receiver")));
    // With a type chosen, a voucher with no lines can still be saved. Its number is drawn at this
    // save: the ST prefix followed by today's date as yyMMdd.
    const QString key = m_s.save(f);
    const QString number = q(QStringLiteral("select tranno from othertranh where keyno='%1'").arg(key));
    QVERIFY2(
        number.startsWith(QStringLiteral("ST") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))),
        qPrintable(number));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("OtherTran completed, Trans No: ") + number);
    // With no lines, the stored total is 0.00. The header keeps the chosen type, status O and the
    // ST prefix.
    QCOMPARE(
        q(QStringLiteral("select vtype || '|' || cast(amount as numeric(18,2)) || '|' || status || '|' || "
                         "prefixid from othertranh where keyno='%1'")
              .arg(key)),
        QStringLiteral("Balance from Official Receiver|0.00|O|ST"));
}

void tst_othertran::voucher_storedWithItsLinesAndTotal()
{
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("2nd Dividend Paid"));
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("12.34"), QStringLiteral("TP1")),
             QString());
    QCOMPARE(addLine(f, QStringLiteral("103/2020"), QStringLiteral("0.10"), QStringLiteral("TP2")),
             QString());
    // The payment number of the current (last) line. It must start with the prefix and fit in 15
    // characters.
    const QString paymentNo = f->ds_qxl->FieldByName(QStringLiteral("PAYMENTNO"))->asString();
    QVERIFY2(paymentNo.startsWith(QLatin1String("ST")) && paymentNo.size() <= 15, qPrintable(paymentNo));
    const QString key = m_s.save(f);
    QVERIFY(m_s.boxes->last_text().startsWith(QLatin1String("OtherTran completed, Trans No: ST")));
    // amounts kept in cents, the total is their sum
    QCOMPARE(
        q(QStringLiteral("select list(iseq || ':' || trim(caseno) || ':' || courtno || ':' || "
                         "cast(amount as numeric(18,2)) || ':' || payto, ',') from (select * from othertranl "
                         "where keyno='%1' order by iseq)")
              .arg(key)),
        QStringLiteral(
            "1:101/2020:HCB101/2020:12.34:Test Payee One,2:103/2020:HCB103/2020:0.10:Test Payee Two"));
    // The header total is the sum of the line amounts: 12.34+0.10=12.44.
    QCOMPARE(q(QStringLiteral("select amount from othertranh where keyno='%1'").arg(key)).toDouble(), 12.44);
    // Each of the two lines got a payment number of its own.
    QCOMPARE(q(QStringLiteral("select count(distinct paymentno) from othertranl where keyno='%1'").arg(key)),
             QStringLiteral("2"));
    // the total is the database's: a client writing another one is refused
    bool refused = false;
    // A direct update of the total is expected to raise AppError. If it went through, refused
    // would stay false and the check below would fail. The total read back afterwards must still
    // be 12.44.
    try {
        m_s.exec(QStringLiteral("update othertranh set amount=999, remark='x' where keyno='%1'").arg(key));
    } catch (const AppError &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(q(QStringLiteral("select amount from othertranh where keyno='%1'").arg(key)).toDouble(), 12.44);
}

void tst_othertran::failedLine_storesNothingAndBurnsNoNumber()
{
    // Run as the table owner, this returns an empty string on success. The constraint makes the
    // server refuse any line with cheque BAD, which the screen itself accepts.
    QCOMPARE(m_s.owner(QStringLiteral(
                 "alter table othertranl add constraint ck_test_cheque check (chequeno<>'BAD')")),
             QString());
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Ad Valorem Fee"));
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("10")), QString());
    click(f->btn_detailnew);
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, QStringLiteral("102/2020"));
    type_into(f->editCHEQUENO, QStringLiteral("BAD"));
    // The screen closes the panel, so the failure can only come at the save.
    click(f->btn_detailok);
    QVERIFY(!f->DetailShown());
    m_s.save(f);
    QVERIFY(!f.isNull() && f->isVisible());
    // Neither the header nor the first, valid line was stored. The header is not kept without its
    // lines.
    QCOMPARE(q(QStringLiteral("select count(*) from othertranh")), QStringLiteral("0"));
    QCOMPARE(q(QStringLiteral("select count(*) from othertranl")), QStringLiteral("0"));
    // corrected, the same voucher is stored with the number its first try drew
    const QString drawn = f->ds_qxh->FieldByName(QStringLiteral("TRANNO"))->asString();
    QVERIFY(!drawn.isEmpty());
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("CHEQUENO"), QStringLiteral("BAD")));
    // The BAD line made current by Locate is opened for editing, and its cheque is corrected to
    // one the constraint allows.
    click(f->btn_detailedit);
    type_into(f->editCHEQUENO, QStringLiteral("C-2"));
    click(f->btn_detailok);
    const QString key = m_s.save(f);
    // The second save stores the same number, so the failed attempt did not use up another one.
    QCOMPARE(q(QStringLiteral("select tranno from othertranh where keyno='%1'").arg(key)), drawn);
    QCOMPARE(q(QStringLiteral("select count(*) from othertranl where keyno='%1'").arg(key)),
             QStringLiteral("2"));
}

void tst_othertran::editedVoucher_linesChangedAndTotalFollows()
{
    // The header is inserted with total 0. The check at the end of this setup shows the database
    // sets it to 10+30=40 from the lines.
    m_s.exec(QStringLiteral("insert into OTHERTRANH (KEYNO, PREFIXID, TRANNO, VTYPE, AMOUNT, STATUS) values "
                            "('TOH1', 'ST', 'ST9901010001', 'Release Charge', 0, 'O')"));
    // lines stored out of order
    for (const char *values : {"('TOH1', 3, '103/2020', 'HCB103/2020', 100, 100, 30, 'ST3')",
                               "('TOH1', 1, '101/2020', 'HCB101/2020', 100, 100, 10, 'ST1')"})
        m_s.exec(
            QStringLiteral("insert into OTHERTRANL (KEYNO, ISEQ, CASENO, COURTNO, BALAMT, ACCAMT, AMOUNT, "
                           "PAYMENTNO) values ")
            + QString::fromLatin1(values));
    QCOMPARE(q(QStringLiteral("select amount from othertranh where keyno='TOH1'")).toDouble(), 40.0);

    // Opened for editing by key. Since the voucher already has lines, its type list is locked.
    QPointer<Tfrm_othertran> f = open_screen<Tfrm_othertran>(Tfrm_zsimple::omEdit, QStringLiteral("TOH1"));
    QCOMPARE(f->ComboBoxVTYPE->currentText(), QStringLiteral("Release Charge"));
    QVERIFY(!f->ComboBoxVTYPE->isEnabled());
    // LastSeq is the highest stored sequence, 3, not the count of lines, which is 2.
    QCOMPARE(f->LastSeq(), 3);
    // an edited line keeps its case and pay-to
    QVERIFY(f->ds_qxl->Locate(QStringLiteral("ISEQ"), 1));
    click(f->btn_detailedit);
    QVERIFY(!f->editCaseNo->isEnabled());
    QVERIFY(!f->editCOURTNO->isEnabled());
    QVERIFY(!f->editPAYTOID->isEnabled());
    QVERIFY(f->editLAMOUNT->isEnabled());
    type_into(f->editLAMOUNT, QStringLiteral("15"));
    click(f->btn_detailok);
    // The new total is 15+30=45: the edited line replaces its 10 rather than adding to it.
    QCOMPARE(f->editAMOUNT->value(), 45.0);
    QCOMPARE(addLine(f, QStringLiteral("102/2020"), QStringLiteral("5")), QString());
    // The new line takes sequence 4, after the highest stored one, and does not fill the gap at 2.
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("ISEQ"))->asInteger(), 4);
    m_s.save(f);
    // Saving an edit reports completion without a new number. The stored number is kept, and the
    // total becomes 15+30+5=50.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("Edit Completed!"));
    QCOMPARE(
        q(QStringLiteral("select list(iseq || '=' || cast(amount as numeric(18,2)), ',') from (select iseq, "
                         "amount from othertranl where keyno='TOH1' order by iseq)")),
        QStringLiteral("1=15.00,3=30.00,4=5.00"));
    QCOMPARE(q(QStringLiteral("select cast(amount as numeric(18,2)) || '|' || tranno from othertranh "
                              "where keyno='TOH1'")),
             QStringLiteral("50.00|ST9901010001"));
}

void tst_othertran::amountTakingTheFocus_isReplacedByWhatIsTyped()
{
    // The amount edit takes the focus after the case lookup and when a line is opened for editing: the
    // clerk types the amount straight away, and what is typed is the amount, not digits mixed into the
    // figure that was shown.
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Ad Valorem Fee"));
    click(f->btn_detailnew);
    f->editCaseNo->setFocus();
    type_into(f->editCaseNo, QStringLiteral("101/2020"));
    // After the Enter lookup on the case number, focus has moved to the line amount on its own.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->editLAMOUNT));
    // Typed straight into the focused widget, with no clearing first. So "50" must replace
    // whatever amount was shown.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
    m_s.boxes->clear();
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 50.0);

    // F3 opens the current line for editing with focus on its amount. The 75 typed must replace
    // 50, not mix with its digits.
    press(f, Qt::Key_F3);
    QVERIFY(f->DetailShown());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->editLAMOUNT));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 75.0);
    // With a single line, the header total follows the edited amount to 75.
    QCOMPARE(f->editAMOUNT->value(), 75.0);
}

void tst_othertran::typeList_lockedByLines_andDescriptionControl()
{
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("Actual Miscellaneous"));
    // the description is picked from the list for this type, typed for the others
    QVERIFY(f->ComboBoxREMARKH->isVisible());
    QVERIFY(!f->editREMARKH->isVisible());
    // The list for this type has three entries. Index 1 reads Test02, and index 2 is chosen later
    // and stored as Test03.
    QCOMPARE(f->ComboBoxREMARKH->count(), 3);
    QCOMPARE(f->ComboBoxREMARKH->itemText(1), QStringLiteral("Test02"));
    f->ComboBoxREMARKH->setCurrentIndex(1);
    // The type can still change while there are no lines. Opening a line locks it, and cancelling
    // that line unlocks it again.
    QVERIFY(f->ComboBoxVTYPE->isEnabled());
    click(f->btn_detailnew);
    QVERIFY(!f->ComboBoxVTYPE->isEnabled());
    click(f->btn_detailcancel);
    QVERIFY(f->ComboBoxVTYPE->isEnabled());
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("1")), QString());
    QVERIFY(!f->ComboBoxVTYPE->isEnabled());
    click(f->btn_detaildel);
    // Deleting the only line unlocks the type again.
    QVERIFY(f->ComboBoxVTYPE->isEnabled());
    // Switching to a type without a description list swaps the list for a free-text edit.
    f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(QStringLiteral("Release Charge")));
    QVERIFY(!f->ComboBoxREMARKH->isVisible());
    QVERIFY(f->editREMARKH->isVisible());
    // Back on the list type, the description is picked from the list again before a line locks the
    // type.
    f->ComboBoxVTYPE->setCurrentIndex(f->ComboBoxVTYPE->findText(QStringLiteral("Actual Miscellaneous")));
    f->ComboBoxREMARKH->setCurrentIndex(2);
    QCOMPARE(addLine(f, QStringLiteral("101/2020"), QStringLiteral("1")), QString());
    const QString key = m_s.save(f);
    QCOMPARE(q(QStringLiteral("select vtype || '|' || remark from othertranh where keyno='%1'").arg(key)),
             QStringLiteral("Actual Miscellaneous|Test03"));
}

void tst_othertran::pages_tabDownInTheirOrder()
{
    // The clerk types a voucher from the top down with Tab: the editors as they stand on the page, the
    // pay-to list right before its entry; what only shows (the total, the client, the balances) is passed.
    QPointer<Tfrm_othertran> f = openNew(QStringLiteral("1st Dividend Paid"));
    // After the book date, Tab goes to the type and then to the description. For a dividend type
    // the description is the free-text edit, and the header total is skipped.
    const QList<QWidget *> header = {f->ComboBoxVTYPE, f->editREMARKH};
    QCOMPARE(tab_names("header", tabs_from(f->editBOOKDATE, int(header.size()))),
             tab_names("header", header));
    click(f->btn_detailnew);
    QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // From the case number, Tab goes through the case button, court number, amount, the pay-to
    // list before its entry, the cheque and the remark. Client and balances are skipped.
    const QList<QWidget *> lines = {f->editCaseNoBtn, f->editCOURTNO,  f->editLAMOUNT, f->LookupPAYTOID,
                                    f->editPAYTOID,   f->editCHEQUENO, f->editLREMARK};
    QCOMPARE(tab_names("lines", tabs_from(f->editCaseNo, int(lines.size()))), tab_names("lines", lines));
}

void tst_othertran::program_reachedThroughTheList()
{
    // Registration is needed before the registry can map the OTHERTRAN program id to a class and
    // create it.
    register_trustee_forms();
    // Owned by unique_ptr, so the created screen is destroyed at the end of the test.
    std::unique_ptr<QWidget> w(
        FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("OTHERTRAN"))));
    QVERIFY(qobject_cast<Tfrm_othertran *>(w.get()));
    // The program's database rows: its report group, the parameter naming its child form, and its
    // parent menu.
    QCOMPARE(q(QStringLiteral("select upper(reportgroup) from rv_pgm where programid='OTHERTRAN'")),
             QStringLiteral("PGM2"));
    QCOMPARE(
        q(QStringLiteral("select pvalue from rv_parameter where key1id='OTHERTRAN' and key2id='CHILDFORM'")),
        QStringLiteral("OTHERTRAN"));
    QCOMPARE(q(QStringLiteral("select parentmenuid from rv_menuoption where programid='OTHERTRAN'")),
             QStringLiteral("700"));
}

QTEST_MAIN(tst_othertran)
#include "tst_othertran.moc"
