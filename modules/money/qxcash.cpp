/*
 * Shows one cash or bank account with its lines of movements, on Tfrm_zdocument over
 * cash_document(). The constructor lays out the header and line fields and disables those the
 * database fills in, such as the balance, sequence and running balance. Movements can be added,
 * but the delete button is locked for good, and when a line edit starts its amount is switched
 * off. btn_okClick wraps the base save so that the balance figures are not sent; edit mode also
 * locks the account number.
 */
#include "modules/money/qxcash.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwedits.h"
#include "modules/money/cash_rules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Two sections, positive;negative, each with thousands grouping and two decimals.
const QString kCashAmountFormat = QStringLiteral(",0.00;-,0.00");

} // namespace

Tfrm_qxcash::Tfrm_qxcash(QWidget *parent)
    : Tfrm_zdocument(cash_document(), parent)
{
    setWindowTitle(QStringLiteral("现金银行帐户"));
    // An account has no number drawn: its account number is typed.
    cb_Auto->setChecked(false);

    QWidget *h = P_Master;
    LayRows(h, {{"账户编号", Edit_ACCNO = TextField(h, "Edit_ACCNO", "ACCNO"), "管理人",
                 Edit_ACCGLR = TextField(h, "Edit_ACCGLR", "ACCGLR"), "账户余额",
                 Edit_AMOUNTH = NumberField(h, "Edit_AMOUNTH", "AMOUNT", kCashAmountFormat)},
                {"开户人", Edit_ACCKHR = TextField(h, "Edit_ACCKHR", "ACCKHR"), "开户银行",
                 Edit_ACCKHBANK = TextField(h, "Edit_ACCKHBANK", "ACCKHBANK"), "开户日期",
                 Edit_ACCKHDATE = DateField(h, "Edit_ACCKHDATE", "ACCKHDATE")},
                {"备注", {Edit_RemarkH = TextField(h, "Edit_RemarkH", "REMARK"), 5}}});
    Edit_ACCNO->setToolTip(QStringLiteral("可以把银行帐号做账户编号"));
    // The account balance is shown only and never typed.
    Edit_AMOUNTH->setEnabled(false);

    QWidget *l = P_Detail;
    auto *note = new QLabel(
        QStringLiteral("注意:发生金额一但保存就不能修改删除，只能通过新增正负数来平衡账户余额 !"), l);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    LayRows(l, {{"序号", Edit_ISEQ = ShownField(l, "Edit_ISEQ", "ISEQ"), "结余金额",
                 Edit_BALAMT = NumberField(l, "Edit_BALAMT", "BALAMT", kCashAmountFormat, true), "输入日期",
                 Edit_FIRSTUPDATE = ShownField(l, "Edit_FIRSTUPDATE", "FIRSTUPDATE")},
                {"发生日期", Edit_BOOKDATE = DateField(l, "Edit_BOOKDATE", "BOOKDATE"), "发生金额",
                 Edit_AMOUNT = NumberField(l, "Edit_AMOUNT", "AMOUNT", kCashAmountFormat), "经手人",
                 Edit_VUSENAME = TextField(l, "Edit_VUSENAME", "VUSENAME")},
                {"发票编号", Edit_VINVOICENO = TextField(l, "Edit_VINVOICENO", "VINVOICENO"), "单据编号",
                 Edit_VREFNO = TextField(l, "Edit_VREFNO", "VREFNO")},
                {"发生原因", {Edit_REASON = TextField(l, "Edit_REASON", "REASON"), 5}},
                {"备注", {edit_REMARK = TextField(l, "edit_REMARK", "REMARK"), 5}},
                {{note, 6}}});
    // Sequence, running balance and entry date are display-only.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_ISEQ, Edit_BALAMT, Edit_FIRSTUPDATE})
        w->setEnabled(false);

    // The delete button stands greyed in a disabled holder: whatever enables the line buttons, a movement
    // cannot be deleted.
    auto *holder = new QWidget(tabLIST);
    holder->setObjectName(QStringLiteral("DeleteHolder"));
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item that held the button; deleting it frees that item,
    // not the button, which is then added to the holder.
    delete tabLIST->layout()->replaceWidget(btn_detaildel, holder);
    holderLayout->addWidget(btn_detaildel);
    // A disabled parent keeps its child disabled whatever setEnabled is later called on the button
    // itself.
    holder->setEnabled(false);
}

Tfrm_qxcash::~Tfrm_qxcash() = default;

void Tfrm_qxcash::Prepare_screen()
{
    // Rights are checked before the base prepares the screen.
    cash_check_rights(rvglobal1().PgmFunkey());
    Tfrm_zdocument::Prepare_screen();
    if (OpenMode == omEdit) {
        // An account number never changes once stored.
        Edit_ACCNO->setEnabled(false);
        Edit_ACCNO->setStyleSheet(kGrey);
    }
}

void Tfrm_qxcash::btn_okClick()
{
    // Without both datasets, the base save runs with no figures held back.
    if (!ds_qxh || !ds_qxl) {
        Tfrm_zdocument::btn_okClick();
        return;
    }
    // The balances shown are what the database will make of this window; it keeps them itself.
    TFiguresNotSent header(*ds_qxh, kCashHeaderFigures);
    // Both guards are named locals, so they last through the base save on the next line.
    TFiguresNotSent lines(*ds_qxl, kCashLineFigures);
    Tfrm_zdocument::btn_okClick();
}

void Tfrm_qxcash::SetViewMode()
{
    for (QLineEdit *e : {Edit_ACCNO, Edit_ACCGLR, Edit_ACCKHR, Edit_ACCKHBANK, Edit_RemarkH})
        e->setStyleSheet(kGrey);
    // The text fields are only greyed, while the opening date is disabled outright.
    Edit_ACCKHDATE->setEnabled(false);
}

void Tfrm_qxcash::SetLineEditorsEnabled(bool on)
{
    Edit_BOOKDATE->setEnabled(on);
    Edit_AMOUNT->setEnabled(on);
    for (QLineEdit *e : {Edit_VUSENAME, Edit_VINVOICENO, Edit_VREFNO, Edit_REASON, edit_REMARK}) {
        e->setEnabled(on);
        // The colour follows the enabled state, so the look matches whether a field can be typed
        // in.
        e->setStyleSheet(on ? kWhite : kGrey);
    }
}

void Tfrm_qxcash::FocusFirstLineEditor()
{
    Edit_BOOKDATE->setFocus();
}

void Tfrm_qxcash::LineEditStarted()
{
    // Only the date, handler, invoice, document number, reason and remark of a movement are corrected.
    Edit_AMOUNT->setEnabled(false);
    Edit_BOOKDATE->setFocus();
}

QWidget *Tfrm_qxcash::HeaderRemarkEdit() const
{
    return Edit_RemarkH;
}

#include "moc_qxcash.cpp"
