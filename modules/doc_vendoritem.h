#pragma once

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/zdocument.h"

#include <QString>

class QGridLayout;
class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// A document bought from a vendor, one item per line: the header's date, vendor and remark with the amount
// panel, and the item, unit, quantity, dates, buyer and remark of a line with its price panel. A screen of
// this kind states its captions, lays its extra editors into the line grid (LayoutLines) and keeps its own
// checks; the lookups, their handlers and the quantity/amount bookkeeping of a line live here.
class Tfrm_docvendoritem : public Tfrm_zdocument
{
    Q_OBJECT
public:
    // The texts that differ between screens of this kind.
    struct TCaptions
    {
        QString BookDate;  // label of Edit_BOOKDATE
        QString UnitQty;   // label of Edit_UNITQTY
        QString UnitNo;    // lbl_UnitNo
        QString UseQty;    // label of Edit_USEQTY
        QString ProdDate;  // label of Edit_PRODDATE
        QString UnitPrice; // label of Edit_UNITPRICE
        // Which of the line sum, other charges, paid and total amounts the header shows.
        bool ShowDtlSum = true;
        bool ShowOtAmt = false;
        bool ShowPaidAmt = false;
        bool ShowAllAmt = false;
        // The party with its list and the items' list: the vendor and the items with their vendor
        // price unless a screen names others.
        QString Party = QStringLiteral("供应商");
        QString PartyField = QStringLiteral("VENDORID");
        QString PartyNameField = QStringLiteral("VENDORCNAME");
        QString PartySql; // empty: the vendors
        QString ItemSql;  // empty: the items with their vendor price
        // The drop-downs' titled columns; empty: the vendor's and the items' with their vendor price.
        QList<TLookupColumn> PartyColumns;
        QList<TLookupColumn> ItemColumns;
        // The line's user: the buyer unless a screen names another.
        QString LineUser = QStringLiteral("采购人");
        QString LineUserField = QStringLiteral("BUYUSER");
        int LineUserLength = 40;
        // Whether the lines carry a batch and a production date.
        bool ShowPici = true;
        bool ShowProdDate = true;
    };

    Tfrm_docvendoritem(const TCaptions &captions, QWidget *parent = nullptr);
    ~Tfrm_docvendoritem() override;

    // Handlers bound to leaving and picking in the editors.
    virtual void Edit_UNITQTYExit();
    void Lookup_VENDORIDPropertiesEditValueChanged();
    virtual void Lookup_ITEMNOPropertiesEditValueChanged();
    void Lookup_UNITNOPropertiesEditValueChanged();
    virtual void lbl_VendorClick();
    void lbl_ItemClick();
    void lbl_UnitNoClick();

    // Header panel.
    QLabel *lbl_BOOKDATE = nullptr;
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    QLabel *lbl_Vendor = nullptr;
    TDocLookup *Lookup_VENDORID = nullptr;
    QLineEdit *Edit_VENDORCNAME = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_DTLSUMAMT = nullptr;
    TKWDBCurrencyEdit *Edit_OTAMT = nullptr;
    TKWDBCurrencyEdit *Edit_PAIDAMT = nullptr;
    TKWDBCurrencyEdit *Edit_ALLAMT = nullptr;

    // Line editors.
    QLineEdit *Edit_ISEQ = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    QLineEdit *Edit_PICI = nullptr;
    TKWDBCurrencyEdit *Edit_UNITQTY = nullptr;
    QLabel *lbl_UnitNo = nullptr;
    TDocLookup *Lookup_UNITNO = nullptr;
    QLineEdit *Edit_UNITNAME = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    TKWDBDateEdit *Edit_PRODDATE = nullptr;
    QLineEdit *Edit_BUYUSER = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QWidget *P_AMT1 = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

protected:
    // One row of editors a screen adds to the line grid, from column 0 on.
    using TGridRow = QList<QWidget *>;

    // Lays the line editors out: rowsAfterItem go under the item's row; besideProdDate (a label and its
    // editor) go right of the date, or take its row when the lines carry no date. Each screen calls it
    // once from its constructor.
    void LayoutLines(const QList<TGridRow> &rowsAfterItem = {}, const TGridRow &besideProdDate = {});

    void FormCreate() override;
    void BindControls() override;
    void ShowAmounts(bool on) override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

    void LoadVendors();
    void LoadItems();
    void LoadUnits();
    bool LineEditing() const;

private:
    TCaptions m_captions;
};
