/*
 * Builds the base dialog of the framework screens: a vertical layout holding any top widgets, the
 * client area and a four-panel status bar, plus a popup menu with calculator, calendar and
 * language entries. The constructor only builds widgets; FormCreate, run once through
 * ensureFormCreated and at the latest on first show, records the designed English caption,
 * switches to Chinese when the session asks, decorates the title and fills the status panels.
 * Captions registered as English/Chinese pairs are swapped by switchCaptions, which decorates the
 * title again when it was decorated before. With key preview on, the application-wide event filter
 * hands each key press once, at the focused control of this window, to FormKeyDown; a double-click
 * on the status bar copies the form's image to the clipboard.
 */
#include "framework/zform.h"

#include <algorithm>

#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/tool_dialogs.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// A fixed-width panel of the status bar. On a narrow form the message line gives way; the date, user
// and program panels keep room for their text.
class StatusPanelLabel : public QLabel
{
public:
    // width is the least width the panel asks for; givesWay lets the layout squeeze it to nothing.
    // The Maximum horizontal policy keeps a panel from growing past its hint, so spare width is
    // not spread over the panels.
    StatusPanelLabel(int width, bool givesWay, QWidget *parent)
        : QLabel(parent)
        , m_width(width)
        , m_givesWay(givesWay)
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setTextFormat(Qt::PlainText);
    }
    // at least its own width; a longer text ("Record Count=1234") widens the panel instead of being cut
    QSize sizeHint() const override
    {
        const QSize text = QLabel::sizeHint();
        // For example, width 80 with a text needing 120 pixels gives a hint of 120; a text needing
        // 40 still gives 80.
        return {std::max(m_width, text.width()), text.height()};
    }
    QSize minimumSizeHint() const override
    {
        // The panel that gives way reports a minimum width of 0, so a narrow form shrinks it
        // first; the others report their text's full width and are never cut below it.
        return {m_givesWay ? 0 : QLabel::sizeHint().width(), QLabel::minimumSizeHint().height()};
    }

private:
    int m_width;
    bool m_givesWay;
};

// Both tables are indexed by the StatusPanel values: 0 message, 1 record count or date, 2 user, 3
// program id. Only index 0 is built with givesWay.
constexpr int PanelWidths[4] = {500, 80, 90, 110};
const char *const PanelNames[4] = {"msg", "record counts", "userid", "programid"};

QString demangled_class_name(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as deleter; when it fails (status
    // not 0 or a null result) the raw type_info name is used.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

} // namespace

// For example "ns::Tfrm_po" loses its scope to "Tfrm_po", its prefix to "po", and gives "PO". The
// prefix test ignores case; a name without the prefix is only upper-cased.
QString form_id_from_class_name(const QString &className)
{
    QString name = className;
    const int scope = name.lastIndexOf(QLatin1String("::"));
    if (scope >= 0)
        name = name.mid(scope + 2);
    if (name.startsWith(QLatin1String("Tfrm_"), Qt::CaseInsensitive))
        name = name.mid(5);
    return name.toUpper();
}

Tfrm_zform::Tfrm_zform(QWidget *parent)
    : QDialog(parent)
{
    // The designed size; the form opens centred on the window that opens it.
    resize(800, 547);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    // Stretch 1 gives the client area all spare height; the status bar added after it stays at the
    // bottom at its natural height.
    m_layout->addWidget(m_client, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new StatusPanelLabel(PanelWidths[i], i == 0, StatusBar);
        m_panels[i]->setObjectName(QString::fromLatin1(PanelNames[i]));
        StatusBar->addWidget(m_panels[i]);
    }
    m_layout->addWidget(StatusBar);

    popup_baseform = new QMenu(this);
    popup_baseform->setObjectName(QStringLiteral("popup_baseform"));
    Calculator1 = popup_baseform->addAction(QStringLiteral("Calculator"));
    Calculator1->setObjectName(QStringLiteral("Calculator1"));
    Calendar1 = popup_baseform->addAction(QStringLiteral("Calendar"));
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    LanguageMenu = popup_baseform->addMenu(QStringLiteral("Language"));
    LanguageMenu->setObjectName(QStringLiteral("LanguageMenu"));
    // Hidden until fillLanguageMenu finds captions to switch.
    LanguageMenu->menuAction()->setVisible(false);
    connect(Calculator1, &QAction::triggered, this, guarded(this, [this] { Calculator1Click(); }));
    connect(Calendar1, &QAction::triggered, this, guarded(this, [this] { Calendar1Click(); }));

    StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar, &QWidget::customContextMenuRequested, this,
            guarded(this, [this](const QPoint &pos) { popup_baseform->popup(StatusBar->mapToGlobal(pos)); }));
    // Each panel label gets the filter too, because a double-click on a panel reaches the label,
    // not the bar.
    StatusBar->installEventFilter(this);
    for (QLabel *panel : m_panels)
        panel->installEventFilter(this);
}

Tfrm_zform::~Tfrm_zform()
{
    // Runs before QDialog's destructor deletes the children.
    disconnect_inner_widgets(this);
}

void disconnect_inner_widgets(QWidget *form)
{
    // Methods below this index are QObject's own, so its signals (destroyed among them) keep their
    // connections; each signal after it is cut from every receiver.
    const int own = QObject::staticMetaObject.methodCount();
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QMetaObject *meta = w->metaObject();
        for (int i = own; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                QObject::disconnect(w, method, nullptr, QMetaMethod());
        }
    }
}

void Tfrm_zform::ensureFormCreated()
{
    // The flag is set before FormCreate runs, so a call reached from inside FormCreate returns at
    // once.
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void Tfrm_zform::FormCreate()
{
    // Taken before any switch, so switchCaptions(false) can put the designed English title back.
    m_englishCaption = windowTitle();
    m_chinese = captions_in_chinese();
    if (m_chinese)
        switchCaptions(true);

    DecorateCaption();

    const TRVglobal &g = rvglobal1();
    SetStatusText(PanelMsg, QString());
    const QDate today = QDate::currentDate();
    // The record-count panel starts with today's date: in the report date format when one is set,
    // otherwise the system locale's short format.
    SetStatusText(PanelRecordCount, g.RptDateFormat().isEmpty()
                                        ? QLocale::system().toString(today, QLocale::ShortFormat)
                                        : today.toString(qt_date_format(g.RptDateFormat())));
    SetStatusText(PanelUserId, g.UserCode());
    SetStatusText(PanelProgramId, FormID());

    fillLanguageMenu();
}

void Tfrm_zform::FormClose(QCloseEvent *) {}

QString Tfrm_zform::FormID() const
{
    if (!m_formId.isEmpty())
        return m_formId;
    return form_id_from_class_name(demangled_class_name(typeid(*this)));
}

QString Tfrm_zform::OriginalCaption() const
{
    // Until DecorateCaption runs, the window title still is the designed one.
    return m_decorated ? m_originalCaption : windowTitle();
}

void Tfrm_zform::DecorateCaption()
{
    const TRVglobal &g = rvglobal1();
    // Takes whatever title is current as the designed one, so a caller must put the undecorated
    // title back first, as switchCaptions does.
    m_originalCaption = windowTitle();
    m_decorated = true;

    QString caption = m_originalCaption;
    // For example alias "Main" with caption "Orders" gives "Main: Orders"; an alias equal to the
    // caption gives the caption once.
    if (!g.CompAliasName().isEmpty()) {
        caption = g.CompAliasName();
        if (caption != m_originalCaption)
            caption += QStringLiteral(": ") + m_originalCaption;
    }
    // Port "8001" appends " VD " with no server text; otherwise a server IP other than the local
    // one is named, and one equal to it gives the local note and a yellow status bar.
    if (g.ServerPort() == QLatin1String("8001")) {
        caption += QStringLiteral(" VD ");
    } else if (!g.ServerIp().isEmpty()) {
        if (g.ServerIp() != g.ServerLocal()) {
            caption += QStringLiteral("  IP: ") + g.ServerIp() + QStringLiteral(" on Network");
        } else {
            caption += QStringLiteral(" IP: Local PC on Network");
            // Without auto-fill the palette's Window colour is not painted behind the bar.
            StatusBar->setAutoFillBackground(true);
            QPalette palette = StatusBar->palette();
            palette.setColor(QPalette::Window, Qt::yellow);
            StatusBar->setPalette(palette);
        }
    }
    setWindowTitle(caption);
}

void Tfrm_zform::setClientBody(QWidget *body)
{
    // The layout is made for the first body; later bodies stack below earlier ones.
    if (!m_client->layout()) {
        auto *layout = new QVBoxLayout(m_client);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    body->setParent(m_client);
    m_client->layout()->addWidget(body);
}

void Tfrm_zform::SetStatusText(int panel, const QString &text)
{
    if (panel < 0 || panel > 3)
        return;
    m_panels[panel]->setText(text);
    // repaint draws at once instead of at the next event-loop pass, so a message shows while the
    // caller is still busy.
    m_panels[panel]->repaint();
}

QString Tfrm_zform::statusText(int panel) const
{
    return panel >= 0 && panel <= 3 ? m_panels[panel]->text() : QString();
}

void Tfrm_zform::StatusBarDblClick()
{
    SetStatusText(PanelMsg, QStringLiteral("Form image is captured..."));
    // SavedNote's destructor writes the second message on any exit from the function, after the
    // clipboard got the picture.
    struct SavedNote
    {
        Tfrm_zform *form;
        ~SavedNote() { form->SetStatusText(PanelMsg, QStringLiteral("Form image is saved to Clipboard.")); }
    } note{this};
    const QPixmap image = grab();
    QApplication::clipboard()->setPixmap(image);
}

void Tfrm_zform::Calculator1Click()
{
    TCalculatorDialog dialog(this);
    dialog.exec();
}

void Tfrm_zform::Calendar1Click()
{
    TCalendarDialog dialog(this);
    dialog.exec();
}

void Tfrm_zform::addChineseCaption(QObject *control, const QString &chinese)
{
    // A null control is ignored. The English text kept is the control's current caption; pairs
    // hold QPointer, so switchCaptions skips controls already deleted.
    if (control)
        m_captions.append({control, control_caption(control), chinese});
}

void Tfrm_zform::setChineseCaption(const QString &chinese)
{
    m_chineseCaption = chinese;
}

void Tfrm_zform::switchCaptions(bool chinese)
{
    m_chinese = chinese;
    for (const CaptionPair &pair : std::as_const(m_captions)) {
        if (pair.control)
            set_control_caption(pair.control, chinese ? pair.chinese : pair.english);
    }
    // Without a Chinese form caption the title is left as it is.
    if (m_chineseCaption.isEmpty())
        return;
    const QString designed = chinese ? m_chineseCaption : m_englishCaption;
    // The designed title goes back first and DecorateCaption adds alias and server again, so the
    // decoration is never doubled.
    if (m_decorated) {
        // The caption follows the switch, with the same decoration around it.
        setWindowTitle(designed);
        DecorateCaption();
    } else {
        setWindowTitle(designed);
    }
}

void Tfrm_zform::fillLanguageMenu()
{
    // Cleared on each call, so filling again does not add the entries twice.
    LanguageMenu->clear();
    if (m_captions.isEmpty() && m_chineseCaption.isEmpty()) {
        LanguageMenu->menuAction()->setVisible(false);
        return;
    }
    QAction *english = LanguageMenu->addAction(QStringLiteral("English"));
    QAction *chinese = LanguageMenu->addAction(QStringLiteral("中文"));
    english->setObjectName(QStringLiteral("LanguageEnglish"));
    chinese->setObjectName(QStringLiteral("LanguageChinese"));
    connect(english, &QAction::triggered, this, guarded(this, [this] { switchCaptions(false); }));
    connect(chinese, &QAction::triggered, this, guarded(this, [this] { switchCaptions(true); }));
    LanguageMenu->menuAction()->setVisible(true);
}

void Tfrm_zform::insertTopWidget(QWidget *widget)
{
    // Inserted just above the client area, so several top widgets appear in the order they were
    // inserted.
    m_layout->insertWidget(m_layout->indexOf(m_client), widget);
}

void Tfrm_zform::showEvent(QShowEvent *event)
{
    ensureFormCreated();
    QDialog::showEvent(event);
}

void Tfrm_zform::closeEvent(QCloseEvent *event)
{
    // FormClose may ignore the event to keep the form open; the base close then is skipped.
    run_guarded([&] { FormClose(event); });
    if (event->isAccepted())
        QDialog::closeEvent(event);
}

void Tfrm_zform::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Accepted and dropped so QDialog neither rejects on Escape nor presses a default button on
    // Enter.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrm_zform::FormKeyDown(int &, Qt::KeyboardModifiers) {}

void Tfrm_zform::enableKeyPreview()
{
    // The filter sees the events of every object in the application; eventFilter picks those of
    // this window.
    qApp->installEventFilter(this);
}

bool Tfrm_zform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A key travels from the focused control up to its parents; preview it once, at the control.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Enter on a focused button comes back as Space on it (widget_helpers.h), previewed then.
        if (widget == target && widget->window() == this && !enter_presses_focused_button(watched, event)) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            int key = keyEvent->key();
            run_guarded([&] { FormKeyDown(key, keyEvent->modifiers()); });
            // Only 0 eats the event; any other value the handler sets is not passed on, and the
            // control gets the original key.
            if (key == 0)
                return true;
        }
    }
    // A double-click on the bar or on one of its label panels.
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == StatusBar || (watched->parent() == StatusBar && qobject_cast<QLabel *>(watched)))) {
        run_guarded([this] { StatusBarDblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_zform.cpp"
