/*
 * Hashes and checks passwords with libsodium's crypto_pwhash_str, whose output string carries its
 * own salt and cost; both directions apply the same normalisation first.
 */
#include "dataaccess/routines/password_encoder.h"

#include "dataaccess/routines/app_error.h"

#include <sodium.h>

namespace {

void ensure_sodium()
{
    // Initialised once on first use; a failure is remembered and raises on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        raise_error(QStringLiteral("Password library could not be initialised"));
}

} // namespace

QByteArray normalised_password(const QString &password)
{
    // Trimmed and upper-cased, so passwords ignore case: " abc " and "ABC" hash alike.
    return password.trimmed().toUpper().toUtf8();
}

QString encode_password(const QString &password)
{
    ensure_sodium();
    const QByteArray plain = normalised_password(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        raise_error(QStringLiteral("Password could not be encoded"));
    return QString::fromLatin1(out);
}

bool verify_password(const QString &password, const QString &stored)
{
    ensure_sodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    // Empty or overlong stored text is refused before libsodium sees it; crypto_pwhash_STRBYTES
    // counts the terminating zero, so a full-size string cannot fit.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray plain = normalised_password(password);
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}
