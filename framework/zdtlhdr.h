#pragma once

#include "framework/zdtlmas.h"

class QFormLayout;
class QTabWidget;
class QToolButton;
class TKWDBGrid;

// A transaction header edited in the master dataset and its lines edited one at a time in the lines'
// dataset ("Transaction Entry"), inside the edit host. The lines area has a line list with the commands
// new, edit, delete and view (F2 to F5 in the host) and a line page with Accept and Reject. The lines are
// held in the client with the header's changes and stored by the host's Save in the same request; their
// numbers (SEQNO) are kept consecutive and never held twice; posted or cancelled transactions refuse
// changes.
class Tfrm_zdtlhdr : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zdtlhdr(QWidget *parent = nullptr);

    bool LinesDeleted = false;
    Tdostatus LineCommand = doNone;
    QString DetailSortField;
    double OldSeqNo = 0;
    bool RenumberLines = true;
    QPointer<QWidget> LineInsertFocusControl;
    QPointer<QWidget> LineEditFocusControl;

    void Prepare_screen() override;
    void DtlBeforePost() override;
    bool Valid_doedit() override;
    bool Valid_dodel() override;
    bool Valid_dochgstatus() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void DtlCancel() override;
    bool DetailLineOpen() const override;
    bool HasLinePages() const override { return true; }
    void RunLineCommand(Tdostatus LineCmd) override;

    virtual void Prepare_detailscreen();
    virtual void btn_detailokClick();
    virtual void btn_detailcancelClick();
    virtual void setup_fun_btn();
    virtual bool Valid_dolineinsert() { return true; }
    virtual bool Valid_dolineedit() { return true; }
    virtual bool Valid_dolinedel() { return true; }
    virtual void Check_DetailBeforepost(TdbOClientDataset *DataSet) { Q_UNUSED(DataSet); }

    bool Check_DetailLineDuplicate(double oldSeqNo);
    void RenumberDetailLines();

    QTabWidget *DetailPageControl = nullptr;
    QWidget *page_detaillist = nullptr;
    QWidget *page_detailscreen = nullptr;
    QToolButton *btn_detailnew = nullptr;
    QToolButton *btn_detailedit = nullptr;
    QToolButton *btn_detaildel = nullptr;
    QToolButton *btn_detailview = nullptr;
    TKWDBGrid *grid_detail2 = nullptr;
    QToolButton *btn_detailok = nullptr;
    QToolButton *btn_detailcancel = nullptr;

protected:
    // A control of the line page bound to a field of the lines.
    QLineEdit *addLineEdit(const QString &fieldName, const QString &caption, int options = NoOption);
    QFormLayout *lineLayout() const { return m_lineForm; }

private:
    void showList();
    void showLine();
    void updateLineButtons();
    void setLinesReadOnly(bool readOnly);
    void refuseByStatus(const QString &operation);
    QList<QVariant> lineNumbers() const;

    QFormLayout *m_lineForm = nullptr;
};
