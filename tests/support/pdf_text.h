#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// How pdftotext (poppler-utils) gives a printed page back: in its columns, as running text, or as one
// box per word (an HTML list of word positions).
enum class TPdfText { Layout, Raw, Boxes };

inline bool pdftotext_installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of a PDF file; empty when pdftotext is missing or cannot read it.
inline QString pdf_text(const QString &file, TPdfText mode = TPdfText::Layout)
{
    QStringList args;
    if (mode == TPdfText::Layout)
        args << QStringLiteral("-layout");
    else if (mode == TPdfText::Boxes)
        args << QStringLiteral("-bbox");
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Where the face has ligatures, "ff", "fi" and the like come back as one character (U+FB00..U+FB06);
    // the page still says what it said, so they are spelled out again.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xFB00 && c <= 0xFB06) {
            const QString plain = QString(text.at(i)).normalized(QString::NormalizationForm_KC);
            text.replace(i, 1, plain);
            i += plain.size() - 1;
        }
    }
    return text;
}
