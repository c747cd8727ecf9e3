/*
 * The special-proxy report screen: the constructor builds the input panel and hands KWReport its
 * table-building and live-data steps, and FormCreate lays out one page-breaking group per row
 * whose header is the mail-merged form. ProcessReport runs KWReport, then warns of unreadable
 * numbers and prints from m_table. m_table is the in-memory table those steps rebuild and fill
 * from the member rows of letter_sp_sql, and m_malformed collects, per fill, the stored numbers
 * that could not be split into number and year. The shared dm_master1->cds_query is opened, read
 * and closed inside one live-data fill.
 */
#include "trustee/letter_sp.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/text_lists.h"
#include "framework/upper_case_input.h"
#include "trustee/letter_sp_rules.h"
#include "trustee/sproxy_rules.h"
#include "trustee/english_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Cap on the court-number filter's characters, applied both when saved defaults fill the memo and
// when the request is built, so a longer saved list is cut at 2000 characters either way.
constexpr int COURT_LIST_MAX = 2000;

// Builds a named line edit, passed through upper_case_input, that takes at most maxLength
// characters.
QLineEdit *upper_edit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = upper_case_input(new QLineEdit(parent));
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// One column of the in-memory table; size is 0 for the integer columns.
struct LetterColumn
{
    const char *name;
    TFieldType type;
    int size;
};

// Every <tag> in kForm names one of these columns, so a new tag in the form needs a column here.
// TSeq, TCASENO and the split-number columns also serve the grouping and the resolution fill.
const LetterColumn kLetterColumns[] = {
    {"TSeq", TFieldType::ftInteger, 0},
    {"TYOURREF", TFieldType::ftString, 50},
    {"TATTENTION", TFieldType::ftString, 50},
    {"TDEPARTMENT", TFieldType::ftString, 50},
    {"TLONGCASENO", TFieldType::ftString, 30},
    {"TCASENO", TFieldType::ftString, 15},
    {"Tcase_year", TFieldType::ftInteger, 0},
    {"Tcase_no", TFieldType::ftInteger, 0},
    {"TCOURTNO", TFieldType::ftString, 15},
    {"Tcourt_year", TFieldType::ftInteger, 0},
    {"Tcourt_no", TFieldType::ftInteger, 0},
    {"TOFCOURTNO", TFieldType::ftString, 20},
    {"TENGNAME", TFieldType::ftString, 60},
    {"TCCM1ENGNAME", TFieldType::ftString, 100},
    {"TCCM1ADDRESS1", TFieldType::ftString, 60},
    {"TCCM1ADDRESS2", TFieldType::ftString, 60},
    {"TCCM1ADDRESS3", TFieldType::ftString, 60},
    {"TCCM1ATTENTION", TFieldType::ftString, 40},
    {"TCCM1PHONENO", TFieldType::ftString, 20},
    {"TCCM1SIGNNAME", TFieldType::ftString, 40},
    {"TCCM1CONTACTPERSON", TFieldType::ftString, 40},
    {"TAPPOINTMENTDATE", TFieldType::ftString, 50},
    {"TCMMALLNAME", TFieldType::ftString, 250},
    {"TITEM3", TFieldType::ftString, 255},
    {"TITEM4", TFieldType::ftString, 255},
    {"TPROXYCREDITORTITLE1", TFieldType::ftString, 60},
    {"TPROXYCREDITORTITLE2", TFieldType::ftString, 60},
    {"TPROXYCREDITORTITLE3", TFieldType::ftString, 60},
    {"TCCMemberTitle", TFieldType::ftString, 60},
    {"TCCMemberTitle1", TFieldType::ftString, 60},
    {"TCCMemberTitle2", TFieldType::ftString, 60},
    {"TCCMemberTitle3", TFieldType::ftString, 60},
    {"TIOFNAME", TFieldType::ftString, 40},
    {"TABOVENAME", TFieldType::ftString, 40},
};

// The trustees the form names in resolutions (1) and (2), and where the form goes.
const char kForm[] = R"(<table width="100%" cellspacing="0" cellpadding="0"><tr>
<td>Your Ref.: <TYOURREF><br/>Attention: <TATTENTION><br/><TDEPARTMENT></td>
<td align="right">HCB No.: <TCOURTNO></td></tr></table>
<p>The Official Receiver<br/>Official Receiver's Office<br/>10th Floor, Queensway Government Offices<br/>
66 Queensway, Hong Kong</p>
<p align="right">Form 29</p>
<p align="center"><b>IN THE HIGH COURT OF THE<br/>HONG KONG SPECIAL ADMINISTRATIVE REGION<br/>
COURT OF FIRST INSTANCE<br/>BANKRUPTCY PROCEEDINGS NO. <Tcourt_no> OF <Tcourt_year></b></p>
<p align="center">Re: <b><TENGNAME></b></p>
<p align="center"><b><u>SPECIAL PROXY</u></b></p>
<p align="justify">We, <b><TCCM1ENGNAME></b>, of <TCCM1ADDRESS1> <TCCM1ADDRESS2> <TCCM1ADDRESS3>, a creditor,
hereby appoint the Official Receiver, or failing him the person presiding at the meeting, to be our proxy
at the meeting of creditors to be held on <TAPPOINTMENTDATE>, or at any adjournment of that meeting, and
to vote for us as follows:</p>
<p align="justify">(1) that Mr. Chan Kin Man and Ms. Lee Wai Ling of Trustee Services Limited be appointed
joint and several trustees of the property of the bankrupt;</p>
<p align="justify">(2) that the joint and several trustees may act jointly and severally in everything
the trustee of the property of the bankrupt is required or allowed to do;</p>
<p align="justify"><TITEM3></p>
<p align="justify"><TITEM4></p>
<p>Signature: ______________________________<br/><TPROXYCREDITORTITLE1><br/><TPROXYCREDITORTITLE3><br/>
<TPROXYCREDITORTITLE2></p>
<p align="justify"><b>Certificate of the person filling in the proxy</b><br/>I, <TIOFNAME>, the
<TCCMemberTitle> of <TABOVENAME>, certify that I have filled in this proxy on the creditor's instructions.</p>
<p>Signature: ______________________________<br/><TCCMemberTitle1><br/><TCCMemberTitle3><br/>
<TCCMemberTitle2></p>
<p>Contact person: <TCCM1CONTACTPERSON> &nbsp;&nbsp; Telephone: <TCCM1PHONENO></p>
<p align="justify"><i>Note: this proxy must be lodged with the Official Receiver not later than 4 p.m. on the
day before the meeting.</i></p>)";

} // namespace

Tfrm_letter_sp::Tfrm_letter_sp(QWidget *parent)
    : Tfrm_zreport1(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("LETTER_SP"));
    pplist.Page.LeftMm = 15;
    pplist.Page.RightMm = 15;
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *layout = new QVBoxLayout(PanelInputArea);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    // OrderCombo, EditToCaseNo and CheckPrintAddress are hidden and letterRequest never reads
    // them; they only carry saved parameter values back and forth.
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    OrderCombo->addItem(QStringLiteral("Next Payment Date,Court No.,"));
    OrderCombo->addItem(QStringLiteral("Court No."));
    OrderCombo->hide();
    EditCourtNo = upper_edit(PanelInputArea, "EditCourtNo", 15);
    form->addRow(QStringLiteral("HCB No."), EditCourtNo);
    EditCaseNo = upper_edit(PanelInputArea, "EditCaseNo", 15);
    form->addRow(QStringLiteral("Case No."), EditCaseNo);
    EditToCaseNo = upper_edit(PanelInputArea, "EditToCaseNo", 15);
    EditToCaseNo->hide();
    CheckPrintAddress = new QCheckBox(QStringLiteral("Print Address"), PanelInputArea);
    CheckPrintAddress->setObjectName(QStringLiteral("CheckPrintAddress"));
    CheckPrintAddress->hide();
    GroupCourtNos = new QGroupBox(QStringLiteral("Filter by Court No. (eg. 0001,0005,0010)"), PanelInputArea);
    GroupCourtNos->setObjectName(QStringLiteral("GroupCourtNos"));
    MemoCourtNos = new QPlainTextEdit(GroupCourtNos);
    MemoCourtNos->setObjectName(QStringLiteral("MemoCourtNos"));
    (new QVBoxLayout(GroupCourtNos))->addWidget(MemoCourtNos);
    layout->addWidget(GroupCourtNos);
    // reachable only through saved report defaults
    GroupCourtNos->hide();
    layout->addStretch(1);

    // The addInput order (order, HCB, case, to-case, address, court list) matches the positions 0
    // to 5 that SetScreenParm reads.
    addInput(OrderCombo);
    addInput(EditCourtNo);
    addInput(EditCaseNo);
    addInput(EditToCaseNo);
    addInput(CheckPrintAddress);
    // the court-number filter is kept out of sight: a clerk sets it through the report's saved defaults
    addInput(MemoCourtNos, true);

    // KWReport calls back into this screen for its steps; these lambdas capture this, so the
    // report must not outlive the form.
    KWReport.CrtTempTable = [this](TKWReport &) { KWReportCrtTempTable(); };
    KWReport.WriteTempTableLiveData = [this](TKWReport &) { KWReportWriteTempTableLiveData(); };
    // a test run prints no form
    KWReport.WriteTempTableTestData = [](TKWReport &) {};
}

// The raw string is UTF-8, and its tags are left for the report to merge for each row.
QString Tfrm_letter_sp::formTemplate()
{
    return QString::fromUtf8(kForm);
}

// Points the report at m_table and turns the printout into one rich-text form per row.
void Tfrm_letter_sp::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    PanelRptName->setText(QStringLiteral("Special Proxy"));
    setReportTitle(QStringLiteral("Special Proxy"));
    ds_master = m_table;

    // one form per row, also for two members of one name
    TReportGroup member;
    // TSeq differs on every row (1, 2, 3…), so each row starts a new group and, with NewPage, a
    // new page.
    member.FieldName = QStringLiteral("TSeq");
    member.NewPage = true;
    member.Header.HeightMm = 10;
    // The form spans the printable width: a 210 mm paper less the 15 mm left and right margins
    // gives 180 mm.
    const double width = pplist.Page.PaperMm.width() - pplist.Page.LeftMm - pplist.Page.RightMm;
    TReportItem &body = member.Header.add(TReportItemKind::RichText, QStringLiteral("ppRichText1"),
                                          QRectF(0, 0, width, 10), formTemplate(), 10);
    body.MailMerge = true;
    body.FontName = QStringLiteral("Times New Roman");
    pplist.Groups = {member};
    // With detail, footer and summary hidden, only the group header's form prints.
    pplist.Detail.Visible = false;
    pplist.PageFooter.Visible = false;
    pplist.Summary.Visible = false;
}

void Tfrm_letter_sp::SetDefaultScreenParm(TReportParams &Params)
{
    // Defaults: order index 0, empty HCB, case and to-case numbers, print address ticked, and no
    // court list.
    Params = TReportParams{0, QString(), QString(), QString(), true, QString()};
    ApplyParams(Params);
}

void Tfrm_letter_sp::SetScreenParm(const TReportParams &Params)
{
    // qBound keeps a saved order index inside the two items, so a stored 5 becomes 1 and a
    // negative one becomes 0.
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    EditCourtNo->setText(Params.value(1).toString());
    EditCaseNo->setText(Params.value(2).toString());
    EditToCaseNo->setText(Params.value(3).toString());
    // An absent fifth value defaults to ticked, matching the default parameters.
    CheckPrintAddress->setChecked(Params.value(4, true).toBool());
    MemoCourtNos->setPlainText(Params.value(5).toString().left(COURT_LIST_MAX));
    EditCourtNo->setFocus();
}

void Tfrm_letter_sp::KWReportCrtTempTable()
{
    // The columns are rebuilt from kLetterColumns on each run: the table is closed and its
    // definitions cleared before they are added and the set is created.
    m_table->Close();
    m_table->ClearFieldDefs();
    for (const LetterColumn &c : kLetterColumns)
        m_table->AddFieldDef(QLatin1String(c.name), c.type, c.size);
    m_table->CreateDataSet();
}

TLetterSpRequest Tfrm_letter_sp::letterRequest() const
{
    // Only the case number, the HCB number and the capped court list reach the query.
    return TLetterSpRequest{EditCaseNo->text(), EditCourtNo->text(),
                            MemoCourtNos->toPlainText().left(COURT_LIST_MAX)};
}

QString Tfrm_letter_sp::letterSql() const
{
    // letter_sp_sql raises "HCB No. and Case No. is blank !" when both numbers are blank.
    return letter_sp_sql(letterRequest());
}

void Tfrm_letter_sp::KWReportWriteTempTableLiveData()
{
    // Cleared first so the warning after the run names only this run's numbers.
    m_malformed.clear();
    const TLetterSpRequest request = letterRequest();
    // The shared query dataset of the master data module; it is closed once the rows are copied.
    TdbOClientDataset *q = dm_master1->cds_query;
    load_letter_sp_members(*q, request);
    // text gives the trimmed field value, or an empty text when the query has no such column.
    const auto text = [q](const char *field) {
        const TDataField *f = q->FindField(QLatin1String(field));
        return f ? f->asString().trimmed() : QString();
    };
    // set goes through FieldByName, so each name passed must be a column of kLetterColumns.
    const auto set = [this](const char *field, const QVariant &value) {
        m_table->FieldByName(QLatin1String(field))->setValue(value);
    };
    int seq = 0;
    // The Active check stops the loop when the query did not open.
    for (q->First(); q->Active() && !q->Eof(); q->Next()) {
        m_table->Append();
        set("TSeq", ++seq);
        const QString member = text("OCCM1ENGNAME");
        set("TCCM1ENGNAME", member);
        const QString signName = text("OCCM1SIGNNAME");
        const QString attention = text("OCCM1ATTENTION");
        const QString creditorTitle = text("ocreditortitle");
        const QString title = text("Otitle");
        if (text("oDISPLAYtitleName") != QLatin1String("Y")) {
            set("TPROXYCREDITORTITLE3", creditorTitle);
            set("TCCMemberTitle", title);
            set("TCCMemberTitle3", title);
        } else {
            if (!signName.isEmpty()) {
                set("TPROXYCREDITORTITLE1", signName);
                set("TPROXYCREDITORTITLE2", creditorTitle);
            } else {
                set("TPROXYCREDITORTITLE1", creditorTitle);
            }
            if (!attention.isEmpty()) {
                set("TCCMemberTitle", title);
                set("TCCMemberTitle1", attention);
                set("TCCMemberTitle2", title);
            } else {
                set("TCCMemberTitle1", title);
            }
        }
        set("TYOURREF", text("Oorcaseno"));
        set("TATTENTION", text("Oorofficer"));
        set("TDEPARTMENT", text("Oorteam"));
        set("TCCM1ADDRESS1", text("OCCM1ADDRESS1"));
        set("TCCM1ADDRESS2", text("OCCM1ADDRESS2"));
        set("TCCM1ADDRESS3", text("OCCM1ADDRESS3"));
        set("TCCM1ATTENTION", attention);
        set("TCCM1PHONENO", text("OCCM1PHONENO"));
        set("TCCM1SIGNNAME", signName);
        set("TCCM1CONTACTPERSON", text("OCONTACTPERSON"));
        set("TIOFNAME", text("oiofname"));
        set("TABOVENAME", text("oabovename"));
        set("TENGNAME", proper_case(text("Oclientname")));
        set("TLONGCASENO", text("Olongcaseno"));
        // FindField is null when the statement lacks the column; the date then stays empty as
        // well.
        const TDataField *appointment = q->FindField(QStringLiteral("Oappointment"));
        // a meeting without a date prints no date rather than one of 1899
        if (appointment && !appointment->isNull())
            set("TAPPOINTMENTDATE", english_date_text(appointment->asDateTime().date()));
        // A case number without '/' is kept as text only: its number and year cells stay empty and
        // it is not reported. A '/' number that fails to parse or gives year 0 is listed once in
        // m_malformed.
        const QString caseNo = text("ocaseno");
        set("TCASENO", caseNo);
        if (caseNo.contains(QLatin1Char('/'))) {
            const TCaseNumber parsed = parse_case_number(caseNo);
            if (parsed.Valid && parsed.Year > 0) {
                set("Tcase_no", parsed.Number);
                set("Tcase_year", parsed.Year);
            } else if (!m_malformed.contains(caseNo)) {
                m_malformed << caseNo;
            }
        }
        const QString courtNo = text("Ocourtno");
        set("TCOURTNO", courtNo);
        // The HCB number is handled the same way, and a good one also fills TOFCOURTNO, e.g.
        // number 12 and year 2019 give "12 of 2019".
        if (courtNo.contains(QLatin1Char('/'))) {
            const TCaseNumber parsed = parse_court_number(courtNo);
            if (parsed.Valid && parsed.Year > 0) {
                set("Tcourt_no", parsed.Number);
                set("Tcourt_year", parsed.Year);
                set("TOFCOURTNO",
                    QString::number(parsed.Number) + QStringLiteral(" of ") + QString::number(parsed.Year));
            } else if (!m_malformed.contains(courtNo)) {
                m_malformed << courtNo;
            }
        }
        // Each appended row is posted before the next query row is read.
        m_table->Post();
    }
    q->Close();

    // Runs only after the loop, once every member row is in m_table. It is given the case and HCB
    // columns, the member name column, and TITEM3 and TITEM4, the two resolution paragraphs the
    // form prints.
    fill_committee_resolutions(*m_table, {QStringLiteral("TCASENO"), QStringLiteral("TCOURTNO")},
                               QStringLiteral("TCCM1ENGNAME"), QStringLiteral("TITEM3"),
                               QStringLiteral("TITEM4"));
}

void Tfrm_letter_sp::KWReportInitReport()
{
    // The title is set again after the base initialisation so the printed report keeps "Special
    // Proxy".
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(QStringLiteral("Special Proxy"));
}

void Tfrm_letter_sp::ProcessReport()
{
    // Executing the report builds and fills m_table, so m_malformed is read only after this call.
    KWReport.Execute();
    // Unreadable numbers give one warning and do not stop the run; their forms still print.
    if (!m_malformed.isEmpty())
        show_message_kind(QStringLiteral("Case No. is Error: ") + m_malformed.join(QStringLiteral(", "))
                              + QStringLiteral("\nTheir forms print without the number and year."),
                          mkWarning);
    // The report prints from the first row of m_table.
    m_table->First();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

#include "moc_letter_sp.cpp"
