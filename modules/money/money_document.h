#pragma once

#include "framework/zdocument.h"
#include "modules/money/payables_receivables_rules.h"

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// A payable or a receivable: what is owed with the payments (or receipts) under it, each from (or into)
// one cash account. One screen for both; TMoneyKind holds what differs. A payment may not exceed its
// account's balance, counting every payment from that account added in this window; deleting a stored
// receipt may not take more out of its account than it holds. The database keeps the accounts' balances
// and the paid amount, and refuses what these checks let through meanwhile. A row another document wrote
// (SOURCENO "SI..." or "SO...") keeps its amount and party.
class Tfrm_moneydocument : public Tfrm_zdocument
{
    Q_OBJECT
public:
    ~Tfrm_moneydocument() override;

    void Prepare_screen() override;
    void btn_okClick() override;
    void btn_detaildelClick() override;
    // Shows the balance of the line's account (payables).
    void Btn_QueryAllQtyClick();

    const TMoneyKind &Kind() const { return m_kind; }
    // The pending totals per account of this window.
    const TAccountTally &PendingAccounts() const { return m_document->State.Pending; }
    double PaidSum() const;

    // Header.
    TKWDBDateEdit *EditBOOKDATE = nullptr;
    QLineEdit *Edit_PARTYID = nullptr;   // Edit_VENDORID / Edit_CUSTID
    QLineEdit *Edit_PARTYNAME = nullptr; // Edit_VENDORCNAME / Edit_CUSTCNAME
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;
    TKWDBCurrencyEdit *EditPAIDAMTH = nullptr;
    QLineEdit *EditRemarkH = nullptr;
    // Lines.
    QLineEdit *Edit_ISEQ = nullptr;
    TKWDBDateEdit *EditBOOKDATEL = nullptr;
    QLabel *lbl_Cashh = nullptr;
    TDocLookup *Lookup_FROMACCNO = nullptr;
    TKWDBCurrencyEdit *Edit_PAIDAMT = nullptr;
    QToolButton *Btn_QueryAllQty = nullptr; // payables only
    QLineEdit *Edit_VUSENAME = nullptr;
    QLineEdit *Edit_VINVOICENO = nullptr;
    QLineEdit *edit_REMARK = nullptr;

protected:
    Tfrm_moneydocument(const TMoneyKind &kind, QWidget *parent);

    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void LookupPicked(const QString &name) override;
    QWidget *HeaderRemarkEdit() const override;

private:
    // The definition works on the window's state; both are made before the screen's base.
    struct TMoneyDocument
    {
        TMoneyState State;
        TDocumentDefinition Definition;
    };
    static std::unique_ptr<TMoneyDocument> make_document(const TMoneyKind &kind);
    Tfrm_moneydocument(const TMoneyKind &kind, std::unique_ptr<TMoneyDocument> document, QWidget *parent);
    bool LineEditing() const;
    void SetPartyLocked(bool locked);

    const TMoneyKind &m_kind;
    std::unique_ptr<TMoneyDocument> m_document;
};

// Payables, program "AP".
class Tfrm_ap : public Tfrm_moneydocument
{
    Q_OBJECT
public:
    explicit Tfrm_ap(QWidget *parent = nullptr);
};

// Receivables, program "AR".
class Tfrm_ar : public Tfrm_moneydocument
{
    Q_OBJECT
public:
    explicit Tfrm_ar(QWidget *parent = nullptr);
};
