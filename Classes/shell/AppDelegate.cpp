#include "shell/AppDelegate.h"

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/services/services.h"
#include "platform/demoClass.h"
#include "shell/Globals.h"
#include "shell/SplashScreen.h"
#include "shell/VeskMultiLanguageString.h"
#include "toolkit/SkeletonCache.h"

std::unique_ptr<eng::Application> eng::createApplication() {
  return std::make_unique<AppDelegate>();
}

int HorizontalInsetFor(float w, float h) {
  if (w <= h) return 0;
  const float wide[4][2] = {{568, 320}, {1136, 640}, {1334, 750}, {2208, 1242}};
  for (const auto& size : wide)
    if (w == size[0] && h == size[1]) return 44;
  return 0;
}

void FillStoryText() {
  static const char* const kSentences[16] = {
      "He struck the chair and his knee cracked!",
      "He struck the bench and his knee cracked!",
      "She struck the table and her knee cracked!",
      "She stepped on the box and her knee cracked!",
      "He fell from the broken swing and got his arm injured.",
      "He fell from the merry go round and got his arm injured.",
      "She slipped in the garden and her arm got injured.",
      "She slipped in the school and her arm got injured.",
      "He fell into the open man hole while skating and got his head injured.",
      "He fell into the open man hole while running and got his head injured.",
      "She fell into the open man hole while walking and got her head injured.",
      "She fell into the open man hole while running and got injury on her head.",
      "While eating from the tiffin, germs came out...! Go to the dentist...",
      "While eating food, germs came out...! he needs a dentist...",
      "She is eating chocolate, germs came out...! go to a dentist...",
      "While eating food, germs came out...! she needs a dentist...",
  };
  for (int i = 0; i < 16; ++i) StoryText[i] = kSentences[i];
}

bool AppDelegate::applicationDidFinishLaunching() {
  eng::Director& director = eng::Director::instance();

  // The surface and the design canvas (exact fit).
  eng::Size frame = director.getFrameSize();
  I5_Width = HorizontalInsetFor(frame.width, frame.height);
  My_ScreenSize = eng::Size(768, 1024);
  director.setDesignResolutionSize(My_ScreenSize);

  // Only this run's table decides what the skeleton cache holds.
  ResetSkeletonCacheBookkeeping();

  // Music starts at full volume.
  eng::audio().playMusic("LEVEL SCREEN MUSIC.mp3", true);
  eng::audio().setMusicVolume(1.0f);

  // Language: the player's choice, else the device's.
  if (eng::store().getBool("IsLocalAppLanguage"))
    LanguageID = eng::store().getInt("MyMultiLanguageID");
  else
    LanguageID = LanguageIndexForCode(eng::host::deviceLanguage());
  demoClass::My_LanguageCodeIs(13);

  // Story sentences, 60 frames a second without stats, and the tall-screen layout.
  FillStoryText();
  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60.0);
  isIphone5 = true;
  I5_Height = 44;

  // The game opens on the splash screen.
  director.runWithScene(SplashScreen::scene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  eng::Director::instance().stopAnimation();
  eng::audio().pauseAllEffects();
  // The music keeps playing, silently.
  eng::audio().setMusicVolume(0.0f);
  eng::audio().setEffectsVolume(0.0f);
}

void AppDelegate::applicationWillEnterForeground() {
  eng::Director::instance().startAnimation();
  if (isPlayBackground) eng::audio().setMusicVolume(1.0f);
  if (isPlaySFX) {
    eng::audio().resumeAllEffects();
    eng::audio().setEffectsVolume(1.0f);
  }
}

void AppDelegate::applicationSurfaceRecreated() {
  // The runtime's drivers re-upload what they drew with; the game goes on
  // unchanged. Screens listening for the return are told.
  eng::trace::emit("notification", {{"name", "event_come_to_foreground"}});
}
