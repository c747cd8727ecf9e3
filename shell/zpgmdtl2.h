#pragma once

#include "framework/zlst3.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// "Program Parameters setup": the list parameters (RV_PARAMETER) of the program chosen in the catalogue
// list, one control per key. A program without rows starts with defaults derived from its id. A save
// replaces the program's rows in one request: all of them are stored or none.
class Tfrm_zpgmdtl2 : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_zpgmdtl2(QWidget *parent = nullptr);

    void SetupForm() override;
    void Process_detail() override;

    // The "..." of a field-list box: picks fields of its group's table into it.
    void GetFieldListClick(QLineEdit *box);
    // The "D" of the master grid captions.
    void btn_auditcaptionsClick();

    // The control of a key (a line edit, a table drop-down or a tick), nullptr for another key.
    QWidget *controlOf(const QString &key) const { return m_controls.value(key); }
    QLineEdit *edit(const QString &key) const;
    QComboBox *tableCombo(const QString &key) const;
    QCheckBox *tick(const QString &key) const;
    // The texts the controls hold, by key ("Y"/"N" for the ticks), as a save stores them before capitals.
    QMap<QString, QString> currentValues() const;

    QLineEdit *EditProgramID = nullptr;
    QLineEdit *EditDescription = nullptr;
    QToolButton *btn_auditcaptions = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTableLists();
    void showValues(const QMap<QString, QString> &values);
    QString tableOfBox(QLineEdit *box) const;

    QMap<QString, QWidget *> m_controls;
    QStringList m_tables;
};
