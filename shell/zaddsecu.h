#pragma once

#include "framework/zform.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class TdbOClientDataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QWidget;

// "给用户授权": grants a user the functions of one program (a row of RV_SECU). The boxes show the
// captions the program offers in the catalogue; a save writes all twelve positions, "N" for those the
// program does not offer, and the form stays open for the next grant. The main menu opens it for
// SUPERVISOR and ADMIN only; SUPERVISOR is not listed (he holds every right).
class Tfrm_zaddsecu : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zaddsecu(QWidget *parent = nullptr);

    QComboBox *ComboUser = nullptr;
    QComboBox *ComboPgm = nullptr;
    QLineEdit *EditDescription = nullptr;
    QWidget *P_Func = nullptr;
    QList<QLabel *> lbl_function;  // lbl_function1 .. lbl_function12
    QList<QCheckBox *> CheckBoxes; // CheckBox1 .. CheckBox12
    QLineEdit *EditLastUpdate = nullptr;
    QLineEdit *EditStaff = nullptr;
    QPushButton *btn_selectall = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;

    // Handlers, public so that tests drive the form as the user does; they raise like the slots they back.
    void load_rights_screen();
    void ComboPgmPropertiesChange();
    void ComboUserChange();
    void load_user_rights(const QString &userId, const QString &programId);
    void btn_selectallClick();
    void btn_okClick();
    void btn_cancelClick();

    QString currentUser() const;
    QString currentProgram() const;
    // The message line.
    QString statusLine() const;

protected:
    void FormCreate() override;

private:
    // The RV_SECU row of the chosen user and program as it was read (empty when there is none yet).
    TdbOClientDataset *rightsRow();

    TdbOClientDataset *m_row = nullptr;
    QString m_rowUser;
    QString m_rowProgram;
    QStandardItemModel *m_programs = nullptr;
    QStringList m_captions; // of the chosen program, one per position
};
