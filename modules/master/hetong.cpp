#include "modules/master/hetong.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/master/hetong_rules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

Tfrm_hetong::Tfrm_hetong(QWidget *parent)
    : Tfrm_zregister(hetong_register_code(), parent)
{
    setWindowTitle(QStringLiteral("合同管理"));
    setMasterDataSet(dm_master1->cds_hetong);
    Edit_HETONGNO = addTextEdit(QStringLiteral("Edit_HETONGNO"), QStringLiteral("合同编号"), true);
    ComboBox_HTTYPE = new QComboBox(P_Main);
    ComboBox_HTTYPE->setEditable(true);
    ComboBox_HTTYPE->addItems({QStringLiteral("销售合同"), QStringLiteral("采购合同")});
    place(ComboBox_HTTYPE, QStringLiteral("ComboBox_HTTYPE"), QStringLiteral("合同类型"));
    Edit_YINAME = addTextEdit(QStringLiteral("Edit_YINAME"), QStringLiteral("乙方名称"));
    addTextEdit(QStringLiteral("Edit_YIDAIBIAO"), QStringLiteral("乙方代表"));
    addTextEdit(QStringLiteral("Edit_YIADDR"), QStringLiteral("乙方地址"));
    addTextEdit(QStringLiteral("Edit_YILIANXI"), QStringLiteral("乙方联系方式"));
    Edit_QIANYUEDATE = addDateEdit(QStringLiteral("Edit_QIANYUEDATE"), QStringLiteral("签约日期"),
                                   QStringLiteral("QIANYUEDATE"));
    Edit_ENDDATE =
        addDateEdit(QStringLiteral("Edit_ENDDATE"), QStringLiteral("到期日期"), QStringLiteral("ENDDATE"));
    Edit_HTAMT = addNumberEdit(QStringLiteral("Edit_HTAMT"), QStringLiteral("合同金额"), 2);
    Edit_HADAMT = addNumberEdit(QStringLiteral("Edit_HADAMT"), QStringLiteral("已付(收)金额"), 2);
    Edit_CHAAMT = addNumberEdit(QStringLiteral("Edit_CHAAMT"), QStringLiteral("未付(收)金额"), 2, 0);
    Edit_CHAAMT->setDataField(MasterDataSet(), QStringLiteral("CHAAMT"));
    Edit_CHAAMT->setEnabled(false);
    addTextEdit(QStringLiteral("Edit_VDESC"), QStringLiteral("合同简述"));
    addTextEdit(QStringLiteral("Edit_DOCSAVEPATH"), QStringLiteral("合同存放位置"))
        ->setToolTip(QStringLiteral("合同纸张文件存放的位置"));
    addTextEdit(QStringLiteral("Edit_REMARK"), QStringLiteral("备注"));
    addStatusCheck();
    setCodeAndNameEdits(Edit_HETONGNO, Edit_YINAME);

    for (TKWDBCurrencyEdit *amount : {Edit_HTAMT, Edit_HADAMT}) {
        connect(amount, &QDoubleSpinBox::valueChanged, this, [this, amount] {
            // only what the user types; the edits also change when a record is shown
            if (TFieldLink *link = field_link_of(amount); link && link->isModified())
                run_guarded([this] { Edit_HTAMTPropertiesEditValueChanged(); });
        });
    }
}

void Tfrm_hetong::Prepare_screen()
{
    Tfrm_zregister::Prepare_screen();
    // the date edits are not covered by the binding rule: they follow the amount
    Edit_QIANYUEDATE->setEnabled(Edit_HTAMT->isEnabled());
    Edit_ENDDATE->setEnabled(Edit_HTAMT->isEnabled());
    Edit_CHAAMT->setEnabled(false);
}

void Tfrm_hetong::Edit_HTAMTPropertiesEditValueChanged()
{
    // read from the edits: the amount being typed reaches its field only when the edit is left
    if (Editable())
        setMasterField("CHAAMT", hetong_outstanding(Edit_HTAMT->value(), Edit_HADAMT->value()));
}

void Tfrm_hetong::InsertDefaults()
{
    hetong_insert_defaults(*MasterDataSet());
}

void Tfrm_hetong::CopyDefaults()
{
    // A copy is a new contract: its own internal key and number, so that it can be saved as it is.
    hetong_copy_defaults(*MasterDataSet());
}

void Tfrm_hetong::CheckRecord()
{
    hetong_check(*MasterDataSet());
}

#include "moc_hetong.cpp"
