#pragma once

#include "framework/zregister.h"
#include "modules/master/qxitem_rules.h"

class QComboBox;
class QLabel;
class QToolButton;

// The item master ("物品信息"): the centre of the stock modules. Besides its text and number fields it
// picks the item's type, colour, stock unit and default warehouse from the basic codes, in pairs of a
// disabled code list and a name list the user picks from. The purchase price shows only with right 12.
class Tfrm_qxitem : public Tfrm_zregister
{
    Q_OBJECT
public:
    explicit Tfrm_qxitem(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;

    // Fills the code and name lists of one basic-code type, or of all four for "ALL".
    void LoadCodeLists(const QString &TypeKey);
    // A click on a list's caption reloads that list.
    void lblVTypeClick(QLabel *label);
    // The user picked entry index of a name list: its code list follows and both go into the record.
    void pickCode(const QString &typeKey, int index);

    QLineEdit *Edit_itemno = nullptr;
    QLineEdit *Edit_CName = nullptr;
    QComboBox *Comb_TYPEVNO = nullptr, *Comb_TYPECNAME = nullptr;
    QComboBox *Comb_COLORVNO = nullptr, *Comb_COLORCNAME = nullptr;
    QComboBox *Comb_UNITVNO = nullptr, *Comb_UNITCNAME = nullptr;
    QComboBox *Comb_WHVNO = nullptr, *Comb_WHCNAME = nullptr;
    QLabel *lbl_VType = nullptr, *lbl_Color = nullptr, *lbl_Unit = nullptr, *lbl_WH = nullptr;
    QLabel *lbl_MinQty = nullptr, *lbl_MaxQty = nullptr;
    TKWDBCurrencyEdit *Edit_CUSTUNITPRICE = nullptr;
    QWidget *P_AMT = nullptr;
    TKWDBCurrencyEdit *Edit_VENDORUNITPRICE = nullptr;
    QToolButton *btn_PicNo = nullptr;
    QLabel *PicPathImage = nullptr;

protected:
    void InsertDefaults() override;
    void CheckRecord() override;
    void CopyDefaults() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pair
    {
        QString key;
        const char *codeField;
        const char *nameField;
        QComboBox *codes;
        QComboBox *names;
        QLabel *caption;
    };
    Pair *pairOf(const QString &typeKey);
    QLabel *addCodePair(const QString &typeKey, const QString &caption, const char *codeField,
                        const char *nameField, QComboBox *&codes, QComboBox *&names);
    void fill(Pair &pair, int current);
    void showStored(Pair &pair);

    QList<Pair> m_pairs;
    QMap<QString, TCodeList> m_lists;
};
