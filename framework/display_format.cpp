/*
 * Formats doubles with spreadsheet-like patterns. format_float picks a section by the value's sign
 * and hands the absolute value to format_section. format_section splits the section into literal
 * prefix, placeholder body and literal suffix. It then rounds to the most decimals the body
 * allows, trims optional zeros, and adds padding and separators.
 */
#include "framework/display_format.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

QString format_section(const QString &section, double value)
{
    const auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')
               || c == QLatin1Char('.');
    };
    // The prefix ends at the first placeholder and the suffix starts after the last one; a section
    // with no placeholders becomes all prefix with an empty body.
    int first = 0;
    while (first < section.size() && !isPlaceholder(section.at(first)))
        ++first;
    int last = int(section.size()) - 1;
    while (last >= first && !isPlaceholder(section.at(last)))
        --last;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);

    const bool thousands = body.contains(QLatin1Char(','));
    const int point = int(body.indexOf(QLatin1Char('.')));
    const QString intPart = point >= 0 ? body.left(point) : body;
    const QString decPart = point >= 0 ? body.mid(point + 1) : QString();
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    // ',0.00##' with 3.14159 gives maxDec 4 and digits '3.1416'; trailing zeros are trimmed only
    // down to minDec decimals.
    QString digits = QString::number(value, 'f', maxDec);
    QString intDigits = digits;
    QString decDigits;
    if (maxDec > 0) {
        const int dot = int(digits.indexOf(QLatin1Char('.')));
        intDigits = digits.left(dot);
        decDigits = digits.mid(dot + 1);
        while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0')))
            decDigits.chop(1);
    }
    // With no '0' before the point, a value under one loses its leading zero: '#.00' with 0.5
    // gives '.50'.
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (thousands) {
        // Separators go every three digits counted from the right: '#,##0.00' with 1234.5 gives
        // '1,234.50'.
        for (int pos = int(intDigits.size()) - 3; pos > 0; pos -= 3)
            intDigits.insert(pos, QLatin1Char(','));
    }
    QString result = prefix + intDigits;
    if (!decDigits.isEmpty())
        result += QLatin1Char('.') + decDigits;
    return result + suffix;
}

} // namespace

QString format_float(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    const QStringList sections = pattern.split(QLatin1Char(';'));
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return format_section(sections.at(1), std::fabs(value));
    const QString text = format_section(sections.at(0), std::fabs(value));
    // A value that rounds to zero shows no sign.
    const bool shownNonZero = text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // -0.001 with pattern '0.00' gives '0.00' with no minus sign.
    return value < 0 && shownNonZero ? QLatin1Char('-') + text : text;
}
