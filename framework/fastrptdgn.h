#pragma once

#include "framework/report_engine.h"
#include "framework/zform.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TdbOClientDataset;

// The editor of a report template: the template's text on the left, on the right the first page of the
// report it describes, run on sample rows, redrawn a moment after each change; a template the engine
// refuses shows why instead. Open, Save, Save As and Close.
class TReportTemplateEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TReportTemplateEditor(QWidget *parent = nullptr);
    ~TReportTemplateEditor() override;

    QPlainTextEdit *Memo_Template = nullptr;
    QLabel *Image_Preview = nullptr, *lbl_Error = nullptr;
    QPushButton *btn_Open = nullptr, *btn_Save = nullptr, *btn_SaveAs = nullptr, *btn_Close = nullptr;

    // Reads a template file (with the templates' password); raises when the engine refuses it.
    void openFile(const QString &fileName);
    QString fileName() const { return m_fileName; }
    // Writes the text shown, once the engine reads it, locked with the templates' password.
    void save();
    void saveAs(const QString &fileName);
    // Runs the text shown on sample rows; false (and the reason shown) when the engine refuses it.
    bool refreshPreview();
    int previewPages() const { return m_previewPages; }
    QString previewError() const;

    // The file dialogs (tests answer them): the proposed name in, the chosen name out, empty: cancelled.
    using FileAsker = std::function<QString(const QString &proposed)>;
    static void setFileAskers(FileAsker open, FileAsker save);
    static QString askOpenFile(QWidget *parent, const QString &proposed);

private:
    void openClick();
    void saveAsClick();
    // The report of the text shown, the text in its canonical form (only a text the engine read).
    void parsedText(TBandReport &report, QString &canonical) const;

    QString m_fileName;
    QTimer *m_refresh = nullptr;
    std::unique_ptr<TBandReport> m_report;
    TdbOClientDataset *m_sample = nullptr;
    int m_previewPages = 0;
};

// Sample rows for a report: every column its items and groups name, five rows of them; columns that are
// summed hold numbers, the others texts that name the column and the row.
void fill_sample_rows(const TBandReport &report, TdbOClientDataset *table);

// The door to the template editor: the workstation's operation password, then a template file to open.
class Tfrm_fastrptdgn : public Tfrm_zform
{
    Q_OBJECT
public:
    // The built-in operation password when the ini file has none.
    static QString defaultPassword() { return QStringLiteral("MOSSFERLUNK"); }

    explicit Tfrm_fastrptdgn(QWidget *parent = nullptr);

    QLabel *P_Caption = nullptr;
    QLineEdit *Edit_PW = nullptr;
    QPushButton *btm_Designer = nullptr, *btn_Close = nullptr;
    QString password() const { return m_password; }

    // The ini file read for the password: qxclientinfo.ini beside the program unless set.
    static void setIniFile(const QString &fileName);

    // Where the chosen template is edited (modal; tests take it).
    using EditorRunner = std::function<void(TReportTemplateEditor &editor)>;
    static void setEditorRunner(EditorRunner runner);

    void btm_DesignerClick();
    void btn_CloseClick();

protected:
    void FormCreate() override;
    // Enter after the password opens the designer; Esc closes.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    QString m_password;
};
