/*
 * Provides one screen class for both payables and receivables, with captions and behaviour taken
 * from a TMoneyKind. Tfrm_ap and Tfrm_ar only pick the kind. make_document creates the definition
 * together with the state its callbacks write to, and the delegating constructor keeps both alive
 * alongside the base form. The form lays out the header and line editors, marks the header's paid
 * figure as the database's during a save, proposes a payment amount when an account is picked, and
 * locks the editors of rows that are stored or were written by another document.
 */
#include "modules/money/money_document.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/message_box.h"
#include "framework/display_format.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kAmountFormat = QStringLiteral(",0.00;-,0.00");

} // namespace

// The definition is given the address of State inside a heap object. Moving the unique_ptr into
// m_document keeps that address valid for the life of the form.
std::unique_ptr<Tfrm_moneydocument::TMoneyDocument> Tfrm_moneydocument::make_document(const TMoneyKind &kind)
{
    auto document = std::make_unique<TMoneyDocument>();
    document->Definition = money_document(kind, &document->State);
    return document;
}

Tfrm_moneydocument::Tfrm_moneydocument(const TMoneyKind &kind, QWidget *parent)
    : Tfrm_moneydocument(kind, make_document(kind), parent)
{}

// The base form is built from document->Definition while the parameter still owns the document.
// Ownership passes to m_document afterwards.
Tfrm_moneydocument::Tfrm_moneydocument(const TMoneyKind &kind, std::unique_ptr<TMoneyDocument> document,
                                       QWidget *parent)
    : Tfrm_zdocument(document->Definition, parent)
    , m_kind(kind)
    , m_document(std::move(document))
{
    setWindowTitle(kind.WindowTitle);

    QWidget *h = P_Master;
    LayRows(h,
            {{"做帐日期", EditBOOKDATE = DateField(h, "EditBOOKDATE", "BOOKDATE"), kind.PartyCaption,
              Edit_PARTYID = TextField(h, qPrintable("Edit_" + kind.PartyField), kind.PartyField),
              kind.PartyNameCaption,
              Edit_PARTYNAME = TextField(h, qPrintable("Edit_" + kind.PartyNameField), kind.PartyNameField)},
             {kind.AmountCaption, Edit_AMOUNT = NumberField(h, "Edit_AMOUNT", "AMOUNT", kAmountFormat),
              kind.PaidCaption, EditPAIDAMTH = NumberField(h, "EditPAIDAMTH", "PAIDAMT", kAmountFormat)},
             {"备注", {EditRemarkH = TextField(h, "EditRemarkH", "REMARK"), 5}}});
    // The header's paid figure is display only, because the database keeps it.
    EditPAIDAMTH->setEnabled(false);

    QWidget *l = P_Detail;
    auto *note = new QLabel(kind.Note, l);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    LayRows(l,
            {{"序号", Edit_ISEQ = ShownField(l, "Edit_ISEQ", "ISEQ"), kind.LineDateCaption,
              EditBOOKDATEL = DateField(l, "EditBOOKDATEL", "BOOKDATE")},
             {lbl_Cashh = LookupLabel("FROMACCNO"), Lookup_FROMACCNO = LookupBox("FROMACCNO"),
              kind.LineAmountCaption, Edit_PAIDAMT = NumberField(l, "Edit_PAIDAMT", "PAIDAMT", kAmountFormat),
              Btn_QueryAllQty = kind.Payable ? Button(l, "Btn_QueryAllQty", QStringLiteral("查看可用余额"),
                                                      [this] { Btn_QueryAllQtyClick(); })
                                             : nullptr},
             {"经手人", Edit_VUSENAME = TextField(l, "Edit_VUSENAME", "VUSENAME"), "发票编号",
              Edit_VINVOICENO = TextField(l, "Edit_VINVOICENO", "VINVOICENO")},
             {"备注", {edit_REMARK = TextField(l, "edit_REMARK", "REMARK"), 3}},
             {{note, 4}}});
    lbl_Cashh->setObjectName(QStringLiteral("lbl_Cashh"));
    Edit_ISEQ->setEnabled(false);
    // The balance button comes after the editors: Tab from the amount goes on to the handler.
    if (Btn_QueryAllQty)
        setTabOrder(edit_REMARK, Btn_QueryAllQty);
}

Tfrm_moneydocument::~Tfrm_moneydocument() = default;

double Tfrm_moneydocument::PaidSum() const
{
    // Returns 0 while the line dataset does not exist yet.
    return ds_qxl ? money_paid_sum(*ds_qxl) : 0.0;
}

bool Tfrm_moneydocument::LineEditing() const
{
    return Editing() && is_editing(ds_qxl);
}

void Tfrm_moneydocument::Prepare_screen()
{
    // Clears the pending totals of the previous window before the base prepares the screen, so
    // they are not carried into this document.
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
    // Runs after the base deletion, so money_write_paid sees the lines that remain.
    money_write_paid(Session());
}

void Tfrm_moneydocument::Btn_QueryAllQtyClick()
{
    // Commits the editors and clears focus first, so an account number still being typed reaches
    // FROMACCNO before it is read.
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString account = field_trimmed(ds_qxl, "FROMACCNO");
    if (account.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入付款账户编号信息!"), mkInformation);
        return;
    }
    // Shows the balance as the database holds it now, without amounts entered in this window and
    // not yet saved.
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
    // Column 2 of the picked lookup row is taken as the account's balance. When it is null, the
    // typed amount is left unchanged.
    const QVariant balance = Lookup_FROMACCNO->ListValue(2);
    if (balance.isNull())
        return;
    set_field(ds_qxl, "PAIDAMT",
              money_proposed_amount(balance.toDouble(), field_number(ds_qxh, "AMOUNT"),
                                    field_number(ds_qxh, "PAIDAMT")));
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
    // A stored payment keeps its account and amount; one added in this window and not stored yet can still
    // be put right.
    if (!money_line_unsaved(field_trimmed(ds_qxl, "SOURCENO"))) {
        Lookup_FROMACCNO->setEnabled(false);
        Edit_PAIDAMT->setEnabled(false);
    }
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
