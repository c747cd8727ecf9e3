/*
 * Builds the item master form on the register framework, with editors bound to cds_qxitem, four
 * code pairs, a purchase price panel and hidden picture controls. Each code pair is a disabled
 * code combo beside a name combo the user picks from. Each pair is kept in m_pairs under its
 * basic-code type key, and the key is also its caption's tooltip, which lets the event filter find
 * the pair from a clicked caption. Code lists live in m_lists by type key: LoadCodeLists refreshes
 * them and the combos, and pickCode writes a chosen entry into the record. Prepare_screen and
 * InsertDefaults decide what the combos show for a stored or a new record.
 */
#include "modules/master/qxitem.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

Tfrm_qxitem::Tfrm_qxitem(QWidget *parent)
    : Tfrm_zregister(qxitem_register_code(), parent)
{
    setWindowTitle(QStringLiteral("物品信息"));
    setMasterDataSet(dm_master1->cds_qxitem);
    Edit_itemno = addTextEdit(QStringLiteral("Edit_itemno"), QStringLiteral("物品编号"), true);
    Edit_CName = addTextEdit(QStringLiteral("Edit_CName"), QStringLiteral("中文名称"));
    addTextEdit(QStringLiteral("Edit_VDesc"), QStringLiteral("物品描述"));
    addTextEdit(QStringLiteral("Edit_EName"), QStringLiteral("英文名称"));
    addTextEdit(QStringLiteral("Edit_guige"), QStringLiteral("规格"));
    lbl_VType = addCodePair(kItemTypeKey, QStringLiteral("物品类型"), "TYPEVNO", "TYPECNAME", Comb_TYPEVNO,
                            Comb_TYPECNAME);
    lbl_Color = addCodePair(kColourTypeKey, QStringLiteral("颜色"), "COLORVNO", "COLORCNAME", Comb_COLORVNO,
                            Comb_COLORCNAME);
    lbl_Unit = addCodePair(kUnitTypeKey, QStringLiteral("库存单位"), "UNITVNO", "UNITCNAME", Comb_UNITVNO,
                           Comb_UNITCNAME);
    auto *note = new QLabel(QStringLiteral("注意:库存单位设定后不能修改，本系统只可保存4位小数"), P_Main);
    note->setObjectName(QStringLiteral("lbl_UnitNote"));
    note->setStyleSheet(QStringLiteral("color: blue"));
    masterLayout()->addRow(QString(), note);
    lbl_WH = addCodePair(kWarehouseTypeKey, QStringLiteral("仓库编号"), "WHVNO", "WHCNAME", Comb_WHVNO,
                         Comb_WHCNAME);
    addNumberEdit(QStringLiteral("Edit_WEIGHT"), QStringLiteral("重量"), 2);
    // Takes the caption label that the form layout made for an editor and names it, so the stock
    // limit captions can be kept and their texts passed to qxitem_check.
    const auto captionOf = [this](QWidget *edit, const char *name) {
        auto *label = qobject_cast<QLabel *>(masterLayout()->labelForField(edit));
        label->setObjectName(QLatin1String(name));
        return label;
    };
    lbl_MinQty = captionOf(addNumberEdit(QStringLiteral("Edit_MINWHQTY"), QStringLiteral("最小库存"), 2),
                           "lbl_MinQty");
    lbl_MaxQty = captionOf(addNumberEdit(QStringLiteral("Edit_MAXWHQTY"), QStringLiteral("最大库存"), 2),
                           "lbl_MaxQty");
    addTextEdit(QStringLiteral("Edit_TIAOMA"), QStringLiteral("条码"));
    addTextEdit(QStringLiteral("Edit_REMARK"), QStringLiteral("备注"));
    Edit_CUSTUNITPRICE = addNumberEdit(QStringLiteral("Edit_CUSTUNITPRICE"), QStringLiteral("销售单价"), 4);

    // The purchase price sits on a panel of its own, outside the binding rule, so that it can be hidden.
    P_AMT = new QWidget(P_Main);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amt = new QHBoxLayout(P_AMT);
    amt->setContentsMargins(0, 0, 0, 0);
    auto *amtCaption = new QLabel(QStringLiteral("进货单价"), P_AMT);
    Edit_VENDORUNITPRICE = new TKWDBCurrencyEdit(P_AMT);
    Edit_VENDORUNITPRICE->setObjectName(QStringLiteral("Edit_VENDORUNITPRICE"));
    Edit_VENDORUNITPRICE->setDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));
    Edit_VENDORUNITPRICE->setRange(-1e12, 1e12);
    Edit_VENDORUNITPRICE->setDataField(MasterDataSet(), QStringLiteral("VENDORUNITPRICE"));
    amt->addWidget(amtCaption);
    amt->addWidget(Edit_VENDORUNITPRICE, 1);
    masterLayout()->addRow(P_AMT);

    addStatusCheck();
    btn_PicNo = new QToolButton(P_Main);
    btn_PicNo->setObjectName(QStringLiteral("btn_PicNo"));
    btn_PicNo->setText(QStringLiteral("操作图片"));
    btn_PicNo->setVisible(false);
    PicPathImage = new QLabel(P_Main);
    PicPathImage->setObjectName(QStringLiteral("PicPathImage"));
    PicPathImage->setFixedSize(300, 300);
    PicPathImage->setVisible(false);
    setCodeAndNameEdits(Edit_itemno, Edit_CName);

    // All four lists are loaded while the form is built; each type loaded also refreshes its
    // pair's combos from the current record.
    LoadCodeLists(QStringLiteral("ALL"));
}

QLabel *Tfrm_qxitem::addCodePair(const QString &typeKey, const QString &caption, const char *codeField,
                                 const char *nameField, QComboBox *&codes, QComboBox *&names)
{
    auto *row = new QWidget(P_Main);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    codes = new QComboBox(row);
    // Combos and caption are named from the field, for example Comb_UNITVNO, Comb_UNITCNAME and
    // lbl_UNITVNO.
    codes->setObjectName(QStringLiteral("Comb_") + QLatin1String(codeField));
    set_control_enabled(codes, false);
    names = new QComboBox(row);
    names->setObjectName(QStringLiteral("Comb_") + QLatin1String(nameField));
    layout->addWidget(codes, 1);
    layout->addWidget(names, 2);
    auto *label = new QLabel(caption, P_Main);
    label->setObjectName(QStringLiteral("lbl_") + QLatin1String(codeField));
    // The tooltip carries the type key; eventFilter and lblVTypeClick read it back to find the
    // pair and to reload its list.
    label->setToolTip(typeKey);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    masterLayout()->addRow(label, row);
    m_pairs.append({typeKey, codeField, nameField, codes, names, label});
    // Only the user's activation of a name combo reaches pickCode; fill blocks signals while it
    // sets indexes, so filling never writes the record.
    connect(names, &QComboBox::activated, this,
            [this, typeKey](int index) { run_guarded([&] { pickCode(typeKey, index); }); });
    return label;
}

Tfrm_qxitem::Pair *Tfrm_qxitem::pairOf(const QString &typeKey)
{
    // A linear search over the pairs; nullptr for a key with no pair, which callers use to skip
    // lists of other types.
    for (Pair &pair : m_pairs) {
        if (pair.key == typeKey)
            return &pair;
    }
    return nullptr;
}

bool Tfrm_qxitem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release on a caption whose tooltip names a pair reloads that pair's list and is
        // consumed; every other event goes to the base filter.
        if (auto *label = qobject_cast<QLabel *>(watched); label && pairOf(label->toolTip())) {
            run_guarded([&] { lblVTypeClick(label); });
            return true;
        }
    }
    return Tfrm_zregister::eventFilter(watched, event);
}

void Tfrm_qxitem::fill(Pair &pair, int current)
{
    // operator[] inserts an empty list for a key not yet loaded, so both combos are then cleared.
    const TCodeList &list = m_lists[pair.key];
    for (QComboBox *combo : {pair.codes, pair.names}) {
        const QSignalBlocker block(combo);
        combo->clear();
        // Both combos get the same index, keeping code i beside name i; -1 leaves both blank.
        combo->addItems(combo == pair.codes ? list.codes : list.names);
        combo->setCurrentIndex(current);
    }
}

void Tfrm_qxitem::showStored(Pair &pair)
{
    const TdbOClientDataset &ds = *MasterDataSet();
    // With no active dataset or no current row the index is -1 and both combos stay blank;
    // otherwise show_stored_code may append the stored pair to the list in m_lists.
    const int index = ds.Active() && ds.CurrentRow() >= 0 ? show_stored_code(
                          m_lists[pair.key], field_text(ds, pair.codeField), field_text(ds, pair.nameField))
                                                          : -1;
    fill(pair, index);
}

void Tfrm_qxitem::LoadCodeLists(const QString &TypeKey)
{
    // With "ALL" all four lists are replaced; with one key only that list and its pair change, and
    // the other pairs keep their combos.
    const QMap<QString, TCodeList> loaded = load_item_code_lists(TypeKey);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        m_lists[it.key()] = it.value();
        if (Pair *pair = pairOf(it.key()))
            showStored(*pair);
    }
}

void Tfrm_qxitem::lblVTypeClick(QLabel *label)
{
    LoadCodeLists(label->toolTip());
}

void Tfrm_qxitem::pickCode(const QString &typeKey, int index)
{
    Pair *pair = pairOf(typeKey);
    // A negative index, an unknown key or a form that is not editable leaves the record untouched.
    if (!pair || index < 0 || !Editable())
        return;
    const TCodeList &list = m_lists[typeKey];
    // The disabled code combo is moved here to follow the name combo; value() gives an empty
    // string for an index past a list's end.
    pair->codes->setCurrentIndex(index);
    // The record takes a code and its name only when the user picks them.
    setMasterField(pair->codeField, list.codes.value(index));
    setMasterField(pair->nameField, list.names.value(index));
}

void Tfrm_qxitem::Prepare_screen()
{
    Tfrm_zregister::Prepare_screen();
    const bool editable = Editable();
    for (Pair &pair : m_pairs) {
        // Code combos stay disabled in every state and name combos follow Editable(); during an
        // insert the stored values are not shown, because InsertDefaults fills the combos itself.
        set_control_enabled(pair.codes, false);
        set_control_enabled(pair.names, editable);
        if (DtlStatus != doInsert)
            showStored(pair);
    }
    // the stock unit cannot change once the item is saved
    set_control_enabled(Comb_UNITCNAME, MasterDataSet()->State() == TDataSetState::dsInsert);
    Edit_VENDORUNITPRICE->setEnabled(editable);
    // The purchase price panel shows only when the program's function key string grants flag 12.
    P_AMT->setVisible(has_right_flag(rvglobal1().PgmFunkey(), 12));
    btn_PicNo->setVisible(false);
    PicPathImage->setVisible(false);
}

void Tfrm_qxitem::InsertDefaults()
{
    qxitem_insert_defaults(*MasterDataSet());
    // Each pair but the unit gets its default entry, which pickCode writes into the record when
    // the form is editable. Example: codes {"010","000","020"} give entry 1, codes {"010","020"}
    // give entry 0, and an empty list gives -1, so nothing is written.
    for (Pair &pair : m_pairs) {
        if (pair.key == kUnitTypeKey) {
            fill(pair, -1); // the unit is the clerk's own choice
            continue;
        }
        const int entry = default_code_entry(m_lists[pair.key]);
        fill(pair, entry);
        if (entry >= 0)
            pickCode(pair.key, entry);
    }
}

void Tfrm_qxitem::CopyDefaults()
{
    qxitem_copy_defaults(*MasterDataSet());
}

void Tfrm_qxitem::CheckRecord()
{
    // The captions' current texts are passed, so the messages name the stock limits as the screen
    // labels them.
    qxitem_check(*MasterDataSet(), lbl_MinQty->text(), lbl_MaxQty->text());
}

void Tfrm_qxitem::DtlBeforePost()
{
    // This runs after the base's own steps before a post; in an insert KEYNO is overwritten with
    // ITEMNO, replacing the key set by qxitem_copy_defaults.
    Tfrm_zregister::DtlBeforePost();
    // the item's key is its code, also when the clerk typed a code of his own
    if (MasterDataSet()->State() == TDataSetState::dsInsert)
        setMasterField("KEYNO", field_text(*MasterDataSet(), "ITEMNO"));
}

#include "moc_qxitem.cpp"
