// The game's calls into the host application. Each forwards, by its host
// method name, to the installed host bridge; with none installed the call is
// skipped silently.
#pragma once

class demoClass {
 public:
  // "showMore": the host shows its more-apps button.
  static void VESKPromotion_ShowMoreButton();
  // "hideMore": the host hides it.
  static void VESKPromotion_HideMoreButton();
  // "mainScreenTrue" / "mainScreenFalse": whether the main screen is in front.
  static void VESKPromotion_ShowHomeScreenPopup(bool isMainScreen);
  // "call_multilang" with the decimal text of the language index.
  static void My_LanguageCodeIs(int languageId);
  // "SaveImageAndroidJNI" with "Image_Save.png".
  static void Open_Share_Sheet();
  // "getInstance" (main-screen back key); the result is ignored.
  static void getInstance();
};
