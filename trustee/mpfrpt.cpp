/*
 * Builds and prints the MPF report. The input panel gathers an order choice, a case-number range,
 * an HCB number and a bank name, and mpfRequest passes them to the report rules. The report engine
 * calls KWReportCrtTempTable to define the memory table from kMpfColumns plus an integer ocase_no,
 * then KWReportWriteTempTableLiveData to fill that table from the query and sort it. kMpfColumns
 * also drives FormCreate's page layout. ProcessReport runs the engine, warns about unreadable case
 * numbers, then prints the sorted table.
 */
#include "trustee/mpfrpt.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "framework/upper_case_input.h"
#include "trustee/case_number_rules.h"
#include "trustee/mpfrpt_rules.h"
#include "trustee/english_boxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *mpf_upper_edit(QWidget *parent, const char *name, int maxLength)
{
    // Input is forced to upper case and capped at the column width: 15 for case and HCB numbers,
    // 50 for the bank name.
    auto *edit = upper_case_input(new QLineEdit(parent));
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// Memory-table column, procedure column and width on the page; the header captions follow the columns.
struct MpfColumn
{
    const char *caption, *field, *source;
    double widthMm;
    TFieldType type;
    int size;
};

// The widths add up to 24+28+45+48+48+38+36 = 267 mm, which is the 297 mm landscape page less a 15
// mm margin on each side.
const MpfColumn kMpfColumns[] = {
    {"Case No. ", "oCASENO", "ocaseno", 24, TFieldType::ftString, 15},
    {"HCB No. ", "ocourtno", "ocourtno", 28, TFieldType::ftString, 15},
    {"Name", "oclientname", "oclientname", 45, TFieldType::ftString, 60},
    {"Bank Name", "ompfbankname", "ompfbankname", 48, TFieldType::ftString, 100},
    {"Scheme Name ", "ompfschemename", "ompfschemename", 48, TFieldType::ftString, 100},
    {"Scheme No .", "ompfschemeno", "ompfschemeno", 38, TFieldType::ftString, 60},
    {"Your Ref", "ompfyourref", "ompfyourref", 36, TFieldType::ftString, 60},
};

const QString kTimes = QStringLiteral("Times New Roman");

} // namespace

Tfrm_mpfrpt::Tfrm_mpfrpt(QWidget *parent)
    : Tfrm_zreport1(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("MPFRPT"));
    pplist.Page.PaperMm = QSizeF(297, 210);
    pplist.Page.LeftMm = 15;
    pplist.Page.RightMm = 15;
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    OrderCombo->addItem(QStringLiteral("Case No., Bank Name, Scheme Name"));
    OrderCombo->addItem(QStringLiteral("Bank Name, Case No., Scheme Name"));
    // Hidden, yet still registered below as the first input, so it stays parameter 0, and its
    // default of 0 gives case order.
    OrderCombo->hide();

    EditFromCaseNo = mpf_upper_edit(PanelInputArea, "EditFromCaseNo", 15);
    EditToCaseNo = mpf_upper_edit(PanelInputArea, "EditToCaseNo", 15);
    auto *range = new QHBoxLayout;
    range->addWidget(EditFromCaseNo);
    range->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    range->addWidget(EditToCaseNo);
    form->addRow(QStringLiteral("Case No."), range);
    EditCourtNo = mpf_upper_edit(PanelInputArea, "EditCourtNo", 15);
    form->addRow(QStringLiteral("HCB No."), EditCourtNo);
    EditBankName = mpf_upper_edit(PanelInputArea, "EditBankName", 50);
    form->addRow(QStringLiteral("Bank Name"), EditBankName);

    addInput(OrderCombo);
    addInput(EditFromCaseNo);
    addInput(EditToCaseNo);
    addInput(EditCourtNo);
    addInput(EditBankName);

    KWReport.CrtTempTable = [this](TKWReport &) { KWReportCrtTempTable(); };
    KWReport.WriteTempTableLiveData = [this](TKWReport &) { KWReportWriteTempTableLiveData(); };
    // a test run prints an empty report
    KWReport.WriteTempTableTestData = [](TKWReport &) {};
}

void Tfrm_mpfrpt::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    PanelRptName->setText(QStringLiteral("MPF Report"));
    setReportTitle(QStringLiteral("MPF Report "));
    ds_master = m_table;

    TReportBand &head = pplist.ColumnHeader;
    TReportBand &detail = pplist.Detail;
    head.HeightMm = 7;
    detail.HeightMm = 5;
    double x = 0;
    for (const MpfColumn &c : kMpfColumns) {
        // x is the sum of the earlier widths, so the HCB column starts at 24 mm. Each caption and
        // memo is 1 mm narrower than its column to leave a gap.
        head.add(TReportItemKind::Label, QStringLiteral("cap_") + QLatin1String(c.field),
                 QRectF(x, 0.5, c.widthMm - 1, 5), QLatin1String(c.caption), 8)
            .FontName = kTimes;
        detail
            .add(TReportItemKind::Memo, QLatin1String(c.field), QRectF(x, 0.5, c.widthMm - 1, 4),
                 QLatin1String(c.field), 8)
            .FontName = kTimes;
        x += c.widthMm;
    }
    // A rule 6 mm down across all 267 mm, below the captions, which run from 0.5 to 5.5 mm.
    head.add(TReportItemKind::Line, QString(), QRectF(0, 6, x, 0), QString());
    pplist.PageFooter.Visible = false;
    pplist.Summary.Visible = false;
}

void Tfrm_mpfrpt::SetDefaultScreenParm(TReportParams &Params)
{
    // The parameter order matches SetScreenParm: order index, case from, case to, HCB number, bank
    // name.
    Params = TReportParams{0, QString(), QString(), QString(), QString()};
    ApplyParams(Params);
}

void Tfrm_mpfrpt::SetScreenParm(const TReportParams &Params)
{
    // A stored order index out of range is clamped; with two items, 5 becomes 1 and -1 becomes 0.
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    EditFromCaseNo->setText(Params.value(1).toString());
    EditToCaseNo->setText(Params.value(2).toString());
    EditCourtNo->setText(Params.value(3).toString());
    EditBankName->setText(Params.value(4).toString());
    EditFromCaseNo->setFocus();
}

void Tfrm_mpfrpt::KWReportCrtTempTable()
{
    // Closing and clearing first keeps a second run from adding the fields again.
    m_table->Close();
    m_table->ClearFieldDefs();
    for (const MpfColumn &c : kMpfColumns)
        m_table->AddFieldDef(QLatin1String(c.field), c.type, c.size);
    m_table->AddFieldDef(QStringLiteral("ocase_no"), TFieldType::ftInteger);
    m_table->CreateDataSet();
}

TMpfReportRequest Tfrm_mpfrpt::mpfRequest() const
{
    return TMpfReportRequest{EditFromCaseNo->text(), EditToCaseNo->text(), EditCourtNo->text(),
                             EditBankName->text()};
}

QString Tfrm_mpfrpt::mpfSql() const
{
    return mpf_report_sql(mpfRequest());
}

void Tfrm_mpfrpt::KWReportWriteTempTableLiveData()
{
    // Emptied on each run so the warning names only this run's case numbers.
    m_malformed.clear();
    TdbOClientDataset *q = dm_master1->cds_query;
    load_mpf_report_lines(*q, mpfRequest());
    // The Active test stops the loop when the load leaves the query closed.
    for (q->First(); q->Active() && !q->Eof(); q->Next()) {
        m_table->Append();
        for (const MpfColumn &c : kMpfColumns)
            if (const TDataField *f = q->FindField(QLatin1String(c.source)))
                m_table->FieldByName(QLatin1String(c.field))->setValue(f->asString().trimmed());
        const QString caseNo = q->FieldByName(QStringLiteral("ocaseno"))->asString().trimmed();
        // The parsed number is what ocase_no holds, so case order follows the number rather than
        // the text.
        const TCaseNumber parsed = parse_case_number(caseNo);
        // the row stays in the list; only its place in the case order is lost
        if (parsed.Valid)
            m_table->FieldByName(QStringLiteral("ocase_no"))->setValue(parsed.Number);
        else if (!m_malformed.contains(caseNo))
            m_malformed << caseNo;
        m_table->Post();
    }
    q->Close();
    // Index 1 puts the bank name first; any other index keeps case order. The scheme name comes
    // last in both.
    const QStringList order = OrderCombo->currentIndex() == 1
                                  ? QStringList{QStringLiteral("ompfbankname"), QStringLiteral("ocase_no"),
                                                QStringLiteral("ompfschemename")}
                                  : QStringList{QStringLiteral("ocase_no"), QStringLiteral("ompfbankname"),
                                                QStringLiteral("ompfschemename")};
    m_table->SortBy(order);
}

void Tfrm_mpfrpt::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(QStringLiteral("MPF Report "));
}

void Tfrm_mpfrpt::ProcessReport()
{
    KWReport.Execute();
    // The warning comes after the data step, once m_malformed is complete, and does not stop the
    // printing.
    if (!m_malformed.isEmpty())
        show_message_kind(QStringLiteral("Case No. is Error: ") + m_malformed.join(QStringLiteral(", "))
                              + QStringLiteral("\nThese rows are listed without their case number order."),
                          mkWarning);
    // Moves back to the first sorted row so printing starts at the top.
    m_table->First();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

#include "moc_mpfrpt.cpp"
