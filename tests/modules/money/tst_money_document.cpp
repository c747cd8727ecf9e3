// The payables and receivables screens against the server and the database: the account proposed and
// tested with every payment of the window, what is paid beyond the amount, the accounts each kind offers,
// deleting stored receipts against what their account still holds, rows a goods receipt wrote, and two
// workstations paying from one account at once.

#include "money_test_data.h"

#include "modules/sales/sales_test_data.h"
#include "support/raised_message.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/routines/app_error.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/money/money_document.h"
#include "modules/money/payables_receivables_rules.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// A payment that takes what picking its account proposes.
constexpr double kProposed = std::numeric_limits<double>::quiet_NaN();

} // namespace

class tst_money_document : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void payments_data();
    void payments();
    void paymentLine_amountTabsToTheHandler_refusalFocusesTheFieldItNames();
    void unsavedPaymentDeleted_givesItsPendingBack();
    void paidBeyondOwed_refusedAtLineOk_unsavedLineStaysEditable_data();
    void paidBeyondOwed_refusedAtLineOk_unsavedLineStaysEditable();
    void accountLists_andTheBalanceButton();
    void storedReceiptDeleted_testedAgainstWhatTheAccountHolds();
    void generatedPayable_keepsAmountAndParty_takesPayments();
    void twoWorkstationsPayFromOneAccount_theDatabaseRefusesTheSecond();

private:
    // Adds a line: account picked, amount typed (kProposed: as proposed), handler typed, line OK pressed.
    void addLine(Tfrm_moneydocument *f, const QString &accNo, double amount);

    ScreenSession m_s;
    MoneyTestData m_d{m_s};
};

void tst_money_document::init()
{
    QVERIFY(m_s.start());
}

void tst_money_document::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

void tst_money_document::addLine(Tfrm_moneydocument *f, const QString &accNo, double amount)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    QVERIFY2(f->Lookup_FROMACCNO->Pick(accNo), qPrintable(accNo));
    if (!std::isnan(amount)) {
        // more decimals than the editor shows, as the clerk's amounts reach the record
        f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(amount);
    }
    type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
    m_s.boxes->clear();
    click(f->btn_detailok);
}

void tst_money_document::payments_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("owed");
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<double>("proposed");     // what picking the account proposed on the first line
    QTest::addColumn<QString>("lineRefusal"); // of the last line, "%1" the account
    QTest::addColumn<QString>("saveRefusal");
    QTest::addColumn<double>("balanceAfter");
    QTest::addColumn<double>("paidAfter");

    QTest::newRow("balance smaller: the balance proposed")
        << 500.0 << 800.0 << QList<double>{kProposed} << 500.0 << ""
        << "" << 0.0 << 500.0;
    QTest::newRow("owed smaller: what is owed proposed")
        << 500.0 << 300.0 << QList<double>{kProposed} << 300.0 << ""
        << "" << 200.0 << 300.0;
    QTest::newRow("a second payment counts the first")
        << 500.0 << 800.0 << QList<double>{kProposed, 1.0} << 500.0
        << "错误:付款账户[ %1 ]付款金额不能大于可用余额500"
        << "" << 0.0 << 500.0;
    // refused at line OK while the line can be put right, not left for the save
    QTest::newRow("paid beyond the amount")
        << 1000.0 << 800.0 << QList<double>{800.0001} << 800.0 << "错误:已付金额不能大于应付金额 !"
        << "" << 1000.0 << 0.0;
    // a payment typed before the amount is taken; the save refuses it until the amount is typed
    QTest::newRow("paid before the amount") << 1000.0 << 0.0 << QList<double>{100.0} << 0.0 << ""
                                            << "错误:已付金额不能大于应付金额 !" << 1000.0 << 0.0;
    QTest::newRow("paid beyond the amount within the tolerance")
        << 1000.0 << 800.0 << QList<double>{800.00009} << 800.0 << ""
        << "" << 199.99991 << 800.00009;
}

void tst_money_document::payments()
{
    QFETCH(double, balance);
    QFETCH(double, owed);
    QFETCH(QList<double>, payments);
    QFETCH(double, proposed);
    QFETCH(QString, lineRefusal);
    QFETCH(QString, saveRefusal);
    QFETCH(double, balanceAfter);
    QFETCH(double, paidAfter);

    const QString accNo = m_d.account(balance);
    QPointer<Tfrm_moneydocument> f = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
    type_into(f->Edit_PARTYID, QStringLiteral("V01"));
    type_into(f->Edit_AMOUNT, QString::number(owed));
    for (qsizetype i = 0; i < payments.size(); ++i) {
        click(f->btn_detailnew);
        QVERIFY(f->Lookup_FROMACCNO->Pick(accNo));
        if (i == 0)
            QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), proposed);
        if (!std::isnan(payments.at(i)))
            f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(payments.at(i));
        type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
        m_s.boxes->clear();
        click(f->btn_detailok);
        const bool last = i + 1 == payments.size();
        if (last && !lineRefusal.isEmpty()) {
            QCOMPARE(m_s.boxes->last_text(), QString(lineRefusal).arg(accNo));
            QVERIFY(f->DetailShown());
            click(f->btn_detailcancel);
        } else {
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        }
    }
    // the header shows what the window pays
    QVERIFY(std::abs(f->PaidSum() - (saveRefusal.isEmpty() ? paidAfter : payments.first())) < 1e-9);

    const QString keyNo = m_s.save(f);
    if (!saveRefusal.isEmpty()) {
        QCOMPARE(m_s.boxes->last_text(), saveRefusal);
        QVERIFY(f->isVisible());
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from aph where keyno='%1'").arg(keyNo)),
                 QStringLiteral("0"));
    } else {
        const QString number =
            m_s.scalar(QStringLiteral("select vtxno from aph where keyno='%1'").arg(keyNo));
        QVERIFY2(number.startsWith(QLatin1String("AP")), qPrintable(number));
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("保存成功,应付帐编号是 [ ") + number + QStringLiteral(" ] !"));
        QVERIFY(std::abs(m_d.paid(QStringLiteral("AP"), keyNo) - paidAfter) < 1e-9);
    }
    QVERIFY(std::abs(m_d.balance(accNo) - balanceAfter) < 1e-9);
}

void tst_money_document::paymentLine_amountTabsToTheHandler_refusalFocusesTheFieldItNames()
{
    const QString accNo = m_d.account(500);
    QPointer<Tfrm_moneydocument> f = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
    type_into(f->Edit_PARTYID, QStringLiteral("V01"));
    // owed beyond the balance: the refusal below is the balance's
    type_into(f->Edit_AMOUNT, QStringLiteral("1000"));
    press(f, Qt::Key_F2);
    QVERIFY(f->DetailShown());
    QVERIFY(f->Lookup_FROMACCNO->Pick(accNo));

    // The amount typed, Tab goes on to the handler (not to the balance button) and the name lands there.
    QLineEdit *amount = f->Edit_PAIDAMT->findChild<QLineEdit *>();
    f->Edit_PAIDAMT->setFocus();
    QTRY_VERIFY(f->Edit_PAIDAMT->hasFocus());
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, QStringLiteral("25"));
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->Edit_VUSENAME);
    QTest::keyClicks(f->Edit_VUSENAME, QStringLiteral("LI"));

    // Refusals put the clerk in the field their message names: the handler left empty, then the account.
    struct Refusal
    {
        std::function<void()> spoil;
        QString message;
        QWidget *named;
    };
    const QList<Refusal> refusals{
        {[&] { f->Edit_VUSENAME->clear(); }, QStringLiteral("错误:经手人不能为空 !"), f->Edit_VUSENAME},
        {[&] {
             QTest::keyClicks(f->Edit_VUSENAME, QStringLiteral("LI"));
             f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(500.01);
         },
         QStringLiteral("错误:付款账户[ ") + accNo + QStringLiteral(" ]付款金额不能大于可用余额500"),
         f->Edit_PAIDAMT}};
    for (const Refusal &r : refusals) {
        r.spoil();
        f->edit_REMARK->setFocus();
        m_s.boxes->clear();
        press(f, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_s.boxes->last_text(), r.message);
        QVERIFY(f->DetailShown());
        QCOMPARE(QApplication::focusWidget(), r.named);
    }
    click(f->btn_detailcancel);
}

void tst_money_document::unsavedPaymentDeleted_givesItsPendingBack()
{
    const QString accNo = m_d.account(500);
    QPointer<Tfrm_moneydocument> f = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
    type_into(f->Edit_AMOUNT, QStringLiteral("1000"));
    addLine(f, accNo, 300);
    addLine(f, accNo, 200);
    QCOMPARE(f->PendingAccounts().Sum(accNo), 500.0);
    QCOMPARE(f->ds_qxh->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 500.0);

    // the 300 deleted: 200 pending, and a new 300 fits again
    f->ds_qxl->First();
    f->btn_detaildelClick();
    QCOMPARE(f->PendingAccounts().Sum(accNo), 200.0);
    QCOMPARE(f->ds_qxh->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 200.0);
    addLine(f, accNo, 300);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // both deleted: the account leaves the pending totals and a payment from it is tested alone
    f->ds_qxl->First();
    f->btn_detaildelClick();
    f->ds_qxl->First();
    f->btn_detaildelClick();
    QVERIFY(f->PendingAccounts().IsEmpty());
    QCOMPARE(f->ds_qxh->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 0.0);
    addLine(f, accNo, 500.0001);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:付款账户[ ") + accNo + QStringLiteral(" ]付款金额不能大于可用余额500"));
}

void tst_money_document::paidBeyondOwed_refusedAtLineOk_unsavedLineStaysEditable_data()
{
    QTest::addColumn<bool>("payable");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("payable") << true << "错误:已付金额不能大于应付金额 !";
    QTest::newRow("receivable") << false << "错误:实收金额不能大于应收金额 !";
}

void tst_money_document::paidBeyondOwed_refusedAtLineOk_unsavedLineStaysEditable()
{
    QFETCH(bool, payable);
    QFETCH(QString, refusal);
    const QString accNo = m_d.account(1000);
    const QString ledger = m_d.ledger(payable ? QStringLiteral("AP") : QStringLiteral("AR"), 150);
    QPointer<Tfrm_moneydocument> f;
    if (payable)
        f = open_screen<Tfrm_ap>(Tfrm_zsimple::omEdit, ledger);
    else
        f = open_screen<Tfrm_ar>(Tfrm_zsimple::omEdit, ledger);
    QVERIFY(f);

    // 200 on 150 owed: the line is refused and stays open to be put right
    addLine(f, accNo, 200);
    QCOMPARE(m_s.boxes->last_text(), refusal);
    QVERIFY(f->DetailShown());
    f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(120.0);
    m_s.boxes->clear();
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));

    // the line is not stored yet: reopened, its account and amount can still change, under the same checks
    click(f->btn_detailedit);
    QVERIFY(f->DetailShown());
    QVERIFY(f->Lookup_FROMACCNO->isEnabled());
    QVERIFY(f->Edit_PAIDAMT->isEnabled());
    f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(150.0001);
    m_s.boxes->clear();
    click(f->btn_detailok);
    QCOMPARE(m_s.boxes->last_text(), refusal);
    f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->setValue(150.0);
    m_s.boxes->clear();
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    // a payment's pending total follows the changed amount
    QCOMPARE(f->PendingAccounts().Sum(accNo), payable ? 150.0 : 0.0);

    m_s.save(f);
    QVERIFY2(f.isNull() || !f->isVisible(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(m_d.paid(payable ? QStringLiteral("AP") : QStringLiteral("AR"), ledger), 150.0);
    QCOMPARE(m_d.balance(accNo), payable ? 850.0 : 1150.0);
}

void tst_money_document::accountLists_andTheBalanceButton()
{
    const QString full = m_d.account(100);
    const QString empty = m_d.account(0);
    const QString cancelled = m_d.account(100, true);

    // payables offer valid accounts that can pay; receivables every valid account
    QPointer<Tfrm_moneydocument> ap = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
    const QStringList payFrom = ap->Lookup_FROMACCNO->NarrowedCodes();
    QVERIFY(payFrom.contains(full));
    QVERIFY(!payFrom.contains(empty));
    QVERIFY(!payFrom.contains(cancelled));
    QPointer<Tfrm_moneydocument> ar = open_screen<Tfrm_ar>(Tfrm_zsimple::omNew);
    const QStringList receiveInto = ar->Lookup_FROMACCNO->NarrowedCodes();
    QVERIFY(receiveInto.contains(full));
    QVERIFY(receiveInto.contains(empty));
    QVERIFY(!receiveInto.contains(cancelled));
    QVERIFY(!ar->Btn_QueryAllQty);

    // a receipt into the empty account runs no balance test; picking keeps what is typed
    type_into(ar->Edit_AMOUNT, QStringLiteral("50"));
    addLine(ar, empty, 50);
    QVERIFY2(!ar->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QVERIFY(ar->PendingAccounts().IsEmpty());
    m_s.save(ar);
    QVERIFY(m_s.boxes->last_text().startsWith(QStringLiteral("保存成功,应收帐编号是 [ AR")));
    QCOMPARE(m_d.balance(empty), 50.0);

    // the balance button reads the account's balance now, and asks for an account first
    click(ap->btn_detailnew);
    m_s.boxes->clear();
    click(ap->Btn_QueryAllQty);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请先输入付款账户编号信息!"));
    QVERIFY(ap->Lookup_FROMACCNO->Pick(full));
    m_d.move(full, 1234.5);
    click(ap->Btn_QueryAllQty);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("帐户可用余额=1,334.5 !"));
    // the list was read when the window opened; the label's click reads it again: the account that
    // received money since is offered now
    QVERIFY(!ap->Lookup_FROMACCNO->NarrowedCodes().contains(empty));
    QTest::mouseClick(ap->lbl_Cashh, Qt::LeftButton);
    QVERIFY(ap->Lookup_FROMACCNO->NarrowedCodes().contains(empty));
}

void tst_money_document::storedReceiptDeleted_testedAgainstWhatTheAccountHolds()
{
    const QString accNo = m_d.account(0);
    // a receipt of 300 into the account
    QPointer<Tfrm_moneydocument> ar = open_screen<Tfrm_ar>(Tfrm_zsimple::omNew);
    type_into(ar->Edit_AMOUNT, QStringLiteral("300"));
    addLine(ar, accNo, 300);
    const QString receivable = m_s.save(ar);
    QCOMPARE(m_d.balance(accNo), 300.0);
    QCOMPARE(m_d.paid(QStringLiteral("AR"), receivable), 300.0);

    // 200 of it paid out
    QPointer<Tfrm_moneydocument> ap = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
    type_into(ap->Edit_AMOUNT, QStringLiteral("200"));
    addLine(ap, accNo, kProposed);
    m_s.save(ap);
    QCOMPARE(m_d.balance(accNo), 100.0);

    // deleting the stored receipt would take 300 out of 100
    QPointer<Tfrm_moneydocument> e = open_screen<Tfrm_ar>(Tfrm_zsimple::omEdit, receivable);
    m_s.boxes->clear();
    QCOMPARE(raised_message([&] { e->btn_detaildelClick(); }),
             QStringLiteral("错误:收款账户[ ") + accNo + QStringLiteral(" ]删除收款金额不能大于可用余额100"));
    QCOMPARE(e->ds_qxl->RecordCount(), 1);
    QCOMPARE(e->ds_qxh->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 300.0);

    // once the account holds 300 again it passes, and the save gives the money back out of the account
    m_d.move(accNo, 200);
    e->btn_detaildelClick();
    QCOMPARE(e->ds_qxl->RecordCount(), 0);
    QCOMPARE(e->PendingAccounts().Sum(accNo), 300.0);
    QCOMPARE(e->ds_qxh->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 0.0);
    // but the save reads the account again: 10 paid out meanwhile and the delete no longer fits
    m_d.move(accNo, -10);
    m_s.save(e);
    QCOMPARE(m_s.boxes->last_text(),
             QStringLiteral("错误:收款账户[ ") + accNo + QStringLiteral(" ]删除收款金额不能大于可用余额290"));
    m_d.move(accNo, 10);
    m_s.save(e);
    QVERIFY(e.isNull() || !e->isVisible());
    QCOMPARE(m_d.balance(accNo), 0.0);
    QCOMPARE(m_d.paid(QStringLiteral("AR"), receivable), 0.0);
}

void tst_money_document::generatedPayable_keepsAmountAndParty_takesPayments()
{
    const QString receipt = m_d.receipt(10, 12.5);
    const QString keyNo =
        m_s.scalar(QStringLiteral("select keyno from aph where sourceno='%1'").arg(receipt));
    QVERIFY2(!keyNo.isEmpty(), qPrintable(receipt));
    const QString accNo = m_d.account(1000);

    QPointer<Tfrm_moneydocument> f = open_screen<Tfrm_ap>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!f->Edit_AMOUNT->isEnabled());
    QVERIFY(!f->Edit_PARTYID->isEnabled());
    QVERIFY(!f->Edit_PARTYNAME->isEnabled());
    addLine(f, accNo, kProposed);
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 125.0);
    m_s.save(f);
    QCOMPARE(m_d.paid(QStringLiteral("AP"), keyNo), 125.0);
    QCOMPARE(m_d.balance(accNo), 875.0);

    // a stored payment keeps its account and amount; deleted, it gives the money back with no test
    QPointer<Tfrm_moneydocument> e = open_screen<Tfrm_ap>(Tfrm_zsimple::omEdit, keyNo);
    click(e->btn_detailedit);
    QVERIFY(!e->Lookup_FROMACCNO->isEnabled());
    QVERIFY(!e->Edit_PAIDAMT->isEnabled());
    QVERIFY(e->Edit_VUSENAME->isEnabled());
    click(e->btn_detailcancel);
    m_d.pay(accNo, 875); // the account is empty now
    e->btn_detaildelClick();
    QCOMPARE(e->ds_qxl->RecordCount(), 0);
    QVERIFY(e->PendingAccounts().IsEmpty());
    m_s.save(e);
    QVERIFY2(e.isNull() || !e->isVisible(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(m_d.paid(QStringLiteral("AP"), keyNo), 0.0);
    QCOMPARE(m_d.balance(accNo), 125.0);

    // a typed payable keeps its editors
    QPointer<Tfrm_moneydocument> typed =
        open_screen<Tfrm_ap>(Tfrm_zsimple::omEdit, m_d.ledger(QStringLiteral("AP"), 10));
    QVERIFY(typed->Edit_AMOUNT->isEnabled());
    QVERIFY(typed->Edit_PARTYID->isEnabled());
}

void tst_money_document::twoWorkstationsPayFromOneAccount_theDatabaseRefusesTheSecond()
{
    const QString accNo = m_d.account(500);
    const QString first = m_d.ledger(QStringLiteral("AP"), 300);
    const QString second = m_d.ledger(QStringLiteral("AP"), 300);

    // Both workstations test their payment of 300 against the 500 they read and pass; the first is stored.
    QObject workstation;
    TMoneyState oneState, twoState;
    const TDocumentDefinition oneDef = money_document(payable_kind(), &oneState);
    const TDocumentDefinition twoDef = money_document(payable_kind(), &twoState);
    TDocumentSession one(oneDef, other_workstation_dataset(&workstation, payable_kind().Header),
                         other_workstation_dataset(&workstation, payable_kind().Lines));
    TDocumentSession two(twoDef, other_workstation_dataset(&workstation, payable_kind().Header),
                         other_workstation_dataset(&workstation, payable_kind().Lines));
    QList<TDocumentSession::TSaveRequest> requests;
    for (auto [s, keyNo] : {std::pair{&one, first}, std::pair{&two, second}}) {
        s->Open(TDocumentSession::omEdit, keyNo);
        s->NewLine();
        s->SetLine(QStringLiteral("FROMACCNO"), accNo);
        s->SetLine(QStringLiteral("PAIDAMT"), 300.0);
        s->SetLine(QStringLiteral("VUSENAME"), QStringLiteral("WANG"));
        s->ConfirmLine();
        TFiguresNotSent kept(s->Header(), kMoneyHeaderFigures);
        requests << s->PrepareSave();
    }
    const auto send = [&](const TDocumentSession::TSaveRequest &r) {
        TDocumentUnitOfWork work(one.Header());
        for (qsizetype i = 0; i < r.Statements.size(); ++i)
            work.Add(r.Statements.at(i), r.Params.at(i));
        work.Commit();
    };
    send(requests.at(0));
    QCOMPARE(m_d.balance(accNo), 200.0);
    const QString refused = raised_message([&] { send(requests.at(1)); });
    QVERIFY2(refused.contains(QStringLiteral("错误:付款账户[ ") + accNo
                              + QStringLiteral(" ]付款金额不能大于可用余额")),
             qPrintable(refused));
    QCOMPARE(m_d.balance(accNo), 200.0);
    QCOMPARE(m_d.paid(QStringLiteral("AP"), first), 300.0);
    QCOMPARE(m_d.paid(QStringLiteral("AP"), second), 0.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from apl where keyno='%1'").arg(second)),
             QStringLiteral("0"));
}

QTEST_MAIN(tst_money_document)
#include "tst_money_document.moc"
