#pragma once

#include <QString>

// The rules of user maintenance that need no window.

// What a save writes into USERPASSWORD: the salted hash of the typed password, or an empty text when
// nothing was typed and the stored hash stays as it is. The stored value is never shown, so an empty
// edit means "unchanged". A new user (insert or copy) must be given a password: raises
// "Password cannot be blank!" without one.
QString password_to_store(const QString &typed, bool newUser);
