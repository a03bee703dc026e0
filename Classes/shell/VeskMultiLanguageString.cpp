/*
 * Looks up displayed text by key and maps language codes to list positions. A lookup first
 * refreshes `LanguageID` from the store, then gets the cached table and takes one fixed entry of
 * the key's array, so `LanguageID` has no say in which text comes back. A missing file, bad table,
 * unknown key or short array is logged and gives an empty string. The cache is unlocked static
 * state shared by all lookups.
 */
#include "shell/VeskMultiLanguageString.h"

#include <array>
#include <string>

#include "engine/base/file_stamp.h"
#include "engine/base/log.h"
#include "engine/base/plist.h"
#include "engine/core/texture.h"
#include "engine/services/services.h"
#include "shell/Globals.h"

namespace {

// Position is the index returned to callers, so inserting a code shifts every later one.
constexpr std::array<const char*, 55> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

// The entry every lookup shows in this build.
constexpr size_t kShownEntry = 13;

// The translation table, parsed again only when the file's bytes change:
// a screen looks up many strings, and the table is large. While the file
// shows the same size and time it is not even read again.
const eng::PlistValue* TranslationTable() {
  static std::string parsedFrom;
  static eng::PlistValue table;
  static bool parsed = false;
  static eng::FileStamp readAs;
  static const std::string kFile = "MultiLanguage.plist";
  std::string bytes, why;
  // Problems are remembered by the file's place in the pack.
  const std::string path = eng::TextureCache::instance().fullPath(kFile);
  const eng::FileStamp now = eng::FileStamp::of(path);
  // After a failure `parsed` is false, so the next lookup reads the file again even if its stamp
  // is unchanged.
  if (parsed && readAs.stillMatches(now)) return &table;
  readAs = now;
  if (!eng::readAssetFile(kFile, bytes)) {
    parsed = false;
    parsedFrom.clear();
    eng::logFileProblem(path, kFile + ": cannot read it, texts show empty");
    return nullptr;
  }
  // A new stamp over identical bytes keeps the table already parsed.
  if (!parsed || bytes != parsedFrom) {
    parsed = eng::parsePlist(bytes, table, &why);
    if (parsed && table.type != eng::PlistValue::Type::Dict) {
      parsed = false;
      why = "the top level is not a dictionary";
    }
    // The move empties `bytes`, so nothing below may read it.
    parsedFrom = parsed ? std::move(bytes) : std::string();
    if (parsed)
      eng::fileIsFine(path);
    else
      eng::logFileProblem(path, kFile + ": " + why + ", texts show empty");
  }
  return parsed ? &table : nullptr;
}

}  // namespace

int LanguageIndexForCode(const std::string& code) {
  for (size_t i = 0; i < kLanguageCodes.size(); ++i)
    if (code == kLanguageCodes[i]) return static_cast<int>(i);
  return 13;
}

std::string VeskMultiLanguageString(const std::string& key) {
  // Without the stored flag, `LanguageID` keeps its current value.
  if (eng::store().getBool("IsLocalAppLanguage"))
    LanguageID = eng::store().getInt("MyMultiLanguageID");
  const eng::PlistValue* table = TranslationTable();
  if (!table) return "";
  const eng::PlistValue* entries = table->find(key);
  const std::string path = eng::TextureCache::instance().fullPath("MultiLanguage.plist");
  if (!entries) {
    // The key is part of the problem's name, so each key is tracked apart from the file and from
    // other keys.
    eng::logFileProblem(path + "#" + key,
                        "MultiLanguage.plist: text key \"" + key + "\" not found; it shows empty");
    return "";
  }
  // Reading entry 13 needs at least 14 elements; an array of 13 is refused here.
  if (entries->type != eng::PlistValue::Type::Array || entries->array.size() <= kShownEntry) {
    const size_t n = entries->type == eng::PlistValue::Type::Array ? entries->array.size() : 0;
    eng::logFileProblem(path + "#" + key,
                        "MultiLanguage.plist: text key \"" + key + "\" has " + std::to_string(n) +
                            " of its 55 languages, not entry " + std::to_string(kShownEntry + 1) +
                            " (English); it shows empty");
    return "";
  }
  eng::fileIsFine(path + "#" + key);
  return entries->array[kShownEntry].string;
}
