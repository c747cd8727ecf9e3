#pragma once

#include <QString>

// The rules of user maintenance that need no window.

// What a save writes into USERPASSWORD: the salted hash of the typed password, or an empty text when
// nothing was typed and the stored hash stays as it is. The stored value is never shown, so an empty
// edit means "unchanged". A new user (insert or copy) must be given a password: raises
// "Password cannot be blank!" without one.
QString password_to_store(const QString &typed, bool newUser);

// A refusal of the database's guards of users and messages in a language ("E" English, any other code
// the database's own Chinese): the guard's sentence with its users, ids and levels, as the user and
// message screens show it. Any other text comes back as it is.
QString user_refusal_in_language(const QString &sentence, const QString &languageCode);

// Whether a request's refusal is one of the database's guards of users, rights and messages (their
// sentences begin "没有权限: "), rather than a request that failed for another reason.
bool is_user_guard_refusal(const QString &message);
