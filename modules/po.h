/*
 * Declares the purchase order window over the poh and pol tables with its header and line editors,
 * the handlers bound to leaving and picking in them, and the overrides the shared document screen
 * calls while a line or the header is edited and saved. Checks go to po_rules; the window reads
 * USEQTY but never writes it.
 */
#pragma once

#include "framework/zdocument.h"

class QLabel;
class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The purchase order: header in poh, lines in pol, program "PO", prefix "PO". The received quantity of a
// line (USEQTY) is raised by the database from goods receipts; this screen only reads it and guards with it.
class Tfrm_po : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_po(QWidget *parent = nullptr);
    ~Tfrm_po() override;

    // Handlers bound to leaving and picking in the editors.
    void Edit_UNITQTYExit();
    void Edit_OTAMTExit();
    void Lookup_VENDORIDPropertiesEditValueChanged();
    void Lookup_ITEMNOPropertiesEditValueChanged();
    void Lookup_UNITNOPropertiesEditValueChanged();
    void lbl_VendorClick();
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
    // Its editingFinished signal is connected in the constructor to Edit_OTAMTExit.
    TKWDBCurrencyEdit *Edit_OTAMT = nullptr;
    TKWDBCurrencyEdit *Edit_PAIDAMT = nullptr;
    // Shows ALLAMT, which CheckHeader and Edit_OTAMTExit set from HeaderTotal().
    TKWDBCurrencyEdit *Edit_ALLAMT = nullptr;

    // Line editors.
    QLineEdit *Edit_ISEQ = nullptr;
    QLabel *lbl_Item = nullptr;
    // Disabled by LineEditStarted once the line has received goods.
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
    // Takes focus whenever a line edit starts.
    QLineEdit *Edit_LREMARK = nullptr;
    QWidget *P_AMT1 = nullptr;
    // Disabled together with Lookup_ITEMNO when the line has receipts.
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;

protected:
    void FormCreate() override;
    // The prefix of new order numbers.
    QString DocPrefix() const override { return QStringLiteral("PO"); }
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
    // Refuses the line through po_check_line and fills its stock-unit quantity and amount.
    void CheckLine() override;
    void LineConfirming() override;
    // Refuses deleting a line whose USEQTY is above the tolerance.
    void CheckDeleteLine() override;
    void CheckHeader() override;
    // Returns the query that finds another order with the typed number, excluding this order.
    QString NumberExistsSql(const QString &keyNo, const QString &number) const override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

private:
    void LoadVendors();
    void LoadItems();
    void LoadUnits();
    bool LineEditing() const;
};
