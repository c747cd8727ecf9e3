// Vendor quotations through their screen against the server: search, add, save with the user's values,
// the party list without cancelled vendors, a failed save that keeps what was typed, correcting and
// invalidating a quotation.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/click_label.h"
#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/all/all_forms.h"
#include "modules/master/custprice.h"
#include "modules/master/vendprice.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTableView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

// Drives the vendor quotation screen Tfrm_vendprice on a live session. The clerk first searches
// items in the top part, then adds, edits, saves or cancels quotations for the current item in the
// lower part. init picks the highest live item and the lowest live vendor and fails if either is
// missing. Tests compare the quotations dataset and the widgets with rows read back from
// vendorprice. A check constraint added by the owner makes the server refuse a save. The same
// screen class, Tfrm_pricequotation, also serves the customer quotation screen, and cleanup stops
// the session through it.
class tst_vendprice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void quotation_addedSearchedAndStoredValid();
    void addBeforeAnItemIsFound_refused();
    void saveChecks_keepTheQuotationOpen();
    void cancelledVendor_notOffered();
    void opening_searchFocusedAndPartiesTitled();
    void failedSave_keepsTheValues_andStoresOnce();
    void edit_marksInvalid_andCancelPutsBack();
    void closing_resetsOnlyItsOwnDataset();
    void menu_opensTheScreens();

private:
    Tfrm_vendprice *openScreen();
    // Searches by item code; the item's row is current.
    void search(Tfrm_vendprice *f, const QString &code, const QString &name = QString());
    void addQuotation(Tfrm_vendprice *f, const QString &vendor, const QString &price, const QString &qty,
                      const QString &person);
    // where is appended as raw SQL, so callers must quote their own values.
    QString count(const QString &where) const
    {
        return m_s.scalar(QStringLiteral("select count(*) from vendorprice where ") + where);
    }

    ScreenSession m_s;
    QString m_item;
    QString m_vendor;
};

void tst_vendprice::init()
{
    QVERIFY(m_s.start());
    // Cancelled rows (status X) are skipped. The highest itemno is used, and search relies on that
    // item being among the results.
    m_item = m_s.scalar(
        QStringLiteral("select first 1 itemno from qxitem where status<>'X' order by itemno desc"));
    m_vendor =
        m_s.scalar(QStringLiteral("select first 1 vendorid from vendor where status<>'X' order by vendorid"));
    QVERIFY(!m_item.isEmpty() && !m_vendor.isEmpty());
}

void tst_vendprice::cleanup()
{
    m_s.stop<Tfrm_pricequotation>();
}

Tfrm_vendprice *tst_vendprice::openScreen()
{
    auto *f = make_form<Tfrm_vendprice>();
    f->show();
    f->activateWindow();
    // A window that never becomes active only gives a warning, but the focus test then fails.
    if (!QTest::qWaitForWindowActive(f))
        qWarning("window not active");
    return f;
}

void tst_vendprice::search(Tfrm_vendprice *f, const QString &code, const QString &name)
{
    // search only succeeds if the code or name typed matches m_item, since the item is then
    // located among the results.
    type_into(f->EditItemNo, code);
    // Chinese names come from an input method, not from key strokes.
    f->EditCName->setText(name);
    click(f->btn_Query);
    QVERIFY(f->ItemTable()->Locate(QStringLiteral("itemno"), m_item));
}

void tst_vendprice::addQuotation(Tfrm_vendprice *f, const QString &vendor, const QString &price,
                                 const QString &qty, const QString &person)
{
    // Types the values but does not save; each test saves, or fails to save, on its own.
    click(f->btnInAdd);
    QVERIFY(f->Editing());
    type_into(f->Lookup_VENDORID, vendor);
    type_into(f->Edit_UnitPrice, price);
    type_into(f->Edit_QXQTY, qty);
    type_into(f->Edit_QXREN, person);
}

void tst_vendprice::quotation_addedSearchedAndStoredValid()
{
    QPointer<Tfrm_vendprice> f = openScreen();
    QCOMPARE(f->OriginalCaption(), QStringLiteral("供应商报价单"));
    QVERIFY(!f->btn_ok->isVisible());
    QVERIFY(!f->btnInAdd->isEnabled()); // nothing searched yet

    // empty search texts: every item not cancelled, by Chinese name
    click(f->btn_Query);
    // Empty search texts match every item not cancelled, so the count must equal the live rows in
    // qxitem, and the status panel shows the same number.
    QCOMPARE(QString::number(f->ItemTable()->RecordCount()),
             m_s.scalar(QStringLiteral("select count(*) from qxitem where status<>'X'")));
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg),
             QStringLiteral("物品记录数=") + QString::number(f->ItemTable()->RecordCount()));

    search(f, m_item);
    QCOMPARE(f->ItemTable()->RecordCount(), 1);
    QVERIFY(f->btnInAdd->isEnabled());
    click(f->btnInAdd);
    TdbOClientDataset *q = f->Quotations();
    // A new quotation starts on today's date, with zero quantity and price, and flagged valid
    // (YXFLAG Y with the Valid radio checked).
    QCOMPARE(q->FieldByName("QXDATE")->asDate(), QDate::currentDate());
    QCOMPARE(q->FieldByName("QXQTY")->asFloat(), 0.0);
    QCOMPARE(q->FieldByName("UNITPRICE")->asFloat(), 0.0);
    QCOMPARE(q->FieldByName("YXFLAG")->asString(), QStringLiteral("Y"));
    QVERIFY(f->rb_Valid->isChecked());
    // the item and the search cannot change under the quotation
    QVERIFY(!f->Grid_QXItem->isEnabled() && !f->P_Top->isEnabled() && !f->Grid_VendPrice->isEnabled());

    type_into(f->Lookup_VENDORID, m_vendor);
    const QString vendorName =
        m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(m_vendor));
    // Choosing the vendor fills the quotation's CNAME from the vendor row.
    QCOMPARE(q->FieldByName("CNAME")->asString(), vendorName);
    type_into(f->Edit_UnitPrice, QStringLiteral("12.5"));
    type_into(f->Edit_QXQTY, QStringLiteral("100"));
    type_into(f->Edit_QXREN, QStringLiteral("Wang"));
    type_into(f->Edit_REMARK, QStringLiteral("tax incl"));
    // The key is assigned when the line is added, so it can be read before the save and used to
    // find the stored row.
    const QString key = q->FieldByName("KEYNO")->asString();
    m_s.boxes->clear();
    click(f->btnInSave);
    // If the save is refused, the screen stays editing and the last message explains why.
    QVERIFY2(!f->Editing(), qPrintable(m_s.boxes->last_text()));
    QVERIFY(f->btnInAdd->isEnabled() && !f->btnInSave->isEnabled());
    // browsing, every editor is grey
    for (QWidget *w :
         std::initializer_list<QWidget *>{f->Edit_QXDATE, f->Lookup_VENDORID, f->Edit_UnitPrice,
                                          f->Edit_QXQTY, f->Edit_QXREN, f->Edit_LIANXI, f->Edit_REMARK})
        QVERIFY2(w->palette().color(QPalette::Base) == scroll_bar_colour(), qPrintable(w->objectName()));

    // firststaff is expected to be TESTER, the session's user.
    QCOMPARE(m_s.scalar(QStringLiteral(
                            "select itemno || '|' || vendorid || '|' || cname || '|' || qxren || '|' || "
                            "remark || '|' || yxflag || '|' || firststaff from vendorprice where keyno='%1'")
                            .arg(key)),
             QStringLiteral("%1|%2|%3|Wang|tax incl|Y|TESTER").arg(m_item, m_vendor, vendorName));
    QCOMPARE(
        m_s.scalar(QStringLiteral("select unitprice from vendorprice where keyno='%1'").arg(key)).toDouble(),
        12.5);
    QCOMPARE(m_s.scalar(QStringLiteral("select qxqty from vendorprice where keyno='%1'").arg(key)).toDouble(),
             100.0);

    // searched again by a part of the name, the item shows its quotation
    const QString name = m_s.scalar(QStringLiteral("select cname from qxitem where itemno='%1'").arg(m_item));
    click(f->btn_Query); // all items: the current item changes away
    // Two characters of the Chinese name are enough for the search to find the item.
    search(f, QString(), name.left(2));
    QVERIFY(q->Locate(QStringLiteral("KEYNO"), key));
    QCOMPARE(q->FieldByName("VENDORID")->asString(), m_vendor);
}

void tst_vendprice::addBeforeAnItemIsFound_refused()
{
    QPointer<Tfrm_vendprice> f = openScreen();
    type_into(f->EditItemNo, QStringLiteral("NO-SUCH-ITEM"));
    click(f->btn_Query);
    QCOMPARE(f->ItemTable()->RecordCount(), 0);
    QCOMPARE(f->statusText(Tfrm_zform::PanelMsg), QStringLiteral("物品记录数=0"));
    m_s.boxes->clear();
    click(f->btnInAdd);
    // With no item found, adding is refused and the screen does not start editing.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("请先按上面的 查询 按钮找出你想输入价格的物品信息!"));
    QVERIFY(!f->Editing());
    // a quote in the search text finds nothing rather than changing the statement
    type_into(f->EditItemNo, QStringLiteral("x' or '1'='1"));
    click(f->btn_Query);
    QCOMPARE(f->ItemTable()->RecordCount(), 0);
}

void tst_vendprice::saveChecks_keepTheQuotationOpen()
{
    QPointer<Tfrm_vendprice> f = openScreen();
    search(f, m_item);
    click(f->btnInAdd);
    m_s.boxes->clear();
    // A save with no vendor is refused first. A negative price is refused next. Both leave the
    // quotation open and store nothing.
    click(f->btnInSave);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:供应商不能为空 !"));
    QVERIFY(f->Editing());
    type_into(f->Lookup_VENDORID, m_vendor);
    type_into(f->Edit_UnitPrice, QStringLiteral("-1"));
    click(f->btnInSave);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:单价不能小于 0 !"));
    QVERIFY(f->Editing());
    QCOMPARE(count(QStringLiteral("itemno='%1'").arg(m_item)), QStringLiteral("0"));
    // Cancel drops the unsaved new line, leaving the item with no quotations.
    click(f->btnInCancel);
    QVERIFY(!f->Editing());
    QVERIFY(f->Quotations()->IsEmpty());
}

void tst_vendprice::cancelledVendor_notOffered()
{
    // Skips one row so the cancelled vendor differs from m_vendor, which is the first live vendor.
    const QString cancelled = m_s.scalar(
        QStringLiteral("select first 1 skip 1 vendorid from vendor where status<>'X' order by vendorid"));
    m_s.exec(QStringLiteral("update vendor set status='X' where vendorid='%1'").arg(cancelled));
    QPointer<Tfrm_vendprice> f = openScreen();
    TdbOClientDataset *parties = f->Lookup_VENDORID->List();
    QVERIFY(parties->Locate(QStringLiteral("vendorcustid"), m_vendor));
    QVERIFY(!parties->Locate(QStringLiteral("vendorcustid"), cancelled));
    // The party list holds exactly the live vendors, keyed by vendorcustid.
    QCOMPARE(QString::number(parties->RecordCount()),
             m_s.scalar(QStringLiteral("select count(*) from vendor where status<>'X'")));

    // one more cancelled while the screen is open: gone once the list is reloaded
    m_s.exec(QStringLiteral("update vendor set status='X' where vendorid='%1'").arg(m_vendor));
    // Clicking the label reloads the list from the database, which drops m_vendor, cancelled after
    // the screen opened.
    QTest::mouseClick(f->lbl_VendorCust, Qt::LeftButton);
    QVERIFY(!f->Lookup_VENDORID->List()->Locate(QStringLiteral("vendorcustid"), m_vendor));
    search(f, m_item);
    click(f->btnInAdd);
    // Neither cancelled vendor can be picked, even by typing its id.
    QVERIFY(!f->Lookup_VENDORID->Pick(m_vendor));
    QVERIFY(!f->Lookup_VENDORID->Pick(cancelled));
}

void tst_vendprice::opening_searchFocusedAndPartiesTitled()
{
    QPointer<Tfrm_vendprice> f = openScreen();
    QCOMPARE(QApplication::focusWidget(), f->EditItemNo); // the clerk starts by finding the item
    const QAbstractItemModel *list = f->Lookup_VENDORID->ListView()->model();
    // The list shows two columns, code and name, with the titles compared below.
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("供应商/客户编号"));
    QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("供应商/客户名称"));
}

void tst_vendprice::failedSave_keepsTheValues_andStoresOnce()
{
    // The database refuses this quotation as it stands.
    QCOMPARE(m_s.owner(QStringLiteral(
                 "alter table vendorprice add constraint ck_test_qxren check (qxren<>'REFUSED')")),
             QString());
    QPointer<Tfrm_vendprice> f = openScreen();
    search(f, m_item);
    addQuotation(f, m_vendor, QStringLiteral("7.25"), QStringLiteral("30"), QStringLiteral("REFUSED"));
    TdbOClientDataset *q = f->Quotations();
    const QString key = q->FieldByName("KEYNO")->asString();
    m_s.boxes->clear();
    click(f->btnInSave);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("保存数据失败!"));
    // still being edited, with everything the user typed
    QVERIFY(f->Editing());
    // The failed save leaves the row in insert state with every value the user typed, and no row
    // under its key in the database.
    QCOMPARE(q->State(), TDataSetState::dsInsert);
    QCOMPARE(q->FieldByName("UNITPRICE")->asFloat(), 7.25);
    QCOMPARE(q->FieldByName("QXQTY")->asFloat(), 30.0);
    QCOMPARE(q->FieldByName("VENDORID")->asString(), m_vendor);
    QCOMPARE(f->Edit_QXREN->text(), QStringLiteral("REFUSED"));
    QCOMPARE(count(QStringLiteral("keyno='%1'").arg(key)), QStringLiteral("0"));

    // Only the person changes. The retry stores one row for the item, under the same key, with the
    // price from the first attempt.
    type_into(f->Edit_QXREN, QStringLiteral("Chen"));
    click(f->btnInSave);
    QVERIFY2(!f->Editing(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(count(QStringLiteral("itemno='%1'").arg(m_item)), QStringLiteral("1"));
    QCOMPARE(m_s.scalar(QStringLiteral("select qxren from vendorprice where keyno='%1'").arg(key)),
             QStringLiteral("Chen"));
    QCOMPARE(
        m_s.scalar(QStringLiteral("select unitprice from vendorprice where keyno='%1'").arg(key)).toDouble(),
        7.25);
}

void tst_vendprice::edit_marksInvalid_andCancelPutsBack()
{
    QPointer<Tfrm_vendprice> f = openScreen();
    search(f, m_item);
    m_s.boxes->clear();
    // Edit with no quotation for the item is refused and does not start editing.
    click(f->btnInEdit);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("没有记录可以修改!"));
    QVERIFY(!f->Editing());

    addQuotation(f, m_vendor, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("A"));
    click(f->btnInSave);
    const QString key = f->Quotations()->FieldByName("KEYNO")->asString();

    click(f->btnInEdit);
    type_into(f->Edit_UnitPrice, QStringLiteral("99"));
    // Cancel puts back the stored price of 5 over the typed 99.
    click(f->btnInCancel);
    QCOMPARE(f->Quotations()->FieldByName("UNITPRICE")->asFloat(), 5.0);

    click(f->btnInEdit);
    // The Invalid radio sets YXFLAG to N in the dataset at once, before the save.
    click(f->rb_Invalid);
    QVERIFY(f->rb_Invalid->isChecked() && !f->rb_Valid->isChecked());
    QCOMPARE(f->Quotations()->FieldByName("YXFLAG")->asString(), QStringLiteral("N"));
    click(f->btnInSave);
    QVERIFY(!f->Editing());
    QCOMPARE(m_s.scalar(QStringLiteral("select yxflag from vendorprice where keyno='%1'").arg(key)),
             QStringLiteral("N"));
    // Invalidating leaves the price as it was.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select unitprice from vendorprice where keyno='%1'").arg(key)).toDouble(),
        5.0);

    // there is no way to delete it
    m_s.boxes->clear();
    QVERIFY(!f->btnInDel->isVisible());
    // The button is hidden, but calling its handler directly still refuses, and the row remains.
    f->btnInDelClick();
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("不能删除供应商报价单!"));
    QCOMPARE(count(QStringLiteral("keyno='%1'").arg(key)), QStringLiteral("1"));
}

void tst_vendprice::closing_resetsOnlyItsOwnDataset()
{
    QPointer<Tfrm_vendprice> v = openScreen();
    search(v, m_item);
    QPointer<Tfrm_custprice> c = make_form<Tfrm_custprice>();
    c->show();
    // Each screen opens its own dataset on dm_master1. Closing the customer screen deactivates
    // only cds_custprice, and cds_vendorprice stays active until its own screen closes.
    QVERIFY(dm_master1->cds_custprice->Active());
    c->close();
    QVERIFY(!dm_master1->cds_custprice->Active());
    QVERIFY(dm_master1->cds_vendorprice->Active());
    v->close();
    QVERIFY(!dm_master1->cds_vendorprice->Active());
}

void tst_vendprice::menu_opensTheScreens()
{
    register_modules_forms();
    // Both program ids build a Tfrm_pricequotation with their own title.
    for (auto [program, title] :
         {std::pair{"VENDPRICE", "供应商报价单"}, std::pair{"CUSTPRICE", "客户报价单"}}) {
        const QString id = QString::fromLatin1(program);
        std::unique_ptr<QWidget> w(FormRegistry::create(FormRegistry::class_name_for_program(id)));
        QVERIFY2(qobject_cast<Tfrm_pricequotation *>(w.get()), program);
        QCOMPARE(qobject_cast<Tfrm_zform *>(w.get())->OriginalCaption(), QString::fromUtf8(title));
        // a program of its own: no list parameters and no document list
        QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from rv_parameter where key1id='%1'").arg(id)),
                 QStringLiteral("0"));
        // A null reportgroup becomes an empty string, so the expected "N" is only isreport: the
        // program is not a report and belongs to no group.
        QCOMPARE(m_s.scalar(QStringLiteral("select coalesce(reportgroup, '') || isreport from rv_pgm where "
                                           "programid='%1'")
                                .arg(id)),
                 QStringLiteral("N"));
        QCOMPARE(
            m_s.scalar(QStringLiteral("select parentmenuid from rv_menuoption where programid='%1'").arg(id)),
            QStringLiteral("500"));
    }
}

QTEST_MAIN(tst_vendprice)
#include "tst_vendprice.moc"
