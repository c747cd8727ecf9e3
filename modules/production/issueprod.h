#pragma once

#include "modules/production/doc_product.h"

class QComboBox;
class QLabel;

// The production receipt: header in IssueProdH (the product received, its warehouse, the producing
// department, the receipt type and optionally the plan line it fulfils), lines in IssueProdL (the
// materials, each taken from an open line of an issue to the same department). Program "ISSUEPROD",
// prefix "IP". The database books the product in, raises the issue lines' used quantities and the plan
// line's finished quantity; this screen only guards the quantities.
class Tfrm_issueprod : public Tfrm_docproduct
{
    Q_OBJECT
public:
    explicit Tfrm_issueprod(QWidget *parent = nullptr);
    ~Tfrm_issueprod() override;

    void Prepare_screen() override;

    // "BOM": the materials of the product's bill taken from the department's open issue lines.
    void btn_BomClick();

    // A plan line picked: its product, open quantity and line, and the product's own warehouse.
    void Lookup_PlanNoPicked();

    // The plan line's open quantity the receipt may not exceed.
    double PlanMaximum() const;

    // Header.
    QLineEdit *Edit_GUIGE = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TDocLookup *Lookup_DEPTVNO = nullptr;
    QLineEdit *Edit_DEPTCNAME = nullptr;
    QComboBox *DBComBox_PRODTYPE = nullptr;
    QLineEdit *Edit_VUSER = nullptr;
    TDocLookup *Lookup_PlanNo = nullptr;
    QLabel *lbl_WHUNITNO = nullptr;
    QToolButton *btn_Bom = nullptr;

    // Lines.
    QLineEdit *Edit_LITEMNO = nullptr;
    QLineEdit *Edit_LGUIGE = nullptr;
    QLineEdit *Edit_LWHUNITNO = nullptr;

protected:
    void LookupPicked(const QString &name) override;
    void SetViewMode() override;
    void UpdateActions() override;
    // The receipt's checks before a new line; the department's open issue lines for the first one.
    void CheckNewLine() override;
    void CheckDeleteLine() override;
    // "查看可用总数": the open quantity of the line's issue line.
    const char *QueryKeyField() const override;
    QString QueryCaption() const override;
    double QueryFigure(const QString &sourceNo) const override;

private:
    void SetHeaderLookupsEnabled(bool on);
    // The kit's lines from the bill of materials, once the import's preamble passed.
    void FillKit();
};
