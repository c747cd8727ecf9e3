#pragma once

#include "framework/zsimple.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TKWDBGrid;
class TdbOClientDataset;

// "Special Proxy" mail merge: the committee members of the cases typed one a line (by HCB or case number)
// in a grid to tick, the ticked rows written to a workbook whose headings the stored word-processor main
// document merges from, and that main document (SPROXYFILE "SPROXY_DOCFILE") copied to the session's
// temp folder and opened. Only SUPERVISOR changes the workbook path or the stored document.
//
// The workbook is written again after "Gen Data ", a change of the member drop-down, "S all" and "U all",
// and when the grid is left after a tick changed; a workbook open in an office suite is not overwritten
// and says so once.
class Tfrm_sProxy : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_sProxy(QWidget *parent = nullptr);
    ~Tfrm_sProxy() override;

    QRadioButton *RadioHcbNo = nullptr;
    QRadioButton *RadioCaseNo = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnRunSQL = nullptr;
    QComboBox *ComboBoxCreditor = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnUnSelAll = nullptr;
    QPushButton *btnOpenExcel = nullptr;
    QPushButton *btnExportWord_new = nullptr;
    QLabel *LabelExcelPath = nullptr;
    QLineEdit *EditExcelPath = nullptr;
    QLabel *LabelFileNo = nullptr;
    QLineEdit *EditFileNo = nullptr;
    QLabel *LabelFilePath = nullptr;
    QLineEdit *EditFilePath = nullptr;
    QToolButton *btn_dir = nullptr;
    QPushButton *btn_SaveDocFile = nullptr;
    QLineEdit *EditTempDoc = nullptr;
    TKWDBGrid *DBGrid1 = nullptr;

    // Every row loaded; the grid shows those of the chosen member.
    TdbOClientDataset *MemTable() const { return m_table; }
    TdbOClientDataset *GridTable() const { return m_view; }
    // The case and HCB numbers of the last load that could not be read.
    const QStringList &MalformedNumbers() const { return m_malformed; }
    // The grid's titles, the workbook's headings, in grid order.
    static QStringList columnTitles();

    void btnRunSQLClick();
    void ComboBoxCreditorChange();
    void btnSelAllClick();
    void btnUnSelAllClick();
    // A click on a cell of the grid's row (0-based) and column: the "Select" column flips the tick.
    void DBGrid1CellClick(int row, int column);
    void DBGrid1Exit();
    void btnOpenExcelClick();
    void btnExportWord_newClick();
    void btn_dirClick();
    void btn_SaveDocFileClick();

    // Where the file chooser of "..." is asked; tests answer it.
    std::function<QString()> ChooseDocFile;

protected:
    void FormCreate() override;
    void FormClose(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTables();
    void showMember(const QString &member);
    // Ticks ("Y") or unticks ("N") a row of the grid (0-based) and the same row of the whole list.
    void setTick(int row, const QString &flag);
    void setTicks(const QString &flag);
    QList<QVariantList> tickedRows() const;
    // Writes the workbook; false when it could not (the reason shown, the same one only once).
    bool exportWorkbook();
    void showExportError(const QString &message);
    bool storedDocumentExists() const;
    void closeStoredDocument();
    void removeTempDocument();

    TdbOClientDataset *m_table = nullptr;
    TdbOClientDataset *m_view = nullptr;
    QStringList m_malformed;
    bool m_filling = false;
    bool m_changed = false;
    QString m_lastExportError;
    bool m_documentOpened = false;
    bool m_closed = false;
};

// Writes the workbook: "Sheet1", headings in row 1, then rows. The folder is made when missing; a workbook
// in use raises "Error: The file (" + path + ") is using! " and is left as it is.
void export_grid_to_workbook(const QString &path, const QStringList &headings,
                             const QList<QVariantList> &rows);
