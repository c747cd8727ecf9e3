#pragma once

#include <QByteArray>
#include <QString>

// Legacy code pages (GBK for old spreadsheet files, Big5 for the traditional Chinese letter texts),
// converted through glibc's iconv so the program carries no tables of its own.

// The text in the code page; a character the code page cannot hold becomes '?', as the Windows
// conversion does. An unknown code page gives the Latin-1 bytes.
QByteArray to_code_page(const QString &text, const char *codePage);
// The bytes read in the code page; a byte sequence that is not valid there becomes U+FFFD.
QString from_code_page(const QByteArray &bytes, const char *codePage);
