/*
 * Calendar helpers built on QDate: month boundaries derived from the month's first day, a business
 * month running from the 21st to the 20th, fiscal periods mapped to calendar months, and keyword
 * defaults for reports. It also formats numbers and dates as text, and translates a system date
 * format string into Qt's format syntax.
 */
#include "dataaccess/routines/date_routines.h"

#include "dataaccess/routines/rvglobal.h"

QDate month_start(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate month_end(const QDate &date)
{
    // Goes through the 1st because addMonths(1) from the 1st is never clamped: 31 Jan 2024 gives 1
    // Jan, then 1 Feb, then 31 Jan.
    return month_start(date).addMonths(1).addDays(-1);
}

QDate prev_month_end(const QDate &date)
{
    return month_start(date).addDays(-1);
}

QDate next_month_end(const QDate &date)
{
    // Two months past the 1st, less a day: 15 Feb 2024 gives 1 Apr, so 31 Mar.
    return month_start(date).addMonths(2).addDays(-1);
}

QDate add_months(int months, const QDate &date)
{
    // QDate::addMonths already clamps a missing day to the month's last day.
    return date.addMonths(months);
}

QDate fiscal_month_range(int year, int month, QDate &end_date)
{
    if (month < 1 || month > 12) {
        end_date = QDate(1980, 1, 1);
        return end_date;
    }
    // For year 2024 and month 3 the range is 21 Feb 2024 to 20 Mar 2024. For month 1,
    // addMonths(-1) crosses into the year before, giving 21 Dec 2023.
    end_date = QDate(year, month, 20);
    return QDate(year, month, 21).addMonths(-1);
}

void fiscal_period_to_month(int fiscal_year, int period, int &year, int &month)
{
    // With CompFiscalMon 4, period 10 gives month 13, which wraps to month 1 of fiscal_year + 1.
    // Period 9 stays at month 12 of the same year.
    month = period + rvglobal1().CompFiscalMon() - 1;
    if (month > 12) {
        month -= 12;
        year = fiscal_year + 1;
    } else {
        year = fiscal_year;
    }
}

QVariant expand_date_keyword(const QString &keyword, const QDate &base_date)
{
    // An empty keyword returns an empty QString instead of passing through as itself.
    if (keyword.isEmpty())
        return QString();
    const QDate d = base_date;
    if (keyword == QLatin1String("BEGCURMONDATE"))
        return month_start(d);
    if (keyword == QLatin1String("BEGNEXTMONDATE"))
        return month_start(d).addMonths(1);
    if (keyword == QLatin1String("BEGPREVMONDATE"))
        return month_start(d).addMonths(-1);
    if (keyword == QLatin1String("CURDATE"))
        return d;
    if (keyword == QLatin1String("CURMON"))
        return d.month();
    if (keyword == QLatin1String("CURYEAR"))
        return d.year();
    if (keyword == QLatin1String("ENDCURMONDATE"))
        return month_end(d);
    if (keyword == QLatin1String("ENDNEXTMONDATE"))
        return next_month_end(d);
    if (keyword == QLatin1String("ENDPREVMONDATE"))
        return prev_month_end(d);
    if (keyword == QLatin1String("NEXTDATE"))
        return d.addDays(1);
    if (keyword == QLatin1String("NEXTMON"))
        return add_months(1, d).month();
    if (keyword == QLatin1String("NEXTMONDATE"))
        return add_months(1, d);
    if (keyword == QLatin1String("NEXTYEAR"))
        return d.year() + 1;
    if (keyword == QLatin1String("PREVDATE"))
        return d.addDays(-1);
    if (keyword == QLatin1String("PREVMONDATE"))
        return add_months(-1, d);
    if (keyword == QLatin1String("PREV2MONDATE"))
        return add_months(-2, d);
    if (keyword == QLatin1String("PREVMON"))
        return add_months(-1, d).month();
    if (keyword == QLatin1String("PREVYEAR"))
        return d.year() - 1;
    if (keyword == QLatin1String("SELECT"))
        return true;
    if (keyword == QLatin1String("UNSELECT"))
        return false;
    // Matching is exact and case sensitive, so "curdate" comes back as the text "curdate".
    return keyword;
}

QString int_to_str_width(int value, int width)
{
    // A positive field width right-aligns the number with blanks: value 5 and width 3 give "  5".
    return QStringLiteral("%1").arg(value, width);
}

QString blanks_to_zeros(const QString &text)
{
    QString result = text;
    // The loop stops at the first non-blank character: "  5 " becomes "005 ", keeping its trailing
    // blank.
    for (qsizetype i = 0; i < result.size() && result.at(i) == QLatin1Char(' '); ++i)
        result[i] = QLatin1Char('0');
    return result;
}

QString chinese_date_text(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QByteArray trad_chinese_date_text(const QDate &date)
{
    // 年, 月 and 日 in Big5.
    QByteArray text = QByteArray::number(date.year()) + "\xA6\x7E";
    text += QByteArray::number(date.month()) + "\xA4\xEB";
    text += QByteArray::number(date.day()) + "\xA4\xE9";
    return text;
}

QString english_date_text(const QDate &date)
{
    return QString::number(date.day()) + ordinal_suffix(date.day()) + QLatin1Char(' ')
           + month_name(date.month()) + QLatin1Char(' ') + QString::number(date.year());
}

QString month_name(int month)
{
    static const char *const names[] = {"January",   "February", "March",    "April",
                                        "May",       "Jun",      "July",     "August",
                                        "September", "October",  "November", "December"};
    if (month < 1 || month > 12)
        return QStringLiteral("ZZZ");
    return QString::fromLatin1(names[month - 1]);
}

QString ordinal_suffix(int number)
{
    // The test on number itself means 21 gives "st" and 11 gives "th". Only the exact values 11,
    // 12 and 13 take the exception.
    switch (number % 10) {
    case 1:
        return number == 11 ? QStringLiteral("th") : QStringLiteral("st");
    case 2:
        return number == 12 ? QStringLiteral("th") : QStringLiteral("nd");
    case 3:
        return number == 13 ? QStringLiteral("th") : QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

QString right_chars(const QString &text, int count)
{
    // A zero or negative count gives an empty string. A count above the text's length gives the
    // whole text.
    return count <= 0 ? QString() : text.right(count);
}

// Walks the format as runs of one letter, case ignored. For example, "dd/mm/yyyy hh:nn" becomes
// "dd'/'MM'/'yyyy' 'hh':'mm", with each separator collected as a quoted literal.
QString qt_date_format(const QString &system_format)
{
    // Walk the format in runs of one letter; text between quotes and other characters are literals.
    QString out;
    QString literal;
    auto flush_literal = [&] {
        if (literal.isEmpty())
            return;
        QString q = literal;
        // Inside a Qt literal a single quote is written twice.
        q.replace(QLatin1Char('\''), QLatin1String("''"));
        out += QLatin1Char('\'') + q + QLatin1Char('\'');
        literal.clear();
    };
    bool after_hour = false;
    const QString f = system_format;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype end = f.indexOf(c, i + 1);
            literal += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            flush_literal();
            out += QLatin1String("AP");
            i += 5;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype n = 1;
        while (i + n < f.size() && f.at(i + n).toLower() == lc)
            ++n;
        QString piece;
        switch (lc.unicode()) {
        case 'y':
            // A run of one or two y's gives a two-digit year; three or more give four digits.
            piece = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'm':
            // Outside that case a run of m's is the month, capped at four letters ("MMMM", the
            // full name).
            if (after_hour && n <= 2)
                piece = QString(n, QLatin1Char('m'));
            else
                piece = QString(qMin<qsizetype>(n, 4), QLatin1Char('M'));
            break;
        case 'd':
            piece = QString(qMin<qsizetype>(n, 4), QLatin1Char('d'));
            break;
        case 'h':
            piece = QString(qMin<qsizetype>(n, 2), QLatin1Char('h'));
            break;
        case 'n':
            piece = QString(qMin<qsizetype>(n, 2), QLatin1Char('m'));
            break;
        case 's':
            piece = QString(qMin<qsizetype>(n, 2), QLatin1Char('s'));
            break;
        case 'z':
            piece = QStringLiteral("zzz");
            break;
        default:
            break;
        }
        if (piece.isEmpty()) {
            // Letters with no mapping, such as a "T", are kept as literal text.
            literal += f.mid(i, n);
        } else {
            flush_literal();
            out += piece;
            // An "m" run right after an hour (separators aside) means minutes.
            after_hour = lc == QLatin1Char('h');
        }
        i += n;
    }
    flush_literal();
    return out;
}
