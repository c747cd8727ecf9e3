/*
 * Converts column values between the server's answer text and typed QVariants, and gives the
 * dataset one rule for comparing, equating and displaying stored values. field_value_from_wire
 * reads answer text leniently and gives null for anything that does not parse. field_value_coerce
 * turns a value written by a caller into the column's storage form and raises an error when it
 * cannot. Dates, times and numbers are first tried on a fast path for the exact form the server
 * writes, then on Qt's parsers. TDataField holds no value of its own: it reads and writes its
 * dataset's current row, and the typed getters convert with these helpers.
 */
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dataset_helpers.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"

#include <QLocale>

#include <charconv>
#include <climits>
#include <cmath>

namespace {

// One row of kTypeNames; both lookups scan the table in order, so the first matching entry wins.
struct TypeName
{
    TFieldType type;
    const char *name;
};

// The spellings of the server's answers; ftString is written as the layouts write it.
constexpr TypeName kTypeNames[] = {
    {TFieldType::ftString, "ftString"},
    {TFieldType::ftSmallint, "ftsmallint"},
    {TFieldType::ftInteger, "ftinteger"},
    {TFieldType::ftWord, "ftword"},
    {TFieldType::ftBoolean, "ftboolean"},
    {TFieldType::ftFloat, "ftfloat"},
    {TFieldType::ftCurrency, "ftcurrency"},
    {TFieldType::ftBCD, "ftbcd"},
    {TFieldType::ftDate, "ftdate"},
    {TFieldType::ftTime, "fttime"},
    {TFieldType::ftDateTime, "ftdatetime"},
    {TFieldType::ftBytes, "ftbytes"},
    {TFieldType::ftVarBytes, "ftvarbytes"},
    {TFieldType::ftAutoInc, "ftautoinc"},
    {TFieldType::ftBlob, "ftblob"},
    {TFieldType::ftMemo, "ftmemo"},
    {TFieldType::ftGraphic, "ftgraphic"},
    {TFieldType::ftFmtMemo, "ftfmtmemo"},
    {TFieldType::ftTypedBinary, "fttypedbinary"},
};

// The digits text[at, at + n) as a number; -1 when one of them is not a digit.
int fixed_digits(QStringView text, int at, int n)
{
    // Builds the number digit by digit, e.g. "1234" gives 1, 12, 123, 1234. The caller must have
    // checked that text holds at + n characters.
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The server writes dates as "yyyy-MM-dd" and times as "HH:mm:ss" or "HH:mm:ss.zzz": these forms are
// read by hand, as the format parser costs more than everything else of loading a row. Anything else
// goes through the parser.
QDate quick_date(QStringView t)
{
    // Needs exactly ten characters with dashes at 4 and 7. An impossible date such as month 13
    // builds an invalid QDate, which parse_date treats as a miss and hands on to the format
    // parser.
    if (t.size() != 10 || t.at(4) != u'-' || t.at(7) != u'-')
        return {};
    const int y = fixed_digits(t, 0, 4), m = fixed_digits(t, 5, 2), d = fixed_digits(t, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

QTime quick_time(QStringView t, int at)
{
    // n is the length from at to the end of the text: 8 for "HH:mm:ss" and 12 with ".zzz". The dot
    // is checked only when n is 12. Out-of-range parts give an invalid QTime.
    const int n = int(t.size()) - at;
    if ((n != 8 && n != 12) || t.at(at + 2) != u':' || t.at(at + 5) != u':'
        || (n == 12 && t.at(at + 8) != u'.'))
        return {};
    const int h = fixed_digits(t, at, 2), m = fixed_digits(t, at + 3, 2), s = fixed_digits(t, at + 6, 2);
    const int ms = n == 12 ? fixed_digits(t, at + 9, 3) : 0;
    return h < 0 || m < 0 || s < 0 || ms < 0 ? QTime() : QTime(h, m, s, ms);
}

QDate parse_date(const QString &text)
{
    // Only after a miss on the fast path is the text trimmed and tried against each format; the
    // first format that gives a valid date wins.
    if (const QDate d = quick_date(text); d.isValid())
        return d;
    const QString t = text.trimmed();
    for (const char *fmt : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime parse_time(const QString &text)
{
    if (const QTime v = quick_time(text, 0); v.isValid())
        return v;
    const QString t = text.trimmed();
    // "HH:mm" comes last, so the longer forms win, and a time without seconds reads with seconds
    // 0.
    for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        const QTime v = QTime::fromString(t, QLatin1String(fmt));
        if (v.isValid())
            return v;
    }
    return {};
}

QDateTime parse_date_time(const QString &text)
{
    // The fast path needs the exact layout "yyyy-MM-dd HH:mm:ss" or with ".zzz", with one blank at
    // index 10; quick_time measures the rest from index 11 to the end.
    if (text.size() > 10 && text.at(10) == u' ') {
        const QDate d = quick_date(QStringView(text).left(10));
        const QTime tm = quick_time(text, 11);
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
    }
    // Otherwise the trimmed text is split at its first blank. Without a blank it is a date alone,
    // taken at the start of that day; with one, both parts must be valid.
    const QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        const QDate d = parse_date(t);
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    const QDate d = parse_date(t.left(blank));
    const QTime tm = parse_time(t.mid(blank + 1));
    if (!d.isValid() || !tm.isValid())
        return {};
    return QDateTime(d, tm);
}

// The server writes numbers in the C locale, as std::to_chars does: such a text is read with
// std::from_chars. Anything it does not take whole (blanks, a plus sign, a long text) goes through
// QString's own conversion, which gives the same value for every text both accept.
bool ascii_text(QStringView text, char *buf, qsizetype room, qsizetype *length)
{
    // Copies the text into buf as bytes for std::from_chars, which reads a range, so no terminator
    // is written. An empty text, one longer than room, or any character above 0x7f refuses the
    // fast path.
    if (text.isEmpty() || text.size() > room)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return false;
        buf[i] = char(c);
    }
    *length = text.size();
    return true;
}

// from_chars must succeed and consume the whole text. "+5" or " 5" stops it short, and a value out
// of range sets an error code; both cases go to QString::toLongLong.
qlonglong wire_integer(const QString &text, bool *ok)
{
    char buf[32];
    qsizetype n = 0;
    if (ascii_text(text, buf, sizeof buf, &n)) {
        qlonglong v = 0;
        const auto r = std::from_chars(buf, buf + n, v);
        if (r.ec == std::errc() && r.ptr == buf + n) {
            *ok = true;
            return v;
        }
    }
    return text.toLongLong(ok);
}

// The same rule as wire_integer, with room for 64 characters.
double wire_double(const QString &text, bool *ok)
{
    char buf[64];
    qsizetype n = 0;
    if (ascii_text(text, buf, sizeof buf, &n)) {
        double v = 0;
        const auto r = std::from_chars(buf, buf + n, v);
        if (r.ec == std::errc() && r.ptr == buf + n) {
            *ok = true;
            return v;
        }
    }
    return text.toDouble(ok);
}

// ftUnknown counts as text, so a column of unknown type keeps its value as received.
bool is_text_type(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftUnknown || is_memo_type(type);
}

// Marked noreturn, so callers need no return after it. The message shows the value in
// field_value_text form.
[[noreturn]] void invalid_value(const QVariant &value, const char *kind)
{
    raise_error(QStringLiteral("'%1' is not a valid %2").arg(field_value_text(value), QLatin1String(kind)));
}

// Bool counts as a number, so true compares as 1 and false as 0 in compare_field_values.
bool is_number_variant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// Trims the name and ignores case, so " FTINTEGER " gives ftInteger; an unlisted name gives
// ftString.
TFieldType field_type_from_name(const QString &name)
{
    const QString n = name.trimmed();
    for (const TypeName &t : kTypeNames)
        if (n.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    return TFieldType::ftString;
}

// A type missing from kTypeNames, such as ftUnknown, gives "ftString".
QString field_type_name(TFieldType type)
{
    for (const TypeName &t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return QStringLiteral("ftString");
}

bool is_integer_type(TFieldType type)
{
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftWord
           || type == TFieldType::ftAutoInc;
}

bool is_float_type(TFieldType type)
{
    return type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD;
}

bool is_numeric_type(TFieldType type)
{
    return is_integer_type(type) || is_float_type(type);
}

bool is_memo_type(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo;
}

bool is_binary_type(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic || type == TFieldType::ftBytes
           || type == TFieldType::ftVarBytes || type == TFieldType::ftTypedBinary;
}

bool is_temporal_type(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

// A null text gives null. Text types keep the text as it is, empty text included. For other types
// a text that fails to parse gives null rather than an error.
QVariant field_value_from_wire(TFieldType type, int size, const QString &text)
{
    if (text.isNull())
        return {};
    if (is_text_type(type))
        return text;
    bool ok = false;
    if (is_integer_type(type)) {
        const qlonglong v = wire_integer(text, &ok);
        if (!ok)
            return {};
        // The value stays an int when it fits, otherwise a qlonglong; ftAutoInc is always a
        // qlonglong. For example, "3000000000" as ftInteger exceeds INT_MAX and stays 64-bit.
        return type == TFieldType::ftAutoInc || v > INT_MAX || v < INT_MIN ? QVariant(v) : QVariant(int(v));
    }
    // ftBCD with size 0 tries an integer first. A text such as "1.5" fails that and falls through
    // to the float branch as a double.
    if (type == TFieldType::ftBCD && size == 0) {
        const qlonglong v = wire_integer(text, &ok);
        if (ok)
            return v;
    }
    if (is_float_type(type)) {
        const double v = wire_double(text, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    switch (type) {
    case TFieldType::ftBoolean:
        // Only "1" or "true" in any case is true. Every other text, "0" and "yes" included, is
        // false, never null.
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case TFieldType::ftDate: {
        const QDate d = parse_date(text);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TFieldType::ftTime: {
        const QTime t = parse_time(text);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case TFieldType::ftDateTime: {
        const QDateTime t = parse_date_time(text);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    default:
        break;
    }
    // Binary columns travel in base64.
    return QByteArray::fromBase64(text.toLatin1());
}

// Unlike the wire reader, this raises an error on a value it cannot convert, and it accepts
// QVariants of other types as well as text.
QVariant field_value_coerce(TFieldType type, int size, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // For text types a byte array is decoded as UTF-8, and any other value takes its display text,
    // so a QDate becomes "yyyy-MM-dd".
    if (is_text_type(type)) {
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return field_value_text(value);
    }
    // A blank or all-space text is null for every non-text type, so clearing a cell in an editor
    // stores null instead of raising an error.
    if (isText && value.toString().trimmed().isEmpty())
        return {};
    const QString text = isText ? value.toString().trimmed() : QString();
    bool ok = false;
    // A text is read as an integer first, then as a whole double below 9.2e18 in magnitude, so
    // "12.0" gives 12 while "12.5" raises.
    if (is_integer_type(type) || (type == TFieldType::ftBCD && size == 0)) {
        qlonglong v = 0;
        if (isText) {
            v = text.toLongLong(&ok);
            if (!ok) {
                const double d = text.toDouble(&ok);
                if (ok && d == std::floor(d) && std::abs(d) < 9.2e18)
                    v = qlonglong(d);
                else
                    ok = false;
            }
        } else if (is_number_variant(value)) {
            // Floating values are rounded with qRound64, e.g. 2.5 gives 3. Other number variants,
            // bool among them, are converted directly.
            v = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                    ? qRound64(value.toDouble())
                    : value.toLongLong();
            ok = true;
        }
        if (!ok)
            invalid_value(value, "integer value");
        // ftBCD and ftAutoInc stay qlonglong; other integer types narrow to int when the value
        // fits.
        if (type == TFieldType::ftBCD || type == TFieldType::ftAutoInc || v > INT_MAX || v < INT_MIN)
            return v;
        return int(v);
    }
    if (is_float_type(type)) {
        double v = 0;
        // Tries the C locale first, then the current locale, so a text using the current locale's
        // decimal separator is still accepted. Infinite or NaN results are rejected below.
        if (isText) {
            v = text.toDouble(&ok);
            if (!ok)
                v = QLocale().toDouble(text, &ok);
        } else if (is_number_variant(value)) {
            v = value.toDouble();
            ok = true;
        }
        if (!ok || !std::isfinite(v))
            invalid_value(value, "floating point value");
        return v;
    }
    switch (type) {
    case TFieldType::ftBoolean:
        // Text accepts 1, true or y and 0, false or n, ignoring case. Numbers are true when
        // nonzero, and any other type raises.
        if (isText) {
            const QString t = text.toLower();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("y"))
                return true;
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("n"))
                return false;
            invalid_value(value, "boolean value");
        }
        if (is_number_variant(value))
            return value.toDouble() != 0;
        invalid_value(value, "boolean value");
    case TFieldType::ftDate: {
        // A text goes through parse_date_time, so a date-time text gives its date. A variant of
        // another type, such as a number, leaves d invalid and raises.
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (isText)
            d = parse_date_time(text).date();
        if (!d.isValid())
            invalid_value(value, "date");
        return d;
    }
    case TFieldType::ftTime: {
        // A text is read with parse_time only, so a text that holds a date as well as a time is
        // not accepted here.
        QTime t;
        if (value.typeId() == QMetaType::QTime)
            t = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime().time();
        else if (isText)
            t = parse_time(text);
        if (!t.isValid())
            invalid_value(value, "time");
        return t;
    }
    case TFieldType::ftDateTime: {
        // A QDate becomes the start of its day.
        QDateTime t;
        if (value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            t = value.toDate().startOfDay();
        else if (isText)
            t = parse_date_time(text);
        if (!t.isValid())
            invalid_value(value, "date and time");
        return t;
    }
    default:
        break;
    }
    // Binary and any remaining types keep byte arrays; other values are stored as the UTF-8 bytes
    // of QVariant::toString.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

int compare_field_values(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs)
{
    // Null and invalid sort before everything else, and two nulls are equal.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const auto three = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two numbers compare exactly as 64-bit integers unless either one is floating; then both
    // compare as doubles, so int 3 against 2.5 gives 1.
    if (is_number_variant(a) && is_number_variant(b)) {
        const bool exact = a.typeId() != QMetaType::Double && a.typeId() != QMetaType::Float
                           && b.typeId() != QMetaType::Double && b.typeId() != QMetaType::Float;
        return exact ? three(a.toLongLong(), b.toLongLong()) : three(a.toDouble(), b.toDouble());
    }
    // Dates, times, date-times and byte arrays of the same type compare natively. Anything else,
    // mixed types included (a number against a text), compares by display text.
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::QDate:
            return three(a.toDate(), b.toDate());
        case QMetaType::QTime:
            return three(a.toTime(), b.toTime());
        case QMetaType::QDateTime:
            return three(a.toDateTime(), b.toDateTime());
        case QMetaType::QByteArray:
            return three(a.toByteArray(), b.toByteArray());
        default:
            break;
        }
    }
    // The result is reduced to -1, 0 or 1. Under CaseInsensitive, "a" and "A" are tied and then
    // ordered case-sensitively, so a sort stays stable.
    int c = QString::compare(field_value_text(a), field_value_text(b), cs);
    // texts equal but for their case keep one order, the case-sensitive one
    if (c == 0 && cs == Qt::CaseInsensitive)
        c = QString::compare(field_value_text(a), field_value_text(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool field_values_equal(const QVariant &a, const QVariant &b)
{
    // Null equals only null.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    // A number against a non-number compares the trimmed texts as doubles, so int 5 equals "5.0".
    // A side whose text is not numeric makes them unequal, e.g. bool true against "true".
    if (is_number_variant(a) != is_number_variant(b)) {
        bool okA = false, okB = false;
        const double x = a.toString().trimmed().toDouble(&okA);
        const double y = b.toString().trimmed().toDouble(&okB);
        return okA && okB && x == y;
    }
    return compare_field_values(a, b) == 0;
}

// Null gives an empty string. Times drop their milliseconds, doubles keep 15 significant digits
// (0.1 gives "0.1"), and booleans give "True" or "False".
QString field_value_text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// --- TDataField ---

TDataField::TDataField(TdbOClientDataset *dataset, const QString &name, TFieldType type, int size)
    : m_dataset(dataset)
    , m_name(name)
    , m_type(type)
    , m_size(size)
{}

// The value always comes from the dataset's current row, so it changes as the dataset moves.
QVariant TDataField::value() const
{
    return m_dataset->currentValue(this);
}

QVariant TDataField::oldValue() const
{
    return m_dataset->originalValue(this);
}

bool TDataField::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString TDataField::asString() const
{
    return field_value_text(value());
}

double TDataField::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// Narrows the result of asLargeInt, so text and floating values follow its rounding.
int TDataField::asInteger() const
{
    return int(asLargeInt());
}

// Doubles are rounded, e.g. 2.5 gives 3. A text is tried as an integer, then as a rounded double,
// so " 7.6 " gives 8.
qint64 TDataField::asLargeInt() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : qRound64(v.toString().trimmed().toDouble());
    }
    return v.toLongLong();
}

// Text accepts 1, true or y, ignoring case and blanks; any other variant uses QVariant::toBool.
bool TDataField::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("y");
    }
    return v.toBool();
}

// Goes through asDateTime, so a QTime value or an unparsable text gives an invalid date.
QDate TDataField::asDate() const
{
    return asDateTime().date();
}

QDateTime TDataField::asDateTime() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString:
        return parse_date_time(v.toString());
    default:
        return {};
    }
}

// Byte arrays come back unchanged; anything else gives the UTF-8 bytes of its display text.
QByteArray TDataField::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

// Every typed setter ends here; the dataset's setFieldValue decides whether and how the value is
// stored.
void TDataField::setValue(const QVariant &value)
{
    m_dataset->setFieldValue(this, value);
}
