/*
 * Normalises typed trustee case numbers and splits them into a number and a year.
 * parse_court_number removes the court's leading letters and then parses the rest as a case
 * number.
 */
#include "trustee/case_number_rules.h"

#include <QRegularExpression>

QString normalized_case_no(const QString &typed)
{
    static const QRegularExpression blanksAroundSlash(QStringLiteral("\\s*/\\s*"));
    QString text = typed.trimmed().toUpper();
    // Example: " 12 / 2024 " is trimmed and then becomes "12/2024".
    text.replace(blanksAroundSlash, QStringLiteral("/"));
    return text;
}

TCaseNumber parse_case_number(const QString &typed)
{
    TCaseNumber out;
    out.Text = normalized_case_no(typed);
    const qsizetype slash = out.Text.indexOf(QLatin1Char('/'));
    // With no slash, or a slash in first place, Valid stays false and Number and Year stay 0.
    if (slash <= 0)
        return out;
    bool ok = false;
    const QString head = out.Text.left(slash);
    // digits only: "+12" or "1 2" is not a case number
    for (const QChar c : head)
        if (!c.isDigit())
            return out;
    const int number = head.toInt(&ok);
    if (!ok)
        return out;
    out.Number = number;
    out.Valid = true;
    const QString tail = out.Text.mid(slash + 1);
    qsizetype digits = 0;
    // "12/2024A" gives Year 2024, while "12/A" gives Year 0 and is still valid.
    while (digits < tail.size() && tail.at(digits).isDigit())
        ++digits;
    if (digits > 0)
        out.Year = tail.left(digits).toInt();
    return out;
}

TCaseNumber parse_court_number(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("^\\s*[A-Za-z]+\\s*"));
    QString digits = text;
    // Only letters at the start, with the blanks around them, are removed.
    digits.remove(letters);
    return parse_case_number(digits);
}
