// Process-wide state shared by every screen. Plain globals, touched only on
// the frame-loop thread; they start from these values in every process.
#pragma once

#include <string>

#include "engine/base/math.h"

extern int Which_Level;                // 1 knee, 2 arm, 3 brain, 4 teeth
extern int Which_Character;            // patient 1..4 (1, 2 boys; 3, 4 girls)
extern bool isPlayBackground;          // music switched on
extern bool isPlaySFX;                 // sound effects switched on
extern int LanguageID;                 // language index, 13 = English
extern std::string StoryText[16];      // story sentences, filled at start-up
extern float ScalePixels;              // vertical view scale in percent
extern bool IsScaleWithAnimation;      // the next view scaling is animated
extern bool isOpenZoomView;            // the brain zoom view is open
extern bool isMainScreen;              // the main screen is in front
extern bool isMultiLanguagePopupOpen;  // the language popup is shown
extern bool isIphone5;                 // tall-screen layout (true from start-up on)
extern int I5_Height;                  // vertical layout inset (44 from start-up on)
extern int I5_Width;                   // horizontal layout inset (44 on some landscape surfaces)
extern eng::Size My_ScreenSize;        // the design canvas, 768 x 1024 from start-up on

// Puts every global back to its value before start-up (tests start each
// run from a fresh process state).
void ResetGlobals();

// The design-scale factors of the canvas idiom: x by W / (W < H ? 768 : 1024),
// y by H / (H < W ? 768 : 1024). Both are 1 on the 768 x 1024 canvas.
float DesignScaleX();
float DesignScaleY();
