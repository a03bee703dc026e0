// Localized text: texts the player reads are looked up by their English
// wording in the translation table "MultiLanguage.plist", and the language
// index is kept in `LanguageID`.
#pragma once

#include <string>

// Index of a two-letter device language code in the game's language list
// ("en" 13, "fr" 19, "zh" 54); an unknown code gives 13 (English).
int LanguageIndexForCode(const std::string& code);

// The text to show for an English key. Restores the player's stored
// language choice into `LanguageID` first. Takes entry 13 of the key's
// array; a missing key or a too short array gives "".
std::string VeskMultiLanguageString(const std::string& key);
