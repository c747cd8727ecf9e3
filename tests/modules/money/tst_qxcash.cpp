// The cash account screen against the server and the database: the amounts right, movements that move
// the balance shown and are refused below zero, stored movements that keep their amount and are never
// deleted, the account number's checks, and a balance that stays the database's when another
// workstation moved the account meanwhile.

#include "money_test_data.h"

#include "support/raised_message.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/form_registry.h"
#include "framework/kwedits.h"
#include "modules/money/qxcash.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <cmath>

class tst_qxcash : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void withoutTheAmountsRight_theScreenDoesNotOpen();
    void movements_moveTheBalance_refusedBelowZero();
    void storedAccount_keepsNumberAndAmounts_balanceStaysTheDatabases();
    void saveChecks_inTheirOrder();

private:
    // A new line with amount typed, the handler filled in, line OK pressed.
    void addLine(Tfrm_qxcash *f, double amount);
    double header(Tfrm_qxcash *f) const
    {
        return f->ds_qxh->FieldByName(QStringLiteral("AMOUNT"))->asFloat();
    }

    ScreenSession m_s;
    MoneyTestData m_d{m_s};
};

void tst_qxcash::init()
{
    QVERIFY(m_s.start());
}

void tst_qxcash::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

void tst_qxcash::addLine(Tfrm_qxcash *f, double amount)
{
    click(f->btn_detailnew);
    QVERIFY(f->DetailShown());
    type_into(f->Edit_AMOUNT, QString::number(amount, 'f', 2));
    type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
    m_s.boxes->clear();
    click(f->btn_detailok);
}

void tst_qxcash::withoutTheAmountsRight_theScreenDoesNotOpen()
{
    rvglobal1().setPgmFunkey(QStringLiteral("YYYYYYYYYYYN"));
    std::unique_ptr<Tfrm_qxcash> f(make_form<Tfrm_qxcash>());
    f->OpenMode = Tfrm_zsimple::omNew;
    QCOMPARE(raised_message([&] { f->Prepare_screen(); }),
             QStringLiteral("您没有权限,此模块一定要有 操作金额 的权限的人员才能打开!"));
    QVERIFY(!f->ds_qxh);
}

void tst_qxcash::movements_moveTheBalance_refusedBelowZero()
{
    QPointer<Tfrm_qxcash> f = open_screen<Tfrm_qxcash>(Tfrm_zsimple::omNew);
    const QString accNo = QStringLiteral("N") + m_d.key();
    type_into(f->Edit_ACCNO, QStringLiteral("  ") + accNo);
    type_into(f->Edit_ACCGLR, QStringLiteral("K"));
    QVERIFY(!f->Edit_AMOUNTH->isEnabled());

    // a new movement is dated by the server and starts at the balance
    click(f->btn_detailnew);
    const QString serverDay =
        m_s.scalar(QStringLiteral("select cast(current_date as varchar(10)) from rdb$database"));
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BOOKDATE"))->asDateTime().date().toString(Qt::ISODate),
             serverDay);
    click(f->btn_detailcancel);
    QCOMPARE(f->LastSeq(), 0);

    struct Step
    {
        double amount;
        const char *refusal;
        double balance; // shown after the step
    };
    const Step steps[] = {
        {500, "", 500},
        {-200, "", 300},
        {-300.01, "错误:结余金额不能小于0,您最多可输入的发生金额= -300.00  !", 300},
        {-300, "", 0},
    };
    for (const Step &s : steps) {
        addLine(f, s.amount);
        const QString refusal = QString::fromUtf8(s.refusal);
        if (refusal.isEmpty()) {
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("BALAMT"))->asFloat(), s.balance);
        } else {
            QCOMPARE(m_s.boxes->last_text(), refusal);
            QVERIFY(f->DetailShown());
            click(f->btn_detailcancel); // gives its number back, the balance stays
        }
        QCOMPARE(header(f), s.balance);
    }
    QCOMPARE(f->LastSeq(), 3);
    addLine(f, 120);

    m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("你确定要保存并退出吗?")); // no number, no message after
    QCOMPARE(m_d.balance(accNo), 120.0); // the number was stored trimmed
    const QString keyNo = m_s.scalar(QStringLiteral("select keyno from cashh where accno='%1'").arg(accNo));
    QCOMPARE(m_s.scalar(QStringLiteral("select list(iseq || ':' || amount || ':' || balamt, ' ') from "
                                       "(select iseq, cast(amount as numeric(12,2)) amount, cast(balamt as "
                                       "numeric(12,2)) balamt from cashl where keyno='%1' order by iseq)")
                            .arg(keyNo)),
             QStringLiteral("1:500.00:500.00 2:-200.00:300.00 3:-300.00:0.00 4:120.00:120.00"));
}

void tst_qxcash::storedAccount_keepsNumberAndAmounts_balanceStaysTheDatabases()
{
    const QString accNo = m_d.account(500);
    const QString keyNo = m_s.scalar(QStringLiteral("select keyno from cashh where accno='%1'").arg(accNo));
    QPointer<Tfrm_qxcash> f = open_screen<Tfrm_qxcash>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!f->Edit_ACCNO->isEnabled());
    QCOMPARE(header(f), 500.0);

    // a stored movement: its amount cannot be changed, and it cannot be deleted (F4 does nothing)
    QVERIFY(!f->btn_detaildel->isEnabled());
    click(f->btn_detailedit);
    QVERIFY(!f->Edit_AMOUNT->isEnabled());
    type_text(f->Edit_REASON, QStringLiteral("期初"));
    click(f->btn_detailok);
    QVERIFY(!f->btn_detaildel->isEnabled());
    press(f, Qt::Key_F4);
    QCOMPARE(f->ds_qxl->RecordCount(), 1);

    // another workstation pays 100 out of the account meanwhile; this window takes 50 out
    m_d.pay(accNo, 100);
    addLine(f, -50);
    QCOMPARE(header(f), 450.0); // what this window saw
    m_s.save(f);
    QVERIFY2(f.isNull() || !f->isVisible(), qPrintable(m_s.boxes->last_text()));
    // the database's balance: the payment and the movement, neither lost
    QCOMPARE(m_d.balance(accNo), 350.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select reason from cashl where keyno='%1' and iseq=1").arg(keyNo)),
             QStringLiteral("期初"));
    QCOMPARE(m_s.scalar(QStringLiteral("select balamt from cashl where keyno='%1' and iseq=2").arg(keyNo))
                 .toDouble(),
             350.0);
}

void tst_qxcash::saveChecks_inTheirOrder()
{
    const QString taken = m_d.account(0);
    QPointer<Tfrm_qxcash> f = open_screen<Tfrm_qxcash>(Tfrm_zsimple::omNew);
    struct Step
    {
        QLineEdit *edit;
        QString text;
        QString refusal; // of the save after typing text
    };
    const Step steps[] = {
        {f->Edit_ACCNO, QStringLiteral(" "), QStringLiteral("帐号不能为空!")},
        {f->Edit_ACCNO, taken, QStringLiteral("管理人不能为空!")},
        {f->Edit_ACCGLR, QStringLiteral("K"),
         QStringLiteral("帐号 [") + taken + QStringLiteral("] 已经存在,不能重复 !")},
    };
    for (const Step &s : steps) {
        type_into(s.edit, s.text);
        m_s.save(f);
        QCOMPARE(m_s.boxes->last_text(), s.refusal);
        QVERIFY(f->isVisible());
    }
    f->Edit_ACCKHDATE->setDate(QDate::currentDate().addDays(-8001));
    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请输入正确的开户日期 !"));
    f->Edit_ACCKHDATE->setDate(QDate::currentDate().addDays(-8000));
    type_into(f->Edit_ACCNO, taken + QStringLiteral("B"));
    m_s.save(f);
    QVERIFY2(f.isNull() || !f->isVisible(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from cashh where accno='%1B'").arg(taken)),
             QStringLiteral("1"));
}

QTEST_MAIN(tst_qxcash)
#include "tst_qxcash.moc"
