#include "modules/money/money_document.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/message_box.h"
#include "framework/display_format.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAmountFormat = QStringLiteral(",0.00;-,0.00");

void add_row(QGridLayout *grid, int row, int column, const QString &caption, QWidget *editor)
{
    grid->addWidget(new QLabel(caption, editor->parentWidget()), row, column);
    grid->addWidget(editor, row, column + 1);
}

} // namespace

std::unique_ptr<Tfrm_moneydocument::TMoneyDocument> Tfrm_moneydocument::make_document(const TMoneyKind &kind)
{
    auto document = std::make_unique<TMoneyDocument>();
    document->Definition = money_document(kind, &document->State);
    return document;
}

Tfrm_moneydocument::Tfrm_moneydocument(const TMoneyKind &kind, QWidget *parent)
    : Tfrm_moneydocument(kind, make_document(kind), parent)
{}

Tfrm_moneydocument::Tfrm_moneydocument(const TMoneyKind &kind, std::unique_ptr<TMoneyDocument> document,
                                       QWidget *parent)
    : Tfrm_zdocument(document->Definition, parent)
    , m_kind(kind)
    , m_document(std::move(document))
{
    setWindowTitle(kind.WindowTitle);

    EditBOOKDATE = date_edit(P_Master, "EditBOOKDATE");
    Edit_PARTYID = line_edit(P_Master, "Edit_party", 15);
    Edit_PARTYID->setObjectName(QStringLiteral("Edit_") + kind.PartyField);
    Edit_PARTYNAME = line_edit(P_Master, "Edit_partyname", 60);
    Edit_PARTYNAME->setObjectName(QStringLiteral("Edit_") + kind.PartyNameField);
    Edit_AMOUNT = amount_edit(P_Master, "Edit_AMOUNT");
    Edit_AMOUNT->setDisplayFormat(kAmountFormat);
    EditPAIDAMTH = amount_edit(P_Master, "EditPAIDAMTH");
    EditPAIDAMTH->setDisplayFormat(kAmountFormat);
    EditPAIDAMTH->setEnabled(false);
    EditRemarkH = line_edit(P_Master, "EditRemarkH", 120);
    auto *header = new QGridLayout;
    add_row(header, 0, 0, QStringLiteral("做帐日期"), EditBOOKDATE);
    add_row(header, 0, 2, kind.PartyCaption, Edit_PARTYID);
    add_row(header, 0, 4, kind.PartyNameCaption, Edit_PARTYNAME);
    add_row(header, 1, 0, kind.AmountCaption, Edit_AMOUNT);
    add_row(header, 1, 2, kind.PaidCaption, EditPAIDAMTH);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(EditRemarkH, 2, 1, 1, 5);
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    set_show_only(Edit_ISEQ);
    Edit_ISEQ->setEnabled(false);
    EditBOOKDATEL = date_edit(P_Detail, "EditBOOKDATEL");
    lbl_Cashh = LookupLabel(QStringLiteral("FROMACCNO"));
    lbl_Cashh->setObjectName(QStringLiteral("lbl_Cashh"));
    Lookup_FROMACCNO = LookupBox(QStringLiteral("FROMACCNO"));
    Edit_PAIDAMT = amount_edit(P_Detail, "Edit_PAIDAMT");
    Edit_PAIDAMT->setDisplayFormat(kAmountFormat);
    Edit_VUSENAME = line_edit(P_Detail, "Edit_VUSENAME", 60);
    Edit_VINVOICENO = line_edit(P_Detail, "Edit_VINVOICENO", 60);
    edit_REMARK = line_edit(P_Detail, "edit_REMARK", 60);
    auto *lines = new QGridLayout(P_Detail);
    add_row(lines, 0, 0, QStringLiteral("序号"), Edit_ISEQ);
    add_row(lines, 0, 2, kind.LineDateCaption, EditBOOKDATEL);
    lines->addWidget(lbl_Cashh, 1, 0);
    lines->addWidget(Lookup_FROMACCNO, 1, 1);
    add_row(lines, 1, 2, kind.LineAmountCaption, Edit_PAIDAMT);
    if (kind.Payable) {
        Btn_QueryAllQty = new QToolButton(P_Detail);
        Btn_QueryAllQty->setObjectName(QStringLiteral("Btn_QueryAllQty"));
        Btn_QueryAllQty->setText(QStringLiteral("查看可用余额"));
        lines->addWidget(Btn_QueryAllQty, 1, 4);
        connect(Btn_QueryAllQty, &QToolButton::clicked, this,
                guarded(this, [this] { Btn_QueryAllQtyClick(); }));
    }
    add_row(lines, 2, 0, QStringLiteral("经手人"), Edit_VUSENAME);
    add_row(lines, 2, 2, QStringLiteral("发票编号"), Edit_VINVOICENO);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), 3, 0);
    lines->addWidget(edit_REMARK, 3, 1, 1, 3);
    auto *note = new QLabel(kind.Note, P_Detail);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    lines->addWidget(note, 4, 0, 1, 4);
    lines->setRowStretch(5, 1);
    for (int c : {1, 3})
        lines->setColumnStretch(c, 1);
    // The account lookup was made with the screen's base, before the line's date: Tab from the date
    // would pass it and the account typed next would land in the amount.
    // The balance button comes after the editors: Tab from the amount goes on to the handler.
    follow_page_order({EditBOOKDATEL, Lookup_FROMACCNO, Edit_PAIDAMT, Edit_VUSENAME, Edit_VINVOICENO,
                       edit_REMARK, Btn_QueryAllQty});
}

Tfrm_moneydocument::~Tfrm_moneydocument() = default;

double Tfrm_moneydocument::PaidSum() const
{
    return ds_qxl ? money_paid_sum(*ds_qxl) : 0.0;
}

bool Tfrm_moneydocument::LineEditing() const
{
    return Editing() && is_editing(ds_qxl);
}

void Tfrm_moneydocument::Prepare_screen()
{
    m_document->State.Pending.Clear();
    Tfrm_zdocument::Prepare_screen();
    // The amount and party of a row another document wrote follow that document.
    if (OpenMode == omEdit && money_generated(m_kind, field_trimmed(ds_qxh, "SOURCENO")))
        SetPartyLocked(true);
}

void Tfrm_moneydocument::SetPartyLocked(bool locked)
{
    Edit_AMOUNT->setEnabled(!locked);
    for (QLineEdit *e : {Edit_PARTYID, Edit_PARTYNAME}) {
        e->setEnabled(!locked);
        e->setStyleSheet(locked ? kGrey : kWhite);
    }
}

void Tfrm_moneydocument::btn_okClick()
{
    if (!ds_qxh) {
        Tfrm_zdocument::btn_okClick();
        return;
    }
    // What was paid is the database's figure: the lines stored move it.
    TFiguresNotSent header(*ds_qxh, kMoneyHeaderFigures);
    Tfrm_zdocument::btn_okClick();
}

void Tfrm_moneydocument::btn_detaildelClick()
{
    Tfrm_zdocument::btn_detaildelClick();
    money_write_paid(Session());
}

void Tfrm_moneydocument::lbl_CashhClick()
{
    if (Lookup_FROMACCNO->isEnabled())
        LoadLookup(QStringLiteral("FROMACCNO"));
}

void Tfrm_moneydocument::Btn_QueryAllQtyClick()
{
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString account = field_trimmed(ds_qxl, "FROMACCNO");
    if (account.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入付款账户编号信息!"), mkInformation);
        return;
    }
    show_message_kind(QStringLiteral("帐户可用余额=")
                          + format_float(QStringLiteral("#,##0.####"), database_account_balance(account))
                          + QStringLiteral(" !"),
                      mkInformation);
}

void Tfrm_moneydocument::LookupPicked(const QString &name)
{
    // A payment proposes what the account can pay of what is still owed; a receipt keeps what is typed.
    if (!m_kind.Payable || name != QLatin1String("FROMACCNO") || !LineEditing()
        || Lookup_FROMACCNO->currentText().trimmed().isEmpty())
        return;
    const QVariant balance = Lookup_FROMACCNO->ListValue(2);
    if (balance.isNull())
        return;
    set_field(ds_qxl, "PAIDAMT",
              money_proposed_amount(balance.toDouble(), field_number(ds_qxh, "AMOUNT"),
                                    field_number(ds_qxh, "PAIDAMT")));
}

void Tfrm_moneydocument::BindControls()
{
    EditBOOKDATE->setDataField(ds_qxh, QStringLiteral("BOOKDATE"));
    bind_field(Edit_PARTYID, ds_qxh, m_kind.PartyField);
    bind_field(Edit_PARTYNAME, ds_qxh, m_kind.PartyNameField);
    Edit_AMOUNT->setDataField(ds_qxh, QStringLiteral("AMOUNT"));
    EditPAIDAMTH->setDataField(ds_qxh, QStringLiteral("PAIDAMT"));
    bind_field(EditRemarkH, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    EditBOOKDATEL->setDataField(ds_qxl, QStringLiteral("BOOKDATE"));
    Edit_PAIDAMT->setDataField(ds_qxl, QStringLiteral("PAIDAMT"));
    bind_field(Edit_VUSENAME, ds_qxl, QStringLiteral("VUSENAME"));
    bind_field(Edit_VINVOICENO, ds_qxl, QStringLiteral("VINVOICENO"));
    bind_field(edit_REMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_moneydocument::SetViewMode()
{
    Edit_AMOUNT->setEnabled(false);
    EditBOOKDATE->setEnabled(false);
    EditRemarkH->setStyleSheet(kGrey);
    SetPartyLocked(true);
}

void Tfrm_moneydocument::SetLineEditorsEnabled(bool on)
{
    EditBOOKDATEL->setEnabled(on);
    Lookup_FROMACCNO->setEnabled(on);
    Edit_PAIDAMT->setEnabled(on);
    if (Btn_QueryAllQty)
        Btn_QueryAllQty->setEnabled(on);
    for (QLineEdit *e : {Edit_VUSENAME, Edit_VINVOICENO, edit_REMARK}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? kWhite : kGrey);
    }
}

void Tfrm_moneydocument::FocusFirstLineEditor()
{
    EditBOOKDATEL->setFocus();
}

void Tfrm_moneydocument::LineEditStarted()
{
    // A stored payment keeps its account and amount.
    Lookup_FROMACCNO->setEnabled(false);
    Edit_PAIDAMT->setEnabled(false);
    EditBOOKDATEL->setFocus();
}

QWidget *Tfrm_moneydocument::HeaderRemarkEdit() const
{
    return EditRemarkH;
}

Tfrm_ap::Tfrm_ap(QWidget *parent)
    : Tfrm_moneydocument(payable_kind(), parent)
{}

Tfrm_ar::Tfrm_ar(QWidget *parent)
    : Tfrm_moneydocument(receivable_kind(), parent)
{}

#include "moc_money_document.cpp"
