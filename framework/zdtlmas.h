#pragma once

#include "dataaccess/routines/rvglobal.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// A remark as edited in the remark editor, not stored yet.
struct TRemarkDraft
{
    QString text;
    QString fontName;
    int fontSize = 0;
    int lineLimit = 0;
    int contentWidth = 0;
};

// A new picture as chosen in the image editor, not stored yet.
struct TImageDraft
{
    QString location;
    QByteArray content;
    int width = 0;
    int height = 0;
};

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TdbOClientDataset;

// The base of the record-edit forms: a form that edits one record of a master table (and, when it has
// them, the record's lines) inside the edit host Tfrm_zdtl. The generic list hands the host a command
// and the filter of the record; the host embeds the form and drives it through the operations below.
//
// A child is mostly a definition: in its constructor it names its datasets (setMasterDataSet,
// setDetailDataSet) and adds its bound controls (addEdit, addCheck, addCombo, addMemo or bindControl
// for a control of its own); it overrides only the hooks it needs (defaults, checks, copy fixes).
//
// Nothing is stored before the host's Save: while a command runs the record's changes, its lines' and
// those of its remark and picture are held in the client and go to the server in one request, so the
// database stores the record with all that belongs to it or nothing.
class Tfrm_zdtlmas : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_zdtlmas(QWidget *parent = nullptr);
    ~Tfrm_zdtlmas() override;

    // --- set by the host before the command runs ---
    QString DocID;
    Tdostatus DtlStatus = doNone;
    QString SavedKeyValue;
    QString SystemGenerate = QStringLiteral("N");
    QString ListProgramID;
    QString MasterFilter;
    QString KeyFieldName;
    QString LinkFieldName;
    QString DetailOrderBy;
    QPointer<QWidget> InsertFocusControl;
    QPointer<QWidget> EditFocusControl;
    // One-shot guard shared with the host's key handling.
    bool KeyHandled = false;

    TdbOClientDataset *MasterDataSet() const { return m_master; }
    TdbOClientDataset *DetailDataSet() const { return m_detail; }

    // --- hooks, in their order ---
    // After the command's datasets are open: lookups, grids, the state of the controls.
    virtual void Prepare_screen() {}
    // Before the master is posted; the base arms the audit stamps of the stamping datasets.
    virtual void DtlBeforePost();
    virtual bool Valid_doinsert() { return true; }
    virtual bool Valid_doedit();
    virtual bool Valid_dodel();
    virtual bool Valid_dochgstatus();
    virtual bool Valid_docopy() { return true; }
    virtual bool Valid_UserLevel();
    // Every key of the host reaches the form here first; key 0 afterwards means it was used up.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift)
    {
        Q_UNUSED(key);
        Q_UNUSED(shift);
    }
    // Drops what the command changed: the master's edit, the held lines, remark and picture changes.
    virtual void DtlCancel();
    // Copy mode: after the source's fields were copied into the new record (reset keys, dates, status).
    virtual void CopyMasterFieldProcess() {}
    // Copy mode: for every copied line before it is posted.
    virtual void CopyDetailFieldProcess() {}
    // Copy mode: after the master was copied, for further data of the record.
    virtual void CopyOtherDataset(const QString &OldKey, const QString &NewKey)
    {
        Q_UNUSED(OldKey);
        Q_UNUSED(NewKey);
    }
    // After every delete, status change and save.
    virtual void UpdateAllCacheDataset() {}

    // --- lines, for the forms that edit them one at a time (Tfrm_zdtlhdr) ---
    // True while a line is open on the line page: the host then refuses Save and Exit.
    virtual bool DetailLineOpen() const { return false; }
    virtual bool HasLinePages() const { return false; }
    // The host's F2 to F5.
    virtual void RunLineCommand(Tdostatus LineCmd) { Q_UNUSED(LineCmd); }

    // --- operations the host calls ---
    void LoadDocSettings(const QString &docId);
    void SetupChildMode(Tdostatus Command);
    // The host's Save; a screen may wrap it (to put its record back as typed when the server refuses).
    virtual void SaveMaster();
    // The host's delete and cancel; a screen may wrap them too (to word the server's refusal).
    virtual void DeleteMaster();
    virtual void CancelMasterStatus();
    void PrivateFormActivate();
    // Closes the datasets and gives them back their settings; the host calls it when it closes the
    // form. Runs once.
    void FormClose();

    // For forms with a document number and a prefix.
    void PrepareDocNoFields(QLineEdit *NumberEdit, QComboBox *PrefixCombo, const QString &docId,
                            TdbOClientDataset *DataSet);

    // --- remarks and pictures of the record ---
    void ProcessRemarkField(TdbOClientDataset *DataSet, const QString &FieldName, int WidthLimit);
    void ProcessImageField(TdbOClientDataset *DataSet, const QString &FieldName);
    // Show the remark the record holds: one edited in this command and not stored yet as it was last
    // edited, otherwise as stored.
    void DisplayRemarkMemo(QPlainTextEdit *Memo, const QString &RemarkID, int MaxWidth) const;
    // Statements held for the record's save (remarks and pictures changed while the command runs), in
    // the order they were held. Statements held under a key replace what was held under it before: a
    // remark or a new picture edited again before the save is stored once, as last edited.
    QStringList HeldStatements() const;
    void holdStatements(const QStringList &statements, const QString &key = QString());

    // --- what ShowFieldInfo reads ---
    bool isRequiredField(const QString &fieldName) const;

protected:
    // --- the definition of a child ---
    void setMasterDataSet(TdbOClientDataset *ds) { m_master = ds; }
    void setDetailDataSet(TdbOClientDataset *ds) { m_detail = ds; }
    enum EditOption { NoOption = 0, UpperCase = 1, Required = 2, ReadOnlyControl = 4 };
    // Controls bound to a master field, placed one per row under their caption.
    QLineEdit *addEdit(const QString &fieldName, const QString &caption, int options = NoOption);
    QCheckBox *addCheck(const QString &fieldName, const QString &caption,
                        const QString &checked = QStringLiteral("Y"),
                        const QString &unchecked = QStringLiteral("N"));
    QComboBox *addCombo(const QString &fieldName, const QString &caption, const QStringList &items,
                        int options = NoOption);
    QPlainTextEdit *addMemo(const QString &fieldName, const QString &caption, int options = NoOption);
    // Binds a control of the child's own to a field of dataset (the master when nullptr). A line edit
    // without a length of its own, as addEdit's, holds no more than its text field's width (bind_sized).
    void bindControl(QWidget *control, const QString &fieldName, TdbOClientDataset *dataset = nullptr,
                     int options = NoOption);
    QWidget *Panel_master = nullptr;
    QFormLayout *masterLayout() const { return m_form; }

    // Marks a field the save refuses empty: the field-information line names it required.
    void setRequired(const QString &fieldName) { m_required << fieldName.toUpper(); }
    // Whatever is typed into the edit shows and is stored in capitals (codes).
    static void upperCaseInput(QLineEdit *edit);
    // True when the last Save was refused by the server after the record was posted in the client;
    // the record then waits in the state it was saved from.
    bool SaveRefusedByServer() const { return m_postRefused; }
    // Arms the audit stamps of the stamping datasets for their next post.
    void armAuditStamps();
    // Puts the dataset's controls into edit state by their fields after insert, edit and copy.
    void enableBoundControls();
    // The value of a master field as text ("" without a row).
    QString masterText(const QString &fieldName) const;

private:
    // Raises the user-level message when Valid_UserLevel refuses.
    void checkUserLevel();
    void OpenChildDatasets();
    void CopyMaster();
    void openLines(const QString &condition);
    void rememberSettings(TdbOClientDataset *ds);
    void restoreSettings();
    void setEditing(TdbOClientDataset *ds, Tdostatus command);
    QString linkCondition() const;
    void store(const QStringList &first);
    void clearHeld();

    struct Saved
    {
        QPointer<TdbOClientDataset> ds;
        QString filter, order;
        bool readOnly, remote, cached;
    };
    TdbOClientDataset *m_master = nullptr;
    TdbOClientDataset *m_detail = nullptr;
    QFormLayout *m_form = nullptr;
    QStringList m_required;
    struct HeldPiece
    {
        QString key;
        QStringList statements;
    };
    QList<HeldPiece> m_held;
    // Remarks and new pictures edited but not stored yet, by id: opened again before the save, the
    // editors show them as last edited.
    QMap<QString, TRemarkDraft> m_remarkDrafts;
    QMap<QString, TImageDraft> m_imageDrafts;
    bool m_postRefused = false;
    QList<Saved> m_saved;
    bool m_closed = false;
    // The lines of a copy: posted in the client only, all inserted by the save.
    bool m_linesHeldLocally = false;
};
