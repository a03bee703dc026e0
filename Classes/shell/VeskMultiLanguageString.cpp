#include "shell/VeskMultiLanguageString.h"

#include <array>

#include "engine/base/plist.h"
#include "engine/services/services.h"
#include "shell/Globals.h"

namespace {

constexpr std::array<const char*, 55> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

// The entry every lookup shows in this build.
constexpr size_t kShownEntry = 13;

}  // namespace

int LanguageIndexForCode(const std::string& code) {
  for (size_t i = 0; i < kLanguageCodes.size(); ++i)
    if (code == kLanguageCodes[i]) return static_cast<int>(i);
  return 13;
}

std::string VeskMultiLanguageString(const std::string& key) {
  if (eng::store().getBool("IsLocalAppLanguage"))
    LanguageID = eng::store().getInt("MyMultiLanguageID");
  eng::PlistValue table;
  if (!eng::loadPlistFile("MultiLanguage.plist", table)) return "";
  const eng::PlistValue* entries = table.find(key);
  if (!entries || entries->type != eng::PlistValue::Type::Array ||
      entries->array.size() <= kShownEntry)
    return "";
  return entries->array[kShownEntry].string;
}
