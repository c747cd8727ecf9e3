#pragma once

#include "framework/zdocument.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The production receipt: header in IssueProdH (the product received, its warehouse, the producing
// department, the receipt type and optionally the plan line it fulfils), lines in IssueProdL (the
// materials, each taken from an open line of an issue to the same department). Program "ISSUEPROD",
// prefix "IP". The database books the product in, raises the issue lines' used quantities and the plan
// line's finished quantity; this screen only guards the quantities.
class Tfrm_issueprod : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_issueprod(QWidget *parent = nullptr);
    ~Tfrm_issueprod() override;

    void Prepare_screen() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // Line commands with the checks the receipt makes before the common ones.
    void NewLineClick();
    void DeleteLineClick();
    // "BOM": the materials of the product's bill taken from the department's open issue lines.
    void btn_BomClick();
    // "查看可用总数": the open quantity of the line's issue line.
    void Btn_QueryAllQtyClick();
    // Leaving the unit price or the quantity: the amount.
    void Edit_UnitPriceExit();

    void lbl_ItemClick();
    void lblWHNOClick();
    void lbl_DEPTVNOClick();
    void lbl_PlanNoClick();
    void lbl_ItemLClick();
    void Lookup_ITEMNOHPicked();
    void Lookup_WHVNOPicked();
    void Lookup_DEPTVNOPicked();
    void Lookup_PlanNoPicked();
    void Lookup_ITEMNOPicked();

    // Empties and refills the department's open issue lines.
    void LoadMaterials();

    // The plan line's open quantity the receipt may not exceed.
    double PlanMaximum() const;

    // Header.
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    TDocLookup *Lookup_ITEMNOH = nullptr;
    QLineEdit *Edit_ITEMCNAME = nullptr;
    QLineEdit *Edit_GUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_USEQTY = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TDocLookup *Lookup_DEPTVNO = nullptr;
    QLineEdit *Edit_DEPTCNAME = nullptr;
    QComboBox *DBComBox_PRODTYPE = nullptr;
    QLineEdit *Edit_VUSER = nullptr;
    TDocLookup *Lookup_PlanNo = nullptr;
    QLineEdit *Edit_REMARK = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_UNITPRICE = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;
    QToolButton *btn_Bom = nullptr;

    // Lines.
    QLineEdit *Edit_ISEQ = nullptr;
    TDocLookup *Lookup_ITEMNO = nullptr;
    QLineEdit *Edit_LITEMNO = nullptr;
    QLineEdit *Edit_LITEMCNAME = nullptr;
    QLineEdit *Edit_LGUIGE = nullptr;
    TKWDBCurrencyEdit *Edit_LQTY = nullptr;
    QLineEdit *Edit_LWHUNITNO = nullptr;
    QLineEdit *Edit_LWHVNO = nullptr;
    QLineEdit *Edit_LREMARK = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void BindControls() override;
    void ShowAmounts(bool on) override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadProducts();
    void LoadWarehouses();
    void LoadDepartments();
    void LoadPlans();
    void SetHeaderLookupsEnabled(bool on);
};
