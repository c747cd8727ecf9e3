#include "framework/kwedits.h"

#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/display_format.h"
#include "framework/field_link.h"
#include "framework/ui_language.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QDate kNullDate(1899, 12, 30);

} // namespace

TKWDateEdit::TKWDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setFixedHeight(23);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setCalendarPopup(true);
    // English day and month names whatever the system's language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    setLocale(english);
    calendarWidget()->setLocale(english);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    const QString systemFormat =
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat();
    setDisplayFormat(qt_date_format(systemFormat));
    // The system's date zero stands for "no date" and shows empty.
    setMinimumDate(kNullDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(QDate::currentDate());
}

bool TKWDateEdit::focusNextPrevChild(bool next)
{
    // The date edit moves between its parts through this too, for the separator keys.
    if (m_inKeyPress)
        return QDateEdit::focusNextPrevChild(next);
    // A part left half typed (a year of two digits) would be put back silently when the edit is left.
    if (!isReadOnly() && !m_typed.isEmpty() && !hasAcceptableInput()) {
        refuseTyped(text_by_language(QStringLiteral("日期无效: "), QStringLiteral("Invalid date: "))
                    + text());
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

namespace {

bool is_date_separator(const QString &text)
{
    return text.size() == 1 && QStringLiteral("/-.").contains(text.at(0));
}

QString section_name(QDateTimeEdit::Section section)
{
    switch (section) {
    case QDateTimeEdit::YearSection:
        return text_by_language(QStringLiteral("年"), QStringLiteral("year"));
    case QDateTimeEdit::MonthSection:
        return text_by_language(QStringLiteral("月"), QStringLiteral("month"));
    default:
        return text_by_language(QStringLiteral("日"), QStringLiteral("day"));
    }
}

} // namespace

void TKWDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && is_date_separator(text) && !isReadOnly()) {
        if (currentSectionIndex() != m_typedSection)
            m_typed.clear();
        // A part the clerk typed into ends here; right after a part that filled itself the edit is already
        // on the next one, and the separator only confirms it.
        if (!m_typed.isEmpty() && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        m_typed.clear();
        event->accept();
        return;
    }
    const bool digit = plain && text.size() == 1 && text.at(0).isDigit() && !isReadOnly();
    // However the clerk came in (Tab, Shift+Tab that lands in the last part, a click into any part), the
    // first digit typed since starts a whole date from its first part.
    if (digit && m_wholeDateNext) {
        setCurrentSectionIndex(0);
        m_typed.clear();
        m_typedSection = -1;
    }
    m_wholeDateNext = false;
    const int index = currentSectionIndex();
    const Section section = currentSection();
    if (index != m_typedSection)
        m_typed.clear(); // the clerk moved to another part (a click, an arrow key, the program)
    if (digit && !m_beforeTyping.isValid())
        m_beforeTyping = date();
    // The first digit typed into a part replaces the part, wherever the cursor stood in it.
    if (digit && m_typed.isEmpty() && section != NoSection)
        setSelectedSection(section);
    m_inKeyPress = true;
    QDateEdit::keyPressEvent(event);
    m_inKeyPress = false;
    if (!digit) {
        m_typed.clear();
        return;
    }
    m_typed += text;
    m_typedSection = index;
    // The edit drops a digit that makes no date and pulls a day past the month's end back into it; either
    // would leave another date than the one typed.
    if (sectionText(section).toInt() != m_typed.toInt()) {
        const QString typed = m_typed;
        refuseTyped(text_by_language(QStringLiteral("日期无效, "), QStringLiteral("Invalid date, "))
                    + section_name(section) + QLatin1Char(' ') + typed);
        return;
    }
    if (currentSectionIndex() != index)
        m_typed.clear(); // the part was full and the edit went on to the next
}

void TKWDateEdit::refuseTyped(const QString &message)
{
    // Back to the date it had before the clerk began to type, with the date to type again selected: no
    // part of a date that was refused stays behind.
    if (m_beforeTyping.isValid())
        setDate(m_beforeTyping);
    m_beforeTyping = QDate();
    m_typed.clear();
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
    show_message_kind(message, mkError);
}

void TKWDateEdit::focusInEvent(QFocusEvent *event)
{
    m_typed.clear();
    m_beforeTyping = QDate();
    m_wholeDateNext = true;
    m_focusByClick = event->reason() == Qt::MouseFocusReason;
    QDateEdit::focusInEvent(event);
}

void TKWDateEdit::mousePressEvent(QMouseEvent *event)
{
    // The click that gives the edit the focus arrives after focusInEvent and only places the cursor: the
    // first digit still starts the whole date. A later click picks the part to retype.
    m_wholeDateNext = m_focusByClick;
    m_focusByClick = false;
    m_typed.clear();
    QDateEdit::mousePressEvent(event);
}

void TKWDateEdit::clear()
{
    setDate(kNullDate);
}

bool TKWDateEdit::isEmpty() const
{
    return date() == kNullDate;
}

TKWDBDateEdit::TKWDBDateEdit(QWidget *parent)
    : TKWDateEdit(parent)
{
    clear();
}

void TKWDBDateEdit::setDataField(TdbOClientDataset *dataset, const QString &fieldName)
{
    m_link = bind_field(this, dataset, fieldName);
}

TKWcxDBDateEdit::TKWcxDBDateEdit(QWidget *parent)
    : TKWDBDateEdit(parent)
{
    setFrame(true);
    setReadOnly(false);
}

TKWCurrencyEdit::TKWCurrencyEdit(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setLocale(QLocale::c());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDecimals(2);
    setRange(-999999999999.99, 999999999999.99);
    setFrame(true);
    setValue(0);
}

void TKWCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    const QString positive = format.section(QLatin1Char(';'), 0, 0);
    const int point = int(positive.indexOf(QLatin1Char('.')));
    int places = 0;
    if (point >= 0) {
        for (const QChar c : positive.mid(point + 1)) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++places;
        }
    }
    setDecimals(places);
    lineEdit()->setText(textFromValue(value()));
}

QString TKWCurrencyEdit::textFromValue(double value) const
{
    return format_float(m_displayFormat, value);
}

double TKWCurrencyEdit::valueFromText(const QString &text) const
{
    QString plain = text;
    plain.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return plain.toDouble();
}

QValidator::State TKWCurrencyEdit::validate(QString &text, int &) const
{
    QString plain = text;
    plain.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String(".")
        || plain == QLatin1String("-."))
        return QValidator::Intermediate;
    static const QRegularExpression number(QStringLiteral("^-?\\d*\\.?\\d*$"));
    if (!number.match(plain).hasMatch())
        return QValidator::Invalid;
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    if (dot >= 0 && plain.size() - dot - 1 > decimals())
        return QValidator::Invalid;
    const double v = plain.toDouble();
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

TKWDBCurrencyEdit::TKWDBCurrencyEdit(QWidget *parent)
    : TKWCurrencyEdit(parent)
{}

void TKWDBCurrencyEdit::setDataField(TdbOClientDataset *dataset, const QString &fieldName)
{
    m_link = bind_field(this, dataset, fieldName);
}

#include "moc_kwedits.cpp"
