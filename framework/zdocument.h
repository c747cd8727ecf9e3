#pragma once

#include "framework/zsimple.h"

#include <QLabel>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;
class TKWDBGrid;
class TdbOClientDataset;

// A blue label with a hand cursor; a click reloads its lookup.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClick;
};

// The header-with-lines document screen: one header record and its lines edited together in one modal
// window and stored in one step. Both datasets hold their changes in the client until the save, which
// sends the header's statement and the lines' queued statements as one "ExecCacheSQL" request, so the
// database stores the whole document or nothing of it.
//
// A document screen derives from this class, binds ds_qxh and ds_qxl in BindDataSets, builds its
// editors into P_Master and P_Detail and states its own checks in the hooks below.
class Tfrm_zdocument : public Tfrm_zsimple
{
    Q_OBJECT
public:
    enum LineModes { lmNone = 0, lmNew = 1, lmEdit = 2, lmDeleted = 3, lmView = 4 };

    explicit Tfrm_zdocument(QWidget *parent = nullptr);
    ~Tfrm_zdocument() override;

    void Prepare_screen() override;

    // Commands, public so that callers and tests drive the screen as the user does. They raise like
    // the slots they back.
    void btn_okClick() override;
    void btn_exitClick();
    void btn_detailnewClick();
    void btn_detaileditClick();
    void btn_detaildelClick();
    void btn_DetailViewClick();
    void btn_detailokClick();
    void btn_detailcancelClick();
    void cb_AutoClick();

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    bool DetailShown() const;

    // Screen state, reset by Prepare_screen.
    bool AmountRight = false;
    double DetailSum = 0;
    double OldLineAmount = 0;
    int LastSeq = 0;
    int LineMode = lmNone;
    QString LastLineUser;

    TdbOClientDataset *ds_qxh = nullptr;
    TdbOClientDataset *ds_qxl = nullptr;

    QFrame *P_Master = nullptr;
    QLineEdit *Edit_PREFIXID = nullptr;
    QLabel *lbl_VTXNO = nullptr;
    QLineEdit *Edit_VTXNO = nullptr;
    QCheckBox *cb_Auto = nullptr;
    QTabWidget *PC_detail = nullptr;
    QWidget *tabLIST = nullptr;
    QWidget *tabDETAIL = nullptr;
    QToolButton *btn_detailnew = nullptr;
    QToolButton *btn_detailedit = nullptr;
    QToolButton *btn_detaildel = nullptr;
    QToolButton *btn_DetailView = nullptr;
    TKWDBGrid *grid_detail = nullptr;
    QFrame *P_Detail = nullptr;
    QToolButton *btn_detailok = nullptr;
    QToolButton *btn_detailcancel = nullptr;

protected:
    // --- what each document states ---
    // The document's prefix ("PO").
    virtual QString DocPrefix() const = 0;
    // Points ds_qxh and ds_qxl at the data module's datasets.
    virtual void BindDataSets() = 0;
    // Binds the editors to the fields once the datasets are open.
    virtual void BindControls() {}
    // Shows or hides prices and amounts.
    virtual void ShowAmounts(bool on) { Q_UNUSED(on); }
    virtual void SetGridColumns() {}
    // Header values of a new document beyond the common ones.
    virtual void NewHeaderValues() {}
    // Mode 2: the header editors made read-only.
    virtual void SetViewMode() {}
    // Raises when no line may be added or edited yet (no vendor, no customer...).
    virtual void CheckLineAllowed() {}
    // Line values of a new line beyond ISEQ and KEYNO.
    virtual void NewLineValues() {}
    virtual void SetLineEditorsEnabled(bool on) { Q_UNUSED(on); }
    virtual void FocusFirstLineEditor() {}
    // After a line went into edit state (locks on lines that later documents used, the focus).
    virtual void LineEditStarted() {}
    // The line checks of line OK in their order; they also compute the line's AMOUNT.
    virtual void CheckLine() {}
    // Before the confirmed line is posted into the cache.
    virtual void LineConfirming() {}
    // Raises when the current line may not be deleted.
    virtual void CheckDeleteLine() {}
    // Header checks of the save, before the number is drawn.
    virtual void CheckHeader() {}
    // The query that finds another document with a typed number.
    virtual QString NumberExistsSql(const QString &keyNo, const QString &number) const = 0;
    // Enables what depends on the page and the lines (the vendor of a new order...).
    virtual void UpdateActions() {}
    // The header remark: line OK passes the focus through it so that the last editor stores its value.
    virtual QWidget *HeaderRemarkEdit() const { return nullptr; }
    // The amount field of a line and the header's sum, total and other-charge fields.
    virtual QString LineAmountField() const { return QStringLiteral("AMOUNT"); }
    // The message after a new document was stored under a drawn number.
    virtual QString SavedMessage(const QString &number) const;

    // Puts a further command button under the line buttons of the list page.
    QToolButton *AddListButton(const char *name, const QString &text, const QString &hint);

    void FormClose(QCloseEvent *event) override;
    // Writes every editor's pending text into its field.
    void CommitEditors();
    void ShowList();
    void ShowDetail();
    void UpdateLineButtons();
    // DTLSUMAMT := DetailSum; ALLAMT := DTLSUMAMT + OTAMT.
    void WriteSums();
    bool Editing() const { return OpenMode == omNew || OpenMode == omEdit; }

    // Editors of a screen's own panels, named for the tests and the grid's settings.
    static QLineEdit *line_edit(QWidget *parent, const char *name, int maxLength = 0);
    static TKWDBCurrencyEdit *amount_edit(QWidget *parent, const char *name);
    static TKWDBDateEdit *date_edit(QWidget *parent, const char *name);
    static TDocLookup *lookup(QWidget *parent, const char *name);

    static double field_float(TdbOClientDataset *ds, const char *name);
    static QString field_text(TdbOClientDataset *ds, const char *name);
    static void set_field(TdbOClientDataset *ds, const char *name, const QVariant &value);
    static bool is_editing(const TdbOClientDataset *ds);

    static const QString kQtyFormat; // quantities and prices: two to four decimals
    static const QString kGrey;      // a text editor that cannot be typed into
    static const QString kWhite;

private:
    void SaveDocument();
    void CloseDataSets();

    QString m_drawnNumber; // a number drawn by a save that then failed is kept for the next try
    bool m_saving = false;
    QVBoxLayout *m_listButtons = nullptr;
};

// Stores a document as its screen saves it: the header's row (an insert while the header is being
// inserted, else its update) stamped with the audit columns, followed by the lines' queued statements,
// sent as one "ExecCacheSQL" request, so the database stores the whole document or nothing of it.
// Raises when the request fails. The datasets are left as they are: the caller drops the header's edit
// and the lines' queue once they are stored.
void store_document(TdbOClientDataset &header, TdbOClientDataset &lines);
