// Calls into the host and the host's callbacks.
#include <optional>

#include "platform/HostBridge.h"
#include "platform/HostCallbacks.h"
#include "platform/demoClass.h"
#include "toolkit_support.h"

namespace {

using mmtest::ToolkitTest;

// Checks both directions of the host bridge: calls going out through demoClass and reports coming
// in as callbacks. Outgoing calls reach whichever bridge setHostBridge installed last;
// RecordingBridge appends each one to a vector held by the test, so order and arguments can be
// compared as a whole. Incoming reports are judged by the globals and log lines they leave behind.
struct Call {
  std::string method;
  std::optional<std::string> arg;
  bool operator==(const Call&) const = default;
};

class RecordingBridge : public HostBridge {
 public:
  explicit RecordingBridge(std::vector<Call>* out) : out_(out) {}
  void invoke(const std::string& method, const std::optional<std::string>& arg) override {
    out_->push_back({method, arg});
  }

 private:
  std::vector<Call>* out_;
};

class PlatformBridgeTest : public ToolkitTest {
 protected:
  // The bridge holds a pointer to a vector local to the test body, which is gone by now, so it is
  // removed before the base teardown runs.
  void TearDown() override {
    setHostBridge(nullptr);
    ToolkitTest::TearDown();
  }
};

TEST_F(PlatformBridgeTest, EachCallReachesItsHostMethod) {
  std::vector<Call> calls;
  setHostBridge(std::make_unique<RecordingBridge>(&calls));
  demoClass::VESKPromotion_ShowMoreButton();
  demoClass::VESKPromotion_HideMoreButton();
  demoClass::VESKPromotion_ShowHomeScreenPopup(true);
  demoClass::VESKPromotion_ShowHomeScreenPopup(false);
  demoClass::My_LanguageCodeIs(13);
  demoClass::Open_Share_Sheet();
  demoClass::getInstance();
  // Order counts in this comparison, and nullopt differs from an empty string. The number 13
  // arrives as the text "13".
  const std::vector<Call> want = {
      {"showMore", std::nullopt},       {"hideMore", std::nullopt},
      {"mainScreenTrue", std::nullopt}, {"mainScreenFalse", std::nullopt},
      {"call_multilang", "13"},         {"SaveImageAndroidJNI", "Image_Save.png"},
      {"getInstance", std::nullopt},
  };
  EXPECT_EQ(calls, want);
}

TEST_F(PlatformBridgeTest, WithoutABridgeCallsAreSkipped) {
  setHostBridge(nullptr);
  demoClass::VESKPromotion_ShowMoreButton();
  demoClass::My_LanguageCodeIs(4);
  EXPECT_EQ(getHostBridge(), nullptr);
}

TEST_F(PlatformBridgeTest, ViewScaleReportSetsPixelsAndRaisesTheFlag) {
  struct Case {
    const char* text;
    float pixels;
    const char* log;
  };
  // The stored pixels are the reported number plus one: "-21" gives -20 and "0" gives 1.
  for (const Case& c : {Case{"-21", -20, "-21 View Scale"}, Case{"99", 100, "99 View Scale"},
                        Case{"0", 1, "0 View Scale"}}) {
    // Cleared per case, so a flag or log line from the previous report cannot satisfy the checks.
    IsScaleWithAnimation = false;
    logs.clear();
    ScaleMyView(c.text);
    EXPECT_FLOAT_EQ(ScalePixels, c.pixels) << c.text;
    EXPECT_TRUE(IsScaleWithAnimation) << c.text;
    EXPECT_EQ(countLogs(c.log), 1u) << c.text;
  }
}

TEST_F(PlatformBridgeTest, ShareCallbackOnlyLogs) {
  float before = ScalePixels;
  saveShareCallback();
  EXPECT_EQ(countLogs("Sharing Done"), 1u);
  EXPECT_EQ(ScalePixels, before);
}

}  // namespace
