/*
 * Exercises the bill-of-materials screen against the database. Each test seeds three items through
 * ProductionRows in init, then opens Tfrm_bomdtl in new, edit or view mode through the
 * ScreenSession. It drives the screen with clicks, keys and typed text, and checks both the
 * message boxes raised and the rows stored in bomh and boml. saveBillOfP is the shared setup: it
 * stores P = 2 A + 1 B and returns the key that the edit and view tests reopen. cleanup releases
 * the row helper, which was built on the session, before stopping that session.
 */
#include "support/screen_fixture.h"
#include "tst_issue_stock.h"
#include "lookup_rows.h"

#include "framework/doclookup.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/all/all_forms.h"
#include "modules/production/bomdtl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

// Several SQL strings below spell out 'PP' and 'MA' literally, so a change to these numbers must
// be made in those queries too.
const QString kA = QStringLiteral("MA");
const QString kB = QStringLiteral("MB");
const QString kP = QStringLiteral("PP");

} // namespace

class tst_bomdtl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newBill_componentChecks();
    void oneBillPerProduct();
    void editedBill_raisesItsVersion();
    void viewMode_showsTheStoredBillReadOnly();
    void menu_opensTheBill();
    void lineItemName_cannotBeTyped();

private:
    // A new line of the component with the required quantity, line OK pressed.
    void typeLine(Tfrm_bomdtl *f, const QString &itemNo, const QString &qty)
    {
        // Boxes are cleared just before OK, so last_text afterwards holds only this line's
        // refusal. The helper does not check the outcome; each caller does that.
        click(f->btn_detailnew);
        type_into(f->Lookup_ITEMNO, itemNo);
        type_into(f->Edit_REQUIREQTY, qty);
        m_s.boxes->clear();
        click(f->btn_detailok);
    }
    // P = 2 A + 1 B through the screen; the bill's key.
    QString saveBillOfP();

    ScreenSession m_s;
    std::unique_ptr<ProductionRows> m_rows;
};

void tst_bomdtl::init()
{
    QVERIFY(m_s.start());
    // The helper is built only after the session has started, and anew for every test.
    m_rows = std::make_unique<ProductionRows>(m_s);
    m_rows->item(kA, QStringLiteral("材料A"));
    // These units are the ones later compared against the stored header and lines: P's PCS on the
    // header and B's KG on its line.
    m_rows->item(kB, QStringLiteral("材料B"), QStringLiteral("KG"));
    m_rows->item(kP, QStringLiteral("产品P"), QStringLiteral("PCS"), QStringLiteral("WH02"));
}

void tst_bomdtl::cleanup()
{
    m_rows.reset();
    m_s.stop<Tfrm_bomdtl>();
}

QString tst_bomdtl::saveBillOfP()
{
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_ProductNo, kP);
    typeLine(f, kA, QStringLiteral("2"));
    typeLine(f, kB, QStringLiteral("1"));
    // save returns the key of the stored bill.
    return m_s.save(f);
}

void tst_bomdtl::newBill_componentChecks()
{
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omNew);
    QVERIFY(!f->Edit_VTXNO->isVisible()); // a bill has no number
    // Without a product, a new line is refused and the detail never opens.
    click(f->btn_detailnew);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:请先输入产品信息 !"));
    QVERIFY(!f->DetailShown());

    type_into(f->Lookup_ProductNo, kP);
    QCOMPARE(f->ds_qxh->FieldByName("PRODUCTCNAME")->asString(), QStringLiteral("产品P"));
    QCOMPARE(f->ds_qxh->FieldByName("WHUNITNO")->asString(), QStringLiteral("PCS"));
    click(f->btn_detailnew);
    // A new line starts with a required quantity of 1.
    QCOMPARE(f->ds_qxl->FieldByName("REQUIREQTY")->asFloat(), 1.0);
    m_s.refuseLine(f, QStringLiteral("错误:物品信息不能为空 !"));
    type_into(f->Lookup_ITEMNO, kP);
    m_s.refuseLine(f, QStringLiteral("错误:物品信息不能和产品信息相同!"));
    type_into(f->Lookup_ITEMNO, kA);
    // The quantity must exceed 0 by at least 0.0001: 0.00009 is refused and 0.0001 is accepted.
    type_into(f->Edit_REQUIREQTY, QStringLiteral("0.00009"));
    m_s.refuseLine(f, QStringLiteral("错误:需求数量必须大于 0 !"));
    type_into(f->Edit_REQUIREQTY, QStringLiteral("0.0001"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    QVERIFY(!f->Lookup_ProductNo->isEnabled()); // the product is fixed once the bill has a line

    // a component once: the second line disappears with its number
    typeLine(f, kA, QStringLiteral("3"));
    // The refused duplicate is dropped together with its line number: there is still one record,
    // and LastSeq is back at 1.
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品编号 [MA] 已经在BOM中存在,不能重复 !"));
    QVERIFY(!f->DetailShown());
    QCOMPARE(f->ds_qxl->RecordCount(), 1);
    QCOMPARE(f->LastSeq(), 1);

    // the quantity of a line changes, its component does not
    click(f->btn_detailedit);
    QVERIFY(!f->Lookup_ITEMNO->isEnabled());
    type_into(f->Edit_REQUIREQTY, QStringLiteral("2"));
    click(f->btn_detailok);
    // MX is not a seeded item, so the lookup picks nothing and the empty-item message appears. The
    // detail stays open, which is why it is cancelled next.
    typeLine(f, QStringLiteral("MX"), QStringLiteral("1")); // not an item: nothing picked
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品信息不能为空 !"));
    click(f->btn_detailcancel);
    typeLine(f, kB, QStringLiteral("5"));
    // the last line deleted and another typed: the number is used again
    f->ds_qxl->Last();
    click(f->btn_detaildel);
    QCOMPARE(f->LastSeq(), 1);
    typeLine(f, kB, QStringLiteral("1"));
    QCOMPARE(f->LastSeq(), 2);

    m_s.save(f);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("BOM 保存成功 !"));
    QVERIFY(f.isNull() || !f->isVisible());
    // A new bill is stored at version 1. The three columns are concatenated into one string for
    // the comparison.
    QCOMPARE(m_s.scalar(QStringLiteral("select verno || vpause || status from bomh where productno='PP'")),
             QStringLiteral("1NO"));
    // The quantity is multiplied by 10000 and cast to an integer, so 2 is compared as 20000 with
    // no decimal formatting. The MA line carries the edited quantity 2 and line and sequence
    // numbers 1.
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select list(l.itemno || ':' || l.lineno || ':' || cast(l.seqno as integer) || ':'"
                 " || cast(l.requireqty * 10000 as integer) || ':' || l.whunitno, ' ') from boml l"
                 " join bomh h on h.keyno=l.keyno where h.productno='PP'")),
             QStringLiteral("MA:1:1:20000:PCS MB:2:2:10000:KG"));
}

void tst_bomdtl::oneBillPerProduct()
{
    saveBillOfP();
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_ProductNo, kP);
    m_s.boxes->clear();
    // The duplicate is refused on the header's OK. The window stays open, and the database keeps a
    // single bill for PP.
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("该产品信息的BOM表已经存在,不能重复 !"));
    QVERIFY(f->isVisible());
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) from bomh where productno='PP'")),
             QStringLiteral("1"));

    // the kit of the saved bill: 5 P need 10 A and 5 B
    m_rows->receive(kA, QStringLiteral("WH01"), 100);
    m_rows->receive(kB, QStringLiteral("WH01"), 10);
    // Issue quantities follow the bill: 5 × 2 gives 10 of MA, and 5 × 1 gives 5 of MB.
    QCOMPARE(m_s.scalar(QStringLiteral("select list(oitemno || '=' || cast(oissueqty as integer), ' ')"
                                       " from SP_ISSUEBOM('PP', 5)")),
             QStringLiteral("MA=10 MB=5"));
}

void tst_bomdtl::editedBill_raisesItsVersion()
{
    const QString keyNo = saveBillOfP();
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(!f->Lookup_ProductNo->isEnabled());
    QCOMPARE(f->LastSeq(), 2);
    // Editing a line and saving raises the version from 1 to 2.
    click(f->btn_detailedit);
    type_into(f->Edit_LREMARK, QStringLiteral("changed"));
    click(f->btn_detailok);
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select verno from bomh where keyno='%1'").arg(keyNo)),
             QStringLiteral("2"));

    // deleting lines alone keeps the version
    f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omEdit, keyNo);
    f->ds_qxl->Last();
    click(f->btn_detaildel);
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select verno || '/' || (select count(*) from boml where keyno='%1')"
                                       " from bomh where keyno='%1'")
                            .arg(keyNo)),
             QStringLiteral("2/1"));

    // a refused confirm counts as a change too
    f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omEdit, keyNo);
    // Confirming a line with the product as its component is refused and then cancelled, yet the
    // version still goes from 2 to 3.
    typeLine(f, kP, QStringLiteral("1"));
    QCOMPARE(m_s.boxes->last_text(), QStringLiteral("错误:物品信息不能和产品信息相同!"));
    click(f->btn_detailcancel);
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select verno from bomh where keyno='%1'").arg(keyNo)),
             QStringLiteral("3"));
}

void tst_bomdtl::viewMode_showsTheStoredBillReadOnly()
{
    const QString keyNo = saveBillOfP();
    m_s.exec(QStringLiteral("update bomh set remarkh='两种材料' where keyno='%1'").arg(keyNo));
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omView, keyNo);
    // The product and component lookups each show these five column titles, in this order.
    QCOMPARE(lookup_titles(f->Lookup_ProductNo),
             (QStringList{QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("规格"),
                          QStringLiteral("单位编号"), QStringLiteral("单位名称")}));
    QCOMPARE(lookup_titles(f->Lookup_ITEMNO),
             (QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"),
                          QStringLiteral("单位编号"), QStringLiteral("单位名称")}));

    // the stored bill as it was saved
    QCOMPARE(f->Lookup_ProductNo->currentText(), kP);
    QCOMPARE(f->Edit_PRODUCTCNAME->text(), QStringLiteral("产品P"));
    QCOMPARE(f->Edit_HWHUNITNO->text(), QStringLiteral("PCS"));
    QCOMPARE(f->Edit_REMARKH->text(), QStringLiteral("两种材料"));
    QCOMPARE(f->grid_detail->model()->rowCount(), 2);

    // nothing can be changed: the header, the line commands and their keys
    QVERIFY(!f->P_Master->isEnabled() && !f->Lookup_ProductNo->isEnabled() && !f->Edit_REMARKH->isEnabled());
    QVERIFY(!f->btn_detailnew->isEnabled() && !f->btn_detailedit->isEnabled());
    QVERIFY(!f->btn_detaildel->isEnabled());
    // Typing into the disabled remark leaves the stored text unchanged.
    type_into(f->Edit_REMARKH, QStringLiteral("changed"));
    QCOMPARE(f->Edit_REMARKH->text(), QStringLiteral("两种材料"));
    // F2, F3 and F4 open no line, and the two lines stay in place.
    for (const int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
        press(f, key);
        QVERIFY(!f->DetailShown());
    }
    QCOMPARE(f->ds_qxl->RecordCount(), 2);

    // a line can be looked at, not changed
    f->ds_qxl->First();
    // F6 opens the current line for viewing only; Ctrl+Return closes it again.
    press(f, Qt::Key_F6);
    QVERIFY(f->DetailShown());
    QCOMPARE(f->Lookup_ITEMNO->currentText(), kA);
    QCOMPARE(f->Edit_ITEMCNAME->text(), QStringLiteral("材料A"));
    QCOMPARE(f->Edit_REQUIREQTY->value(), 2.0);
    QVERIFY(!f->Lookup_ITEMNO->isEnabled() && !f->Edit_REQUIREQTY->isEnabled());
    QVERIFY(!f->Edit_LREMARK->isEnabled());
    press(f, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!f->DetailShown());

    // OK only closes; the bill is as it was
    m_s.save(f);
    QVERIFY(f.isNull() || !f->isVisible());
    QCOMPARE(m_s.scalar(QStringLiteral("select verno || '/' || remarkh || '/' || (select count(*) from boml"
                                       " where keyno='%1') from bomh where keyno='%1'")
                            .arg(keyNo)),
             QStringLiteral("1/两种材料/2"));

    // opened for editing, the bill takes changes (its product stays fixed)
    f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omEdit, keyNo);
    QVERIFY(f->Edit_REMARKH->isEnabled() && f->btn_detailnew->isEnabled() && f->btn_detailedit->isEnabled());
    QVERIFY(!f->Lookup_ProductNo->isEnabled());
    type_into(f->Edit_REMARKH, QStringLiteral("changed"));
    m_s.save(f);
    QCOMPARE(m_s.scalar(QStringLiteral("select remarkh from bomh where keyno='%1'").arg(keyNo)),
             QStringLiteral("changed"));
}

void tst_bomdtl::menu_opensTheBill()
{
    register_modules_forms();
    // The program id BOMDTL maps to a registered class name, and the widget created from it must
    // be a Tfrm_bomdtl. The test deletes the widget itself.
    QWidget *w = FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("BOMDTL")));
    QVERIFY(qobject_cast<Tfrm_bomdtl *>(w));
    delete w;
    // The menu parent and the CHILDFORM parameter are read from the database, not from the screen.
    QCOMPARE(m_s.scalar(QStringLiteral("select parentmenuid from rv_menuoption where programid='BOMDTL'")),
             QStringLiteral("400"));
    QCOMPARE(m_s.scalar(QStringLiteral(
                 "select pvalue from rv_parameter where key1id='BOMDTL' and key2id='CHILDFORM'")),
             QStringLiteral("BOMDTL"));
}

void tst_bomdtl::lineItemName_cannotBeTyped()
{
    QPointer<Tfrm_bomdtl> f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omNew);
    type_into(f->Lookup_ProductNo, kP);
    // the clerk picks the component, presses Tab and types the quantity, twice
    const struct
    {
        QString item, qty, name;
    } lines[] = {{kA, QStringLiteral("2"), QStringLiteral("材料A")},
                 {kB, QStringLiteral("4"), QStringLiteral("材料B")}};
    for (const auto &line : lines) {
        click(f->btn_detailnew);
        type_into(f->Lookup_ITEMNO, line.item);
        QCOMPARE(f->Edit_ITEMCNAME->text(), line.name);
        // Tab from the item lookup must skip the name, specification and unit editors. The
        // quantity is typed wherever focus lands, so landing on a wrong editor would also break
        // the stored quantity.
        QTest::keyClick(f->Lookup_ITEMNO->lineEdit(), Qt::Key_Tab);
        QWidget *landed = QApplication::focusWidget();
        QVERIFY(landed != f->Edit_ITEMCNAME && landed != f->Edit_GUIGE && landed != f->Edit_WHUNITNO);
        QTest::keyClicks(landed, line.qty);
        // a click into the name and typing there change nothing either
        f->Edit_ITEMCNAME->setFocus();
        type_text(f->Edit_ITEMCNAME, QStringLiteral("随便"));
        QCOMPARE(f->Edit_ITEMCNAME->text(), line.name);
        m_s.boxes->clear();
        click(f->btn_detailok);
        QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    }
    // a line opened again: the name still only shows
    f->ds_qxl->First();
    click(f->btn_detailedit);
    // Read-only and without Tab focus: these are the two properties the Tab walk above relies on.
    for (QLineEdit *shown : {f->Edit_ITEMCNAME, f->Edit_GUIGE, f->Edit_WHUNITNO})
        QVERIFY(shown->isReadOnly() && !(shown->focusPolicy() & Qt::TabFocus));
    click(f->btn_detailcancel);
    const QString key = m_s.save(f);
    for (const auto &line : lines) {
        const QString where =
            QStringLiteral(" from boml where keyno='%1' and itemno='%2'").arg(key, line.item);
        // The stored name comes from the lookup, not from the typed text, and the stored quantity
        // is the one typed after Tab.
        QCOMPARE(m_s.scalar(QStringLiteral("select itemcname") + where), line.name);
        QCOMPARE(m_s.scalar(QStringLiteral("select requireqty") + where).toDouble(), line.qty.toDouble());
    }
}

// The screen's widgets need a full application object, not the widget-less one used for the rule
// tests.
QTEST_MAIN(tst_bomdtl)
#include "tst_bomdtl.moc"
