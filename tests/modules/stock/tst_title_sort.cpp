// A click on a column title of the stock report screens: the goods-receipt report and the monthly receipts
// sort descending first and then ascending without regard to letter case, in turn; the stock detail's grid
// does not sort at all.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/kwdbgrid.h"
#include "modules/all/all_forms.h"
#include "modules/purchasing/stockin1.h"
#include "modules/stock/inwhmonth.h"
#include "modules/stock/whdetail.h"

#include <QHeaderView>

#include <memory>

class tst_title_sort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void titleClicks_data();
    void titleClicks();

private:
    ScreenSession m_s;
};

namespace {

// The screen's own table with one text column, filled in the order given and shown in its grid.
void title_sort_rows(Tfrm_zreport_screen *f, const QStringList &names)
{
    TdbOClientDataset *t = f->table();
    t->Close();
    t->ClearFieldDefs();
    t->AddFieldDef(QStringLiteral("oname"), TFieldType::ftString, 20);
    t->CreateDataSet();
    for (const QString &name : names) {
        t->Append();
        t->FieldByName(QStringLiteral("oname"))->setAsString(name);
        t->Post();
    }
    f->Grid_Master->setDataSet(t);
}

QString title_sort_order(Tfrm_zreport_screen *f)
{
    TdbOClientDataset *t = f->table();
    QStringList names;
    for (int r = 0; r < t->RecordCount(); ++r)
        names << t->FieldValue(r, 0).toString();
    return names.join(QLatin1Char(','));
}

void title_sort_click(TKWDBGrid *grid, int column)
{
    QHeaderView *titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + 4, titles->height() / 2));
}

} // namespace

void tst_title_sort::init()
{
    QVERIFY(m_s.start());
    register_modules_forms();
}

void tst_title_sort::cleanup()
{
    m_s.stop<Tfrm_zreport_screen>();
}

void tst_title_sort::titleClicks_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("afterEachClick");
    // upper-case names sort before lower-case ones when case counts
    const QString descending = QStringLiteral("cherry,apple,Date,Banana");
    const QString ascendingAnyCase = QStringLiteral("apple,Banana,cherry,Date");
    const QString asLoaded = QStringLiteral("Date,apple,cherry,Banana");
    QTest::newRow("goods-receipt report")
        << "STOCKIN1" << QStringList{descending, ascendingAnyCase, descending};
    QTest::newRow("monthly receipts") << "INWHMONTH" << QStringList{descending, ascendingAnyCase, descending};
    QTest::newRow("stock detail: no sort") << "WHDETAIL" << QStringList{asLoaded, asLoaded, asLoaded};
}

void tst_title_sort::titleClicks()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, afterEachClick);
    std::unique_ptr<Tfrm_zreport_screen> f;
    if (screen == QLatin1String("STOCKIN1"))
        f.reset(make_form<Tfrm_stockin1>());
    else if (screen == QLatin1String("INWHMONTH"))
        f.reset(make_form<Tfrm_inwhmonth>());
    else
        f.reset(make_form<Tfrm_whdetail>());
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    title_sort_rows(f.get(), {QStringLiteral("Date"), QStringLiteral("apple"), QStringLiteral("cherry"),
                              QStringLiteral("Banana")});
    for (int click = 0; click < afterEachClick.size(); ++click) {
        title_sort_click(f->Grid_Master, 0);
        QCOMPARE(title_sort_order(f.get()), afterEachClick.at(click));
    }
}

QTEST_MAIN(tst_title_sort)
#include "tst_title_sort.moc"
