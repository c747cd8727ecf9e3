#include "modules/money/qxcash.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/money/money_rules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCashAmountFormat = QStringLiteral(",0.00;-,0.00");

void add_cash_row(QGridLayout *grid, int row, int column, const QString &caption, QWidget *editor)
{
    grid->addWidget(new QLabel(caption, editor->parentWidget()), row, column);
    grid->addWidget(editor, row, column + 1);
}

} // namespace

Tfrm_qxcash::Tfrm_qxcash(QWidget *parent)
    : Tfrm_zdocument(cash_document(), parent)
{
    setWindowTitle(QStringLiteral("现金银行帐户"));
    // An account has no number drawn: its account number is typed.
    lbl_VTXNO->setVisible(false);
    Edit_VTXNO->setVisible(false);
    cb_Auto->setChecked(false);

    Edit_ACCNO = line_edit(P_Master, "Edit_ACCNO", 60);
    Edit_ACCNO->setToolTip(QStringLiteral("可以把银行帐号做账户编号"));
    Edit_ACCGLR = line_edit(P_Master, "Edit_ACCGLR", 60);
    Edit_AMOUNTH = amount_edit(P_Master, "Edit_AMOUNTH");
    Edit_AMOUNTH->setDisplayFormat(kCashAmountFormat);
    Edit_AMOUNTH->setEnabled(false);
    Edit_ACCKHR = line_edit(P_Master, "Edit_ACCKHR", 60);
    Edit_ACCKHBANK = line_edit(P_Master, "Edit_ACCKHBANK", 120);
    Edit_ACCKHDATE = date_edit(P_Master, "Edit_ACCKHDATE");
    Edit_RemarkH = line_edit(P_Master, "Edit_RemarkH", 250);
    auto *header = new QGridLayout;
    add_cash_row(header, 0, 0, QStringLiteral("账户编号"), Edit_ACCNO);
    add_cash_row(header, 0, 2, QStringLiteral("管理人"), Edit_ACCGLR);
    add_cash_row(header, 0, 4, QStringLiteral("账户余额"), Edit_AMOUNTH);
    add_cash_row(header, 1, 0, QStringLiteral("开户人"), Edit_ACCKHR);
    add_cash_row(header, 1, 2, QStringLiteral("开户银行"), Edit_ACCKHBANK);
    add_cash_row(header, 1, 4, QStringLiteral("开户日期"), Edit_ACCKHDATE);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_RemarkH, 2, 1, 1, 5);
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_BALAMT = amount_edit(P_Detail, "Edit_BALAMT");
    Edit_BALAMT->setDisplayFormat(kCashAmountFormat);
    Edit_FIRSTUPDATE = line_edit(P_Detail, "Edit_FIRSTUPDATE");
    for (QWidget *w : {static_cast<QWidget *>(Edit_ISEQ), static_cast<QWidget *>(Edit_BALAMT),
                       static_cast<QWidget *>(Edit_FIRSTUPDATE)}) {
        set_show_only(w);
        w->setEnabled(false);
    }
    Edit_BOOKDATE = date_edit(P_Detail, "Edit_BOOKDATE");
    Edit_AMOUNT = amount_edit(P_Detail, "Edit_AMOUNT");
    Edit_AMOUNT->setDisplayFormat(kCashAmountFormat);
    Edit_VUSENAME = line_edit(P_Detail, "Edit_VUSENAME", 60);
    Edit_VINVOICENO = line_edit(P_Detail, "Edit_VINVOICENO", 60);
    Edit_VREFNO = line_edit(P_Detail, "Edit_VREFNO", 60);
    Edit_REASON = line_edit(P_Detail, "Edit_REASON", 250);
    edit_REMARK = line_edit(P_Detail, "edit_REMARK", 250);
    auto *lines = new QGridLayout(P_Detail);
    add_cash_row(lines, 0, 0, QStringLiteral("序号"), Edit_ISEQ);
    add_cash_row(lines, 0, 2, QStringLiteral("结余金额"), Edit_BALAMT);
    add_cash_row(lines, 0, 4, QStringLiteral("输入日期"), Edit_FIRSTUPDATE);
    add_cash_row(lines, 1, 0, QStringLiteral("发生日期"), Edit_BOOKDATE);
    add_cash_row(lines, 1, 2, QStringLiteral("发生金额"), Edit_AMOUNT);
    add_cash_row(lines, 1, 4, QStringLiteral("经手人"), Edit_VUSENAME);
    add_cash_row(lines, 2, 0, QStringLiteral("发票编号"), Edit_VINVOICENO);
    add_cash_row(lines, 2, 2, QStringLiteral("单据编号"), Edit_VREFNO);
    lines->addWidget(new QLabel(QStringLiteral("发生原因"), P_Detail), 3, 0);
    lines->addWidget(Edit_REASON, 3, 1, 1, 5);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), 4, 0);
    lines->addWidget(edit_REMARK, 4, 1, 1, 5);
    auto *note = new QLabel(
        QStringLiteral("注意:发生金额一但保存就不能修改删除，只能通过新增正负数来平衡账户余额 !"), P_Detail);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    lines->addWidget(note, 5, 0, 1, 6);
    lines->setRowStretch(6, 1);
    for (int c : {1, 3, 5})
        lines->setColumnStretch(c, 1);

    // The delete button stands greyed in a disabled holder: whatever enables the line buttons, a movement
    // cannot be deleted.
    auto *holder = new QWidget(tabLIST);
    holder->setObjectName(QStringLiteral("DeleteHolder"));
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    delete tabLIST->layout()->replaceWidget(btn_detaildel, holder);
    holderLayout->addWidget(btn_detaildel);
    holder->setEnabled(false);
}

Tfrm_qxcash::~Tfrm_qxcash() = default;

void Tfrm_qxcash::Prepare_screen()
{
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
    if (!ds_qxh || !ds_qxl) {
        Tfrm_zdocument::btn_okClick();
        return;
    }
    // The balances shown are what the database will make of this window; it keeps them itself.
    TFiguresNotSent header(*ds_qxh, kCashHeaderFigures);
    TFiguresNotSent lines(*ds_qxl, kCashLineFigures);
    Tfrm_zdocument::btn_okClick();
}

void Tfrm_qxcash::BindControls()
{
    bind_field(Edit_ACCNO, ds_qxh, QStringLiteral("ACCNO"));
    bind_field(Edit_ACCGLR, ds_qxh, QStringLiteral("ACCGLR"));
    Edit_AMOUNTH->setDataField(ds_qxh, QStringLiteral("AMOUNT"));
    bind_field(Edit_ACCKHR, ds_qxh, QStringLiteral("ACCKHR"));
    bind_field(Edit_ACCKHBANK, ds_qxh, QStringLiteral("ACCKHBANK"));
    Edit_ACCKHDATE->setDataField(ds_qxh, QStringLiteral("ACCKHDATE"));
    bind_field(Edit_RemarkH, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    Edit_BALAMT->setDataField(ds_qxl, QStringLiteral("BALAMT"));
    bind_field(Edit_FIRSTUPDATE, ds_qxl, QStringLiteral("FIRSTUPDATE"));
    Edit_BOOKDATE->setDataField(ds_qxl, QStringLiteral("BOOKDATE"));
    Edit_AMOUNT->setDataField(ds_qxl, QStringLiteral("AMOUNT"));
    bind_field(Edit_VUSENAME, ds_qxl, QStringLiteral("VUSENAME"));
    bind_field(Edit_VINVOICENO, ds_qxl, QStringLiteral("VINVOICENO"));
    bind_field(Edit_VREFNO, ds_qxl, QStringLiteral("VREFNO"));
    bind_field(Edit_REASON, ds_qxl, QStringLiteral("REASON"));
    bind_field(edit_REMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_qxcash::SetViewMode()
{
    for (QLineEdit *e : {Edit_ACCNO, Edit_ACCGLR, Edit_ACCKHR, Edit_ACCKHBANK, Edit_RemarkH})
        e->setStyleSheet(kGrey);
    Edit_ACCKHDATE->setEnabled(false);
}

void Tfrm_qxcash::SetLineEditorsEnabled(bool on)
{
    Edit_BOOKDATE->setEnabled(on);
    Edit_AMOUNT->setEnabled(on);
    for (QLineEdit *e : {Edit_VUSENAME, Edit_VINVOICENO, Edit_VREFNO, Edit_REASON, edit_REMARK}) {
        e->setEnabled(on);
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
