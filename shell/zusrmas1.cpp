/*
 * Produces the user list report, optionally followed per user by its program rights, from an
 * in-memory table. The constructor builds the range, status and option inputs and hooks the table
 * steps onto KWReport. FormCreate lays out a header band per user group and a detail band per
 * program row. KWReportCrtTempTable defines the table, and KWReportWriteTempTableLiveData fills it
 * from user_program_rows for the chosen range and status. KWReportInitReport applies the
 * page-break and security options, and ProcessReport executes KWReport, rewinds the table and
 * prints.
 */
#include "shell/zusrmas1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/error_guard.h"
#include "framework/lookup_picker.h"
#include "framework/widget_helpers.h"
#include "shell/zusrmas1_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The number of right positions per program: twelve labels per detail band, twelve TFUNCTIONAUTH
// and TFUNCTIONLIST field pairs, and twelve characters read from functionAuth.
constexpr int kUserRightPositions = 12;

QLineEdit *user_edit(QWidget *parent, const char *name, QToolButton **button)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(10);
    // Upper-cases what is typed and restores the cursor, because setText moves it to the end.
    // textEdited is not emitted by setText, so this does not loop.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    *button = new QToolButton(parent);
    (*button)->setText(QStringLiteral("..."));
    (*button)->setToolTip(QStringLiteral("User Search"));
    return edit;
}

QString row_text(const TdbOClientDataset *ds, int row, const QString &field)
{
    const TDataField *f = ds->FindField(field);
    // A missing field gives an empty text. Values are trimmed, so "X " compares equal to "X".
    return f ? ds->FieldValue(row, f->Index()).toString().trimmed() : QString();
}

} // namespace

Tfrm_zusrmas1::Tfrm_zusrmas1(QWidget *parent)
    : Tfrm_zreport1(parent)
{
    setWindowTitle(QStringLiteral("User List"));
    // The form owns the table, and FormCreate gives it to the report as ds_master.
    m_table = new TdbOClientDataset(this);
    m_table->setObjectName(QStringLiteral("kbmMemTable"));

    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    OrderCombo->addItem(QStringLiteral("User Code"));
    form->addRow(QStringLiteral("Order By"), OrderCombo);

    EditFromUser = user_edit(PanelInputArea, "EditFromUser", &btn_FromUser);
    EditToUser = user_edit(PanelInputArea, "EditToUser", &btn_ToUser);
    auto *range = new QHBoxLayout;
    range->addWidget(EditFromUser);
    range->addWidget(btn_FromUser);
    range->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    range->addWidget(EditToUser);
    range->addWidget(btn_ToUser);
    form->addRow(QStringLiteral("User Code"), range);
    // Each lambda keeps its own edit, so a button's picker fills the from or to edit that stands
    // beside it.
    for (auto [button, edit] : {std::pair{btn_FromUser, EditFromUser}, std::pair{btn_ToUser, EditToUser}})
        connect(button, &QToolButton::clicked, this, guarded(this, [edit] {
                    lookup_picker(QStringLiteral("User Search"), QStringLiteral("ZUSRMAS"),
                                  QStringLiteral("UserID"), QString(), edit);
                }));

    RadioStatus = new QGroupBox(PanelInputArea);
    RadioStatus->setObjectName(QStringLiteral("RadioStatus"));
    RadioStatusButtons = new QButtonGroup(RadioStatus);
    auto *statusRow = new QHBoxLayout(RadioStatus);
    int id = 0;
    for (const char *text : {"Active User", "Inactive User", "ALL"}) {
        auto *radio = new QRadioButton(QLatin1String(text), RadioStatus);
        // The ids 0, 1 and 2 follow the button order. statusChoice and SetScreenParm rely on them,
        // and the value is cast to UserStatusChoice.
        RadioStatusButtons->addButton(radio, id++);
        statusRow->addWidget(radio);
    }
    form->addRow(QStringLiteral("User Status"), RadioStatus);
    CheckIncludeSecurity = new QCheckBox(QStringLiteral("Include Program Security"), PanelInputArea);
    CheckIncludeSecurity->setObjectName(QStringLiteral("CheckIncludeSecurity"));
    form->addRow(QString(), CheckIncludeSecurity);
    CheckPageBreak = new QCheckBox(QStringLiteral("Page break by User"), PanelInputArea);
    CheckPageBreak->setObjectName(QStringLiteral("CheckPageBreak"));
    form->addRow(QString(), CheckPageBreak);

    addInput(OrderCombo);
    addInput(EditFromUser);
    addInput(EditToUser);
    addInput(RadioStatus);
    addInput(CheckIncludeSecurity);
    addInput(CheckPageBreak);

    KWReport.CrtTempTable = [this](TKWReport &) { KWReportCrtTempTable(); };
    KWReport.WriteTempTableLiveData = [this](TKWReport &) { KWReportWriteTempTableLiveData(); };
}

void Tfrm_zusrmas1::FormCreate()
{
    Tfrm_zreport1::FormCreate();
    PanelRptName->setText(OriginalCaption());
    setReportTitle(QStringLiteral("USER LIST"));
    ds_master = m_table;

    TReportGroup group;
    // The report is grouped by user id, so the header prints once per user, ahead of that user's
    // program rows.
    group.FieldName = QStringLiteral("TUSERID");
    TReportBand &head = group.Header;
    head.HeightMm = 14;
    const struct
    {
        const char *caption, *field;
        double x, w;
    } columns[] = {{"User ID", "TUSERID", 0, 24},        {"Name", "TNAME", 26, 40},
                   {"Section", "TSECTION", 68, 36},      {"Level", "TLEVELNO", 106, 12},
                   {"Type No.", "TUSERTYPENO", 120, 16}, {"Equivalent User", "TEQUALUSERID", 138, 28}};
    for (const auto &c : columns) {
        // Each column gets a bold caption at y 1 with its field below it at y 7.
        head.add(TReportItemKind::Label, QString(), QRectF(c.x, 1, c.w, 5), QLatin1String(c.caption), 8)
            .Bold = true;
        head.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 7, c.w, 5),
                 QLatin1String(c.field));
    }
    head.add(TReportItemKind::Label, QStringLiteral("lbl_inactive"), QRectF(168, 7, 6, 5),
             QStringLiteral("*"), 11)
        .Bold = true;
    // A rule at y 13 closes the 14-high header across a width of 190.
    head.add(TReportItemKind::Line, QString(), QRectF(0, 13, 190, 0), QString());
    // the "*" only beside an inactive user
    head.BeforePrint = [this](TReportBand &band, int row) {
        if (TReportItem *mark = band.item(QStringLiteral("lbl_inactive")))
            mark->Visible = row_text(m_table, row, QStringLiteral("TSTATUS")) == QLatin1String("X");
    };
    pplist.Groups = {group};

    TReportBand &detail = pplist.Detail;
    detail.HeightMm = 17;
    detail.add(TReportItemKind::Field, QStringLiteral("TPROGRAMID"), QRectF(4, 0.5, 22, 5),
               QStringLiteral("TPROGRAMID"));
    detail.add(TReportItemKind::Field, QStringLiteral("TDESCRIPTION"), QRectF(28, 0.5, 160, 5),
               QStringLiteral("TDESCRIPTION"));
    for (int n = 0; n < kUserRightPositions; ++n) {
        // The labels form two rows of six. Position 7 (n 6) sits at x 28, y 11.5, and position 12
        // (n 11) sits at x 28+5*27=163, y 11.5.
        const double x = 28 + (n % 6) * 27;
        const double y = 6 + (n / 6) * 5.5;
        detail.add(TReportItemKind::Label, QStringLiteral("lbl_function%1").arg(n + 1), QRectF(x, y, 26, 5),
                   QString(), 8);
    }
    // each caption numbered by its position, bold where the user holds the right
    detail.BeforePrint = [this](TReportBand &band, int row) {
        for (int n = 1; n <= kUserRightPositions; ++n) {
            TReportItem *item = band.item(QStringLiteral("lbl_function%1").arg(n));
            if (!item)
                continue;
            // Each caption is the position number followed by the program's text, for example "3."
            // plus TFUNCTIONLIST3. A Y in the matching TFUNCTIONAUTH makes the caption bold.
            item->Text = QStringLiteral("%1.").arg(n)
                         + row_text(m_table, row, QStringLiteral("TFUNCTIONLIST%1").arg(n));
            item->Bold =
                row_text(m_table, row, QStringLiteral("TFUNCTIONAUTH%1").arg(n)) == QLatin1String("Y");
            // A row whose TPROGRAMID is blank hides all twelve labels.
            item->Visible = !row_text(m_table, row, QStringLiteral("TPROGRAMID")).isEmpty();
        }
    };
}

int Tfrm_zusrmas1::statusChoice() const
{
    const int id = RadioStatusButtons->checkedId();
    // With no button checked, checkedId is -1, which is treated as 0, the first choice.
    return id < 0 ? 0 : id;
}

void Tfrm_zusrmas1::SetDefaultScreenParm(TReportParams &Params)
{
    // The defaults are the first order, empty from and to edits, the first status and both options
    // checked, in the positions SetScreenParm reads.
    Params = TReportParams{0, QString(), QString(), 0, true, true};
    ApplyParams(Params);
}

void Tfrm_zusrmas1::SetScreenParm(const TReportParams &Params)
{
    // Saved values are clamped to the valid indexes, so an out-of-range value picks the nearest
    // one. For example, status 5 selects ALL (id 2).
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    EditFromUser->setText(Params.value(1).toString());
    EditToUser->setText(Params.value(2).toString());
    if (QAbstractButton *radio = RadioStatusButtons->button(qBound(0, Params.value(3).toInt(), 2)))
        radio->setChecked(true);
    // A missing entry defaults to checked.
    CheckIncludeSecurity->setChecked(Params.value(4, true).toBool());
    CheckPageBreak->setChecked(Params.value(5, true).toBool());
}

void Tfrm_zusrmas1::CheckData()
{
    // The from/to user range is checked before the report runs.
    check_lmdedit_range(EditFromUser, EditToUser, true);
}

void Tfrm_zusrmas1::KWReportCrtTempTable()
{
    // The table is closed and its definitions cleared first, so a rerun rebuilds them from
    // scratch.
    m_table->Close();
    m_table->ClearFieldDefs();
    const struct
    {
        const char *name;
        int size;
    } texts[] = {{"TUSERID", 10}, {"TNAME", 20}, {"TSECTION", 20}};
    for (const auto &t : texts)
        m_table->AddFieldDef(QLatin1String(t.name), TFieldType::ftString, t.size);
    m_table->AddFieldDef(QStringLiteral("TLEVELNO"), TFieldType::ftInteger);
    m_table->AddFieldDef(QStringLiteral("TUSERTYPENO"), TFieldType::ftString, 1);
    m_table->AddFieldDef(QStringLiteral("TEQUALUSERID"), TFieldType::ftString, 10);
    m_table->AddFieldDef(QStringLiteral("TSTATUS"), TFieldType::ftString, 1);
    m_table->AddFieldDef(QStringLiteral("TPROGRAMID"), TFieldType::ftString, 10);
    m_table->AddFieldDef(QStringLiteral("TDESCRIPTION"), TFieldType::ftString, 100);
    // The sizes match what the write step cuts values to: 1 for each right flag, 10 for each
    // caption and 100 for the description.
    for (int n = 1; n <= kUserRightPositions; ++n)
        m_table->AddFieldDef(QStringLiteral("TFUNCTIONAUTH%1").arg(n), TFieldType::ftString, 1);
    for (int n = 1; n <= kUserRightPositions; ++n)
        m_table->AddFieldDef(QStringLiteral("TFUNCTIONLIST%1").arg(n), TFieldType::ftString, 10);
    m_table->AddFieldDef(QStringLiteral("TSECUREBYUSERID"), TFieldType::ftString, 50);
    m_table->CreateDataSet();
}

void Tfrm_zusrmas1::KWReportWriteTempTableLiveData()
{
    // The edit texts are passed as typed, and the status id is cast to UserStatusChoice.
    const QList<UserProgramRow> rows = user_program_rows(EditFromUser->text(), EditToUser->text(),
                                                         static_cast<UserStatusChoice>(statusChoice()));
    auto set = [this](const QString &field, const QVariant &value) {
        m_table->FieldByName(field)->setValue(value);
    };
    for (const UserProgramRow &r : rows) {
        m_table->Append();
        set(QStringLiteral("TUSERID"), r.userId);
        set(QStringLiteral("TNAME"), r.name);
        set(QStringLiteral("TSECTION"), r.section);
        set(QStringLiteral("TLEVELNO"), r.levelNo);
        set(QStringLiteral("TUSERTYPENO"), r.userTypeNo);
        set(QStringLiteral("TEQUALUSERID"), r.equalUserId);
        set(QStringLiteral("TSTATUS"), r.status);
        set(QStringLiteral("TPROGRAMID"), r.programId);
        set(QStringLiteral("TDESCRIPTION"), r.description.left(100));
        // functionAuth is read one character per position, and mid returns an empty text past the
        // end. For example, a 5-character string leaves positions 6 to 12 empty; value() does the
        // same for missing captions.
        for (int n = 1; n <= kUserRightPositions; ++n) {
            set(QStringLiteral("TFUNCTIONAUTH%1").arg(n), r.functionAuth.mid(n - 1, 1));
            set(QStringLiteral("TFUNCTIONLIST%1").arg(n), r.functionCaptions.value(n - 1).left(10));
        }
        set(QStringLiteral("TSECUREBYUSERID"), r.securedBy);
        // Each row is posted before the next Append.
        m_table->Post();
    }
}

void Tfrm_zusrmas1::KWReportInitReport()
{
    Tfrm_zreport1::KWReportInitReport();
    setReportTitle(QStringLiteral("USER LIST"));
    // The group is touched only if FormCreate has set one up.
    if (!pplist.Groups.isEmpty())
        pplist.Groups.first().NewPage = CheckPageBreak->isChecked();
    // Unchecking security hides every detail band, so only the user headers print.
    pplist.Detail.Visible = CheckIncludeSecurity->isChecked();
}

void Tfrm_zusrmas1::ProcessReport()
{
    KWReport.Execute();
    // The table is rewound so that printing starts from the first row the write step appended.
    m_table->First();
    pplist.DataSet = m_table;
    pplist.Prepare();
    PrintReport(pplist);
}

#include "moc_zusrmas1.cpp"
