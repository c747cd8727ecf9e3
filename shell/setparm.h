#pragma once

#include <QList>
#include <QWizard>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TdbOClientDataset;

// The company's settings row (SETUP, SEQNO 1) in five wizard pages. Nothing is stored before Finish,
// which stores the row and brings the running program's settings up to date; Cancel leaves the row as
// it was. Leaving the due-day page and the account page checks what later screens rely on.
class Tfrm_setparm : public QWizard
{
    Q_OBJECT
public:
    explicit Tfrm_setparm(QWidget *parent = nullptr);
    ~Tfrm_setparm() override;

    enum Pages { pageCompany, pageCASE, pageAccount, pageReport, pageEmail };

    // True when the move off the page may go ahead; shows the refusal otherwise.
    bool pageCASENextPage();
    bool pageAccountNextPage();
    void btn_RefreshDueDayLabelClick();
    // Stores the row and copies it into the global settings.
    void Update_Wizard();

    void accept() override;
    void reject() override;

    TdbOClientDataset *ds_setup = nullptr;

    QLineEdit *EditCompAlias = nullptr;
    QLineEdit *EditPrefix = nullptr;
    QLineEdit *EditCurrencyID = nullptr;
    QComboBox *ComboDateFormat = nullptr;
    QRadioButton *RadioEnglish = nullptr;
    QRadioButton *RadioChinese = nullptr;
    QLineEdit *EditDBOPort = nullptr;
    QLineEdit *EditVersionNo = nullptr;
    QCheckBox *CheckUserLevel = nullptr;
    QSpinBox *SpinMaxTry = nullptr;
    QCheckBox *CheckSecureMenu = nullptr;

    QList<QSpinBox *> SpinDueDay;
    QList<QLabel *> LabelDueDay;
    QList<QLineEdit *> EditLetterType;
    QToolButton *btn_RefreshDueDayLabel = nullptr;
    QComboBox *ComboInVoType = nullptr;
    QComboBox *ComboOutVoType = nullptr;
    QComboBox *ComboTiVoType = nullptr;
    QComboBox *ComboToVoType = nullptr;

    QSpinBox *SpinPeriodMonth = nullptr;
    QLineEdit *EditCurrentPLAccount = nullptr;
    QLineEdit *EditRetainEarningAccount = nullptr;
    QLineEdit *EditClientMoneyAccount = nullptr;
    QLineEdit *EditAuthorisedShares = nullptr;
    QCheckBox *CheckAccountSecurity = nullptr;
    QCheckBox *CheckAccountRate = nullptr;
    QCheckBox *CheckOtherRate = nullptr;

    QLineEdit *EditTopMargin = nullptr;
    QSpinBox *SpinTopAdjust = nullptr;
    QCheckBox *CheckPrintCoName = nullptr;
    QSpinBox *SpinKeepJobDay = nullptr;
    QLineEdit *EditReportPath = nullptr;

    QLineEdit *EditSMTPServer = nullptr;
    QLineEdit *EditSMTPPort = nullptr;
    QLineEdit *EditUserAccount = nullptr;
    QLineEdit *EditUserName = nullptr;
    QLineEdit *EditUserEmail = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    // Writes what every bound control holds into the row.
    void takeControls();
    void closeSetup();
    bool m_opened = false;
    bool m_closed = false;
};
