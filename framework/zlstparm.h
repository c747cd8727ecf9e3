#pragma once

#include "framework/zform.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The list-settings dialog of the generic list: the filter tabs and the packet size, sort order and
// print-after-save choice of one program, kept per workstation in default.ini. Changes take effect when
// the list is opened again. Created for one showing and deleted after it.
class Tfrm_zlstparm : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zlstparm(QWidget *parent = nullptr);

    // What the list hands over before the dialog shows.
    void Setup(const QString &programId, const QString &tableName, const QStringList &tabs, int packetSize,
               bool sortDescending, const QString &reportForm, const QString &printDocOption);

    // The answer to "Input Tab String:"; false for a cancel. Tests replace it; without one a small input
    // dialog asks.
    using TabInput = std::function<bool(QString &text)>;
    static void setTabInput(TabInput input);

    // Page "Tab String".
    void btn_newtabClick();
    void btn_deltabClick();
    void btn_savetabClick();
    void btn_cleartabClick();
    // Page "Miscellaneous".
    void btn_savemiscClick();
    void btn_clearmiscClick();

    QComboBox *cbo_location = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *TabSheetTab = nullptr;
    QWidget *TabSheetMisc = nullptr;
    QWidget *TabSheetGrid = nullptr;
    QListWidget *lst_tabs = nullptr;
    QPushButton *btn_newtab = nullptr, *btn_deltab = nullptr, *btn_savetab = nullptr, *btn_cleartab = nullptr;
    QSpinBox *edt_packets = nullptr;
    QCheckBox *chk_sortdesc = nullptr;
    QGroupBox *grp_printdoc = nullptr;
    QRadioButton *rb_notprint = nullptr, *rb_screen = nullptr, *rb_printer = nullptr, *rb_job = nullptr;
    QPushButton *btn_savemisc = nullptr, *btn_clearmisc = nullptr;
    QPushButton *btn_close = nullptr;

private:
    bool localPc() const;
    QString printChoice() const;

    QString m_programId;
    QString m_tableName;
    QString m_givenTabs;
    int m_givenPackets = 15;
    bool m_givenDescending = false;
    QString m_givenPrint;
    bool m_hasReport = false;
};
