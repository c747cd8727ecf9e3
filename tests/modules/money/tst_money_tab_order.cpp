// The clerk types a payable, a receivable or a cash account from the top down, pressing Tab: header and
// line page take the editors in the order they stand on the page, the account right after the date of
// a payment.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/money/money_document.h"
#include "modules/money/qxcash.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The editors of a payable's or a receivable's pages, as they stand.
void money_pages(Tfrm_moneydocument *f, QWidget *&head, QList<QWidget *> &header, QWidget *&line,
                 QList<QWidget *> &lines)
{
    head = f->EditBOOKDATE;
    header = {f->Edit_PARTYID, f->Edit_PARTYNAME, f->Edit_AMOUNT, f->EditRemarkH};
    line = f->EditBOOKDATEL;
    // Every editor before the balance button: Tab from the amount goes on to the handler.
    lines = {f->Lookup_FROMACCNO, f->Edit_PAIDAMT, f->Edit_VUSENAME, f->Edit_VINVOICENO, f->edit_REMARK};
    if (f->Btn_QueryAllQty)
        lines << f->Btn_QueryAllQty;
}

} // namespace

class tst_money_tab_order : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pages_tabDownInTheirOrder();

private:
    ScreenSession m_s;
};

void tst_money_tab_order::init()
{
    QVERIFY(m_s.start());
}

void tst_money_tab_order::cleanup()
{
    m_s.stop<Tfrm_zdocument>();
}

void tst_money_tab_order::pages_tabDownInTheirOrder()
{
    struct Page
    {
        const char *screen;
        // Opens a new document of the screen; the header's first editor, the editors Tab should reach
        // from it, the line page's first editor and those Tab should reach from it.
        std::function<Tfrm_zdocument *(QWidget *&, QList<QWidget *> &, QWidget *&, QList<QWidget *> &)> open;
    };
    const QList<Page> pages = {
        {"AP",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_ap>(Tfrm_zsimple::omNew);
             money_pages(f, head, header, line, lines);
             return static_cast<Tfrm_zdocument *>(f);
         }},
        {"AR",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_ar>(Tfrm_zsimple::omNew);
             money_pages(f, head, header, line, lines);
             return static_cast<Tfrm_zdocument *>(f);
         }},
        {"CASH",
         [](QWidget *&head, QList<QWidget *> &header, QWidget *&line, QList<QWidget *> &lines) {
             auto *f = open_screen<Tfrm_qxcash>(Tfrm_zsimple::omNew);
             head = f->Edit_ACCNO;
             header = {f->Edit_ACCGLR, f->Edit_ACCKHR, f->Edit_ACCKHBANK, f->Edit_ACCKHDATE, f->Edit_RemarkH};
             line = f->Edit_BOOKDATE;
             lines = {f->Edit_AMOUNT, f->Edit_VUSENAME, f->Edit_VINVOICENO,
                      f->Edit_VREFNO, f->Edit_REASON,   f->edit_REMARK};
             return static_cast<Tfrm_zdocument *>(f);
         }},
    };
    for (const Page &page : pages) {
        QWidget *head = nullptr;
        QWidget *line = nullptr;
        QList<QWidget *> header;
        QList<QWidget *> lines;
        QPointer<Tfrm_zdocument> f = page.open(head, header, line, lines);
        QVERIFY2(f, page.screen);
        QCOMPARE(tab_names(page.screen, tabs_from(head, int(header.size()))), tab_names(page.screen, header));

        m_s.boxes->clear();
        click(f->btn_detailnew);
        QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
        QCOMPARE(tab_names(page.screen, tabs_from(line, int(lines.size()))), tab_names(page.screen, lines));
        click(f->btn_detailcancel);
        f->close();
    }
}

QTEST_MAIN(tst_money_tab_order)
#include "tst_money_tab_order.moc"
