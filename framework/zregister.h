#pragma once

#include "framework/zdtlmas.h"
#include "framework/register_code_rules.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TKWDBCurrencyEdit;

// The base of the register screens: one master record of a table with a code of its own, edited inside
// the edit host that the generic list opens. A screen declares its code (TRegisterCode), places its
// controls on P_Main and overrides the few hooks below; the base does the rest:
//  - every control placed directly on P_Main with the tag BoundTag follows the dataset's state and, when
//    it is not bound yet, binds to the field its own name gives ("Edit_CName" to CName), a text edit
//    taking that field's width as its length;
//  - the code edit is editable only while a record is inserted; its code comes from InsertDefaults;
//  - on save the screen's checks run, then, on insert only, the code's checks; a code another
//    workstation stored meanwhile is refused with the same message when the database's key refuses it;
//  - deletion is always refused with the declared message (the host's status change cancels instead);
//  - a copy gets a new code and status 'O'.
class Tfrm_zregister : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    static constexpr int BoundTag = 6;

    Tfrm_zregister(const TRegisterCode &code, QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;
    bool Valid_dodel() override;
    void CopyMasterFieldProcess() override;
    void SaveMaster() override;

    // True while the record is inserted or edited.
    bool Editable() const;

    // The panel of the edit controls, and the controls every register screen has.
    QWidget *P_Main = nullptr;
    QLineEdit *CodeEdit = nullptr;
    QWidget *NameEdit = nullptr;
    QCheckBox *check_Status = nullptr;

    // The tag of a control (0 without one).
    static int tag_of(const QWidget *control);

protected:
    // --- the definition of a screen ---
    // A control on P_Main under its caption; tag BoundTag makes it a bound edit of the binding rule.
    QLabel *place(QWidget *control, const QString &name, const QString &caption, int tag = BoundTag);
    // A text edit; it holds no more than its field's width, taken when it is bound (by the binding rule,
    // or by the screen with bind_sized).
    QLineEdit *addTextEdit(const QString &name, const QString &caption, bool upperCase = false,
                           int tag = BoundTag);
    TKWDBCurrencyEdit *addNumberEdit(const QString &name, const QString &caption, int decimals,
                                     int tag = BoundTag);
    // A date edit bound at once: the binding rule does not cover date edits.
    QDateEdit *addDateEdit(const QString &name, const QString &caption, const QString &fieldName);
    // "状态（打勾为无效）" on STATUS: ticked 'X', unticked 'O'.
    QCheckBox *addStatusCheck();
    // The code and name edits: focused on insert, respectively on edit.
    void setCodeAndNameEdits(QLineEdit *code, QWidget *name);
    // Fixed assets only set the enabling of their controls; their fields are bound when placed.
    void setBindByName(bool on) { m_bindByName = on; }

    // --- hooks ---
    // On insert: the code and the defaults of the screen.
    virtual void InsertDefaults() {}
    // The screen's checks before the code's, in their order; each raises its message.
    virtual void CheckRecord() {}
    // A copy: a new code (as on insert) and status 'O'; screens with other defaults override it.
    virtual void CopyDefaults();
    // The new code a copy takes (empty: the screen draws it in CopyDefaults itself).
    virtual QString NewCode() { return QString(); }

    void setMasterField(const char *field, const QVariant &value);

private:
    void applyBindingRule();

    TRegisterCode m_code;
    bool m_bindByName = true;
};
