// The harness: finding nodes by image, touches through view pixels,
// background and foreground, the trace, and running it more than once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/drivers/headless/headless_driver.h"
#include "engine/services/services.h"
#include "host/runner/script.h"
#include "platform/AnalyticsSettings.h"
#include "runner_fixture.h"
#include "services/sqlite_sync_watch.h"

namespace mm {
namespace {

using mm::testing::RecordingLayer;
using mm::testing::sprite;

// A layer with a known set of sprites:
//   "a.png"          at (100, 100)
//   "Tool Box.png"   at (200, 200), z -1  -> drawn first: #0
//   "Tool Box.png"   at (300, 400), z  1  -> #1 (with a child of the same image)
//   "Tool Box.png"   hidden                -> never found
//   "Tool Box.png"   under a hidden parent -> never found
//   "Tool Box.png"   at (500, 600), z  2, inside a scaled parent -> #2
class PointScene : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<Harness>(mm::testing::quietOptions());
    h->launch();
    layer = RecordingLayer::create();
    a = sprite("a.png", {100, 100});
    layer->addChild(a);
    auto box1 = sprite("Tool Box.png", {300, 400});
    // Its own sprite of the same image (as a button has) is not another box.
    box1->addChild(sprite("Tool Box.png", {20, 10}));
    box1->addChild(sprite("b.png", {0, 0}));
    layer->addChild(box1, 1);
    layer->addChild(sprite("Tool Box.png", {200, 200}), -1);
    auto hidden = sprite("Tool Box.png", {50, 50});
    hidden->setVisible(false);
    layer->addChild(hidden, 0);
    auto hiddenParent = eng::Node::create();
    hiddenParent->setVisible(false);
    hiddenParent->addChild(sprite("Tool Box.png", {60, 60}));
    layer->addChild(hiddenParent, 0);
    auto group = eng::Node::create();
    group->setPosition(400, 500);
    group->setScale(2);
    group->addChild(sprite("Tool Box.png", {50, 50}));  // canvas (500, 600)
    layer->addChild(group, 2);
    mm::testing::showLayer(*h, layer);
  }
  std::unique_ptr<Harness> h;
  std::shared_ptr<RecordingLayer> layer;
  std::shared_ptr<eng::Sprite> a;
};

TEST_F(PointScene, ImageIndexAndOffsetResolveInDrawingOrder) {
  struct Case {
    const char* image;
    int k;
    eng::Vec2 offset;
    std::optional<eng::Vec2> expected;
  };
  const Case cases[] = {
      {"a.png", 0, {}, eng::Vec2(100, 100)},
      {"a.png", 0, {5, -7}, eng::Vec2(105, 93)},
      {"Tool Box.png", 0, {}, eng::Vec2(200, 200)},
      {"Tool Box.png", 1, {}, eng::Vec2(300, 400)},
      {"Tool Box.png", 2, {1, 1}, eng::Vec2(501, 601)},
      {"Tool Box.png", 3, {}, std::nullopt},
      {"a.png", 1, {}, std::nullopt},
      {"b.png", 0, {}, eng::Vec2(280, 390)},
      {"nope.png", 0, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.image) + "#" + std::to_string(c.k));
    auto p = h->pointOf(c.image, c.k, c.offset);
    ASSERT_EQ(p.has_value(), c.expected.has_value());
    if (p) {
      EXPECT_NEAR(p->x, c.expected->x, 0.01);
      EXPECT_NEAR(p->y, c.expected->y, 0.01);
    }
  }
}

TEST_F(PointScene, ScriptTouchesLandOnTheNamedNode) {
  Script s;
  std::string error;
  ASSERT_TRUE(
      parseScript("tap @Tool Box.png#1+4,-2\n"
                  "drag @a.png \"@Tool Box.png#2\" 4 0.2\n",
                  "play.txt", s, error))
      << error;
  ASSERT_TRUE(runScript(s, *h, error)) << error;
  ASSERT_GE(layer->touches.size(), 2u);
  EXPECT_EQ(layer->touches[0].phase, 'b');
  EXPECT_NEAR(layer->touches[0].canvas.x, 304, 0.01);
  EXPECT_NEAR(layer->touches[0].canvas.y, 398, 0.01);
  // The drag: down at a.png, 4 moves ending at the third box, up there.
  ASSERT_EQ(layer->touches.size(), 2u + 1 + 4 + 1);
  const auto& down = layer->touches[2];
  EXPECT_EQ(down.phase, 'b');
  EXPECT_NEAR(down.canvas.x, 100, 0.01);
  const auto& lastMove = layer->touches[6];
  EXPECT_EQ(lastMove.phase, 'm');
  EXPECT_NEAR(lastMove.canvas.x, 500, 0.01);
  EXPECT_NEAR(lastMove.canvas.y, 600, 0.01);
  EXPECT_EQ(layer->touches[7].phase, 'e');
}

TEST_F(PointScene, UnknownImageIsAnErrorAtItsLine) {
  Script s;
  std::string error;
  ASSERT_TRUE(parseScript("wait 0.1\n# next\ntap @nope.png\ntap 1 1\n", "play.txt", s, error));
  EXPECT_FALSE(runScript(s, *h, error));
  EXPECT_EQ(error, "play.txt:3: no visible node shows \"nope.png\"");
  // It stopped there: the tap on line 4 never happened.
  EXPECT_TRUE(layer->touches.empty());
}

TEST_F(PointScene, HiddenNodesAndIndexesPastTheEndAreErrors) {
  a->setVisible(false);
  Script s;
  std::string error;
  ASSERT_TRUE(parseScript("tap @a.png\n", "p", s, error));
  EXPECT_FALSE(runScript(s, *h, error));
  EXPECT_EQ(error, "p:1: no visible node shows \"a.png\"");
  ASSERT_TRUE(parseScript("tap @Tool Box.png#3\n", "p", s, error));
  EXPECT_FALSE(runScript(s, *h, error));
  EXPECT_EQ(error, "p:1: no visible node shows \"Tool Box.png\" (index 3)");
}

TEST_F(PointScene, DumpWritesTheTreeWithCanvasBoxes) {
  h->dump();
  auto trees = h->events("tree");
  ASSERT_EQ(trees.size(), 1u);
  const auto& root = trees[0]["root"];
  EXPECT_EQ(root["type"], "Scene");
  const auto& l = root["children"][0];
  EXPECT_EQ(l["type"], "RecordingLayer");
  // Children in drawing order: the z -1 box comes first.
  const auto& first = l["children"][0];
  EXPECT_EQ(first["image"], "Tool Box.png");
  EXPECT_EQ(first["z"], -1);
  EXPECT_EQ(first["box"], nlohmann::json({180, 190, 40, 20}));
  // The scaled group's sprite: box in canvas space, 80 x 40.
  const auto& group = l["children"].back();
  EXPECT_EQ(group["sx"], 2);
  EXPECT_EQ(group["children"][0]["box"], nlohmann::json({460, 580, 80, 40}));
  // Its transform carries its picture's corners onto that box: content
  // (0, 0) to the box's bottom-left, (40, 20) to its top-right.
  const auto& inner = group["children"][0];
  EXPECT_EQ(inner["size"], nlohmann::json({40, 20}));
  EXPECT_EQ(inner["rect"], nlohmann::json({0, 0, 40, 20}));
  EXPECT_EQ(inner["flip"], nlohmann::json({false, false}));
  const auto& w = inner["world"];
  auto at = [&](double u, double v) {
    return std::pair<double, double>{
        w[0].get<double>() * u + w[2].get<double>() * v + w[4].get<double>(),
        w[1].get<double>() * u + w[3].get<double>() * v + w[5].get<double>()};
  };
  EXPECT_EQ(at(0, 0), (std::pair<double, double>{460, 580}));
  EXPECT_EQ(at(40, 20), (std::pair<double, double>{540, 620}));
  bool sawHidden = false;
  for (const auto& c : l["children"]) sawHidden = sawHidden || c["visible"] == false;
  EXPECT_TRUE(sawHidden);
}

// A touch at canvas point P reaches the layer at P on surfaces of any shape,
// also after the surface is re-created at another size.
TEST(HarnessTouches, CanvasPointsSurviveTheViewPixelRoundTrip) {
  struct Surface {
    int w, h;
  };
  const Surface surfaces[] = {{480, 800}, {1136, 640}, {1536, 2048}, {600, 1000}};
  const eng::Vec2 points[] = {{0, 0}, {100, 900}, {767, 1}, {384, 512}};
  for (const auto& sf : surfaces) {
    SCOPED_TRACE(std::to_string(sf.w) + "x" + std::to_string(sf.h));
    auto opt = mm::testing::quietOptions();
    opt.surfaceW = sf.w;
    opt.surfaceH = sf.h;
    Harness h(opt);
    h.launch();
    EXPECT_EQ(eng::Director::instance().getFrameSize(), eng::Size(float(sf.w), float(sf.h)));
    auto layer = RecordingLayer::create();
    mm::testing::showLayer(h, layer);
    for (auto p : points) {
      eng::Vec2 v = h.toViewPixels(p);
      EXPECT_GE(v.x, 0);
      EXPECT_LE(v.x, sf.w);
      h.tap(p);
      ASSERT_FALSE(layer->touches.empty());
      EXPECT_NEAR(layer->touches.back().canvas.x, p.x, 0.05);
      EXPECT_NEAR(layer->touches.back().canvas.y, p.y, 0.05);
    }
    layer->touches.clear();
    h.surface(sf.h, sf.w);
    h.frame();
    h.tap({200, 300});
    ASSERT_FALSE(layer->touches.empty());
    EXPECT_NEAR(layer->touches.back().canvas.x, 200, 0.05);
    EXPECT_NEAR(layer->touches.back().canvas.y, 300, 0.05);
  }
}

TEST(HarnessTouches, BackKeyReachesTheLayer) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  auto layer = RecordingLayer::create();
  mm::testing::showLayer(h, layer);
  h.back();
  EXPECT_EQ(layer->backs, 1);
}

TEST(HarnessLifecycle, BackgroundStopsTimersAndForegroundResumesThem) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  auto layer = RecordingLayer::create();
  int ticks = 0;
  layer->schedule([&ticks](float) { ++ticks; }, "tick", 0.1f);
  mm::testing::showLayer(h, layer);
  h.wait(1.0);
  int before = ticks;
  EXPECT_GE(before, 8);
  double t0 = h.time();
  h.background();
  EXPECT_TRUE(h.inBackground());
  h.wait(2.0);
  EXPECT_EQ(ticks, before);
  // The runner's clock (the trace's t) still moved on.
  EXPECT_NEAR(h.time() - t0, 2.0, 1e-9);
  h.foreground();
  h.wait(1.0);
  EXPECT_GE(ticks, before + 8);
}

TEST(HarnessLifecycle, WaitRunsWholeFrames) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  uint64_t f0 = h.driver().frameCount();
  h.wait(0.5);
  EXPECT_EQ(h.driver().frameCount() - f0, 30u);
  h.wait(1.0 / 60.0);
  EXPECT_EQ(h.driver().frameCount() - f0, 31u);
  h.wait(0.001);  // part of a frame is a whole frame
  EXPECT_EQ(h.driver().frameCount() - f0, 32u);
  EXPECT_NEAR(h.time(), 32.0 / 60.0, 1e-9);
}

std::vector<nlohmann::json> readLines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws if bad
  return out;
}

TEST(HarnessTrace, FileIsJsonLinesFromStartToEndWithTimeInOrder) {
  auto dir = std::filesystem::temp_directory_path() / ("mm-trace-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "t.jsonl").string();
  {
    auto opt = mm::testing::quietOptions();
    opt.traceFile = file;
    opt.seed = 7;
    opt.surfaceW = 600;
    opt.surfaceH = 800;
    Harness h(opt);
    h.launch();
    h.wait(2);
    h.tap({384, 512});
    h.background();
    h.wait(0.5);
    h.foreground();
    h.wait(0.5);
    h.dump();
  }
  std::vector<nlohmann::json> lines;
  ASSERT_NO_THROW(lines = readLines(file));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front()["ev"], "start");
  EXPECT_EQ(lines.front()["seed"], 7);
  EXPECT_EQ(lines.front()["surface"], nlohmann::json({600, 800}));
  EXPECT_EQ(lines.back()["ev"], "end");
  double last = -1;
  int trees = 0;
  for (const auto& l : lines) {
    ASSERT_TRUE(l.is_object());
    ASSERT_TRUE(l.contains("t") && l["t"].is_number()) << l.dump();
    ASSERT_TRUE(l.contains("ev") && l["ev"].is_string()) << l.dump();
    EXPECT_GE(l["t"].get<double>(), last) << l.dump();
    last = l["t"].get<double>();
    if (l["ev"] == "tree") ++trees;
    if (l["ev"] == "host") {
      EXPECT_TRUE(l["call"].is_string()) << l.dump();
    }
  }
  EXPECT_EQ(trees, 1);
  EXPECT_NEAR(last, 3.0 + 1.0 / 60.0, 0.001);
  std::filesystem::remove_all(dir);
}

// The programs keep no trace in memory: the file gets every line all the
// same, the same lines a harness that keeps them records, and reading the
// trace back from such a harness is refused rather than answered empty.
TEST(HarnessTrace, WithoutKeepingItTheTraceOnlyStreamsToItsFile) {
  auto dir = std::filesystem::temp_directory_path() / ("mm-stream-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto play = [&](bool keep, const std::string& file) {
    auto opt = mm::testing::quietOptions();
    opt.keepTraceInMemory = keep;
    opt.traceFile = file;
    opt.language = "en";
    auto h = std::make_unique<Harness>(opt);
    h->launch();
    h->wait(3.5);
    h->tap({630, 255});  // the title's play button
    h->wait(1);
    if (keep) {
      EXPECT_FALSE(h->trace().empty());
    } else {
      EXPECT_THROW(h->trace(), std::logic_error);
      EXPECT_THROW(h->events("scene"), std::logic_error);
    }
    std::vector<nlohmann::json> kept;
    if (keep) kept = h->trace();
    h.reset();
    return kept;
  };
  std::string keptFile = (dir / "kept.jsonl").string();
  std::string streamedFile = (dir / "streamed.jsonl").string();
  std::vector<nlohmann::json> kept = play(true, keptFile);
  play(false, streamedFile);
  std::vector<nlohmann::json> streamed = readLines(streamedFile);
  EXPECT_EQ(streamed, readLines(keptFile));
  // What was kept is the file up to "end".
  ASSERT_FALSE(streamed.empty());
  EXPECT_EQ(streamed.back()["ev"], "end");
  EXPECT_EQ(kept, std::vector<nlohmann::json>(streamed.begin(), streamed.end() - 1));
  int scenes = 0;
  for (const auto& l : streamed) scenes += l["ev"] == "scene";
  EXPECT_EQ(scenes, 3) << "splash, title and board";
  std::filesystem::remove_all(dir);
}

// Text that is not UTF-8 (here a log line naming a garbled file) reaches the
// trace file with its bad bytes replaced, and the run goes on to its end.
TEST(HarnessTrace, BytesThatAreNotUtf8AreWrittenReplaced) {
  auto dir = std::filesystem::temp_directory_path() / ("mm-utf8-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "t.jsonl").string();
  {
    auto opt = mm::testing::quietOptions();
    opt.traceFile = file;
    auto h = std::make_unique<Harness>(opt);
    h->launch();
    eng::log("Particle file fx\xff\xfe.plist: cannot read it");
    h->wait(0.5);
  }
  std::vector<nlohmann::json> lines = readLines(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["ev"], "end");
  bool found = false;
  for (const auto& l : lines)
    if (l["ev"] == "log" && l["text"] == "Particle file fx\uFFFD\uFFFD.plist: cannot read it")
      found = true;
  EXPECT_TRUE(found);
  std::filesystem::remove_all(dir);
}

TEST(HarnessTrace, SceneChangesAreTraced) {
  Harness h(mm::testing::quietOptions());
  h.launch();
  auto layer = RecordingLayer::create();
  auto scene = eng::Scene::create();
  scene->addChild(layer);
  eng::Director::instance().replaceSceneWithFade(scene, 1.0f);
  h.wait(1.5);
  auto replaces = h.events("replace");
  ASSERT_FALSE(replaces.empty());
  EXPECT_EQ(replaces.back()["layer"], "RecordingLayer");
  EXPECT_EQ(replaces.back()["transition"], "fade");
  EXPECT_DOUBLE_EQ(replaces.back()["seconds"].get<double>(), 1.0);
  auto scenes = h.events("scene", replaces.back()["t"].get<double>());
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back()["layer"], "RecordingLayer");
}

// Two runs in one process see the same game from a clean start: with the
// same seed they trace the same events (screen-view traffic aside, whose
// replies arrive when the network answers).
TEST(HarnessLifecycle, RunsTwiceInOneProcessWithTheSameTrace) {
  auto comparable = [](const std::vector<eng::trace::Json>& lines) {
    std::vector<eng::trace::Json> out;
    for (const auto& l : lines) {
      std::string ev = l.value("ev", "");
      if (ev.rfind("http", 0) == 0 || ev == "log") continue;
      out.push_back(l);
    }
    return out;
  };
  std::vector<eng::trace::Json> first;
  std::string firstData;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Harness h(mm::testing::quietOptions());
    EXPECT_FALSE(eng::host::launched());
    ASSERT_FALSE(h.trace().empty());
    EXPECT_EQ(h.trace().front()["ev"], "start");
    EXPECT_EQ(h.time(), 0);
    h.launch();
    EXPECT_TRUE(eng::host::launched());
    h.wait(5);
    // On to the level board when the main screen's play button is there.
    if (auto play = h.pointOf("MS_play.png")) h.tap(*play);
    h.wait(3);
    EXPECT_NE(eng::Director::instance().getRunningScene(), nullptr);
    EXPECT_FALSE(h.events("scene").empty());
    EXPECT_TRUE(std::filesystem::is_directory(h.dataDir()));
    h.finish();
    if (run == 0) {
      first = comparable(h.trace());
      firstData = h.dataDir();
    } else {
      auto second = comparable(h.trace());
      ASSERT_EQ(second.size(), first.size());
      for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "line " << i;
      EXPECT_NE(h.dataDir(), firstData);
    }
  }
  // The temporary data directories are gone.
  EXPECT_FALSE(std::filesystem::exists(firstData));
}

// --analytics-url reaches the game's screen-view reports, for that run only.
TEST(HarnessLifecycle, AnalyticsUrlIsUsedForThisRunOnly) {
  std::string before = AnalyticsEndpoint();
  {
    auto opt = mm::testing::quietOptions();
    opt.analyticsUrl = "http://127.0.0.1:9/collect";  // nothing listens there
    Harness h(opt);
    h.launch();
    h.wait(2);
    auto sent = h.events("http");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0]["url"].get<std::string>().rfind("http://127.0.0.1:9/collect?v=1", 0), 0u)
        << sent[0].dump();
  }
  EXPECT_EQ(AnalyticsEndpoint(), before);
}

// The harness's own temporary directory goes at the end, so its store
// syncs nothing; a directory it was given stays, and every write to that
// store is synced before it returns.
TEST(HarnessLifecycle, OnlyTheStoreInItsOwnTemporaryDirectoryGoesUnsynced) {
  auto dir =
      std::filesystem::temp_directory_path() / ("mm-runner-data-sync-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "given directory" : "own directory");
    mmtest::SyncWatch watch;
    auto opt = mm::testing::quietOptions();
    if (given) opt.dataDir = dir.string();
    Harness h(opt);
    h.launch();
    h.wait(2);  // the splash and the title screen write the store
    size_t sets = h.events("store").size();
    ASSERT_GT(sets, 3u);
    EXPECT_GT(watch.writes, 0);
    if (given) {
      EXPECT_GE(watch.syncs, static_cast<int>(sets));
      EXPECT_TRUE(watch.unsynced().empty());
    } else {
      EXPECT_EQ(watch.syncs, 0);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(HarnessLifecycle, GivenDataDirectoryIsKept) {
  auto dir =
      std::filesystem::temp_directory_path() / ("mm-runner-data-kept-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    auto opt = mm::testing::quietOptions();
    opt.dataDir = dir.string();
    Harness h(opt);
    h.launch();
    h.wait(0.1);
    EXPECT_EQ(h.dataDir(), dir.string());
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "store.sqlite"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mm

namespace mm {
namespace {

// The host's store and HTTP client replace the SQLite store and the libcurl
// client (the browser host brings its own); the store factory learns where
// the data lives and whether the run owns it.
TEST(HarnessServices, TheHostsStoreAndHttpClientAreTheOnesUsed) {
  struct CountingHttp : eng::HttpClient {
    int* sent;
    explicit CountingHttp(int* s) : sent(s) {}
    void send(eng::HttpRequest) override { ++*sent; }
    size_t pending() const override { return 0; }
  };
  for (bool ownDir : {true, false}) {
    std::string given = ownDir ? "" : ::testing::TempDir() + "mm_harness_factories";
    std::string seenDir;
    bool seenScratch = !ownDir;
    int sent = 0;
    eng::KeyValueStore* made = nullptr;
    HarnessOptions o = mm::testing::quietOptions();
    o.dataDir = given;
    o.makeStore = [&](const std::string& dir, bool scratch) {
      seenDir = dir;
      seenScratch = scratch;
      auto s = eng::openMemoryStore();
      made = s.get();
      return s;
    };
    o.makeHttp = [&] { return std::make_unique<CountingHttp>(&sent); };
    Harness h(o);
    EXPECT_EQ(&eng::store(), made);
    EXPECT_EQ(seenDir, h.dataDir());
    EXPECT_EQ(seenScratch, ownDir);
    eng::http().send({"http://127.0.0.1:9/", nullptr, nullptr});
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(h.dataDir()) / "store.sqlite"));
  }
}

// A factory that gives nothing leaves the run on the SQLite store.
TEST(HarnessServices, AStoreFactoryThatGivesNothingFallsBackToTheFile) {
  HarnessOptions o = mm::testing::quietOptions();
  o.makeStore = [](const std::string&, bool) { return std::unique_ptr<eng::KeyValueStore>(); };
  Harness h(o);
  eng::store().setInt("k", 3);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(h.dataDir()) / "store.sqlite"));
}

}  // namespace
}  // namespace mm
