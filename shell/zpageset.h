#pragma once

#include "framework/zform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TKWCurrencyEdit;

// The workstation's custom paper and margins (section SYS of qxclientinfo.ini), unlocked for editing by
// the operation password. Saving writes the keys; a paper code of 28 (custom paper) applies the paper to
// the running session at once.
class Tfrm_zpageset : public Tfrm_zform
{
    Q_OBJECT
public:
    // The built-in operation password when the ini file has none.
    static QString defaultPassword() { return QStringLiteral("MOSSFERLUNK"); }
    static constexpr int CustomPaperCode = 28;

    explicit Tfrm_zpageset(QWidget *parent = nullptr);

    QLineEdit *Edit_UsePW = nullptr, *Edit_PaperName = nullptr, *Edit_PW = nullptr;
    TKWCurrencyEdit *Edit_PaperWidth = nullptr, *Edit_PaperHeight = nullptr, *Edit_MarginTop = nullptr,
                    *Edit_MarginBottom = nullptr, *Edit_MarginLeft = nullptr, *Edit_MarginRight = nullptr;
    QLabel *lbl_UsePW = nullptr;
    QPushButton *btm_Edit = nullptr, *btn_Save = nullptr, *btn_Close = nullptr;

    // The ini file the screen reads and writes: qxclientinfo.ini beside the program unless set.
    static void setIniFile(const QString &fileName);
    static QString iniFile();
    QString password() const { return m_password; }

    void btm_EditClick();
    void btn_SaveClick();
    void btn_CloseClick();

protected:
    void FormCreate() override;

private:
    QList<QWidget *> inputs() const;
    QString m_password;
};
