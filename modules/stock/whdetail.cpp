/*
 * Builds a stock-movement report screen: it filters movements by a date range and an item code or
 * name, then prints them grouped by item. The constructor creates the criteria widgets and gives
 * the base screen a definition in the session's language. querySql turns the criteria into SQL.
 * afterQuery keeps the dates of the last query so that KWReportInitReport titles the report by the
 * data actually loaded. buildReports lays out the item group, its movement rows and a quantity
 * sum. btn_PrintRptClick applies the page-per-item choice before the base class prints.
 */
#include "modules/stock/whdetail.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/date_routines.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "framework/upper_case_input.h"
#include "modules/stock/stock_query_rules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// True only when dm_master1 exists and its LanguageID, trimmed and upper-cased, equals "E". So " e
// " counts as English, and a null dm_master1 gives the Chinese texts.
bool session_english()
{
    return dm_master1 && dm_master1->LanguageID.trimmed().toUpper() == QLatin1String("E");
}

// A caption by the screen's language.
const char *tr2(bool english, const char *chinese, const char *englishText)
{
    // Returns a raw UTF-8 pointer. Callers wrap it with QString::fromUtf8 or pass it to helpers
    // that take const char *.
    return english ? englishText : chinese;
}

} // namespace

// session_english() is called a second time for m_english because the base is built before any
// member. m_english cannot feed the definition passed to the base.
Tfrm_whdetail::Tfrm_whdetail(QWidget *parent)
    : Tfrm_zreport_screen(whdetail_definition(session_english()), parent)
    , m_english(session_english())
{
    const bool e = m_english;
    Edit_ItemNO = upper_case_input(edit("Edit_ItemNO"));
    Edit_CName = edit("Edit_CName");
    cb_JingQueFind = control("cb_JingQueFind",
                             new QCheckBox(QString::fromUtf8(tr2(e, "精确查找", "Nicety Find")), P_input));
    CB_NewPage = control("CB_NewPage",
                         new QCheckBox(QString::fromUtf8(tr2(e, "按物料分页打印", "Paging Print")), P_input));
    // Only the English session renames the query button. Otherwise it keeps the caption the base
    // screen gave it.
    if (e)
        btn_Query->setText(QStringLiteral("Query"));
    btn_PrintRpt = printButton(tr2(e, "打印", "Print"), [this] { btn_PrintRptClick(); });
    // btn_DataToExcel is used only after exportButton(), so its English caption is set here.
    exportButton();
    if (e)
        btn_DataToExcel->setText(QStringLiteral("To Excel"));

    criteriaRow({tr2(e, "日期", "Date"), FromBookDate, tr2(e, "到", "To"), ToBookDate});
    // The nullptr leaves the slot before the name edit without a caption, so one caption covers
    // both edits.
    criteriaRow({tr2(e, "物品编号 , 中文名称", "Item No.,Eng Name"), Edit_ItemNO, nullptr, Edit_CName});
    criteriaStrip({cb_JingQueFind, CB_NewPage, btn_Query, btn_PrintRpt, btn_DataToExcel});
    // Only the two dates and the two edits are registered with addCriterion; the two check boxes
    // are not.
    for (QWidget *w : std::initializer_list<QWidget *>{FromBookDate, ToBookDate, Edit_ItemNO, Edit_CName})
        addCriterion(w);
    // the movements stay in the order of item, date and document: a title click does not sort them
    Grid_Master->setTitleSortEnabled(false);
}

void Tfrm_whdetail::SetScreenParm(const TReportParams &Params)
{
    Tfrm_zreport_screen::SetScreenParm(Params);
    // The previous month's end plus one day is the first of the current month. For any day in
    // March, this is the last day of February plus one, March 1.
    FromBookDate->setDate(prev_month_end(QDate::currentDate()).addDays(1));
    ToBookDate->setDate(QDate::currentDate());
    Edit_ItemNO->setFocus();
}

QString Tfrm_whdetail::querySql() const
{
    // The language goes to the SQL as "E" or "C" following m_english. The check box chooses exact
    // matching of the item code and name.
    return whdetail_sql(FromBookDate->date(), ToBookDate->date(),
                        m_english ? QStringLiteral("E") : QStringLiteral("C"), Edit_ItemNO->text(),
                        Edit_CName->text(), cb_JingQueFind->isChecked());
}

void Tfrm_whdetail::afterQuery()
{
    // These dates are read by KWReportInitReport, so editing the date fields after a query does
    // not change the printed range.
    m_from = FromBookDate->date();
    m_to = ToBookDate->date();
}

// A group per item with its code, name and size text (GUIGE); a row per movement; the quantity sum.
void Tfrm_whdetail::buildReports()
{
    const bool e = m_english;
    TBandReport &r = pplist;
    // The group header is 15 mm high. It holds the item line at y 1, the column titles at y 8 and
    // a rule at y 14.
    TReportBand &h = report_group_header(r, QStringLiteral("oitemno"), 15);
    // The last field of each row takes the rest of the body width. For example, with a 190 mm body
    // the size field runs from 164 mm with a width of 26.
    const double w = report_body_width(r);
    auto label = [&h](double x, double y, double width, const char *text) {
        h.add(TReportItemKind::Label, QString(), QRectF(x, y, width, 5), QString::fromUtf8(text));
    };
    label(0, 1, 22, tr2(e, "物品编号:", "Item No.:"));
    h.add(TReportItemKind::Field, QString(), QRectF(22, 1, 40, 5), QStringLiteral("oitemno")).Bold = true;
    label(64, 1, 22, tr2(e, "物品名称:", "Item Name:"));
    h.add(TReportItemKind::Field, QString(), QRectF(86, 1, 60, 5), QStringLiteral("oitemcname"));
    label(148, 1, 16, tr2(e, "规格:", "Format:"));
    h.add(TReportItemKind::Field, QString(), QRectF(164, 1, w - 164, 5), QStringLiteral("oguige"));
    r.Detail.HeightMm = 5.5;
    // Each entry gives a caption, a column, an x and a width in mm, plus a display format for the
    // two numbers. The price column reaches the body's right edge.
    add_report_columns(h, 8, r.Detail, 0.25,
                       {{tr2(e, "日期", "Date"), "obookdate", 0, 20},
                        {tr2(e, "数量", "Quantity"), "oqty", 21, 22, "#,##0.00##"},
                        {tr2(e, "单位编号", "Unit No."), "ounitvno", 44, 16},
                        {tr2(e, "仓库编号", "Warehouse"), "owhvno", 61, 18},
                        {tr2(e, "说明", "Description"), "oremark", 80, 46},
                        {tr2(e, "厂商编号", "Vendor/Customer No."), "ovendorcustid", 127, 30},
                        {tr2(e, "单价", "Price"), "ounitprice", 158, w - 158, "#,##0.00##"}});
    h.add(TReportItemKind::Line, QString(), QRectF(0, 14, w, 0), QString());
    // The 8 mm item footer draws a rule and the item's oqty sum at x 21 with width 22, the same
    // place as the quantity column.
    TReportBand &f = r.Groups[0].Footer;
    f.HeightMm = 8;
    f.add(TReportItemKind::Line, QString(), QRectF(21, 0.5, 22, 0), QString());
    f.add(TReportItemKind::Sum, QStringLiteral("sum_oqty"), QRectF(21, 1.5, 22, 5), QStringLiteral("oqty"), 9,
          Qt::AlignRight | Qt::AlignVCenter)
        .Format = QStringLiteral("#,##0.00##");
    place_end_of_report(r, 0);
}

void Tfrm_whdetail::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    // Before any query, m_from and m_to are invalid, so the title falls back to the date fields.
    const QDate from = m_from.isValid() ? m_from : FromBookDate->date();
    const QDate to = m_to.isValid() ? m_to : ToBookDate->date();
    QString title = report_range_title(from, to, definition().ReportName);
    // The English title is built by hand and replaces the report_range_title result, with both
    // dates written as yyyy/MM/dd.
    if (m_english)
        title = QStringLiteral(" From") + from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" To ")
                + to.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') + definition().ReportName
                + QLatin1Char(' ');
    // Visibility is set on every init from AmountRight, so a price item hidden once is shown again
    // when the right is present.
    setReportTitle(title);
    // the price only with the amount right
    for (TReportBand *band : {&pplist.Groups[0].Header, &pplist.Detail})
        for (TReportItem &it : band->Items)
            if (it.Name.contains(QLatin1String("ounitprice")))
                it.Visible = AmountRight;
}

void Tfrm_whdetail::btn_PrintRptClick()
{
    // Read on each print, so ticking the box takes effect at the next print without a new query.
    pplist.Groups[0].NewPage = CB_NewPage->isChecked();
    Tfrm_zreport_screen::btn_PrintRptClick();
}

#include "moc_whdetail.cpp"
