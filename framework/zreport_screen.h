#pragma once

#include "framework/zreport1.h"
#include "framework/report_query_rules.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QLineEdit;
class QPushButton;
class TKWDBGrid;
class TKWDateEdit;
class TdbOClientDataset;

// One column of a printed list: its bold caption in a title band and its field in the detail band. A
// column with a number format holds figures and is aligned right.
struct TReportColumn
{
    const char *caption, *field;
    double x, width;
    const char *format = "";
};
// The width between the side margins of a report's paper.
double report_body_width(const TBandReport &report);
// The report grouped on field alone; the group's header band, heightMm high.
TReportBand &report_group_header(TBandReport &report, const QString &field, double heightMm);

// Each column's caption (item "cap_" + field, none for an empty caption) into titles at titleY and its
// field (item named as the field) into detail at detailY, 5 mm high in 9 points.
void add_report_columns(TReportBand &titles, double titleY, TReportBand &detail, double detailY,
                        std::initializer_list<TReportColumn> columns);

// A cell of the criteria panel: a caption, a control or nothing.
struct TCriteriaCell
{
    TCriteriaCell(std::nullptr_t) {}
    TCriteriaCell(const char *caption)
        : Caption(caption)
    {}
    TCriteriaCell(QWidget *control)
        : Control(control)
    {}
    const char *Caption = nullptr;
    QWidget *Control = nullptr;
};

// The report screen of the stock-report pattern on the report base: a criteria panel P_input with the
// date range and "查询", which turns the criteria into one statement whose rows go into the in-memory
// table shown in Grid_Master, "记录数=" with the count in the status bar, print buttons enabled by the
// first query, the list (pplist) printed through the report engine, and optionally the grid exported to
// Excel. A screen gives its definition, its controls laid out as rows, its statement and its bands.
class Tfrm_zreport_screen : public Tfrm_zreport1
{
    Q_OBJECT
public:
    Tfrm_zreport_screen(const TReportScreenDef &definition, QWidget *parent = nullptr);

    QWidget *P_input = nullptr;
    TKWDateEdit *FromBookDate = nullptr, *ToBookDate = nullptr;
    QPushButton *btn_Query = nullptr;
    QPushButton *btn_DataToExcel = nullptr; // only on screens that export
    TKWDBGrid *Grid_Master = nullptr;
    bool AmountRight = false; // rights position 12: prices and amounts shown

    TdbOClientDataset *table() const { return m_table; }
    const TReportScreenDef &definition() const { return m_def; }

    // The criteria's defaults: the first day of the month and today for the date range, each other
    // criterion's own; then applied.
    void SetDefaultScreenParm(TReportParams &Params) override;
    // AmountRight; the values into the criteria in order; the report name; focus on the first criterion.
    void SetScreenParm(const TReportParams &Params) override;
    // Enter in the criteria runs the query (on a button: that button), never the report centre's run.
    void ReportKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // The base's labels and the title of the date range.
    void KWReportInitReport() override;

    void btn_QueryClick();
    // The list sorted and printed to the output device.
    virtual void btn_PrintRptClick();
    void btn_DataToExcelClick();

    // The export's save dialog (the proposed name in, the chosen name out, empty when cancelled).
    using SaveFileAsker = std::function<QString(const QString &proposed)>;
    static void setSaveFileAsker(SaveFileAsker asker);

protected:
    void FormCreate() override;

    // The statement of the criteria shown.
    virtual QString querySql() const = 0;
    // The printed forms into pplist and the screen's own reports.
    virtual void buildReports() {}
    // After a query's rows are shown (the print buttons are enabled by then).
    virtual void afterQuery() {}
    // A grid title was clicked, after the grid's own sort.
    virtual void Grid_MasterTitleClick(const QString &fieldName) { Q_UNUSED(fieldName); }

    // Controls on the criteria panel, named for the ini defaults and the tests.
    QLineEdit *edit(const char *name);
    template <class T>
    T *control(const char *name, T *made)
    {
        made->setObjectName(QLatin1String(name));
        return made;
    }
    // A button that runs onClick in the default handler; a print button stays disabled until a query ran.
    QPushButton *button(const char *caption, std::function<void()> onClick);
    QPushButton *printButton(const char *caption, std::function<void()> onClick);
    // "导出到Excel", disabled until a query ran.
    QPushButton *exportButton();
    // The next row of the criteria panel, cell by cell; a strip is a row of its own packed to the left.
    // The tab order follows the rows.
    void criteriaRow(std::initializer_list<TCriteriaCell> cells);
    void criteriaStrip(std::initializer_list<TCriteriaCell> cells);
    // A report parameter: criterion k takes element k + 1 (the date range takes its defaults itself).
    void addCriterion(QWidget *control, const QVariant &defaultValue = QString());

    // The date range refused with the screen's message.
    void checkDates() const;
    // Hourglass and the criteria panel disabled while body runs, restored also on failure.
    void runBusy(const std::function<void()> &body);
    // The rows of sql into table, through the data module's work query.
    void fillTable(TdbOClientDataset *table, const QString &sql);
    // data sorted on sortFields, bound to report, laid out and sent to the output device.
    void printReport(TBandReport &report, TdbOClientDataset *data, const QStringList &sortFields,
                     bool fitWidth = true);
    // The workstation's own page setup, when it has one.
    void applyWorkstationPaper(TBandReport &report);
    // Prices and amounts (items named with "amount" or "unitprice") shown only with AmountRight.
    void showAmountItems(std::initializer_list<TReportBand *> bands);

private:
    // The focus walks the panel's controls in the order they were laid out.
    void followTabOrder();

    TReportScreenDef m_def;
    TdbOClientDataset *m_table = nullptr;
    QGridLayout *m_criteria = nullptr;
    QList<QWidget *> m_tabOrder;
    QList<QPushButton *> m_printButtons;
    QList<QVariant> m_defaults;
};
