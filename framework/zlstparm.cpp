/*
 * Builds the list-settings dialog and writes its choices to the workstation's default.ini, in the
 * section named by the program id. Setup loads the values the list is using and keeps a copy of
 * each. The save buttons compare against those copies and write only what changed. The clear
 * buttons delete the keys so the list falls back to its own defaults. Writes and deletes happen
 * only while the "Local PC" store location is selected, and they are read back when the list is
 * opened again.
 */
#include "framework/zlstparm.h"

#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/text_lists.h"
#include "framework/error_guard.h"
#include "framework/list_parameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shared by every instance of the dialog: one setTabInput call changes how all of them ask, until
// it is set again or reset with an empty function.
Tfrm_zlstparm::TabInput g_tabInput;

// Tab captions are at most two characters: they must fit the filter tabs of the list.
bool ask_tab_string(QWidget *parent, QString &text)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Input Tab String"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Input Tab String:"), &dialog));
    auto *edit = new QLineEdit(&dialog);
    // Typing stops at two characters; btn_newtabClick cuts the text again because an injected
    // TabInput has no such limit.
    edit->setMaxLength(2);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // A cancel or a closed window returns false and leaves text untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

// Key names inside the program's section; the list's ini reader must use the same names for a
// saved value to have any effect.
const QString kPacketKey = QStringLiteral("Packet Size");
const QString kSortKey = QStringLiteral("Table Sort Order");
const QString kTabKey = QStringLiteral("Tab String");
const QString kPrintKey = QStringLiteral("Doc Print Option");

} // namespace

void Tfrm_zlstparm::setTabInput(TabInput input)
{
    g_tabInput = std::move(input);
}

Tfrm_zlstparm::Tfrm_zlstparm(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Setup Program Parameter"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(clientArea());

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Store Location:"), clientArea()));
    cbo_location = new QComboBox(clientArea());
    cbo_location->setObjectName(QStringLiteral("cbo_location"));
    // Only one location is offered, and localPc() tests the index rather than the text, so index 0
    // means "Local PC".
    cbo_location->addItem(QStringLiteral("Local PC"));
    cbo_location->setCurrentIndex(0);
    top->addWidget(cbo_location, 1);
    layout->addLayout(top);

    PageControl = new QTabWidget(clientArea());
    PageControl->setObjectName(QStringLiteral("PageControl"));

    TabSheetTab = new QWidget(PageControl);
    auto *tabPage = new QVBoxLayout(TabSheetTab);
    tabPage->addWidget(new QLabel(QStringLiteral("Setup the Tab String:"), TabSheetTab));
    auto *tabRow = new QHBoxLayout;
    lst_tabs = new QListWidget(TabSheetTab);
    lst_tabs->setObjectName(QStringLiteral("lst_tabs"));
    tabRow->addWidget(lst_tabs, 1);
    auto *tabButtons = new QVBoxLayout;
    btn_newtab = new QPushButton(QStringLiteral("New Tab"), TabSheetTab);
    btn_deltab = new QPushButton(QStringLiteral("Delete Tab"), TabSheetTab);
    btn_savetab = new QPushButton(QStringLiteral("Save"), TabSheetTab);
    btn_cleartab = new QPushButton(QStringLiteral("Clear Previous Setting"), TabSheetTab);
    for (QPushButton *b : {btn_newtab, btn_deltab, btn_savetab, btn_cleartab})
        tabButtons->addWidget(b);
    tabButtons->addStretch(1);
    tabRow->addLayout(tabButtons);
    tabPage->addLayout(tabRow);
    PageControl->addTab(TabSheetTab, QStringLiteral("Tab String"));

    TabSheetMisc = new QWidget(PageControl);
    auto *misc = new QVBoxLayout(TabSheetMisc);
    auto *form = new QFormLayout;
    edt_packets = new QSpinBox(TabSheetMisc);
    edt_packets->setObjectName(QStringLiteral("edt_packets"));
    // The value is saved as its decimal text.
    edt_packets->setRange(0, 99999999);
    form->addRow(QStringLiteral("No. of Packets retrieved"), edt_packets);
    misc->addLayout(form);
    chk_sortdesc = new QCheckBox(QStringLiteral("Table Sort in Descending Order"), TabSheetMisc);
    chk_sortdesc->setObjectName(QStringLiteral("chk_sortdesc"));
    misc->addWidget(chk_sortdesc);
    grp_printdoc = new QGroupBox(QStringLiteral("Print Document after save"), TabSheetMisc);
    grp_printdoc->setObjectName(QStringLiteral("grp_printdoc"));
    auto *printLayout = new QVBoxLayout(grp_printdoc);
    rb_notprint = new QRadioButton(QStringLiteral("&Not Print"), grp_printdoc);
    rb_screen = new QRadioButton(QStringLiteral("&Screen"), grp_printdoc);
    rb_printer = new QRadioButton(QStringLiteral("&Printer"), grp_printdoc);
    rb_job = new QRadioButton(QStringLiteral("&Job Queue"), grp_printdoc);
    for (QRadioButton *r : {rb_notprint, rb_screen, rb_printer, rb_job})
        printLayout->addWidget(r);
    misc->addWidget(grp_printdoc);
    auto *miscButtons = new QHBoxLayout;
    btn_savemisc = new QPushButton(QStringLiteral("Save"), TabSheetMisc);
    btn_clearmisc = new QPushButton(QStringLiteral("Clear Previous Setting"), TabSheetMisc);
    miscButtons->addWidget(btn_savemisc);
    miscButtons->addWidget(btn_clearmisc);
    miscButtons->addStretch(1);
    misc->addLayout(miscButtons);
    misc->addStretch(1);
    PageControl->addTab(TabSheetMisc, QStringLiteral("Miscellaneous"));

    // The grid page is designed but not in use.
    TabSheetGrid = new QWidget(PageControl);
    TabSheetGrid->setObjectName(QStringLiteral("TabSheetGrid"));
    const int gridPage = PageControl->addTab(TabSheetGrid, QStringLiteral("Database Grid"));
    // Added and then hidden, so the page exists and has an index but shows no tab.
    PageControl->setTabVisible(gridPage, false);
    PageControl->setCurrentIndex(0);
    layout->addWidget(PageControl, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btn_close = new QPushButton(QStringLiteral("&Close"), clientArea());
    btn_close->setObjectName(QStringLiteral("btn_close"));
    bottom->addWidget(btn_close);
    layout->addLayout(bottom);

    // The page actions run through guarded, bound to this dialog; Close is connected directly.
    connect(btn_newtab, &QPushButton::clicked, this, guarded(this, [this] { btn_newtabClick(); }));
    connect(btn_deltab, &QPushButton::clicked, this, guarded(this, [this] { btn_deltabClick(); }));
    connect(btn_savetab, &QPushButton::clicked, this, guarded(this, [this] { btn_savetabClick(); }));
    connect(btn_cleartab, &QPushButton::clicked, this, guarded(this, [this] { btn_cleartabClick(); }));
    connect(btn_savemisc, &QPushButton::clicked, this, guarded(this, [this] { btn_savemiscClick(); }));
    connect(btn_clearmisc, &QPushButton::clicked, this, guarded(this, [this] { btn_clearmiscClick(); }));
    connect(btn_close, &QPushButton::clicked, this, [this] { close(); });
}

void Tfrm_zlstparm::Setup(const QString &programId, const QString &tableName, const QStringList &tabs,
                          int packetSize, bool sortDescending, const QString &reportForm,
                          const QString &printDocOption)
{
    // The given values are kept so that the save buttons can tell which settings changed.
    m_programId = programId;
    m_tableName = tableName;
    // The tabs are compared as one comma-joined text, so a change of order also counts as a
    // change.
    m_givenTabs = join_commas(tabs);
    m_givenPackets = packetSize;
    m_givenDescending = sortDescending;
    m_givenPrint = printDocOption;

    lst_tabs->clear();
    lst_tabs->addItems(tabs);
    if (lst_tabs->count() > 0)
        lst_tabs->setCurrentRow(0);
    edt_packets->setValue(packetSize);
    chk_sortdesc->setChecked(sortDescending);
    // Without a report form the print group is hidden, and btn_savemiscClick never saves its
    // choice.
    m_hasReport = !reportForm.isEmpty();
    grp_printdoc->setVisible(m_hasReport);
    // "another value leaves no choice selected": the buttons must be able to be all off
    for (QRadioButton *r : {rb_notprint, rb_screen, rb_printer, rb_job}) {
        // While exclusivity is on, Qt will not let the checked button be unchecked; switching it
        // off for the reset lets all four end unchecked.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    // Any value other than N, S, P or J, e.g. an empty option, leaves all four unchecked;
    // printChoice then returns an empty text and nothing is saved for printing.
    if (printDocOption == QLatin1String("N"))
        rb_notprint->setChecked(true);
    else if (printDocOption == QLatin1String("S"))
        rb_screen->setChecked(true);
    else if (printDocOption == QLatin1String("P"))
        rb_printer->setChecked(true);
    else if (printDocOption == QLatin1String("J"))
        rb_job->setChecked(true);
}

bool Tfrm_zlstparm::localPc() const
{
    // Every save and clear handler returns silently unless this is true.
    return cbo_location->currentIndex() == 0;
}

QString Tfrm_zlstparm::printChoice() const
{
    if (rb_notprint->isChecked())
        return QStringLiteral("N");
    if (rb_screen->isChecked())
        return QStringLiteral("S");
    if (rb_printer->isChecked())
        return QStringLiteral("P");
    if (rb_job->isChecked())
        return QStringLiteral("J");
    // Empty when no button is checked.
    return QString();
}

void Tfrm_zlstparm::btn_newtabClick()
{
    QString text;
    // An injected TabInput takes the place of the dialog.
    const bool answered = g_tabInput ? g_tabInput(text) : ask_tab_string(this, text);
    // Cut to two characters here too, so an injected answer obeys the same limit; a cancel or an
    // empty answer adds nothing.
    text = text.left(2);
    if (!answered || text.isEmpty())
        return;
    const int row = lst_tabs->currentRow();
    // Rows 0 to 3 are the fixed tabs that btn_deltabClick will not delete. With a later row
    // current, the new tab goes in before it: with 6 tabs and row 5 current it lands at 5 and the
    // old tab moves to 6. With row 0 to 3 current, or no row (-1), it is appended at the end.
    if (row > 3)
        lst_tabs->insertItem(row, text);
    else
        lst_tabs->addItem(text);
}

void Tfrm_zlstparm::btn_deltabClick()
{
    const int row = lst_tabs->currentRow();
    if (row < 0)
        return;
    // The first four rows cannot be deleted; the refusal shows in the status panel.
    if (row < 4) {
        SetStatusText(PanelMsg, QStringLiteral("No delete for this item!"));
        return;
    }
    // takeItem only removes the item from the list, so it is deleted here.
    delete lst_tabs->takeItem(row);
    // The next item moves up into the freed row and is made current; when the last row was
    // removed, no row is set here.
    if (row < lst_tabs->count())
        lst_tabs->setCurrentRow(row);
}

void Tfrm_zlstparm::btn_savetabClick()
{
    if (!localPc())
        return;
    QStringList tabs;
    for (int i = 0; i < lst_tabs->count(); ++i)
        tabs << lst_tabs->item(i)->text();
    const QString text = join_commas(tabs);
    // Only a changed list is written, as comma-joined captions; the status message below shows
    // either way.
    if (text != m_givenTabs)
        ini_write(default_ini_path(), m_programId, kTabKey, text);
    SetStatusText(PanelMsg, QStringLiteral("Tab String is saved and effective on the next run."));
}

void Tfrm_zlstparm::btn_cleartabClick()
{
    if (!localPc())
        return;
    // Removing the key, rather than writing an empty one, lets the list use its default tabs
    // again.
    ini_delete_key(default_ini_path(), m_programId, kTabKey);
    SetStatusText(PanelMsg, QStringLiteral("Tab String is reset to default and effective on the next run."));
}

void Tfrm_zlstparm::btn_savemiscClick()
{
    if (!localPc())
        return;
    const QString file = default_ini_path();
    // Each setting is written only if it differs from the value Setup was given.
    if (edt_packets->value() != m_givenPackets)
        ini_write(file, m_programId, kPacketKey, QString::number(edt_packets->value()));
    if (chk_sortdesc->isChecked() != m_givenDescending)
        ini_write(file, m_programId, kSortKey,
                  chk_sortdesc->isChecked() ? QStringLiteral("D") : QStringLiteral("A"));
    const QString choice = printChoice();
    // Written only when the group is shown (there is a report form), a button is checked, and the
    // choice differs from the given one.
    if (m_hasReport && choice != m_givenPrint && !choice.isEmpty())
        ini_write(file, m_programId, kPrintKey, choice);
    SetStatusText(PanelMsg, QStringLiteral("Miscellaneeous is saved and effective on the next run."));
}

void Tfrm_zlstparm::btn_clearmiscClick()
{
    if (!localPc())
        return;
    const QString file = default_ini_path();
    // All three keys are removed at once, including any that were never saved.
    ini_delete_key(file, m_programId, kPacketKey);
    ini_delete_key(file, m_programId, kSortKey);
    ini_delete_key(file, m_programId, kPrintKey);
    SetStatusText(PanelMsg,
                  QStringLiteral("Miscellaneous is setted to default and effective on the next run."));
}

#include "moc_zlstparm.cpp"
