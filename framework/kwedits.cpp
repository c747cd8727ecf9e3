#include "framework/kwedits.h"

#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/display_format.h"
#include "framework/field_link.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QDate NullDate(1899, 12, 30);

} // namespace

TKWDateEdit::TKWDateEdit(QWidget *parent) : QDateEdit(parent)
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
    const QString systemFormat = rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd")
                                                                       : rvglobal1().RptDateFormat();
    setDisplayFormat(qt_date_format(systemFormat));
    // The system's date zero stands for "no date" and shows empty.
    setMinimumDate(NullDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(QDate::currentDate());
}

bool TKWDateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TKWDateEdit::clear()
{
    setDate(NullDate);
}

bool TKWDateEdit::isEmpty() const
{
    return date() == NullDate;
}

TKWDBDateEdit::TKWDBDateEdit(QWidget *parent) : TKWDateEdit(parent)
{
    clear();
}

void TKWDBDateEdit::setDataField(TdbOClientDataset *dataset, const QString &fieldName)
{
    m_link = bind_field(this, dataset, fieldName);
}

TKWcxDBDateEdit::TKWcxDBDateEdit(QWidget *parent) : TKWDBDateEdit(parent)
{
    setFrame(true);
    setReadOnly(false);
}

TKWCurrencyEdit::TKWCurrencyEdit(QWidget *parent) : QDoubleSpinBox(parent)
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

TKWDBCurrencyEdit::TKWDBCurrencyEdit(QWidget *parent) : TKWCurrencyEdit(parent)
{
}

void TKWDBCurrencyEdit::setDataField(TdbOClientDataset *dataset, const QString &fieldName)
{
    m_link = bind_field(this, dataset, fieldName);
}
