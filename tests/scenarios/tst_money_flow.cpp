// A bookkeeper's flow through the Finance menu: a new cash account receives 500; a payable of 800 is paid
// 500 from it (the account proposed whole); a receivable of 300 is collected into it; a payable written
// by a goods receipt is refused by the list's delete (F4) and cancel (F5). Every balance checked is the
// database's.

#include "modules/money/money_test_data.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "framework/zlst_n.h"
#include "modules/all/all_forms.h"
#include "modules/money/money_document.h"
#include "modules/money/qxcash.h"
#include "shell/mainmenu.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

class tst_money_flow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void account_payable_receivable_generatedPayableStays();

private:
    void exec(const QString &sql);
    // Opens the program's list from the Finance menu and runs step in it; false when it did not open.
    bool inList(const QString &program, const std::function<void(Tfrm_zlst_n *)> &step);

    ScreenSession m_s;
    MoneyTestData m_d{m_s};
    // Declared after m_s, so it is built after the session it is handed and destroyed before it.
    std::unique_ptr<Tfrm_mainmenu> m_menu;
};

// Runs one statement on the fixture's connection and commits it at once. On failure the test fails
// with the driver's error followed by the statement, and QVERIFY2 returns from this helper only.
void tst_money_flow::exec(const QString &sql)
{
    QSqlDatabase db = m_s.fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_money_flow::initTestCase()
{
    QVERIFY(m_s.start(QString()));
    register_framework_forms();
    register_modules_forms();
    // a bookkeeper granted every function of the three money programs and nothing else
    exec(
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('BOOK', 'Book', 1, 'O')"));
    QString columns, values;
    // Builds ", FUNCTION1" … ", FUNCTION12" and twelve matching ", 'Y'" values. The single arg
    // call below fills %1 with the column list, %2 with the program and %3 with the values, so
    // each of QXCASH, AP and AR gets one RV_SECU row with all twelve functions set.
    for (int i = 1; i <= 12; ++i) {
        columns += QStringLiteral(", FUNCTION%1").arg(i);
        values += QStringLiteral(", 'Y'");
    }
    for (const char *program : {"QXCASH", "AP", "AR"})
        exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID%1) values ('BOOK', '%2'%3)")
                 .arg(columns, QString::fromLatin1(program), values));
    rvglobal1().setUserCode(QStringLiteral("BOOK"));
    m_s.fx->m1->LanguageID = QStringLiteral("C");
    m_menu.reset(make_form<Tfrm_mainmenu>());
    m_menu->show();
}

void tst_money_flow::cleanupTestCase()
{
    // The main menu is destroyed here, before the session stops.
    m_menu.reset();
    m_s.stop<Tfrm_zdocument>();
}

bool tst_money_flow::inList(const QString &program, const std::function<void(Tfrm_zlst_n *)> &step)
{
    // Looks only under the top-level 财务(&F) entry that has a submenu, and matches the action's
    // data rather than its caption. If several actions carry the same program, the last one wins.
    QAction *entry = nullptr;
    for (QAction *top : m_menu->MainMenu_apps->actions()) {
        if (top->text() != QStringLiteral("财务(&F)") || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions())
            if (a->data().toString() == program)
                entry = a;
    }
    if (!entry)
        return false;
    bool shown = false;
    // The handler is registered before the trigger, so it catches the list as it appears and runs
    // step inside it. The exit click is skipped when step already closed the list.
    when_shown<Tfrm_zlst_n>([&](Tfrm_zlst_n *list) {
        shown = true;
        step(list);
        if (list->isVisible())
            click(list->btn_exit);
    });
    entry->trigger();
    // False both when no menu entry matched and when no list was shown.
    return shown;
}

void tst_money_flow::account_payable_receivable_generatedPayableStays()
{
    // The key from m_d makes the account number new on each run.
    const QString accNo = QStringLiteral("FLOW") + m_d.key();
    // 4 at 25 gives the 100 checked later as "O:100.00" on the receipt's aph row.
    const QString receipt = m_d.receipt(4, 25); // the database writes its payable of 100

    // 财务 > 现金银行帐户: the account and its first 500
    QVERIFY(inList(QStringLiteral("QXCASH"), [&](Tfrm_zlst_n *list) {
        // Registered before the list's new button is clicked, so the cash screen is worked on as
        // it opens.
        when_shown<Tfrm_qxcash>([&](Tfrm_qxcash *f) {
            type_into(f->Edit_ACCNO, accNo);
            type_into(f->Edit_ACCGLR, QStringLiteral("K"));
            click(f->btn_detailnew);
            type_into(f->Edit_AMOUNT, QStringLiteral("500"));
            type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
            click(f->btn_detailok);
            // A refused detail line leaves the panel shown, so the last message box names the
            // reason.
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            m_s.save(f);
        });
        click(list->btn_new);
    }));
    QCOMPARE(m_d.balance(accNo), 500.0);
    // Besides the account balance, the cash line's own balamt carries the running balance: 0 + 500
    // = 500.
    const QString cashKey = m_s.scalar(QStringLiteral("select keyno from cashh where accno='%1'").arg(accNo));
    QCOMPARE(m_s.scalar(QStringLiteral("select balamt from cashl where keyno='%1'").arg(cashKey)).toDouble(),
             500.0);

    // 应付帐: 800 owed, the account proposes its 500
    QString payable;
    QVERIFY(inList(QStringLiteral("AP"), [&](Tfrm_zlst_n *list) {
        when_shown<Tfrm_ap>([&](Tfrm_ap *f) {
            type_into(f->Edit_PARTYID, QStringLiteral("V01"));
            type_into(f->Edit_AMOUNT, QStringLiteral("800"));
            click(f->btn_detailnew);
            // Choosing the account fills PAIDAMT with its whole balance, 500, because the account
            // holds less than the 800 owed.
            QVERIFY(f->Lookup_FROMACCNO->Pick(accNo));
            QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("PAIDAMT"))->asFloat(), 500.0);
            type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
            click(f->btn_detailok);
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            payable = m_s.save(f);
        });
        click(list->btn_new);
        const QString number =
            m_s.scalar(QStringLiteral("select vtxno from aph where keyno='%1'").arg(payable));
        QCOMPARE(m_s.boxes->last_text(),
                 QStringLiteral("保存成功,应付帐编号是 [ ") + number + QStringLiteral(" ] !"));

        // the receipt's payable: found by its source, neither deleted nor cancelled from here
        const QString generated = QStringLiteral("错误:此应付帐由进货单 [ ") + receipt
                                  + QStringLiteral(" ] 产生,不能单独删除或作废 !");
        // Sorting on SOURCENO makes the quick search below match the receipt number, which finds
        // exactly one payable.
        list->Grid_masterTitleClick(QStringLiteral("SOURCENO"));
        list->Edit_search->setText(receipt);
        click(list->btn_quicksearch);
        QCOMPARE(dm_master1->cds_MasterList->RecordCount(), 1);
        // Boxes are cleared before each key, so last_text belongs to that key. F4 (delete) and F5
        // (cancel) must each give the same refusal.
        m_s.boxes->clear();
        press(list, Qt::Key_F4);
        QCOMPARE(m_s.boxes->last_text(), generated);
        m_s.boxes->clear();
        press(list, Qt::Key_F5);
        QCOMPARE(m_s.boxes->last_text(), generated);
    }));
    // 500 in, 500 paid out: 500 − 500 = 0.
    QCOMPARE(m_d.balance(accNo), 0.0);
    QCOMPARE(m_d.paid(QStringLiteral("AP"), payable), 500.0);
    // The refused delete and cancel left the receipt's payable open with its full 100.
    QCOMPARE(
        m_s.scalar(QStringLiteral(
                       "select status || ':' || cast(amount as numeric(12,2)) from aph where sourceno='%1'")
                       .arg(receipt)),
        QStringLiteral("O:100.00"));

    // 应收帐: 300 collected into the account
    QString receivable;
    QVERIFY(inList(QStringLiteral("AR"), [&](Tfrm_zlst_n *list) {
        when_shown<Tfrm_ar>([&](Tfrm_ar *f) {
            type_into(f->Edit_PARTYID, QStringLiteral("C01"));
            type_into(f->Edit_AMOUNT, QStringLiteral("300"));
            click(f->btn_detailnew);
            QVERIFY(f->Lookup_FROMACCNO->Pick(accNo)); // an empty account receives too
            type_into(f->Edit_PAIDAMT, QStringLiteral("300"));
            type_into(f->Edit_VUSENAME, QStringLiteral("WANG"));
            click(f->btn_detailok);
            QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
            receivable = m_s.save(f);
        });
        click(list->btn_new);
    }));
    // The emptied account takes the collection: 0 + 300 = 300.
    QCOMPARE(m_d.balance(accNo), 300.0);
    QCOMPARE(m_d.paid(QStringLiteral("AR"), receivable), 300.0);
}

QTEST_MAIN(tst_money_flow)
#include "tst_money_flow.moc"
