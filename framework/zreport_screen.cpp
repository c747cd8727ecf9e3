/*
 * Implements the configurable report screen and helpers that lay out band reports. The constructor
 * creates the criteria panel, the grid over the in-memory table, the date pair and the query
 * button, and FormCreate lets a subclass fill its reports after the base frame. A query checks the
 * dates and asks the subclass for its statement. It fills the table with the grid detached,
 * reattaches the grid and shows the count through a scope guard, and enables the print buttons.
 * Report parameters map to the input controls by position. The Excel export goes through a
 * save-file asker that can be replaced.
 */
#include "framework/zreport_screen.h"

#include "framework/ui_language.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/report_paper.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// One asker shared by every screen; when set, it replaces the save dialog, and the written file is
// not opened afterwards.
Tfrm_zreport_screen::SaveFileAsker g_saveFileAsker;

// A parameter into the control it belongs to, by the kind of control.
void set_criterion(QWidget *control, const QVariant &value)
{
    // Controls of any other kind are left as they are.
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setText(value.toString());
    else if (auto *d = qobject_cast<QDateEdit *>(control))
        d->setDate(value.toDate());
    else if (auto *s = qobject_cast<QSpinBox *>(control))
        s->setValue(value.toInt());
}

} // namespace

double report_body_width(const TBandReport &report)
{
    // For example, paper 210 mm wide with 15 mm side margins gives 180 mm.
    return report.Page.PaperMm.width() - report.Page.LeftMm - report.Page.RightMm;
}

TReportBand &report_group_header(TBandReport &report, const QString &field, double heightMm)
{
    TReportGroup group;
    group.FieldName = field;
    group.Header.HeightMm = heightMm;
    // Any groups the report had are replaced by this single one.
    report.Groups = {group};
    return report.Groups.first().Header;
}

void add_report_columns(TReportBand &titles, double titleY, TReportBand &detail, double detailY,
                        std::initializer_list<TReportColumn> columns)
{
    for (const TReportColumn &c : columns) {
        // caption and format are dereferenced, so they must not be null; a non-empty format means
        // figures, aligned right.
        const Qt::Alignment align = (*c.format ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        const QString field = QLatin1String(c.field);
        if (*c.caption)
            titles
                .add(TReportItemKind::Label, QStringLiteral("cap_") + field, QRectF(c.x, titleY, c.width, 5),
                     QString::fromUtf8(c.caption), 9, align)
                .Bold = true;
        detail.add(TReportItemKind::Field, field, QRectF(c.x, detailY, c.width, 5), field, 9, align).Format =
            QLatin1String(c.format);
    }
}

void Tfrm_zreport_screen::setSaveFileAsker(SaveFileAsker asker)
{
    g_saveFileAsker = std::move(asker);
}

Tfrm_zreport_screen::Tfrm_zreport_screen(const TReportScreenDef &definition, QWidget *parent)
    : Tfrm_zreport1(parent)
    , m_def(definition)
{
    setWindowTitle(m_def.ReportName);
    // The table is parented to the form and is deleted with it.
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *area = new QVBoxLayout(PanelInputArea);
    area->setContentsMargins(0, 0, 0, 0);
    P_input = new QWidget(PanelInputArea);
    P_input->setObjectName(QStringLiteral("P_input"));
    m_criteria = new QGridLayout(P_input);
    area->addWidget(P_input);
    Grid_Master = new TKWDBGrid(PanelInputArea);
    Grid_Master->setObjectName(QStringLiteral("Grid_Master"));
    Grid_Master->setSelectionBehavior(QAbstractItemView::SelectRows);
    area->addWidget(Grid_Master, 1);

    // The date pair is only created and named here; a screen places it with criteriaRow or
    // criteriaStrip.
    FromBookDate = control("FromBookDate", new TKWDateEdit(P_input));
    ToBookDate = control("ToBookDate", new TKWDateEdit(P_input));
    btn_Query = button("查询", [this] { btn_QueryClick(); });

    // Clicked columns without a field are ignored.
    connect(Grid_Master, &TKWDBGrid::titleClicked, this, guarded(this, [this](int column) {
                if (const TDataField *f = Grid_Master->fieldAt(column))
                    Grid_MasterTitleClick(f->FieldName());
            }));
}

void Tfrm_zreport_screen::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    ds_master = m_table;
    // buildReports runs after the base's FormCreate has put the standard frame into pplist, so the
    // screen's bands are added to it.
    buildReports();
}

QLineEdit *Tfrm_zreport_screen::edit(const char *name)
{
    return control(name, new QLineEdit(P_input));
}

QPushButton *Tfrm_zreport_screen::button(const char *caption, std::function<void()> onClick)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), P_input);
    connect(b, &QPushButton::clicked, this, guarded(this, std::move(onClick)));
    return b;
}

QPushButton *Tfrm_zreport_screen::printButton(const char *caption, std::function<void()> onClick)
{
    QPushButton *b = button(caption, std::move(onClick));
    // Print buttons stay disabled until a query's body has filled the grid.
    b->setEnabled(false);
    m_printButtons << b;
    return b;
}

QPushButton *Tfrm_zreport_screen::exportButton()
{
    btn_DataToExcel = button("导出到Excel", [this] { btn_DataToExcelClick(); });
    btn_DataToExcel->setEnabled(false);
    return btn_DataToExcel;
}

void Tfrm_zreport_screen::criteriaRow(std::initializer_list<TCriteriaCell> cells)
{
    const int row = m_criteria->rowCount();
    int column = 0;
    for (const TCriteriaCell &cell : cells) {
        // A caption takes precedence over a control, and a null cell leaves its column empty but
        // still advances it. For example, {"From", FromBookDate, nullptr, "To", ToBookDate} fills
        // columns 0, 1, 3 and 4.
        if (cell.Caption)
            m_criteria->addWidget(new QLabel(QString::fromUtf8(cell.Caption), P_input), row, column);
        else if (cell.Control) {
            m_criteria->addWidget(cell.Control, row, column);
            m_tabOrder << cell.Control;
        }
        ++column;
    }
    followTabOrder();
}

void Tfrm_zreport_screen::criteriaStrip(std::initializer_list<TCriteriaCell> cells)
{
    auto *strip = new QHBoxLayout;
    for (const TCriteriaCell &cell : cells) {
        if (cell.Caption)
            strip->addWidget(new QLabel(QString::fromUtf8(cell.Caption), P_input));
        else if (cell.Control) {
            strip->addWidget(cell.Control);
            m_tabOrder << cell.Control;
        }
    }
    strip->addStretch();
    // A column span of -1 stretches the strip to the grid's right edge.
    m_criteria->addLayout(strip, m_criteria->rowCount(), 0, 1, -1);
    followTabOrder();
}

void Tfrm_zreport_screen::followTabOrder()
{
    // Each call re-chains every control recorded so far, in layout order.
    for (int k = 1; k < m_tabOrder.size(); ++k)
        setTabOrder(m_tabOrder.at(k - 1), m_tabOrder.at(k));
}

void Tfrm_zreport_screen::addCriterion(QWidget *control, const QVariant &defaultValue)
{
    addInput(control);
    // SetDefaultScreenParm reads m_defaults by the same index as inputControls.
    m_defaults << defaultValue;
}

void Tfrm_zreport_screen::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    Params.clear();
    for (int k = 0; k < inputControls().size(); ++k) {
        const QWidget *control = inputControls().at(k);
        // The date controls ignore any recorded default. On the 17th of a month, the range becomes
        // the 1st to the 17th of that month, and a missing default gives an empty QVariant.
        Params << (control == FromBookDate ? QVariant(month_start(today))
                   : control == ToBookDate ? QVariant(today)
                                           : m_defaults.value(k));
    }
    ApplyParams(Params);
}

void Tfrm_zreport_screen::SetScreenParm(const TReportParams &Params)
{
    AmountRight = has_right_flag(rvglobal1().PgmFunkey(), 12);
    for (int k = 0; k < inputControls().size(); ++k)
        set_criterion(inputControls().at(k), Params.value(k));
    PanelRptName->setText(m_def.ReportName);
    if (!inputControls().isEmpty())
        inputControls().first()->setFocus();
}

void Tfrm_zreport_screen::checkDates() const
{
    // A refused range raises before any statement is run.
    if (!report_dates_ok(FromBookDate->date(), ToBookDate->date(), QDate::currentDate(), m_def.EarliestDays))
        raise_error(m_def.DateRefused);
}

void Tfrm_zreport_screen::runBusy(const std::function<void()> &body)
{
    BusyCursor busy;
    P_input->setEnabled(false);
    // The guard re-enables the panel even when body raises.
    auto restore = qScopeGuard([this] { P_input->setEnabled(true); });
    body();
}

void Tfrm_zreport_screen::fillTable(TdbOClientDataset *table, const QString &sql)
{
    fill_report_table(table, sql);
}

void Tfrm_zreport_screen::btn_QueryClick()
{
    setFocus();
    checkDates();
    const QString sql = querySql();
    runBusy([&] {
        // The grid is detached while the table is refilled. The guard reattaches it and shows the
        // count, grouped English style such as "1,234", even if filling raises; the export button
        // is enabled there too, unlike the print buttons.
        Grid_Master->setDataSet(nullptr);
        // whatever the request does, the screen comes back with the rows there are
        auto restore = qScopeGuard([this] {
            Grid_Master->setDataSet(m_table);
            const int rows = m_table->Active() ? m_table->RecordCount() : 0;
            StatusBar_rpt->showMessage(m_def.CountCaption + QLocale(QLocale::English).toString(rows));
            if (btn_DataToExcel)
                btn_DataToExcel->setEnabled(true);
        });
        fillTable(m_table, sql);
        m_table->SortBy(m_def.QuerySort);
        Grid_Master->setDataSet(m_table);
        // The full column set is used when the user has the amount right or the screen defines no
        // reduced set.
        const bool full = AmountRight || m_def.GridTitlesNoAmount.isEmpty();
        setup_grid_columns(Grid_Master, full ? m_def.GridTitles : m_def.GridTitlesNoAmount,
                           full ? m_def.GridFields : m_def.GridFieldsNoAmount, QString());
        for (QPushButton *b : std::as_const(m_printButtons))
            b->setEnabled(true);
        afterQuery();
    });
}

void Tfrm_zreport_screen::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(report_range_title(FromBookDate->date(), ToBookDate->date(), m_def.ReportName));
}

void Tfrm_zreport_screen::printReport(TBandReport &report, TdbOClientDataset *data,
                                      const QStringList &sortFields, bool fitWidth)
{
    data->SortBy(sortFields);
    report.DataSet = data;
    report.Prepare();
    PrintReport(report, fitWidth);
}

void Tfrm_zreport_screen::btn_PrintRptClick()
{
    // The labels are set up again first, so the title reflects the date range shown now.
    KWReportInitReport();
    // An empty ListSort falls back to QuerySort.
    printReport(pplist, m_table, m_def.ListSort.isEmpty() ? m_def.QuerySort : m_def.ListSort);
}

void Tfrm_zreport_screen::ReportKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Ctrl+Enter and all other keys pass through untouched.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (shift & Qt::ControlModifier))
        return;
    QWidget *focus = QApplication::focusWidget();
    // While a query runs the panel is disabled, so a repeated Enter is ignored.
    if (!focus || !P_input->isAncestorOf(focus) || !P_input->isEnabled())
        return;
    key = 0;
    // The screen prints only what a query has put in its grid: Enter asks, the print buttons print.
    if (auto *b = qobject_cast<QPushButton *>(focus)) {
        // On a disabled button, Enter is still consumed but does nothing.
        if (b->isEnabled())
            b->click();
        return;
    }
    btn_QueryClick();
}

void Tfrm_zreport_screen::applyWorkstationPaper(TBandReport &report)
{
    apply_workstation_paper(report.Page);
}

void Tfrm_zreport_screen::showAmountItems(std::initializer_list<TReportBand *> bands)
{
    for (TReportBand *band : bands)
        for (TReportItem &it : band->Items)
            if (it.Name.contains(QLatin1String("amount")) || it.Name.contains(QLatin1String("unitprice")))
                it.Visible = AmountRight;
}

void Tfrm_zreport_screen::btn_DataToExcelClick()
{
    const QString proposed = export_proposed_path(
        report_export_file_name(m_def.ReportName, QDateTime::currentDateTime(), random_letter()));
    QString name = g_saveFileAsker
                       ? g_saveFileAsker(proposed)
                       : ask_export_file_name(this, proposed,
                                              caption_by_language(QStringLiteral("Excel File (*.xls)"),
                                                                  QStringLiteral("Excel 文件 (*.xls)")));
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // The in-use check is made only for a file that already exists.
    if (QFileInfo::exists(name) && file_in_use(name))
        raise_error(m_def.FileInUse.arg(name));
    GlobalExports.ExportGridToExcel(name, true, Grid_Master);
    remember_export_folder(name);
    // The file is opened only when the built-in dialog chose it.
    if (!g_saveFileAsker)
        open_written_file(name);
}

#include "moc_zreport_screen.cpp"
