#pragma once

#include "framework/zsimple.h"

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTabWidget;
class QToolButton;
class TdbOClientDataset;
class TKWDBGrid;

// "Missing Income": the batch screen of the missing-income letters. Its first page selects the cases due
// for a letter, records them in LETTERREC and prints their letters; its "List" page shows the recorded
// letters, redates, deletes and exports them to a workbook.
class Tfrm_miletter : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_miletter(QWidget *parent = nullptr);

    // Opens a written workbook; the desktop's application when not set.
    using FileOpener = std::function<void(const QString &fileName)>;
    static void setFileOpener(FileOpener opener);

    QTabWidget *tab_CashBook = nullptr;

    // "Letter missing income"
    QLineEdit *EditFromCaseNo = nullptr;
    QToolButton *btn_FromCaseNo = nullptr;
    QLineEdit *EditToCaseNo = nullptr;
    QToolButton *btn_ToCaseNo = nullptr;
    QLineEdit *EditHCBNo = nullptr;
    QToolButton *btn_HCBNo = nullptr;
    QDateEdit *BoFromDate = nullptr;
    QDateEdit *BoToDate = nullptr;
    QDateEdit *DueDate = nullptr;
    QDateEdit *LetterDate = nullptr;
    QLineEdit *EditReplyTo = nullptr;
    QLineEdit *EditFloorTel = nullptr;
    QLineEdit *EditFloorFax = nullptr;
    QToolButton *btn_GetData = nullptr;
    QToolButton *btn_SaveMonTable = nullptr;
    QToolButton *btnSelectAllMonTable = nullptr;
    QToolButton *btnUnSelectAllMonTable = nullptr;
    QToolButton *btn_LETTER_MI = nullptr;
    QLabel *lbl_Processing = nullptr;
    TKWDBGrid *Grid_MonthTable = nullptr;

    // "List"
    QLineEdit *EditFromCaseNo2 = nullptr;
    QToolButton *btn_FromCaseNo2 = nullptr;
    QLineEdit *EditToCaseNo2 = nullptr;
    QToolButton *btn_ToCaseNo2 = nullptr;
    QLineEdit *EditHCBNo2 = nullptr;
    QToolButton *btn_HCBNo2 = nullptr;
    QDateEdit *IssueFromDate = nullptr;
    QDateEdit *IssueToDate = nullptr;
    QDateEdit *IssuedDate = nullptr;
    QToolButton *btn_Query = nullptr;
    QToolButton *btnSelAllMonthQuery = nullptr;
    QToolButton *btnUnSelAllMonthQuery = nullptr;
    QToolButton *btn_SaveDate = nullptr;
    QToolButton *btn_DelSelRecord = nullptr;
    QToolButton *btn_Excel_list = nullptr;
    TKWDBGrid *Grid_MonthQuery = nullptr;

    TdbOClientDataset *DueTable() const { return m_due; }
    TdbOClientDataset *ListTable() const { return m_list; }
    // The case numbers of the last "Get Data" or "Query" that could not be read.
    const QStringList &MalformedCaseNos() const { return m_malformed; }
    // The workbook the last "Excel" wrote.
    const QString &LastWorkbook() const { return m_workbook; }

    void btn_GetDataClick();
    void btn_SaveMonTableClick();
    void btn_LETTER_MIClick();
    void btn_QueryClick();
    void btn_SaveDateClick();
    void btn_DelSelRecordClick();
    void btn_Excel_listClick();
    // Ticks or unticks every row of a page's table.
    void selectAll(TdbOClientDataset *table, bool ticked);
    // A click on a grid cell: one in the "Select" column flips that row's tick.
    void Grid_MonthTableMouseDown(TKWDBGrid *grid, const QModelIndex &index);
    void EditFromCaseNoBtnClick(QLineEdit *target);
    void EditFromHCBNoBtnClick(QLineEdit *target);
    void tab_CashBookShow();

    // Records the ticked rows of the due table in LETTERREC with flag ("N", or a print batch's key); the
    // number recorded. False when the grid is empty or the clerk declined.
    bool record_letters(const QString &flag, int *recorded = nullptr);

protected:
    void FormCreate() override;

private:
    void createTables();
    void listRowChanged();

    TdbOClientDataset *m_due = nullptr;
    TdbOClientDataset *m_list = nullptr;
    QStringList m_malformed;
    QString m_workbook;
    bool m_loadingList = false;
};
