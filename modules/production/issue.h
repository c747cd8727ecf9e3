#pragma once

#include "framework/zdocument.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;
class TKWDBGrid;

// The material issue: header in IssueH (the product being made, its quantity, the receiving department
// and the issue type), lines in IssueL, each drawing a quantity of one item from one stock row; program
// "ISSUE", prefix "IS". Lines are typed from the on-hand list or filled at once from the product's bill of
// materials. The screen only guards stock: lines added since it opened are summed per item and warehouse
// and tested against the on-hand quantity before a line is kept and again at save. The database takes
// the stock out first in, first out when the lines reach it and keeps the lines' used quantity.
class Tfrm_issue : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_issue(QWidget *parent = nullptr);
    ~Tfrm_issue() override;

    void Prepare_screen() override;
    void btn_detaildelClick() override;

    // Kit from the bill of materials ("BOM").
    void btn_BomClick();
    // The on-hand quantity of the line's item and warehouse ("查看仓库总数").
    void Btn_QueryAllQtyClick();
    void Edit_UNITQTYExit();
    void DBComBox_ISSUETYPEChange();

    // Header panel.
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    QLabel *lbl_ItemH = nullptr;
    TDocLookup *Lookup_ITEMNOH = nullptr;
    QLineEdit *Edit_HITEMCNAME = nullptr;
    QLineEdit *Edit_HGUIGE = nullptr;
    QLabel *lbl_HQTY = nullptr;
    TKWDBCurrencyEdit *Edit_HQTY = nullptr;
    QLabel *lbl_HWHUNITNO = nullptr;
    QLabel *lblWHNOH = nullptr;
    TDocLookup *Lookup_WHVNOH = nullptr;
    QLineEdit *Edit_HWHCNAME = nullptr;
    QComboBox *DBComBox_ISSUETYPE = nullptr;
    QLineEdit *Edit_VUSER = nullptr;
    QLineEdit *Edit_REMARK = nullptr;

    // List page.
    QToolButton *btn_Bom = nullptr;

    // Line editors.
    QLineEdit *Edit_ISEQ = nullptr;
    QLabel *lbl_Item = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr; // the on-hand row (WHHKEYNO)
    QLineEdit *Edit_ITEMNO = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_UNITQTY = nullptr;
    QLabel *lbl_UnitNo = nullptr;
    TDocLookup *Lookup_UNITNO = nullptr;
    QLineEdit *Edit_UNITNAME = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    QLabel *lblWHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr;

    // The deduction page is the base's, built from the definition; its grid and rows by their names here.
    TKWDBGrid *Grid_ProdM = nullptr;
    TdbOClientDataset *ProdM = nullptr; // the deduction rows shown

protected:
    void LookupPicked(const QString &name) override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

private:
    bool LineEditing() const;
    // The kit's lines from the bill of materials, once the import's preamble passed.
    void FillKit();
};
