// The clerk types a production document from the top down, pressing Tab: header and line page take the
// editors in the order they stand on the page, the quantity right after the product or the stock row.

#include "tst_prodin_fixture.h"

#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/production/bomdtl.h"
#include "modules/production/issue.h"
#include "modules/production/issueplan.h"
#include "modules/production/issueprod.h"
#include "modules/production/prodin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

const QString kProduct = QStringLiteral("TAB-P");

} // namespace

// Runs a single test that walks five document screens in turn and checks their Tab order, first in
// the header and then in the line page.
class tst_page_tab_order : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pages_tabDownInTheirOrder();

private:
    // Started in init and stopped in cleanup, so each test function gets a fresh session; every
    // screen opened below is a Tfrm_zdocument, which is the type cleanup stops.
    ScreenSession m_s;
};

void tst_page_tab_order::init()
{
    QVERIFY(m_s.start());
    // The product row must exist before any screen opens, because four of the five pages pick
    // kProduct in their header lookup.
    ProdinRows(m_s).item(kProduct, QStringLiteral("产品T"), QStringLiteral("WH02"));
}

void tst_page_tab_order::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

// For each page, the widgets that Tab reaches from the first editor are compared by name with the
// expected list, taking as many steps as that list holds. Then a new line is opened and checked
// the same way. Both sides of each comparison go through tab_names, so a mismatch prints readable
// names for that screen.
void tst_page_tab_order::pages_tabDownInTheirOrder()
{
    struct Page
    {
        const char *screen;
        // Opens a new document of the screen with the product picked; the header's first editor, the
        // editors Tab should reach from it, the line page's first editor and those Tab should reach from it.
        std::function<Tfrm_zdocument *(QWidget *&, QList<QWidget *> &, QWidget *&, QList<QWidget *> &)> open;
    };
    // The pages differ in what they set up: ISSUEPLAN picks no product, and BOMDTL starts its
    // header from the product lookup itself rather than from a book-date editor.
    const QList<Page> pages = {
        {"ISSUE",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_issue>(Tfrm_zsimple::omNew);
             // The product is picked before the order is read, as the clerk would do, so the
             // header is checked in its filled state.
             f->Lookup_ITEMNOH->Pick(kProduct);
             head = f->Edit_BOOKDATE;
             header = {f->DBComBox_ISSUETYPE, f->Lookup_ITEMNOH, f->Edit_HQTY,
                       f->Lookup_WHVNOH,      f->Edit_VUSER,     f->Edit_REMARK};
             line = f->Lookup_ITEMNO;
             lines = {f->Edit_UNITQTY, f->Lookup_UNITNO, f->Lookup_WHVNO};
             return static_cast<Tfrm_zdocument *>(f);
         }},
        {"ISSUEPROD",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_issueprod>(Tfrm_zsimple::omNew);
             f->Lookup_ITEMNOH->Pick(kProduct);
             head = f->Edit_BOOKDATE;
             header = {f->Lookup_PlanNo,  f->Lookup_ITEMNOH,    f->Edit_QTY,   f->Lookup_WHVNO,
                       f->Lookup_DEPTVNO, f->DBComBox_PRODTYPE, f->Edit_VUSER, f->Edit_REMARK};
             line = f->Lookup_ITEMNO;
             // The stock button stands in the Tab chain between the line quantity and the line
             // remark, just as it does on PRODIN.
             lines = {f->Edit_LQTY, f->Btn_QueryAllQty, f->Edit_LREMARK};
             return static_cast<Tfrm_zdocument *>(f);
         }},
        {"PRODIN",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_prodin>(Tfrm_zsimple::omNew);
             f->Lookup_ITEMNOH->Pick(kProduct);
             head = f->Edit_BOOKDATE;
             header = {f->Lookup_ITEMNOH, f->Edit_QTY, f->Edit_REMARK};
             line = f->Lookup_ITEMNO;
             lines = {f->Edit_LQTY, f->Btn_QueryAllQty, f->Edit_LREMARK};
             return static_cast<Tfrm_zdocument *>(f);
         }},
        // the plan's and the bill's lines: the names and the unit beside the item only show
        {"ISSUEPLAN",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_issueplan>(Tfrm_zsimple::omNew);
             head = f->Edit_BOOKDATE;
             header = {f->Edit_REMARK};
             line = f->Lookup_ITEMNO;
             lines = {f->Edit_QTY, f->Edit_LREMARK};
             return static_cast<Tfrm_zdocument *>(f);
         }},
        {"BOMDTL",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_bomdtl>(Tfrm_zsimple::omNew);
             f->Lookup_ProductNo->Pick(kProduct);
             // Here the start widget is the lookup that was just picked, so Tab is counted from
             // the product onward.
             head = f->Lookup_ProductNo;
             header = {f->Edit_REMARKH};
             line = f->Lookup_ITEMNO;
             lines = {f->Edit_REQUIREQTY, f->Edit_LREMARK};
             return static_cast<Tfrm_zdocument *>(f);
         }},
    };
    for (const Page &page : pages) {
        QWidget *head = nullptr;
        QWidget *line = nullptr;
        QList<QWidget *> header;
        QList<QWidget *> lines;
        // A QPointer becomes null if the form is destroyed while it is being opened; the next line
        // then fails and names the screen.
        QPointer<Tfrm_zdocument> f = page.open(head, header, line, lines);
        QVERIFY2(f, page.screen);
        QCOMPARE(tab_names(page.screen, tabs_from(head, int(header.size()))), tab_names(page.screen, header));

        // The message boxes are cleared so that, if the line page fails to open, last_text holds
        // only what this click produced.
        m_s.boxes->clear();
        click(f->btn_detailnew);
        QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        QCOMPARE(tab_names(page.screen, tabs_from(line, int(lines.size()))), tab_names(page.screen, lines));
        // The line is cancelled and the form closed so that the next page starts with no document
        // of this screen still open.
        click(f->btn_detailcancel);
        f->close();
    }
}

QTEST_MAIN(tst_page_tab_order)
#include "tst_page_tab_order.moc"
