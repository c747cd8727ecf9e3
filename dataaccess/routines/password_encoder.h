#pragma once

#include <QString>

// User passwords are kept only as salted one-way hashes (libsodium crypto_pwhash_str, argon2id) in
// RV_USR.USERPASSWORD. Blanks around the password do not count and letters are compared without regard
// to case: the password is trimmed and put in capitals before hashing and verifying.

// The bytes that are hashed and verified for a typed password: trimmed, in capitals, UTF-8.
QByteArray normalised_password(const QString &password);

// A new hash of the password; every call gives a different text (new salt). Raises when the hash cannot
// be computed (out of memory).
QString encode_password(const QString &password);

// True when the password matches the stored hash; false for any other stored text.
bool verify_password(const QString &password, const QString &stored);
