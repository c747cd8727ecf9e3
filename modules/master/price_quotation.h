#pragma once

#include "framework/zsimple.h"

#include "modules/master/price_quotation_rules.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TClickLabel;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;
class TKWDBGrid;
class TdbOClientDataset;

// The quotations of one item at a time: the user searches items by code and name, picks one, sees every
// quotation stored for it and adds or corrects them one by one, each stored as soon as it is saved.
// Quotations are never deleted; an outdated one is marked invalid. The vendor and the customer screens
// are this screen with their own kind.
class Tfrm_pricequotation : public Tfrm_zsimple
{
    Q_OBJECT
public:
    Tfrm_pricequotation(const TPriceQuotationKind &kind, QWidget *parent = nullptr);
    ~Tfrm_pricequotation() override;

    // Commands, public so that callers and tests drive the screen as the user does; they raise like the
    // buttons they back.
    void btn_QueryClick();
    void btnInAddClick();
    void btnInEditClick();
    void btnInSaveClick();
    void btnInCancelClick();
    void btnInDelClick();
    void lbl_VendorCustClick();

    bool Editing() const { return m_editing; }
    const TPriceQuotationKind &Kind() const { return m_kind; }
    TdbOClientDataset *ItemTable() const { return m_items; }
    TdbOClientDataset *Quotations() const { return m_quotes; }

    QLabel *lbl_Title = nullptr;
    QFrame *P_Top = nullptr;
    QLineEdit *EditItemNo = nullptr;
    QLineEdit *EditCName = nullptr;
    QToolButton *btn_Query = nullptr;
    TKWDBGrid *Grid_QXItem = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *Tab_VendPrice = nullptr;
    TKWDBGrid *Grid_VendPrice = nullptr;
    QToolButton *btnInAdd = nullptr;
    QToolButton *btnInEdit = nullptr;
    QToolButton *btnInDel = nullptr;
    QToolButton *btnInSave = nullptr;
    QToolButton *btnInCancel = nullptr;
    TKWDBDateEdit *Edit_QXDATE = nullptr;
    TClickLabel *lbl_VendorCust = nullptr;
    TDocLookup *Lookup_VENDORID = nullptr;
    QLineEdit *Edit_CNAME = nullptr;
    TKWDBCurrencyEdit *Edit_UnitPrice = nullptr;
    TKWDBCurrencyEdit *Edit_QXQTY = nullptr;
    QLineEdit *Edit_QXREN = nullptr;
    QLineEdit *Edit_LIANXI = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QGroupBox *RG_YXFLAG = nullptr;
    QRadioButton *rb_Valid = nullptr;
    QRadioButton *rb_Invalid = nullptr;

protected:
    void FormCreate() override;
    void FormClose(QCloseEvent *event) override;

private:
    void LoadParties();
    void LoadQuotations();
    void Lookup_VENDORIDPropertiesEditValueChanged();
    void SetEditing(bool on);
    void ShowValidFlag();
    void CommitEditors();

    const TPriceQuotationKind &m_kind;
    TdbOClientDataset *m_items = nullptr;  // the items found, in memory
    TdbOClientDataset *m_quotes = nullptr; // the kind's quotation dataset
    bool m_searched = false;
    bool m_editing = false;
};
