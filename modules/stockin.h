#pragma once

#include "framework/zdocument.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The goods receipt: header in stockinh, lines in stockinl, program "STOCKIN", prefix "SI". Lines are
// typed or imported from the vendor's open purchase-order lines. The database books each stored line into
// stock and raises the order line's received quantity; this screen computes none of those counters and
// only guards with the line's used quantity (USEQTY).
class Tfrm_stockin : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_stockin(QWidget *parent = nullptr);
    ~Tfrm_stockin() override;

    // Import from purchase orders ("导入").
    void btn_DaoRuClick();

    // Handlers bound to leaving and picking in the editors.
    void Edit_UNITQTYExit();
    void Lookup_VENDORIDPropertiesEditValueChanged();
    void Lookup_ITEMNOPropertiesEditValueChanged();
    void Lookup_UNITNOPropertiesEditValueChanged();
    void Lookup_WHVNOPropertiesEditValueChanged();
    void lbl_VendorClick();
    void lbl_ItemClick();
    void lbl_UnitNoClick();
    void lblWHNOClick();

    // The quantity of an imported line when its edit began: it can be lowered, not raised above this.
    double ImportMaxQty = 0;

    QToolButton *btn_DaoRu = nullptr;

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
    QLabel *lbl_WHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    QLineEdit *Edit_PICI = nullptr;
    TKWDBCurrencyEdit *Edit_UNITQTY = nullptr;
    QLabel *lbl_UnitNo = nullptr;
    TDocLookup *Lookup_UNITNO = nullptr;
    QLineEdit *Edit_UNITNAME = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    TKWDBDateEdit *Edit_PRODDATE = nullptr;
    TKWDBDateEdit *Edit_ENDDATE = nullptr;
    QLineEdit *Edit_BUYUSER = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QWidget *P_AMT1 = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

protected:
    void FormCreate() override;
    QString DocPrefix() const override { return QStringLiteral("SI"); }
    void BindDataSets() override;
    void BindControls() override;
    void ShowAmounts(bool on) override;
    void SetGridColumns() override;
    void SetViewMode() override;
    void CheckLineAllowed() override;
    void NewLineValues() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void CheckLine() override;
    void LineConfirming() override;
    void CheckDeleteLine() override;
    void CheckHeader() override;
    QString NumberExistsSql(const QString &keyNo, const QString &number) const override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadVendors();
    void LoadItems();
    void LoadUnits();
    void LoadWarehouses();
    bool LineEditing() const;
};
