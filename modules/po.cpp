#include "modules/po.h"

#include "dataaccess/app_error.h"
#include "dataaccess/db_checks.h"
#include "dataaccess/dbo_client_dataset.h"
#include "dataaccess/dm_master1.h"
#include "dataaccess/small_helpers.h"
#include "dataaccess/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/po_rules.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString kQtyFormat = QStringLiteral(",0.00##;-,0.00##");
const QString kGrey = QStringLiteral("background: #d4d0c8;");
const QString kWhite = QStringLiteral("background: white;");

const QString kVendorSql = QStringLiteral("select v.vendorid,v.cname from vendor v where v.status<>'X' order by v.vendorid ");
const QString kItemSql = QStringLiteral(
    " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,b.vendorunitprice from QXITEM b"
    " where b.status<>'X' order by b.itemno");
const QString kUnitSql = QStringLiteral(
    " select ovno as UNITNO,ocname,oename from sp_getqxtype('60000000000302','ALL') order by ovno");

QLineEdit *line_edit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

TKWDBCurrencyEdit *amount_edit(QWidget *parent, const char *name)
{
    auto *e = new TKWDBCurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(-1e12, 1e12);
    return e;
}

// A blue label with a hand cursor; a click reloads its lookup.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setStyleSheet(QStringLiteral("color: blue;"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        run_guarded(m_onClick);
    }

private:
    std::function<void()> m_onClick;
};

double field_float(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asFloat();
}

QString field_text(TdbOClientDataset *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->asString().trimmed();
}

void set_field(TdbOClientDataset *ds, const char *name, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(name))->setValue(value);
}

} // namespace

Tfrm_po::Tfrm_po(QWidget *parent) : Tfrm_zdocument(parent)
{
    setWindowTitle(QStringLiteral("采购订单"));
    lbl_VTXNO->setText(QStringLiteral("订单编号"));

    // Header panel.
    auto *header = new QGridLayout;
    lbl_BOOKDATE = new QLabel(QStringLiteral("下单日期"), P_Master);
    Edit_BOOKDATE = new TKWDBDateEdit(P_Master);
    Edit_BOOKDATE->setObjectName(QStringLiteral("Edit_BOOKDATE"));
    lbl_Vendor = new TClickLabel(QStringLiteral("供应商"), P_Master, [this] { lbl_VendorClick(); });
    Lookup_VENDORID = new TDocLookup(P_Master);
    Lookup_VENDORID->setObjectName(QStringLiteral("Lookup_VENDORID"));
    Lookup_VENDORID->setMaxVisibleItems(20);
    Edit_VENDORCNAME = line_edit(P_Master, "Edit_VENDORCNAME");
    Edit_VENDORCNAME->setReadOnly(true);
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    header->addWidget(lbl_BOOKDATE, 0, 0);
    header->addWidget(Edit_BOOKDATE, 0, 1);
    header->addWidget(lbl_Vendor, 1, 0);
    header->addWidget(Lookup_VENDORID, 1, 1);
    header->addWidget(Edit_VENDORCNAME, 1, 2, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_REMARK, 2, 1, 1, 3);

    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amounts = new QHBoxLayout(P_AMT);
    Edit_DTLSUMAMT = amount_edit(P_AMT, "Edit_DTLSUMAMT");
    Edit_DTLSUMAMT->setEnabled(false);
    Edit_OTAMT = amount_edit(P_AMT, "Edit_OTAMT");
    Edit_PAIDAMT = amount_edit(P_AMT, "Edit_PAIDAMT");
    Edit_PAIDAMT->setEnabled(false);
    Edit_ALLAMT = amount_edit(P_AMT, "Edit_ALLAMT");
    amounts->addWidget(new QLabel(QStringLiteral("下面加总金额"), P_AMT));
    amounts->addWidget(Edit_DTLSUMAMT);
    // Other charges, paid and total amounts are not used on the purchase order.
    for (auto [caption, edit] : {std::pair{"其他费用", Edit_OTAMT}, std::pair{"已付金额", Edit_PAIDAMT},
                                 std::pair{"总金额", Edit_ALLAMT}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), P_AMT);
        label->setVisible(false);
        edit->setVisible(false);
        amounts->addWidget(label);
        amounts->addWidget(edit);
    }
    amounts->addStretch(1);
    header->addWidget(P_AMT, 3, 0, 1, 4);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    // Line editors.
    auto *lines = new QGridLayout(P_Detail);
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    lbl_Item = new TClickLabel(QStringLiteral("物品信息"), P_Detail, [this] { lbl_ItemClick(); });
    Lookup_ITEMNO = new TDocLookup(P_Detail);
    Lookup_ITEMNO->setObjectName(QStringLiteral("Lookup_ITEMNO"));
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    Edit_ITEMCNAME->setReadOnly(true);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    Edit_GUIGE->setReadOnly(true);
    Edit_PICI = line_edit(P_Detail, "Edit_PICI", 60);
    Edit_UNITQTY = amount_edit(P_Detail, "Edit_UNITQTY");
    Edit_UNITQTY->setDisplayFormat(kQtyFormat);
    lbl_UnitNo = new TClickLabel(QStringLiteral("单位"), P_Detail, [this] { lbl_UnitNoClick(); });
    Lookup_UNITNO = new TDocLookup(P_Detail);
    Lookup_UNITNO->setObjectName(QStringLiteral("Lookup_UNITNO"));
    Lookup_UNITNO->setEnabled(false);
    Edit_UNITNAME = line_edit(P_Detail, "Edit_UNITNAME");
    Edit_UNITNAME->setReadOnly(true);
    Edit_QTY = amount_edit(P_Detail, "Edit_QTY");
    Edit_QTY->setDisplayFormat(kQtyFormat);
    Edit_QTY->setVisible(false);
    Edit_USEQTY = amount_edit(P_Detail, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(kQtyFormat);
    Edit_USEQTY->setReadOnly(true);
    Edit_PRODDATE = new TKWDBDateEdit(P_Detail);
    Edit_PRODDATE->setObjectName(QStringLiteral("Edit_PRODDATE"));
    Edit_BUYUSER = line_edit(P_Detail, "Edit_BUYUSER", 40);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);

    int row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMCNAME, row, 2);
    lines->addWidget(Edit_GUIGE, row++, 3);
    lines->addWidget(new QLabel(QStringLiteral("批次"), P_Detail), row, 0);
    lines->addWidget(Edit_PICI, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("订单数量"), P_Detail), row, 0);
    lines->addWidget(Edit_UNITQTY, row, 1);
    lines->addWidget(Edit_QTY, row++, 2);
    lines->addWidget(lbl_UnitNo, row, 0);
    lines->addWidget(Lookup_UNITNO, row, 1);
    lines->addWidget(Edit_UNITNAME, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("来货数量"), P_Detail), row, 0);
    lines->addWidget(Edit_USEQTY, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("预计来货日期"), P_Detail), row, 0);
    lines->addWidget(Edit_PRODDATE, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("采购人"), P_Detail), row, 0);
    lines->addWidget(Edit_BUYUSER, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);

    P_AMT1 = new QFrame(P_Detail);
    P_AMT1->setObjectName(QStringLiteral("P_AMT1"));
    auto *price = new QHBoxLayout(P_AMT1);
    Edit_UNITPRICE = amount_edit(P_AMT1, "Edit_UNITPRICE");
    Edit_UNITPRICE->setDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));
    lbl_WHUNITNO = new QLabel(P_AMT1);
    Edit_AMOUNT = amount_edit(P_AMT1, "Edit_AMOUNT");
    Edit_AMOUNT->setReadOnly(true);
    price->addWidget(new QLabel(QStringLiteral("单价"), P_AMT1));
    price->addWidget(Edit_UNITPRICE);
    price->addWidget(new QLabel(QStringLiteral("/"), P_AMT1));
    price->addWidget(lbl_WHUNITNO);
    price->addWidget(new QLabel(QStringLiteral("金额"), P_AMT1));
    price->addWidget(Edit_AMOUNT);
    price->addStretch(1);
    lines->addWidget(P_AMT1, row, 0, 1, 4);
    lines->setRowStretch(row + 1, 1);

    Lookup_VENDORID->OnPicked = [this] { Lookup_VENDORIDPropertiesEditValueChanged(); };
    Lookup_ITEMNO->OnPicked = [this] { Lookup_ITEMNOPropertiesEditValueChanged(); };
    Lookup_UNITNO->OnPicked = [this] { Lookup_UNITNOPropertiesEditValueChanged(); };
    for (TKWDBCurrencyEdit *e : {Edit_UNITQTY, Edit_UNITPRICE})
        connect(e, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UNITQTYExit(); }));
    connect(Edit_OTAMT, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_OTAMTExit(); }));
}

Tfrm_po::~Tfrm_po() = default;

void Tfrm_po::FormCreate()
{
    Tfrm_zdocument::FormCreate();
    LoadVendors();
    LoadItems();
    LoadUnits();
}

void Tfrm_po::LoadVendors()
{
    Lookup_VENDORID->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kVendorSql);
}

void Tfrm_po::LoadItems()
{
    Lookup_ITEMNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kItemSql);
}

void Tfrm_po::LoadUnits()
{
    Lookup_UNITNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kUnitSql);
}

void Tfrm_po::lbl_VendorClick()
{
    if (Lookup_VENDORID->isEnabled())
        LoadVendors();
}

void Tfrm_po::lbl_ItemClick()
{
    if (Lookup_ITEMNO->isEnabled())
        LoadItems();
}

void Tfrm_po::lbl_UnitNoClick()
{
    if (Lookup_UNITNO->isEnabled())
        LoadUnits();
}

void Tfrm_po::BindDataSets()
{
    ds_qxh = dm_master1->cds_poh;
    ds_qxl = dm_master1->cds_pol;
}

void Tfrm_po::BindControls()
{
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    Lookup_VENDORID->setDataField(ds_qxh, QStringLiteral("VENDORID"));
    bind_field(Edit_VENDORCNAME, ds_qxh, QStringLiteral("VENDORCNAME"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_DTLSUMAMT, ds_qxh, QStringLiteral("DTLSUMAMT"));
    bind_field(Edit_OTAMT, ds_qxh, QStringLiteral("OTAMT"));
    bind_field(Edit_PAIDAMT, ds_qxh, QStringLiteral("PAIDAMT"));
    bind_field(Edit_ALLAMT, ds_qxh, QStringLiteral("ALLAMT"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    Lookup_ITEMNO->setDataField(ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    bind_field(Edit_PICI, ds_qxl, QStringLiteral("PICI"));
    bind_field(Edit_UNITQTY, ds_qxl, QStringLiteral("UNITQTY"));
    Lookup_UNITNO->setDataField(ds_qxl, QStringLiteral("UNITNO"));
    bind_field(Edit_UNITNAME, ds_qxl, QStringLiteral("UNITNAME"));
    bind_field(Edit_QTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxl, QStringLiteral("USEQTY"));
    bind_field(Edit_PRODDATE, ds_qxl, QStringLiteral("PRODDATE"));
    bind_field(Edit_BUYUSER, ds_qxl, QStringLiteral("BUYUSER"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
    bind_field(Edit_UNITPRICE, ds_qxl, QStringLiteral("UNITPRICE"));
    bind_field(lbl_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_AMOUNT, ds_qxl, QStringLiteral("AMOUNT"));
}

void Tfrm_po::ShowAmounts(bool on)
{
    P_AMT->setVisible(on);
    P_AMT1->setVisible(on);
}

void Tfrm_po::SetGridColumns()
{
    setup_grid_columns(grid_detail,
                       QStringLiteral("序号,物品编号,物品名称,规格,批次,订单数量,订单单位,单位名称,来货数量,预计来货日期,"
                                      "采购人,备注,输入人,输入日期,修改人,修改日期"),
                       QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,PICI:50,UNITQTY,UNITNO:80,"
                                      "UNITNAME:80,USEQTY,PRODDATE,BUYUSER:60,remark:60,firststaff,firstupdate,"
                                      "laststaff,lastupdate"),
                       QStringLiteral("iseq"));
}

void Tfrm_po::SetViewMode()
{
    Edit_OTAMT->setEnabled(false);
    Edit_BOOKDATE->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
    Lookup_VENDORID->setEnabled(false);
}

void Tfrm_po::UpdateActions()
{
    // The vendor of a new order can change only until its first line exists; a stored order's never.
    if (OpenMode == omNew)
        Lookup_VENDORID->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        Lookup_VENDORID->setEnabled(false);
}

QWidget *Tfrm_po::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

void Tfrm_po::CheckLineAllowed()
{
    if (field_text(ds_qxh, "VENDORID").isEmpty())
        raise_error(QStringLiteral("错误:请先输入供应商信息 !"));
}

void Tfrm_po::NewLineValues()
{
    set_field(ds_qxl, "BUYUSER", LastLineUser);
    set_field(ds_qxl, "PRODDATE", QDateTime(QDate::currentDate().addDays(1), QTime()));
    for (const char *f : {"UNITQTY", "QTY", "USEQTY", "UNITPRICE", "AMOUNT"})
        set_field(ds_qxl, f, 0.0);
    set_field(ds_qxl, "WHVNO", QString());
    set_field(ds_qxl, "WHCNAME", QString());
}

void Tfrm_po::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Edit_LREMARK, Edit_UNITPRICE,
                                                       Edit_PICI, Edit_PRODDATE, Edit_BUYUSER})
        w->setEnabled(on);
    Lookup_UNITNO->setEnabled(false);
    for (QLineEdit *e : {Edit_LREMARK, Edit_PICI, Edit_BUYUSER})
        e->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_po::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

void Tfrm_po::LineEditStarted()
{
    // A line that has received goods keeps its item and price.
    if (po_line_has_receipts(field_float(ds_qxl, "USEQTY"))) {
        Lookup_ITEMNO->setEnabled(false);
        Edit_UNITPRICE->setEnabled(false);
    }
    Edit_LREMARK->setFocus();
}

bool Tfrm_po::LineEditing() const
{
    return ds_qxl && (ds_qxl->State() == TDataSetState::dsEdit || ds_qxl->State() == TDataSetState::dsInsert);
}

void Tfrm_po::CheckLine()
{
    TPoLineValues line;
    line.ItemNo = field_text(ds_qxl, "ITEMNO");
    line.ProdDate = ds_qxl->FieldByName(QStringLiteral("PRODDATE"))->asDate();
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UseQty = field_float(ds_qxl, "USEQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    // The steps write QTY before the later checks, as the clerk sees it when one of them refuses.
    try {
        po_check_line(line, QDate::currentDate(), conversion_factor);
    } catch (...) {
        if (line.Qty != 0)
            set_field(ds_qxl, "QTY", line.Qty);
        throw;
    }
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_po::LineConfirming()
{
    LastLineUser = field_text(ds_qxl, "BUYUSER");
}

void Tfrm_po::CheckDeleteLine()
{
    po_check_line_delete(field_float(ds_qxl, "USEQTY"));
}

void Tfrm_po::CheckHeader()
{
    po_check_header(ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->asDate(), QDate::currentDate(),
                    lbl_BOOKDATE->text(), field_text(ds_qxh, "VENDORID"), field_float(ds_qxh, "PAIDAMT"),
                    field_float(ds_qxh, "DTLSUMAMT") + field_float(ds_qxh, "OTAMT"));
    set_field(ds_qxh, "ALLAMT", field_float(ds_qxh, "DTLSUMAMT") + field_float(ds_qxh, "OTAMT"));
}

QString Tfrm_po::NumberExistsSql(const QString &keyNo, const QString &number) const
{
    return po_number_exists_sql(keyNo, number);
}

void Tfrm_po::Edit_UNITQTYExit()
{
    if (!LineEditing())
        return;
    TPoLineValues line;
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    po_recompute_line(line, conversion_factor);
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_po::Edit_OTAMTExit()
{
    if (ds_qxh && (ds_qxh->State() == TDataSetState::dsEdit || ds_qxh->State() == TDataSetState::dsInsert))
        set_field(ds_qxh, "ALLAMT", field_float(ds_qxh, "DTLSUMAMT") + field_float(ds_qxh, "OTAMT"));
}

void Tfrm_po::Lookup_VENDORIDPropertiesEditValueChanged()
{
    set_field(ds_qxh, "VENDORCNAME", Lookup_VENDORID->ListValue(1).toString());
}

void Tfrm_po::Lookup_ITEMNOPropertiesEditValueChanged()
{
    // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname, vendorunitprice
    set_field(ds_qxl, "ITEMCNAME", Lookup_ITEMNO->ListValue(1).toString());
    set_field(ds_qxl, "GUIGE", Lookup_ITEMNO->ListValue(5).toString());
    set_field(ds_qxl, "WHVNO", Lookup_ITEMNO->ListValue(2).toString());
    set_field(ds_qxl, "WHCNAME", Lookup_ITEMNO->ListValue(3).toString());
    set_field(ds_qxl, "WHUNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNAME", Lookup_ITEMNO->ListValue(6).toString());
    set_field(ds_qxl, "UNITPRICE", Lookup_ITEMNO->ListValue(7).toDouble());
}

void Tfrm_po::Lookup_UNITNOPropertiesEditValueChanged()
{
    set_field(ds_qxl, "UNITNAME", Lookup_UNITNO->ListValue(1).toString());
}
