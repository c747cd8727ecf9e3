/*
 * Builds the missing-income letter screen on the report base: its inputs, the letter layout, and
 * the in-memory table m_table that the layout prints from. KWReport gets KWReportCrtTempTable as
 * its table-creation step and KWReportWriteTempTableLiveData as its live-data step. The live-data
 * step fills one row per case from the server query that letterRequest describes. ProcessReport
 * runs the engine, binds the prepared layout to m_table and prints it, one page group per long
 * case number. The inputs, Mode, BatchKey and LetterType are read when the run happens, so they
 * must be set before it.
 */
#include "trustee/letter_mi.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/text_lists.h"
#include "framework/error_guard.h"
#include "framework/lookup_picker.h"
#include "framework/upper_case_input.h"
#include "trustee/letter_mi_inputs.h"
#include "trustee/letter_mi_rules.h"
#include "trustee/english_boxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// These fill the reply-to, tel and fax edits. SetScreenParm resets tel and fax to their defaults
// on every load, because neither is a saved input.
const QString Tfrm_letter_mi::DefaultReplyTo = QStringLiteral("Miss Cheung");
const QString Tfrm_letter_mi::DefaultFloorTel = QStringLiteral("2866 3300");
const QString Tfrm_letter_mi::DefaultFloorFax = QStringLiteral("2866 3301");

namespace {

// The trustees who sign every letter of the office.
const QString kTrustees = QStringLiteral("何志明  及  梁淑儀");
// The English line printed under the Chinese trustee names in the letterhead.
const QString kTrusteesEnglish = QStringLiteral("Ho Chi Ming and Leung Shuk Yee");

// A saved date may be stored as a date or as text in yyyy/M/d form. Anything missing or unreadable
// becomes today, so a date edit is never handed an invalid date.
QDate param_date(const TReportParams &params, int index)
{
    const QVariant v = params.value(index);
    const QDate d = v.toDate().isValid()
                        ? v.toDate()
                        : QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy/M/d"));
    return d.isValid() ? d : QDate::currentDate();
}

// One column of the letter table. The size is used for strings only and is 0 for integers.
struct MemColumn
{
    const char *name;
    TFieldType type;
    int size;
};

// The fixed columns of m_table. KWReportCrtTempTable adds the ten odateline and five oyear columns
// in loops. The live-data step writes every name here through FieldByName, so these names, the
// layout's field names and the writes must agree.
const MemColumn kMemColumns[] = {
    {"oseq", TFieldType::ftInteger, 0},         {"ocaseno", TFieldType::ftString, 15},
    {"ocase_no", TFieldType::ftInteger, 0},     {"ocase_year", TFieldType::ftInteger, 0},
    {"ohcbno", TFieldType::ftString, 15},       {"otenor", TFieldType::ftInteger, 0},
    {"oduedate", TFieldType::ftString, 20},     {"oconfirmedflag", TFieldType::ftString, 1},
    {"obodate", TFieldType::ftString, 20},      {"oaddr1", TFieldType::ftString, 60},
    {"oaddr2", TFieldType::ftString, 60},       {"oaddr3", TFieldType::ftString, 60},
    {"olongcaseno", TFieldType::ftString, 60},  {"oletterdate", TFieldType::ftString, 20},
    {"Tabout", TFieldType::ftString, 100},      {"oename", TFieldType::ftString, 100},
    {"TCOURTNO", TFieldType::ftString, 15},     {"Tcourt_year", TFieldType::ftInteger, 0},
    {"Tcourt_no", TFieldType::ftInteger, 0},    {"TREPLYTODETAIL", TFieldType::ftString, 255},
    {"tfloortel", TFieldType::ftString, 30},    {"tfloorfax", TFieldType::ftString, 30},
    {"tparagraph2", TFieldType::ftString, 150}, {"tparagraph5", TFieldType::ftString, 150},
};

// A field the procedure did not return gives an empty string here, or a null variant in
// source_value, so its cell stays blank instead of the run failing.
QString source_text(TdbOClientDataset *q, const QString &name)
{
    const TDataField *f = q->FindField(name);
    return f ? f->asString().trimmed() : QString();
}

QVariant source_value(TdbOClientDataset *q, const QString &name)
{
    const TDataField *f = q->FindField(name);
    return f ? f->value() : QVariant();
}

} // namespace

Tfrm_letter_mi::Tfrm_letter_mi(QWidget *parent)
    : Tfrm_zreport1(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Letter Missing Income"));
    // A4 paper with 10 mm side margins. buildLayout derives its printable width from these values:
    // 210 − 10 − 10 = 190 mm.
    pplist.Page.PaperMm = QSizeF(210, 297);
    pplist.Page.LeftMm = 10;
    pplist.Page.RightMm = 10;
    // The form owns the letter table. FormCreate makes it the master dataset, and ProcessReport
    // binds the layout to it.
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    OrderCombo->addItem(QStringLiteral("BO Date, Case No. ,Due Date"));
    OrderCombo->addItem(QStringLiteral("Due Date, BO Date, Case No."));
    // The empty third order makes mi_letter_sql add no order by clause.
    OrderCombo->addItem(QString());
    form->addRow(QStringLiteral(" Order By "), OrderCombo);

    EditFromCaseNo = upper_case_input(mi_edit(PanelInputArea, "EditFromCaseNo", 15));
    btn_FromCaseNo =
        mi_button(PanelInputArea, "btn_FromCaseNo", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    EditToCaseNo = upper_case_input(mi_edit(PanelInputArea, "EditToCaseNo", 15));
    btn_ToCaseNo =
        mi_button(PanelInputArea, "btn_ToCaseNo", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    auto *cases = new QHBoxLayout;
    cases->addWidget(EditFromCaseNo);
    cases->addWidget(btn_FromCaseNo);
    cases->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    cases->addWidget(EditToCaseNo);
    cases->addWidget(btn_ToCaseNo);
    form->addRow(QStringLiteral("Case No."), cases);

    EditHCBNo = upper_case_input(mi_edit(PanelInputArea, "EditHCBNo", 15));
    btn_HCBNo =
        mi_button(PanelInputArea, "btn_HCBNo", QStringLiteral("..."), QStringLiteral("HCB No. Search"));
    auto *hcb = new QHBoxLayout;
    hcb->addWidget(EditHCBNo);
    hcb->addWidget(btn_HCBNo);
    form->addRow(QStringLiteral("HCB No."), hcb);

    BoFromDate = mi_date_edit(PanelInputArea, "BoFromDate");
    BoToDate = mi_date_edit(PanelInputArea, "BoToDate");
    auto *bo = new QHBoxLayout;
    bo->addWidget(BoFromDate);
    bo->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    bo->addWidget(BoToDate);
    form->addRow(QStringLiteral("BO Date"), bo);
    DueDate = mi_date_edit(PanelInputArea, "DueDate");
    form->addRow(QStringLiteral("Due Date"), DueDate);
    LetterDate = mi_date_edit(PanelInputArea, "LetterDate");
    form->addRow(QStringLiteral("Letter Date"), LetterDate);
    EditReplyTo = mi_edit(PanelInputArea, "EditReplyTo", 50);
    form->addRow(QStringLiteral("Reply to:"), EditReplyTo);
    EditFloorTel = mi_edit(PanelInputArea, "EditFloorTel", 50);
    form->addRow(QStringLiteral("Floor Tel :"), EditFloorTel);
    EditFloorFax = mi_edit(PanelInputArea, "EditFloorFax", 50);
    form->addRow(QStringLiteral("Floor Fax :"), EditFloorFax);

    // These are the inputs handed to the base as parameters, listed in the same order as the
    // indices 0–8 that SetDefaultScreenParm and SetScreenParm use. The tel and fax edits are not
    // among them.
    for (QWidget *w :
         std::initializer_list<QWidget *>{OrderCombo, EditFromCaseNo, EditToCaseNo, EditHCBNo, BoFromDate,
                                          BoToDate, DueDate, LetterDate, EditReplyTo})
        addInput(w);

    // Both case-number buttons share one handler and pass it the edit that the picked case fills.
    connect(btn_FromCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditFromCaseNo); }));
    connect(btn_ToCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditToCaseNo); }));
    connect(btn_HCBNo, &QToolButton::clicked, this, guarded(this, [this] { EditFromHCBNoBtnClick(); }));

    // The test-data step does nothing, so only a live run fills the letter table.
    KWReport.CrtTempTable = [this](TKWReport &) { KWReportCrtTempTable(); };
    KWReport.WriteTempTableLiveData = [this](TKWReport &) { KWReportWriteTempTableLiveData(); };
    // a test run prints no letter
    KWReport.WriteTempTableTestData = [](TKWReport &) {};
}

void Tfrm_letter_mi::FormCreate()
{
    // The base setup runs first, then m_table becomes the master dataset before the layout is
    // built for it.
    Tfrm_zreport1::FormCreate();
    PanelRptName->setText(QStringLiteral("Letter Missing Income"));
    setReportTitle(QString());
    ds_master = m_table;
    buildLayout();
}

void Tfrm_letter_mi::buildLayout()
{
    // All positions are in millimetres. width is the space between the margins: 190 mm for the
    // page set in the constructor.
    const QString ming = report_letter_font_name();
    const double width = pplist.Page.PaperMm.width() - pplist.Page.LeftMm - pplist.Page.RightMm;
    // Adds one item in the letter font. The default x of 0 and w of 190 span the printable width
    // only for the A4 page set in the constructor.
    auto put = [&ming](TReportBand &band, TReportItemKind kind, const QString &name, double y, double h,
                       const QString &text, double size, bool bold = false,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double x = 0, double w = 190) {
        TReportItem &item = band.add(kind, name, QRectF(x, y, w, h), text, size, align);
        item.FontName = ming;
        item.Bold = bold;
        return &item;
    };

    // Grouping on olongcaseno with NewPage gives each case its own page, with the letterhead as
    // the group header. Every olongcaseno carries the same prefix, so it still differs from case
    // to case.
    TReportGroup group;
    group.FieldName = QStringLiteral("olongcaseno");
    group.NewPage = true;
    TReportBand &head = group.Header;
    const Qt::Alignment centre = Qt::AlignCenter;
    put(head, TReportItemKind::Label, QStringLiteral("lbl_trustees"), 0, 6, kTrustees, 12, true, centre, 0,
        width);
    put(head, TReportItemKind::Label, QStringLiteral("lbl_trustees_e"), 6, 5, kTrusteesEnglish, 9, false,
        centre, 0, width);
    put(head, TReportItemKind::Label, QStringLiteral("lbl_office"), 11, 5, CompanyName, 9, false, centre, 0,
        width);
    put(head, TReportItemKind::Label, QStringLiteral("lbl_address"), 16, 5,
        (CompanyAddress1 + QLatin1Char(' ') + CompanyAddress2).trimmed(), 9, false, centre, 0, width);
    put(head, TReportItemKind::Label, QStringLiteral("lbl_contact"), 21, 5,
        QStringLiteral("電話 Tel: ") + CompanyPhone + QStringLiteral("   傳真 Fax: ") + CompanyFax
            + QStringLiteral("   電郵 E-mail: ") + CompanyEmail,
        9, false, centre, 0, width);
    put(head, TReportItemKind::Label, QStringLiteral("lbl_role"), 26, 6, QStringLiteral("破產受託人"), 11,
        true, centre, 0, width);
    head.add(TReportItemKind::Line, QString(), QRectF(0, 33, width, 0), QString());
    head.HeightMm = 36;
    // Replaces whatever groups were there, so this is the only grouping.
    pplist.Groups = {group};

    TReportBand &body = pplist.Detail;
    double y = 0;
    // Places a full-width item at the running y and moves y down by its height. The bare y +=
    // steps between calls are blank gaps.
    auto line = [&](TReportItemKind kind, const QString &name, const QString &text, double size = 10,
                    bool bold = false, double h = 6) {
        put(body, kind, name, y, h, text, size, bold, Qt::AlignLeft | Qt::AlignVCenter, 0, width);
        y += h;
    };
    line(TReportItemKind::Label, QStringLiteral("lbl_to"), QStringLiteral("致破產人︰"));
    line(TReportItemKind::Field, QStringLiteral("oename"), QStringLiteral("oename"));
    line(TReportItemKind::Field, QStringLiteral("oaddr1"), QStringLiteral("oaddr1"), 10, false, 5);
    line(TReportItemKind::Field, QStringLiteral("oaddr2"), QStringLiteral("oaddr2"), 10, false, 5);
    line(TReportItemKind::Field, QStringLiteral("oaddr3"), QStringLiteral("oaddr3"), 10, false, 5);
    y += 4;
    line(TReportItemKind::Field, QStringLiteral("olongcaseno"), QStringLiteral("olongcaseno"));
    line(TReportItemKind::Field, QStringLiteral("oletterdate"), QStringLiteral("oletterdate"));
    y += 4;
    line(TReportItemKind::Field, QStringLiteral("Tabout"), QStringLiteral("Tabout"), 10, true);
    y += 4;
    line(TReportItemKind::Label, QStringLiteral("lbl_paragraph1"),
         QStringLiteral("根據受託人的記錄，閣下尚有未提交的薪金證明(糧單或銀行出糧紀錄)，現特此"));
    line(TReportItemKind::Field, QStringLiteral("tparagraph2"), QStringLiteral("tparagraph2"));
    y += 3;
    line(TReportItemKind::Label, QStringLiteral("lbl_periods"),
         QStringLiteral("閣下需要提交以下期間之薪金證明："));
    y += 2;
    // Five year blocks. Each has a bold year at x 10 and two half-year lines at x 20 beneath it,
    // and year n shows odateline 2n−1 and 2n, so year 3 shows odateline5 and odateline6. A block
    // advances y by 15 mm: 5 for the year and 2 × 4.5 for the lines, leaving a 1 mm gap.
    for (int year = 1; year <= 5; ++year) {
        const QString yearField = QStringLiteral("oyear%1").arg(year);
        put(body, TReportItemKind::Field, yearField, y, 5, yearField, 10, true,
            Qt::AlignLeft | Qt::AlignVCenter, 10, 40);
        for (int half = 0; half < 2; ++half) {
            const QString lineField = QStringLiteral("odateline%1").arg(2 * year - 1 + half);
            put(body, TReportItemKind::Field, lineField, y + 5 + 4.5 * half, 4.5, lineField, 9, false,
                Qt::AlignLeft | Qt::AlignVCenter, 20, width - 20);
        }
        y += 15;
    }
    y += 2;
    line(TReportItemKind::Label, QStringLiteral("lbl_again"),
         QStringLiteral("若閣下於較早前已提交，亦請再次提交，以避免誤會。"));
    line(TReportItemKind::Field, QStringLiteral("tparagraph5"), QStringLiteral("tparagraph5"));
    y += 10;
    line(TReportItemKind::Label, QStringLiteral("lbl_closing"), QStringLiteral("個別及共同受託人"));
    line(TReportItemKind::Label, QStringLiteral("lbl_signers"), kTrustees);
    y += 8;
    line(TReportItemKind::Label, QStringLiteral("lbl_nosign"), QStringLiteral("此信件由電腦編印，故並無簽署"),
         9);
    // The detail band is as tall as the running y, so each case row prints the whole letter body
    // as one band.
    body.HeightMm = y;

    pplist.PageFooter.Visible = false;
    pplist.Summary.Visible = false;
}

void Tfrm_letter_mi::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    // The index order is: order, from case, to case, HCB, BO from, BO to, due date, letter date,
    // reply-to. KeyValue goes into the three text inputs. BO from starts at a fixed early date, so
    // the default range reaches back over older BO dates up to today.
    Params = TReportParams{0,     KeyValue, KeyValue, KeyValue,      QDate(2000, 1, 1),
                           today, today,    today,    DefaultReplyTo};
    ApplyParams(Params);
}

void Tfrm_letter_mi::SetScreenParm(const TReportParams &Params)
{
    // A saved order outside the combo's range is clamped. For example, 5 with three items becomes
    // 2, the empty order.
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    EditFromCaseNo->setText(Params.value(1).toString());
    EditToCaseNo->setText(Params.value(2).toString());
    EditHCBNo->setText(Params.value(3).toString());
    BoFromDate->setDate(param_date(Params, 4));
    BoToDate->setDate(param_date(Params, 5));
    DueDate->setDate(param_date(Params, 6));
    LetterDate->setDate(param_date(Params, 7));
    EditReplyTo->setText(Params.value(8).toString());
    EditFloorTel->setText(DefaultFloorTel);
    EditFloorFax->setText(DefaultFloorFax);
    EditFromCaseNo->setFocus();
}

// Picks a caseno from JOBCASEMAS into whichever edit the button passed.
void Tfrm_letter_mi::EditFromCaseNoBtnClick(QLineEdit *target)
{
    lookup_picker(QStringLiteral("Case No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("caseno"),
                  QString(), target);
}

void Tfrm_letter_mi::EditFromHCBNoBtnClick()
{
    lookup_picker(QStringLiteral("HCB No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("courtno"),
                  QString(), EditHCBNo);
}

void Tfrm_letter_mi::KWReportCrtTempTable()
{
    // The table is closed before its field definitions are cleared and rebuilt, so every run
    // recreates the same columns.
    m_table->Close();
    m_table->ClearFieldDefs();
    for (const MemColumn &c : kMemColumns)
        m_table->AddFieldDef(QLatin1String(c.name), c.type, c.size);
    for (int i = 1; i <= 10; ++i)
        m_table->AddFieldDef(QStringLiteral("odateline%1").arg(i), TFieldType::ftString, 250);
    for (int i = 1; i <= 5; ++i)
        m_table->AddFieldDef(QStringLiteral("oyear%1").arg(i), TFieldType::ftString, 10);
    m_table->CreateDataSet();
}

TMiLetterRequest Tfrm_letter_mi::letterRequest() const
{
    TMiLetterRequest r;
    // Any Mode other than "miletter" runs the case range.
    r.Batch = Mode == QLatin1String("miletter");
    r.BatchKey = BatchKey;
    r.LetterType = LetterType;
    r.FromCase = EditFromCaseNo->text();
    r.ToCase = EditToCaseNo->text();
    r.HcbNo = EditHCBNo->text();
    r.BoFrom = BoFromDate->date();
    r.BoTo = BoToDate->date();
    r.DueDate = DueDate->date();
    r.Order = OrderCombo->currentIndex();
    return r;
}

QString Tfrm_letter_mi::letterSql() const
{
    return mi_letters_sql(letterRequest());
}

void Tfrm_letter_mi::KWReportWriteTempTableLiveData()
{
    const TMiLetterRequest request = letterRequest();
    const QDate today = QDate::currentDate();
    // These are computed once per run, because every letter carries the same date line, tel, fax
    // and reply-to.
    const QString letterDate = mi_letter_date_line(LetterDate->date());
    const QString floorTel = EditFloorTel->text().trimmed();
    const QString floorFax = EditFloorFax->text().trimmed();
    const QString replyTo = EditReplyTo->text().trimmed();
    // The server rows go into dm_master1's shared query dataset, which is closed again after the
    // loop.
    TdbOClientDataset *q = dm_master1->cds_query;
    load_mi_letters(*q, request);
    int seq = 0;
    // The Active check keeps a dataset the query left inactive from being walked.
    for (q->First(); q->Active() && !q->Eof(); q->Next()) {
        m_table->Append();
        auto set = [this](const char *field, const QVariant &value) {
            m_table->FieldByName(QLatin1String(field))->setValue(value);
        };
        set("oseq", ++seq);
        set("ocaseno", source_text(q, QStringLiteral("ocaseno")));
        set("ocase_no", source_value(q, QStringLiteral("ocase_no")));
        set("ocase_year", source_value(q, QStringLiteral("ocase_year")));
        // The HCB number goes into ohcbno and TCOURTNO as text. Parsed, it gives the about line
        // and the court year and number.
        const QString hcb = source_text(q, QStringLiteral("ohcbno"));
        set("ohcbno", hcb);
        set("otenor", source_value(q, QStringLiteral("otenor")));
        set("oduedate", mi_due_date_text(source_value(q, QStringLiteral("oduedate")), today));
        set("oconfirmedflag", source_text(q, QStringLiteral("oconfirmedflag")));
        set("obodate", mi_date_text(source_value(q, QStringLiteral("obodate"))));
        set("oaddr1", source_text(q, QStringLiteral("oaddr1")));
        set("oaddr2", source_text(q, QStringLiteral("oaddr2")));
        set("oaddr3", source_text(q, QStringLiteral("oaddr3")));
        set("olongcaseno", QStringLiteral("檔案編號：") + source_text(q, QStringLiteral("olongcaseno")));
        set("oletterdate", letterDate);
        const TCaseNumber court = parse_court_number(hcb);
        set("Tabout", mi_about_line(court));
        set("oename", QStringLiteral("破產人: ") + proper_case(source_text(q, QStringLiteral("oename"))));
        set("TCOURTNO", hcb);
        // Court year and number are set only for a parsed number with a positive year, the same
        // rule mi_about_line uses. Otherwise both integer cells stay unset.
        if (court.Valid && court.Year > 0) {
            set("Tcourt_year", court.Year);
            set("Tcourt_no", court.Number);
        }
        // The period lines are copied as the procedure gave them. Only the year cells are
        // reworded, and empty years stay blank.
        for (int i = 1; i <= 10; ++i) {
            const QString name = QStringLiteral("odateline%1").arg(i);
            m_table->FieldByName(name)->setValue(source_text(q, name));
        }
        for (int i = 1; i <= 5; ++i) {
            const QString name = QStringLiteral("oyear%1").arg(i);
            m_table->FieldByName(name)->setValue(mi_year_text(source_text(q, name)));
        }
        set("tparagraph2", mi_paragraph2(floorFax));
        set("tparagraph5", mi_paragraph5(floorTel, replyTo));
        // Each row is posted before the next Append.
        m_table->Post();
    }
    q->Close();
}

void Tfrm_letter_mi::ProcessReport()
{
    // Execute runs the two hooked steps that rebuild and fill m_table. The cursor then returns to
    // the first row so the print starts at the first letter.
    KWReport.Execute();
    m_table->First();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

#include "moc_letter_mi.cpp"
