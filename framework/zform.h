#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QVBoxLayout;

// Cuts every signal of the widgets inside form (its editors, buttons, grids, an embedded form's) from
// whatever it reaches; QObject's own signals (destroyed) stay. The base forms do it as they are destroyed:
// by then a screen's own part is gone, and the focus leaving an edit as the window goes would otherwise
// run that part's slot (editingFinished) on what is left of it.
void disconnect_inner_widgets(QWidget *form);

// The root of the framework screens: the status bar with the message line, the date (or a record
// count), the user and the program id; the caption decorated with the company alias and the server;
// the popup menu with calculator, calendar and the language switch; a copy of the screen to the
// clipboard on a double click of the status bar.
//
// A screen is created in two steps: the constructor builds the widgets and sets the designed captions,
// then FormCreate() decorates them. make_form<T>() (framework/form_registry.h) does both; a form that
// was only constructed runs FormCreate() when it is first shown.
class Tfrm_zform : public QDialog
{
    Q_OBJECT
public:
    enum StatusPanel { PanelMsg = 0, PanelRecordCount = 1, PanelUserId = 2, PanelProgramId = 3 };

    explicit Tfrm_zform(QWidget *parent = nullptr);
    ~Tfrm_zform() override;

    // Runs FormCreate() once.
    void ensureFormCreated();
    bool formCreated() const { return m_created; }

    // The program id: the upper-case unit name of the form's class ("Tfrm_po" in unit po gives "PO").
    // It is also the form's document type, report id and section of default.ini.
    QString FormID() const;
    // The caption as designed (in the session's language), before the decoration.
    QString OriginalCaption() const;

    // Sets a status panel's text and repaints the status bar at once.
    void SetStatusText(int panel, const QString &text);
    QString statusText(int panel) const;

    QStatusBar *StatusBar = nullptr;
    QMenu *popup_baseform = nullptr;
    QAction *Calculator1 = nullptr;
    QAction *Calendar1 = nullptr;
    QMenu *LanguageMenu = nullptr;

    // The area below any toolbar and above the status bar where a screen puts its controls.
    QWidget *clientArea() const { return m_client; }
    // Puts a screen's whole body into the client area, filling it.
    void setClientBody(QWidget *body);

    // Switches the registered captions between the designed English and the Chinese ones.
    void switchCaptions(bool chinese);
    bool captionsChinese() const { return m_chinese; }

protected:
    // The creation step; descendants that override it call the base first.
    virtual void FormCreate();
    // The close handling; descendants call the base.
    virtual void FormClose(QCloseEvent *event);

    // The form's key preview: every key of its controls reaches FormKeyDown first (after
    // enableKeyPreview); a handler that sets key to 0 consumes it.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
    void enableKeyPreview();

    void DecorateCaption();
    void StatusBarDblClick();
    void Calculator1Click();
    void Calendar1Click();

    // A control whose English designed caption turns Chinese when the session's language is "C" (and
    // through the Language menu). Register in the constructor, after the English caption is set.
    void addChineseCaption(QObject *control, const QString &chinese);
    // The same for the form's own caption.
    void setChineseCaption(const QString &chinese);
    // For a form whose unit name is not the one its class name gives.
    void setFormID(const QString &formId) { m_formId = formId.toUpper(); }
    // Puts a widget between the top of the form and the client area (toolbars of descendants).
    void insertTopWidget(QWidget *widget);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Esc and Enter do nothing on their own: a screen is not a dialog that closes or presses a
    // button by itself; screens that want those keys handle them.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CaptionPair
    {
        QPointer<QObject> control;
        QString english;
        QString chinese;
    };

    void fillLanguageMenu();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_client = nullptr;
    QLabel *m_panels[4] = {};
    QList<CaptionPair> m_captions;
    QString m_englishCaption;
    QString m_chineseCaption;
    QString m_originalCaption;
    QString m_formId;
    bool m_created = false;
    bool m_decorated = false;
    bool m_chinese = false;
};

// The program id of a class name: "Tfrm_" taken off, namespaces dropped, upper case.
QString form_id_from_class_name(const QString &className);
