#pragma once

#include "dataaccess/document/document_definition.h"
#include "framework/click_label.h"
#include "framework/zsimple.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDocLookup;
class Tfrm_zSelItem;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;
class TKWDBGrid;
class TdbOClientDataset;
class TDocumentSession;
struct TDocumentDefinition;

// The header-with-lines document screen: one header record and its lines edited together in one modal
// window and stored in one step. What the document is (tables, keys, checks, grid) comes from its
// definition; the commands run on a TDocumentSession, which also does the save, so that the screen holds
// no document logic of its own.
//
// A document screen derives from this class with its definition and declares its editors with TextField
// and the like (bound when the screen is prepared) in the rows it lays out with LayRows. From the definition
// the base builds and binds the party with its name and every lookup (loaded when the form is created,
// reloaded by a click on its label, the picked row's fills written; a list that follows the header reloaded
// when the header's values it is built from change), the deduction page, the import button, names the number
// and shows the saved message.
class Tfrm_zdocument : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zdocument(QWidget *parent = nullptr);
    // A screen that hands its definition at construction gets its party and lookups built here.
    explicit Tfrm_zdocument(const TDocumentDefinition &definition, QWidget *parent = nullptr);
    ~Tfrm_zdocument() override;

    void Prepare_screen() override;

    // Commands, public so that callers and tests drive the screen as the user does. They raise like
    // the slots they back.
    void btn_okClick() override;
    void btn_exitClick();
    // A document with its own refusals or questions before a line is added, edited or deleted overrides
    // these; the buttons and F2/F3/F4 reach the override.
    virtual void btn_detailnewClick();
    virtual void btn_detaileditClick();
    virtual void btn_detaildelClick();
    void btn_DetailViewClick();
    void btn_detailokClick();
    void btn_detailcancelClick();
    void cb_AutoClick();
    // Import ("导入", a definition with an import source): the picker's ticked rows become lines.
    void btn_DaoRuClick();
    // The deduction page of a definition with one: the current line's rows ("扣数") and back ("返回").
    void btn_KSViewClick();
    void btn_KSCancelClick();
    bool DeductionShown() const;

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    bool DetailShown() const;

    // The party's label, box and name editor (null for a document without a party), and the lookup boxes
    // and labels of the definition by name.
    QLabel *PartyLabel() const { return m_partyLabel; }
    TDocLookup *PartyLookup() const { return m_partyLookup; }
    QLineEdit *PartyNameEdit() const { return m_partyName; }
    TDocLookup *LookupBox(const QString &name) const;
    QLabel *LookupLabel(const QString &name) const;
    // Reloads a lookup's list (its label's click does, while the box is enabled). A list that follows the
    // header is built from the header's values as they stand, and emptied while they lack what it needs.
    void LoadLookup(const QString &name);
    // The message after a new document was stored under a drawn number.
    QString SavedMessage(const QString &number) const;

    // The document being edited; valid once the screen is prepared.
    TDocumentSession &Session() const;
    // The sum of the lines' amounts as they stand, and the number of the last line.
    double DetailSum() const;
    int LastSeq() const;
    int LineMode() const;
    bool AmountRight = false;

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
    QToolButton *btn_DaoRu = nullptr; // only with an import source
    TKWDBGrid *grid_detail = nullptr;
    QFrame *P_Detail = nullptr;
    QToolButton *btn_detailok = nullptr;
    QToolButton *btn_detailcancel = nullptr;

    // The deduction page (a definition with one; null otherwise): "扣数" on the list page, the page with
    // the line's number, item and quantity over the grid of its rows, and "返回".
    QToolButton *btn_KSView = nullptr;
    QWidget *Tab_KouShu = nullptr;
    QLabel *lbl_KSISEQ = nullptr;
    QLabel *lbl_KSItem = nullptr;
    QLabel *lbl_KSQTY = nullptr;
    QToolButton *btn_KSCancel = nullptr;
    TKWDBGrid *Grid_KouShu = nullptr;
    TdbOClientDataset *DeductionList = nullptr;

protected:
    // --- what each document states ---
    // The definition handed at construction; a screen made without one states it here.
    virtual const TDocumentDefinition &Definition() const;
    // Shows or hides prices and amounts.
    virtual void ShowAmounts(bool on) { Q_UNUSED(on); }
    // Mode 2: the header editors made read-only.
    virtual void SetViewMode() {}
    virtual void SetLineEditorsEnabled(bool on) { Q_UNUSED(on); }
    virtual void FocusFirstLineEditor() {}
    // After a line went into edit state (locks on lines that later documents used, the focus).
    virtual void LineEditStarted() {}
    // Enables what depends on the page and the lines (the vendor of a new order...).
    virtual void UpdateActions() {}
    // The header remark: line OK passes the focus through it so that the last editor stores its value.
    virtual QWidget *HeaderRemarkEdit() const { return nullptr; }
    // Lines brought in at once (a picker's ticked rows, a bill of materials): nothing happens while the
    // document is only viewed or a line is open; the editors' pending text reaches the header, the focus
    // leaves the editors and a document with a party refuses before it is chosen. After run, also when it
    // raised, the line buttons and the header's editors follow the lines.
    void ImportLines(const std::function<void()> &run);
    // The picker of the definition's import source, made over this screen's lines.
    virtual std::unique_ptr<Tfrm_zSelItem> MakeImportPicker();
    // Before the picker loads: what it needs beyond the document's key and last line number.
    virtual void ImportStarting(Tfrm_zSelItem &picker) { Q_UNUSED(picker); }
    // After it closed: the lines it added before it stopped count (their numbering and the sums).
    virtual void ImportFinished(Tfrm_zSelItem &picker);

    // After a lookup's row was picked and its fills written: what a screen does beyond them.
    virtual void LookupPicked(const QString &name) { Q_UNUSED(name); }

    void FormCreate() override;

    // Puts a further command button under the line buttons of the list page.
    QToolButton *AddListButton(const char *name, const QString &text, const QString &hint);

    void FormClose(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Writes every editor's pending text into its field.
    void CommitEditors();
    // Held over a command that commits the editors: when it ends with the screen open and no focus
    // anywhere (refused), the editor the clerk was in has the focus again.
    [[nodiscard]] QScopeGuard<std::function<void()>> FocusBackUnlessDone();
    void ShowList();
    void ShowDetail();
    void UpdateLineButtons();
    bool Editing() const { return OpenMode == omNew || OpenMode == omEdit; }
    // The header's sum and total from the lines.
    void WriteSums();

    // --- a screen's own editors ---
    // Each is made on a panel and bound, when the screen is prepared, to its field of the lines when it
    // stands on P_Detail and of the header otherwise; an empty field binds nothing. A screen declares its
    // editors where it lays them out: `Edit_QTY = NumberField(P_Detail, "Edit_QTY", "QTY", kQtyFormat)`
    // inside a row of LayRows.
    // A text editor, and one that only shows what a lookup or the database wrote (read-only, grey). Without
    // a maxLength of its own the editor takes its field's size when it is bound, so that nothing longer
    // than the column holds can be typed; a screen gives one only for an editor meant to be shorter.
    QLineEdit *TextField(QWidget *panel, const char *name, const QString &field, int maxLength = 0);
    QLineEdit *ShownField(QWidget *panel, const char *name, const QString &field);
    // A quantity or amount shown with format (kQtyFormat...; empty keeps the editor's own), read-only
    // and grey when shownOnly.
    TKWDBCurrencyEdit *NumberField(QWidget *panel, const char *name, const QString &field,
                                   const QString &format = QString(), bool shownOnly = false);
    TKWDBDateEdit *DateField(QWidget *panel, const char *name, const QString &field);
    // A label showing the field (a unit beside its quantity).
    QLabel *FieldLabel(QWidget *panel, const QString &field);
    // Binds an editor the screen made itself when the screen is prepared (a line edit without a length of
    // its own takes its field's size, as with TextField).
    void BindField(QWidget *control, const QString &field);
    // A command button of a panel; its click runs onClick under the error guard.
    QToolButton *Button(QWidget *panel, const char *name, const QString &text,
                        const std::function<void()> &onClick);
    // A choice of fixed texts, bound to nothing: the screen reads and writes it.
    QComboBox *ChoiceBox(QWidget *panel, const char *name, const QStringList &items);
    // Runs onLeave under the error guard when the clerk leaves a text or number editor.
    void OnLeave(QWidget *editor, const std::function<void()> &onLeave);

    // One cell of a panel's rows: an editor, a label or a caption text that becomes a label, over span
    // columns. An empty cell (no widget, no caption) leaves its column free.
    struct TCell
    {
        TCell(QWidget *widget, int span = 1)
            : Widget(widget)
            , Span(span)
        {}
        TCell(const QString &caption, int span = 1)
            : Caption(caption)
            , Span(span)
        {}
        TCell(const char *caption, int span = 1)
            : Caption(QString::fromUtf8(caption))
            , Span(span)
        {}
        QWidget *Widget = nullptr;
        QString Caption;
        int Span = 1;
    };
    using TRow = QList<TCell>;
    // Lays rows of cells out from column 0 on: on P_Master under the number, on P_Detail (or another
    // panel without a layout) as its grid with the space left under the last row. Columns of captions
    // keep their width, the editors' columns share the rest. Tab visits the editors row by row, as they
    // stand, whatever order they were made in (frames and labels keep their place).
    QGridLayout *LayRows(QWidget *panel, const QList<TRow> &rows);
    // Lays one row of cells out from the left of a frame, the space left after the last.
    QHBoxLayout *LayLine(QWidget *panel, const TRow &cells);

    // Editors of a screen's own panels, named for the tests and the grid's settings.
    static QLineEdit *line_edit(QWidget *parent, const char *name, int maxLength = 0);
    static TKWDBCurrencyEdit *amount_edit(QWidget *parent, const char *name);
    static TKWDBDateEdit *date_edit(QWidget *parent, const char *name);
    static TDocLookup *lookup(QWidget *parent, const char *name);
    // Puts the line's 确定 and 取消 right after the last line editor in the Tab order.
    void LineButtonsAfterEditors();
    // Puts the editors into the tab order one after the other, as they stand on the page; an absent
    // one (nullptr) is passed over. The lookups of the definition are made before a screen's own
    // editors, so without this Tab would visit every lookup first and pass the editors beside them.
    static void follow_page_order(const QList<QWidget *> &editors);

    // The dataset's field as field_values.h reads it (field_number, field_trimmed), through the pointer
    // the screens hold.
    static double field_number(TdbOClientDataset *ds, const char *name);
    static QString field_trimmed(TdbOClientDataset *ds, const char *name);
    static void set_field(TdbOClientDataset *ds, const char *name, const QVariant &value);
    static bool is_editing(const TdbOClientDataset *ds);

    static const QString kQtyFormat;   // quantities: two to four decimals
    static const QString kPriceFormat; // unit prices: "#,##0.####"
    static const QString kGrey;        // a text editor that cannot be typed into
    static const QString kWhite;

    // Shows a page of PC_detail; the tabs themselves take no clicks.
    void SetPage(QWidget *page);

private:
    struct TBuiltLookup
    {
        TDocumentLookup Def;
        QLabel *Label = nullptr;
        TDocLookup *Box = nullptr;
        QString LoadedSql; // what a list that follows the header was last built from
    };
    void BuildLookups(const TDocumentDefinition &definition);
    void AddLookup(const TDocumentLookup &lookup);
    void BindLookups();
    // A label's click: the lookup's list again while its box takes input (or whenever it says so).
    void LabelClicked(const QString &name);
    // Reloads every list that follows the header whose statement changed since it was loaded: when the
    // screen is prepared, after a header lookup was picked and before a line opens.
    void FollowHeader();
    void BuildDeductionPage(const TDocumentDeduction &deduction);
    const TBuiltLookup *FindLookup(const QString &name) const;
    void SaveDocument(const QString &typedNumber, bool autoNumber, QString *number);

    const TDocumentDefinition *m_definition = nullptr;
    QList<TBuiltLookup> m_lookups;
    QLabel *m_partyLabel = nullptr;
    TDocLookup *m_partyLookup = nullptr;
    QLineEdit *m_partyName = nullptr;
    struct TBinding
    {
        QPointer<QWidget> Control;
        QString Field;
    };
    QList<TBinding> m_bindings;
    std::unique_ptr<TDocumentSession> m_session;
    bool m_saving = false;
    bool m_pageChanging = false; // only the screen's own commands change pages
    QWidget *m_page = nullptr;
    QVBoxLayout *m_listButtons = nullptr;
};
