/*
 * Report screen that lists other-transaction lines with HCB, date, case, bank-type and cheque
 * filters. The constructor lays out the filters, wires the lookup buttons and gives KWReport
 * callbacks that define and fill the memory table m_table. FormCreate builds the page bands from
 * kListColumns. The live-data step reads the rows through load_othertran_list_lines into the
 * shared dm_master1->cds_query, copies each row into m_table while splitting the case number into
 * number and year, and sorts. ProcessReport runs KWReport, warns about the case numbers gathered
 * in m_malformed, and prints m_table through pplist.
 */
#include "trustee/othertran1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/kwedits.h"
#include "framework/lookup_picker.h"
#include "framework/report_frame.h"
#include "framework/upper_case_input.h"
#include "trustee/case_number_rules.h"
#include "trustee/othertran1_rules.h"
#include "trustee/english_boxes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The position in this array is the radio id. "ALL " keeps a trailing space that bankType trims
// away, so ids 0 to 3 give "ALL", "HSBC", "SCB" and "OTHER".
const char *const kBankTypes[] = {"ALL ", "HSBC", "SCB", "OTHER"};

QToolButton *lookup_button(QWidget *parent, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    button->setToolTip(tip);
    return button;
}

// The length caps match the temp-table widths: 15 for the HCB and case numbers (Tcourtno, Tcaseno)
// and 20 for cheques (TCheque).
QLineEdit *named_edit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QDateEdit *date_edit(QWidget *parent, const char *name)
{
    // The house date edit: a whole date typed after any way in, an impossible one refused with a message.
    auto *edit = new TKWDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    // The display format is the same yyyy/MM/dd form in which the dates are sent to the stored
    // procedure.
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return edit;
}

// Caption, memory-table column, width on the page and display format.
struct ListColumn
{
    // field names the m_table column and is used both as the detail item's source and in the
    // caption item name "cap_" + field. Each item is drawn 1 mm narrower than widthMm to leave a
    // gap.
    const char *caption, *field;
    double widthMm;
    const char *format;
    Qt::Alignment align;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The array order is the left-to-right order on the page. The widths add up to 279 mm.
const ListColumn kListColumns[] = {
    {"Tran No.", "Ttranno", 27, "", kLeft},        {"Date", "TBookDate", 20, "yyyy/mm/dd", kLeft},
    {"HCB No.", "Tcourtno", 25, "", kLeft},        {"Case No.", "Tcaseno", 20, "", kLeft},
    {"Client Name", "Tclientname", 45, "", kLeft}, {"Description", "Tdescription", 48, "", kLeft},
    {"Bank", "Tbanktype", 15, "", kLeft},          {"Estate A/C", "Testateaccount", 30, "", kLeft},
    {"Amount", "Tamt", 25, "#,##0.00", kRight},    {"Cheque No.", "TCheque", 24, "", kLeft},
};

// Adds up the widths of the columns before the named one. For "Tamt": 27+20+25+20+45+48+15+30 =
// 230 mm. A field not in the list returns the full 279 mm.
double column_left(const char *field)
{
    double x = 0;
    for (const ListColumn &c : kListColumns) {
        if (qstrcmp(c.field, field) == 0)
            return x;
        x += c.widthMm;
    }
    return x;
}

} // namespace

Tfrm_othertran1::Tfrm_othertran1(QWidget *parent)
    : Tfrm_zreport1(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Other Transaction"));
    // Landscape page of 297 by 210 mm.
    pplist.Page.PaperMm = QSizeF(297, 210);
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    // Only one order is offered; index 0 is what makes the live-data step sort.
    OrderCombo->addItem(QStringLiteral("Date, Tran No., Case No."));
    form->addRow(QStringLiteral("Order By"), OrderCombo);

    EditFromNo = upper_case_input(named_edit(PanelInputArea, "EditFromNo", 15));
    btn_FromNo = lookup_button(PanelInputArea, QStringLiteral("HCB No. Search"));
    lbl_ToNo = new QLabel(QStringLiteral("to"), PanelInputArea);
    EditToNo = upper_case_input(named_edit(PanelInputArea, "EditToNo", 15));
    btn_ToNo = lookup_button(PanelInputArea, QStringLiteral("HCB No. Search"));
    auto *hcb = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{EditFromNo, btn_FromNo, lbl_ToNo, EditToNo, btn_ToNo})
        hcb->addWidget(w);
    form->addRow(QStringLiteral("HCB No."), hcb);
    // the HCB number is one value, not a range
    lbl_ToNo->hide();
    EditToNo->hide();
    btn_ToNo->hide();

    FromDate = date_edit(PanelInputArea, "FromDate");
    ToDate = date_edit(PanelInputArea, "ToDate");
    auto *dates = new QHBoxLayout;
    dates->addWidget(FromDate);
    dates->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    dates->addWidget(ToDate);
    form->addRow(QStringLiteral("Date "), dates);

    EditFromCaseNo = upper_case_input(named_edit(PanelInputArea, "EditFromCaseNo", 15));
    btn_FromCaseNo = lookup_button(PanelInputArea, QStringLiteral("Case No. Search"));
    EditToCaseNo = upper_case_input(named_edit(PanelInputArea, "EditToCaseNo", 15));
    btn_ToCaseNo = lookup_button(PanelInputArea, QStringLiteral("Case No. Search"));
    auto *cases = new QHBoxLayout;
    cases->addWidget(EditFromCaseNo);
    cases->addWidget(btn_FromCaseNo);
    cases->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    cases->addWidget(EditToCaseNo);
    cases->addWidget(btn_ToCaseNo);
    form->addRow(QStringLiteral("Case No."), cases);

    RadioBankType = new QGroupBox(PanelInputArea);
    RadioBankType->setObjectName(QStringLiteral("RadioBankType"));
    RadioBankTypeButtons = new QButtonGroup(RadioBankType);
    auto *bankRow = new QHBoxLayout(RadioBankType);
    int id = 0;
    for (const char *text : kBankTypes) {
        auto *radio = new QRadioButton(QLatin1String(text), RadioBankType);
        // The ids follow the kBankTypes order, so bankType can index the array with checkedId.
        RadioBankTypeButtons->addButton(radio, id++);
        bankRow->addWidget(radio);
    }
    form->addRow(QStringLiteral("Bank Type"), RadioBankType);

    EditFromCheque = named_edit(PanelInputArea, "EditFromCheque", 20);
    EditToCheque = named_edit(PanelInputArea, "EditToCheque", 20);
    auto *cheques = new QHBoxLayout;
    cheques->addWidget(EditFromCheque);
    cheques->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    cheques->addWidget(EditToCheque);
    form->addRow(QStringLiteral("Cheque No."), cheques);

    // Each filter is registered with the report base through addInput.
    for (QWidget *w :
         std::initializer_list<QWidget *>{OrderCombo, EditFromNo, EditToNo, FromDate, ToDate, EditFromCaseNo,
                                          EditToCaseNo, RadioBankType, EditFromCheque, EditToCheque})
        addInput(w);

    connect(btn_FromNo, &QToolButton::clicked, this, guarded(this, [this] { EditFromNoBtnClick(); }));
    connect(btn_ToNo, &QToolButton::clicked, this, guarded(this, [this] { EditToNoBtnClick(); }));
    connect(btn_FromCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditFromCaseNo); }));
    // Both case buttons share one handler, which is given the edit to fill.
    connect(btn_ToCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditToCaseNo); }));

    // The live-data step rebuilds the rows from the database each time it runs.
    KWReport.CrtTempTable = [this](TKWReport &) { KWReportCrtTempTable(); };
    KWReport.WriteTempTableLiveData = [this](TKWReport &) { KWReportWriteTempTableLiveData(); };
    // a test run prints an empty report
    KWReport.WriteTempTableTestData = [](TKWReport &) {};
}

void Tfrm_othertran1::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    PanelRptName->setText(QStringLiteral("Other Transaction"));
    setReportTitle(QStringLiteral("Other Transaction List"));
    // The base report's master dataset is pointed at the memory table.
    ds_master = m_table;

    // The printable width, so the date-range label centres between the margins; its text is set in
    // KWReportInitReport.
    const double width = pplist.Page.PaperMm.width() - pplist.Page.LeftMm - pplist.Page.RightMm;
    pplist.PageHeader.add(TReportItemKind::Label, QStringLiteral("lbl_daterange"), QRectF(0, 14, width, 5),
                          QString(), 9, Qt::AlignCenter);
    pplist.PageHeader.HeightMm = 20;

    TReportBand &head = pplist.ColumnHeader;
    TReportBand &detail = pplist.Detail;
    head.HeightMm = 7;
    detail.HeightMm = 5;
    double x = 0;
    for (const ListColumn &c : kListColumns) {
        // Each column gets a bold caption and a detail field at the same x position, so headers
        // sit over their values.
        head.add(TReportItemKind::Label, QStringLiteral("cap_") + QLatin1String(c.field),
                 QRectF(x, 0.5, c.widthMm - 1, 5), QLatin1String(c.caption), 8, c.align)
            .Bold = true;
        detail
            .add(TReportItemKind::Field, QLatin1String(c.field), QRectF(x, 0.5, c.widthMm - 1, 4),
                 QLatin1String(c.field), 8, c.align)
            .Format = QLatin1String(c.format);
        x += c.widthMm;
    }
    // A rule under the captions, 6 mm into the 7 mm header band, spanning the full 279 mm.
    head.add(TReportItemKind::Line, QString(), QRectF(0, 6, x, 0), QString());

    TReportBand &summary = pplist.Summary;
    // The sum is placed at the amount column's left edge (230 mm), so the total lines up under the
    // amounts.
    const double amountX = column_left("Tamt");
    summary.add(TReportItemKind::Line, QString(), QRectF(0, 0.5, x, 0), QString());
    summary.add(TReportItemKind::Label, QStringLiteral("lbl_count"), QRectF(0, 1.5, 30, 5),
                QStringLiteral("No. of records ="), 8);
    summary
        .add(TReportItemKind::Count, QStringLiteral("calc_count"), QRectF(30, 1.5, 20, 5),
             QStringLiteral("Tamt"), 8, kRight)
        .Format = QStringLiteral("#,##0");
    summary
        .add(TReportItemKind::Sum, QStringLiteral("calc_sum"), QRectF(amountX, 1.5, 24, 5),
             QStringLiteral("Tamt"), 8, kRight)
        .Format = QStringLiteral("#,##0.00");
    place_end_of_report(pplist, 7);
}

void Tfrm_othertran1::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    // Defaults: order 0, empty HCB numbers, dates from the day after prev_month_end(today) up to
    // today, both case ends KeyValue, bank radio 0 ("ALL"), and empty cheque numbers.
    Params =
        TReportParams{0, QString(), QString(), prev_month_end(today).addDays(1), today, KeyValue, KeyValue,
                      0, QString(), QString()};
    ApplyParams(Params);
}

void Tfrm_othertran1::SetScreenParm(const TReportParams &Params)
{
    // The stored index is clamped to the list, so an out-of-range value picks the nearest item.
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    EditFromNo->setText(Params.value(1).toString());
    EditToNo->setText(Params.value(2).toString());
    // A stored value may be a QDate or text in the form yyyy/M/d; anything that is not readable
    // falls back to today rather than an invalid date.
    auto date = [&Params](int index) {
        const QVariant v = Params.value(index);
        const QDate d = v.toDate().isValid()
                            ? v.toDate()
                            : QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy/M/d"));
        return d.isValid() ? d : QDate::currentDate();
    };
    FromDate->setDate(date(3));
    ToDate->setDate(date(4));
    EditFromCaseNo->setText(Params.value(5).toString());
    EditToCaseNo->setText(Params.value(6).toString());
    // Clamped to 0 to 3, so a stored 9 checks "OTHER" and a negative value checks "ALL".
    if (QAbstractButton *radio = RadioBankTypeButtons->button(qBound(0, Params.value(7).toInt(), 3)))
        radio->setChecked(true);
    EditFromCheque->setText(Params.value(8).toString());
    EditToCheque->setText(Params.value(9).toString());
    EditFromCaseNo->setFocus();
}

void Tfrm_othertran1::EditFromNoBtnClick()
{
    lookup_picker(QStringLiteral("HCB No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("courtno"),
                  QString(), EditFromNo);
}

void Tfrm_othertran1::EditToNoBtnClick()
{
    lookup_picker(QStringLiteral("HCB No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("courtno"),
                  QString(), EditToNo);
}

void Tfrm_othertran1::EditFromCaseNoBtnClick(QLineEdit *target)
{
    lookup_picker(QStringLiteral("Case No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("caseno"),
                  QString(), target);
}

QString Tfrm_othertran1::bankType() const
{
    // With no radio checked, checkedId is -1; clamped to 0, it sends "ALL".
    const int id = qBound(0, RadioBankTypeButtons->checkedId(), 3);
    return QLatin1String(kBankTypes[id]).trimmed();
}

void Tfrm_othertran1::KWReportCrtTempTable()
{
    // Closing and clearing the definitions first lets every run start with an empty table that has
    // the same columns.
    m_table->Close();
    m_table->ClearFieldDefs();
    m_table->AddFieldDef(QStringLiteral("TBookDate"), TFieldType::ftDateTime);
    m_table->AddFieldDef(QStringLiteral("Ttranno"), TFieldType::ftString, 15);
    m_table->AddFieldDef(QStringLiteral("Tcaseno"), TFieldType::ftString, 15);
    // Case number and year are not printed; they exist only as sort keys.
    m_table->AddFieldDef(QStringLiteral("Tcase_no"), TFieldType::ftInteger);
    m_table->AddFieldDef(QStringLiteral("Tcase_year"), TFieldType::ftInteger);
    m_table->AddFieldDef(QStringLiteral("Tcourtno"), TFieldType::ftString, 15);
    m_table->AddFieldDef(QStringLiteral("Tclientname"), TFieldType::ftString, 60);
    m_table->AddFieldDef(QStringLiteral("Tdescription"), TFieldType::ftString, 60);
    m_table->AddFieldDef(QStringLiteral("Tbanktype"), TFieldType::ftString, 20);
    m_table->AddFieldDef(QStringLiteral("Testateaccount"), TFieldType::ftString, 30);
    m_table->AddFieldDef(QStringLiteral("Tamt"), TFieldType::ftFloat);
    m_table->AddFieldDef(QStringLiteral("TCheque"), TFieldType::ftString, 20);
    m_table->CreateDataSet();
}

TOtherTranListRequest Tfrm_othertran1::otherTranRequest() const
{
    TOtherTranListRequest r;
    r.FromCourtNo = EditFromNo->text();
    r.ToCourtNo = EditToNo->text();
    r.FromCase = EditFromCaseNo->text();
    r.ToCase = EditToCaseNo->text();
    r.FromCheque = EditFromCheque->text();
    r.ToCheque = EditToCheque->text();
    r.FromDate = FromDate->date();
    r.ToDate = ToDate->date();
    r.BankType = bankType();
    return r;
}

QString Tfrm_othertran1::otherTranSql() const
{
    return othertran_list_sql(otherTranRequest());
}

void Tfrm_othertran1::KWReportWriteTempTableLiveData()
{
    // The warning list is reset so that only the case numbers of this run are reported.
    m_malformed.clear();
    // The shared query dataset is borrowed here and closed after the copy.
    TdbOClientDataset *q = dm_master1->cds_query;
    load_othertran_list_lines(*q, otherTranRequest());
    auto text = [q](const char *name) { return q->FieldByName(QLatin1String(name))->asString().trimmed(); };
    // The loop also stops if the query did not open.
    for (q->First(); q->Active() && !q->Eof(); q->Next()) {
        m_table->Append();
        auto set = [this](const char *field, const QVariant &value) {
            m_table->FieldByName(QLatin1String(field))->setValue(value);
        };
        // a voucher without a book date prints an empty date, not a made-up one
        set("TBookDate", q->FieldByName(QStringLiteral("obookdate"))->value());
        set("Ttranno", text("otranno"));
        const QString caseNo = text("ocaseno");
        set("Tcaseno", caseNo);
        const TCaseNumber parsed = parse_case_number(caseNo);
        // An unreadable case number leaves Tcase_no and Tcase_year empty and is recorded only
        // once. For example, the same bad number on three rows appears once in the warning.
        if (parsed.Valid) {
            set("Tcase_no", parsed.Number);
            set("Tcase_year", parsed.Year);
        } else if (!m_malformed.contains(caseNo)) {
            m_malformed << caseNo;
        }
        set("Tcourtno", text("ocourtno"));
        set("Tclientname", text("oclientname"));
        set("Tdescription", text("oremark"));
        set("Tbanktype", text("obanktype"));
        set("Testateaccount", text("oestateaccount"));
        set("Tamt", q->FieldByName(QStringLiteral("oamount"))->value());
        set("TCheque", text("ochequeno"));
        m_table->Post();
    }
    q->Close();
    // Rows sort by date, then transaction number, then case number and year. Otherwise the order
    // the procedure returns is kept.
    if (OrderCombo->currentIndex() == 0)
        m_table->SortBy(QStringList{QStringLiteral("TBookDate"), QStringLiteral("Ttranno"),
                                    QStringLiteral("Tcase_no"), QStringLiteral("Tcase_year")});
}

void Tfrm_othertran1::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(QStringLiteral("Other Transaction List"));
    // The label is skipped if the header has no such item. The range prints as " d/M/yyyy To
    // d/M/yyyy ", a different form from the inputs.
    if (TReportItem *range = pplist.PageHeader.item(QStringLiteral("lbl_daterange"))) {
        const QString f = QStringLiteral("d/M/yyyy");
        range->Text = QLatin1Char(' ') + FromDate->date().toString(f) + QStringLiteral(" To ")
                      + ToDate->date().toString(f) + QLatin1Char(' ');
    }
}

void Tfrm_othertran1::ProcessReport()
{
    KWReport.Execute();
    // The check runs after Execute, so the warning names only the bad case numbers of this run,
    // and the report still prints.
    if (!m_malformed.isEmpty())
        show_message_kind(QStringLiteral("Case No. is Error: ") + m_malformed.join(QStringLiteral(", "))
                              + QStringLiteral("\nThese rows are listed without their case number and year."),
                          mkWarning);
    // The table is moved back to its first row before pplist reads it, so printing starts with the
    // first line.
    m_table->First();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

#include "moc_othertran1.cpp"
