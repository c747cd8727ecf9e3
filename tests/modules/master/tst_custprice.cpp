// Customer quotations: the twin of the vendor screen on its own table, party column and party list.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/click_label.h"
#include "framework/kwedits.h"
#include "modules/master/custprice.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

// Drives the customer quotation screen on the demo data of a screen session that is started before
// each test function and stopped after it.
class tst_custprice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void quotation_storedForTheCustomer();

private:
    ScreenSession m_s;
};

void tst_custprice::init()
{
    QVERIFY(m_s.start());
}

void tst_custprice::cleanup()
{
    // Stops the session and any open Tfrm_custprice with it, so the next test function starts from
    // a fresh session.
    m_s.stop<Tfrm_custprice>();
}

void tst_custprice::quotation_storedForTheCustomer()
{
    const QString item =
        m_s.scalar(QStringLiteral("select first 1 itemno from qxitem where status<>'X' order by itemno"));
    const QString customer =
        m_s.scalar(QStringLiteral("select first 1 custid from customer where status<>'X' order by custid"));
    // Takes the second active customer by skipping one and cancels it below, while the first stays
    // active for the save.
    const QString cancelled = m_s.scalar(
        QStringLiteral("select first 1 skip 1 custid from customer where status<>'X' order by custid"));
    m_s.exec(QStringLiteral("update customer set status='X' where custid='%1'").arg(cancelled));
    // Counted before the form opens, and kept as text so it can be compared with the record count
    // turned into a string.
    const QString stored =
        m_s.scalar(QStringLiteral("select count(*) from custprice where itemno='%1'").arg(item));

    QPointer<Tfrm_custprice> f = make_form<Tfrm_custprice>();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->OriginalCaption(), QStringLiteral("客户报价单"));
    QCOMPARE(f->lbl_VendorCust->text(), QStringLiteral("客户"));
    // The cancelled customer must be missing from the party lookup's list.
    QVERIFY(!f->Lookup_VENDORID->List()->Locate(QStringLiteral("vendorcustid"), cancelled));

    type_into(f->EditItemNo, item);
    click(f->btn_Query);
    QCOMPARE(QString::number(f->Quotations()->RecordCount()), stored); // the demo's quotations of the item
    click(f->btnInAdd);
    // Cleared so that last_text shows the message raised by this save.
    m_s.boxes->clear();
    click(f->btnInSave);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:客户不能为空 !"));
    type_into(f->Lookup_VENDORID, customer);
    type_into(f->Edit_UnitPrice, QStringLiteral("3.5"));
    // Read before the save so the stored row can be found by its key afterwards.
    const QString key = f->Quotations()->FieldByName("KEYNO")->asString();
    click(f->btnInSave);
    // When the form is still editing, the last message box text explains why the save failed.
    QVERIFY2(!f->Editing(), qPrintable(m_s.boxes->last_text()));
    // The stored row carries the chosen customer, its name copied from the customer table, and the
    // flag Y.
    QCOMPARE(m_s.scalar(QStringLiteral(
                            "select custid || '|' || cname || '|' || yxflag from custprice where keyno='%1'")
                            .arg(key)),
             customer + QLatin1Char('|')
                 + m_s.scalar(QStringLiteral("select cname from customer where custid='%1'").arg(customer))
                 + QStringLiteral("|Y"));
    // No vendor quotation row exists under the same key.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from vendorprice where keyno='%1'").arg(key)),
             QStringLiteral("0"));
}

QTEST_MAIN(tst_custprice)
#include "tst_custprice.moc"
