/*
 * Builds the fixed asset register screen on dm_master1->cds_guding and passes its record rules to
 * guding_rules. The constructor creates each edit bound to the field named after its control. It
 * then wires leaving the quantity or unit price to Edit_AMOUNTExit, which posts both edits and
 * recomputes ALLAMT. InsertDefaults, CopyDefaults and CheckRecord pass the master dataset to the
 * matching guding_ functions.
 */
#include "modules/master/guding.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "modules/master/guding_rules.h"

#include <QDateEdit>
#include <QLineEdit>

Tfrm_guding::Tfrm_guding(QWidget *parent)
    : Tfrm_zregister(guding_register_code(), parent)
{
    setWindowTitle(QStringLiteral("固定资产管理"));
    setMasterDataSet(dm_master1->cds_guding);
    // this screen's controls carry their fields from the start; its binding rule only enables them
    setBindByName(false);
    TdbOClientDataset *ds = MasterDataSet();
    // Both helpers take the field from the control's object name through control_field_name, so
    // renaming a control changes the field it edits.
    const auto text = [this, ds](const char *name, const QString &caption, bool upper = false) {
        QLineEdit *edit = addTextEdit(QLatin1String(name), caption, upper);
        bind_sized(edit, ds, control_field_name(edit->objectName()));
        return edit;
    };
    const auto number = [this, ds](const char *name, const QString &caption, int tag = BoundTag) {
        TKWDBCurrencyEdit *edit = addNumberEdit(QLatin1String(name), caption, 2, tag);
        edit->setDataField(ds, control_field_name(edit->objectName()));
        return edit;
    };
    Edit_VTXNO = text("Edit_VTXNO", QStringLiteral("资产编号"), true);
    Edit_CName = text("Edit_CName", QStringLiteral("资产名称"));
    text("Edit_EName", QStringLiteral("英文名称"));
    text("Edit_VDESC", QStringLiteral("资产描述"));
    Edit_QTY = number("Edit_QTY", QStringLiteral("资产数量"));
    Edit_AMOUNT = number("Edit_AMOUNT", QStringLiteral("资产单价"));
    // The total gets tag 0 instead of BoundTag and is disabled, since it is only computed from
    // quantity and price.
    Edit_ALLAMT = number("Edit_ALLAMT", QStringLiteral("资产总价值"), 0);
    Edit_ALLAMT->setEnabled(false);
    text("Edit_FZRNAME", QStringLiteral("负责人"));
    Edit_BUYDATE =
        addDateEdit(QStringLiteral("Edit_BUYDATE"), QStringLiteral("采购日期"), QStringLiteral("BUYDATE"));
    Edit_baoxiudate = addDateEdit(QStringLiteral("Edit_baoxiudate"), QStringLiteral("保修结束日期"),
                                  QStringLiteral("BAOXIUDATE"));
    text("Edit_BUYREN", QStringLiteral("采购人"));
    text("Edit_VENDORNAME", QStringLiteral("供应商名称"));
    text("Edit_VENDORLXR", QStringLiteral("供应商联系人"));
    text("Edit_VENDORTEL", QStringLiteral("供应商电话"));
    text("Edit_VENDORFAX", QStringLiteral("供应商传真"));
    text("Edit_REMARK", QStringLiteral("备注"));
    addStatusCheck();
    setCodeAndNameEdits(Edit_VTXNO, Edit_CName);

    // Either edit's editingFinished triggers the same recompute, so the total follows whichever of
    // the two changed.
    for (TKWDBCurrencyEdit *edit : {Edit_QTY, Edit_AMOUNT})
        connect(edit, &QDoubleSpinBox::editingFinished, this,
                [this] { run_guarded([this] { Edit_AMOUNTExit(); }); });
}

void Tfrm_guding::Prepare_screen()
{
    Tfrm_zregister::Prepare_screen();
    // Disabled again after the base's preparation, so the total stays closed to typing whatever
    // that call set.
    Edit_ALLAMT->setEnabled(false);
}

void Tfrm_guding::Edit_AMOUNTExit()
{
    // Outside editing nothing is posted or recomputed, so leaving an edit while browsing leaves
    // the record untouched.
    if (!Editable())
        return;
    // what was typed reaches its field first, whichever of the two edits was left
    for (TKWDBCurrencyEdit *edit : {Edit_QTY, Edit_AMOUNT}) {
        if (TFieldLink *link = field_link_of(edit))
            link->updateRecord();
    }
    guding_recompute_total(*MasterDataSet());
}

void Tfrm_guding::InsertDefaults()
{
    guding_insert_defaults(*MasterDataSet());
}

void Tfrm_guding::CopyDefaults()
{
    guding_copy_defaults(*MasterDataSet());
}

void Tfrm_guding::CheckRecord()
{
    guding_check(*MasterDataSet());
}

#include "moc_guding.cpp"
