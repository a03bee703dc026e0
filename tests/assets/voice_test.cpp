// The pack's spoken lines as a child hears them: every line the manifest
// declares is audible speech of a length that fits its words, starts at once
// and does not clip, runs at a small child's pace, a level that plays a line
// for a fixed span hears all of its words, the lines every patient shares say
// nothing of boy or girl, and the speakers sound apart: the narrator lowest,
// then the boy, the young child and the girl, each a few semitones higher.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kSourceDir = MM_SOURCE_DIR;
const std::string kPackDir = MM_TEST_ASSET_DIR;

struct Line {
  std::string file, text, voice;
};

std::string expand(const std::string& pattern, const std::vector<int>& values) {
  char buf[512];
  if (values.size() == 1)
    std::snprintf(buf, sizeof buf, pattern.c_str(), values[0]);
  else
    std::snprintf(buf, sizeof buf, pattern.c_str(), values[0], values[1]);
  return buf;
}

Line lineOf(const std::string& file, const json& recipe) {
  Line l{file, recipe.value("text", ""), recipe.value("voice", "narrator")};
  if (!recipe.contains("text")) {  // the generator speaks the file's name
    l.text = fs::path(file).stem().string();
  }
  return l;
}

// Every "speech" sound of the manifest, patterns expanded.
std::vector<Line> spokenLines() {
  std::vector<Line> out;
  for (const auto& entry : fs::directory_iterator(fs::path(kSourceDir) / "assets" / "manifest")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const json doc = json::parse(in);
    const json sounds = doc.value("sounds", json::object());
    const json patterns = doc.value("sound_patterns", json::array());
    for (const auto& [name, recipe] : sounds.items())
      if (recipe.value("kind", "") == "speech") out.push_back(lineOf(name, recipe));
    for (const auto& p : patterns) {
      std::vector<std::vector<int>> values;
      for (const auto& r : p.at("ranges")) {
        std::vector<int> v;
        if (r.is_array())
          for (int i = r.at(0).get<int>(); i <= r.at(1).get<int>(); ++i) v.push_back(i);
        else
          for (const auto& x : r.at("values")) v.push_back(x.get<int>());
        values.push_back(v);
      }
      std::vector<std::vector<int>> combos{{}};
      for (const auto& v : values) {
        std::vector<std::vector<int>> next;
        for (const auto& c : combos)
          for (int x : v) {
            next.push_back(c);
            next.back().push_back(x);
          }
        combos = next;
      }
      for (const auto& c : combos) {
        json recipe = p.at("recipe");
        if (recipe.value("kind", "") != "speech") continue;
        std::string key;
        for (size_t i = 0; i < c.size(); ++i) key += (i ? "-" : "") + std::to_string(c[i]);
        if (recipe.contains("by_value") && recipe["by_value"].contains(key))
          recipe.update(recipe["by_value"][key]);
        out.push_back(lineOf(expand(p.at("pattern").get<std::string>(), c), recipe));
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.file < b.file; });
  return out;
}

struct Sound {
  int rate = 0;
  std::vector<float> samples;  // mono, -1..1
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

// Decodes an MP3 of the pack with lame (the encoder the generator uses) and
// reads the 16-bit WAV it writes. An empty Sound when decoding fails.
Sound decode(const fs::path& mp3, const fs::path& wav) {
  pid_t pid = fork();
  if (pid == 0) {
    execlp("lame", "lame", "--quiet", "--decode", mp3.c_str(), wav.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  std::ifstream in(wav, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return {};
  Sound s;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    size_t size = u32(at + 4);
    size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      channels = u16(body + 2);
      s.rate = int(u32(body + 4));
      bits = u16(body + 14);
    } else if (id == "data" && channels > 0 && bits == 16) {
      size = std::min(size, b.size() - body);
      for (size_t i = body; i + 2 * channels <= body + size; i += 2 * channels) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += static_cast<float>(int16_t(u16(i + 2 * c))) / 32768.0f;
        s.samples.push_back(sum / static_cast<float>(channels));
      }
    }
    at = body + size + (size & 1);
  }
  if (s.samples.empty()) s.rate = 0;
  return s;
}

size_t letters(const std::string& text) {
  return size_t(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); }));
}

// Words as a listener counts them: "X-ray" is one, "...!" none.
size_t words(const std::string& text) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string w; in >> w;)
    n += std::any_of(w.begin(), w.end(), [](unsigned char c) { return std::isalnum(c); });
  return n;
}

// Seconds from the first to the last sample louder than 5 % of the peak:
// the voice itself, without the breath around it.
double voiceSeconds(const Sound& s) {
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::fabs(v));
  size_t first = 0, last = s.samples.size();
  while (first < last && std::fabs(s.samples[first]) < 0.05f * peak) ++first;
  while (last > first && std::fabs(s.samples[last - 1]) < 0.05f * peak) --last;
  return double(last - first) / s.rate;
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to; ++i) e += double(x[i]) * x[i];
  return to > from ? std::sqrt(e / double(to - from)) : 0;
}

// The pitch (Hz) of each clearly voiced frame of a line, by normalized
// autocorrelation.
std::vector<double> voicedPitches(const Sound& s) {
  std::vector<double> out;
  const int rate = s.rate;
  const size_t frame = size_t(rate * 0.03), hop = size_t(rate * 0.015);
  const size_t lo = size_t(rate / 500), hi = size_t(rate / 90);
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::fabs(v));
  for (size_t at = 0; at + frame + hi < s.samples.size(); at += hop) {
    const float* f = s.samples.data() + at;
    if (rms(s.samples, at, at + frame) < 0.08 * peak) continue;
    double best = 0;
    size_t bestLag = 0;
    std::vector<double> r(hi + 1, 0);
    for (size_t lag = lo; lag <= hi; ++lag) {
      double c = 0, e0 = 0, e1 = 0;
      for (size_t i = 0; i < frame; ++i) {
        c += double(f[i]) * f[i + lag];
        e0 += double(f[i]) * f[i];
        e1 += double(f[i + lag]) * f[i + lag];
      }
      r[lag] = c / std::sqrt(e0 * e1 + 1e-12);
      if (r[lag] > best) best = r[lag], bestLag = lag;
    }
    if (best < 0.75) continue;
    // The shortest lag nearly as strong as the best one is the period
    // (its multiples correlate as well).
    for (size_t lag = lo + 1; lag < bestLag; ++lag)
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
        bestLag = lag;
        break;
      }
    out.push_back(double(rate) / double(bestLag));
  }
  return out;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

class SpokenLines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = fs::temp_directory_path() / ("mm_voice_test_" + std::to_string(getpid()));
    fs::create_directories(tmp_);
  }
  static void TearDownTestSuite() { fs::remove_all(tmp_); }
  static Sound load(const Line& l) {
    return decode(fs::path(kPackDir) / l.file, tmp_ / "line.wav");
  }
  static fs::path tmp_;
};
fs::path SpokenLines::tmp_;

TEST_F(SpokenLines, EveryLineIsAudibleSpeechThatFitsItsWords) {
  const auto lines = spokenLines();
  ASSERT_GT(lines.size(), 50u) << "the manifest should hold the game's spoken lines";
  for (const auto& l : lines) {
    SCOPED_TRACE(l.file + " (" + l.voice + "): " + l.text);
    const Sound s = load(l);
    ASSERT_GT(s.rate, 0) << "not decodable";
    const double secs = s.seconds();
    // People speak about 10 to 16 letters a second; a line far outside that
    // is cut off, sped up past understanding, or stretched with silence.
    const double perSecond = double(letters(l.text)) / secs;
    EXPECT_GE(secs, 0.3);
    EXPECT_GT(perSecond, 5.0) << secs << " s for " << letters(l.text) << " letters";
    EXPECT_LT(perSecond, 22.0) << secs << " s for " << letters(l.text) << " letters";
    EXPECT_GT(rms(s.samples, 0, s.samples.size()), 0.03) << "too quiet to hear over the effects";
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.98f) << "clips";
    // The words start at once: a prompt follows the child's action.
    size_t first = 0;
    while (first < s.samples.size() && std::fabs(s.samples[first]) < 0.05f * peak) ++first;
    EXPECT_LT(double(first) / s.rate, 0.15) << "starts with a long silence";
  }
}

// Relaxed speech for children of four to six runs at about 130 to 150 words
// a minute; no line of the pack may run faster than 165, however short.
TEST_F(SpokenLines, EveryLineRunsAtAChildsPace) {
  const auto lines = spokenLines();
  ASSERT_GT(lines.size(), 50u);
  std::vector<double> paces;
  for (const auto& l : lines) {
    SCOPED_TRACE(l.file + ": " + l.text);
    const Sound s = load(l);
    ASSERT_GT(s.rate, 0) << "not decodable";
    const double pace = double(words(l.text)) * 60.0 / voiceSeconds(s);
    EXPECT_LE(pace, 165.0) << words(l.text) << " words in " << voiceSeconds(s) << " s of voice";
    paces.push_back(pace);
  }
  std::printf("words a minute: median %.0f, fastest %.0f\n", median(paces),
              *std::max_element(paces.begin(), paces.end()));
}

// The lines any patient may hear (prompts, the young child's lines) say
// nothing of boy or girl; only a patient's own story card and cries may. No
// line of the pack swears or frightens.
TEST_F(SpokenLines, SharedLinesFitEveryPatientAndEveryChild) {
  const std::regex ownLine(R"(^(Story_View_|Boy_|Girl_|BOY |GIRL ))");
  const std::regex gendered(R"(\b(he|she|his|her|him|hers|boy|girl)\b)", std::regex::icase);
  const std::regex unsuitable(R"(\b(god|gosh|blood|bleed\w*|die|dead|kill\w*|scary|man ?hole)\b)",
                              std::regex::icase);
  for (const auto& l : spokenLines()) {
    SCOPED_TRACE(l.file + ": " + l.text);
    if (!std::regex_search(l.file, ownLine)) {
      EXPECT_FALSE(std::regex_search(l.text, gendered)) << "says boy or girl to every patient";
    }
    EXPECT_FALSE(std::regex_search(l.text, unsuitable)) << "not for a small child";
  }
}

// Where a level plays a line for a fixed span and then stops it (a
// SoundAction, directly or through a level's prompt helper), the words end
// before the span does.
TEST_F(SpokenLines, LevelsDoNotCutTheirLinesShort) {
  std::map<std::string, Line> byFile;
  for (const auto& l : spokenLines()) byFile[l.file] = l;
  const std::regex span(
      R"re((SoundAction::create|SayAfter|PromptAfter|PraiseThenPrompt)\(\s*(?:[0-9.]+f,\s*)?"([^"]+\.mp3)",\s*([0-9.]+)f)re");
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kSourceDir) / "Classes")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    for (std::sregex_iterator m(src.begin(), src.end(), span), end; m != end; ++m) {
      const auto line = byFile.find((*m)[2]);
      if (line == byFile.end()) continue;  // an effect
      const double seconds = std::stod((*m)[3]);
      SCOPED_TRACE(entry.path().filename().string() + ": " + line->first);
      const Sound s = load(line->second);
      ASSERT_GT(s.rate, 0) << "not decodable";
      float peak = 0;
      for (float v : s.samples) peak = std::max(peak, std::fabs(v));
      size_t last = s.samples.size();
      while (last > 0 && std::fabs(s.samples[last - 1]) < 0.05f * peak) --last;
      EXPECT_LE(double(last) / s.rate + 0.05, seconds)
          << "the level stops the line before its last word";
      ++checked;
    }
  }
  EXPECT_GT(checked, 20) << "the levels' timed lines were not found";
}

TEST_F(SpokenLines, NarratorBoyChildAndGirlSoundApart) {
  std::map<std::string, std::vector<double>> pitches;
  std::map<std::string, int> count;
  for (const auto& l : spokenLines()) {
    if (count[l.voice]++ >= 12) continue;  // a dozen lines tell a voice
    const auto p = voicedPitches(load(l));
    pitches[l.voice].insert(pitches[l.voice].end(), p.begin(), p.end());
  }
  std::map<std::string, double> semis;  // median pitch in semitones above 100 Hz
  for (const char* v : {"narrator", "boy", "child", "girl"}) {
    ASSERT_GT(pitches[v].size(), 20u) << v << ": no voiced speech found";
    semis[v] = 12 * std::log2(median(pitches[v]) / 100.0);
  }
  EXPECT_GE(semis["boy"] - semis["narrator"], 3.0) << "the boy sounds like the narrator";
  EXPECT_GE(semis["girl"] - semis["boy"], 3.0) << "the girl sounds like the boy";
  EXPECT_GE(semis["child"] - semis["boy"], 1.0) << "the young child is not between boy and girl";
  EXPECT_GE(semis["girl"] - semis["child"], 1.0) << "the young child is not between boy and girl";
  for (const auto& [v, s] : semis)
    std::printf("voice %-8s median pitch %.0f Hz\n", v.c_str(), 100 * std::exp2(s / 12));
}

// ---- the pack's sounds side by side: speech, effects and music -------------

// Gated loudness (dB): the mean power of the 50 ms windows within 20 dB of
// the loudest one, so pauses and fades do not count.
double loudnessDb(const Sound& s) {
  const size_t n = std::max<size_t>(1, size_t(s.rate * 0.05));
  std::vector<double> powers;
  for (size_t i = 0; i + n <= std::max(n, s.samples.size()); i += n) {
    double e = 0;
    for (size_t k = i; k < std::min(i + n, s.samples.size()); ++k)
      e += double(s.samples[k]) * s.samples[k];
    powers.push_back(e / double(n));
  }
  const double top = *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  size_t kept = 0;
  for (double p : powers)
    if (p >= top / 100) sum += p, ++kept;
  return top > 0 ? 10 * std::log10(sum / double(kept)) : -120;
}

struct PackSound {
  std::string file, kind, meaning;
};

std::vector<PackSound> packSounds() {
  std::vector<PackSound> out;
  for (const auto& entry : fs::directory_iterator(fs::path(kSourceDir) / "assets" / "manifest")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const json doc = json::parse(in);
    const json sounds = doc.value("sounds", json::object());
    for (const auto& [name, r] : sounds.items())
      out.push_back(
          {name, r.value("kind", ""), r.value("meaning", fs::path(name).stem().string())});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
  return out;
}

// The music the game loops (playMusic with loop on).
std::vector<std::string> loopedMusic() {
  const std::regex call(R"re(playMusic\(\s*"([^"]+)",\s*true\))re");
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kSourceDir) / "Classes")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    for (std::sregex_iterator m(src.begin(), src.end(), call), end; m != end; ++m)
      out.push_back((*m)[1]);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

class PackSounds : public SpokenLines {
 protected:
  static Sound load(const std::string& file) {
    return decode(fs::path(kPackDir) / file, tmp_ / "sound.wav");
  }
  static double speechDb() {
    std::vector<double> db;
    for (const auto& l : spokenLines()) db.push_back(loudnessDb(SpokenLines::load(l)));
    return median(db);
  }
};

// The speech is what a child must follow: every line about as loud as the
// others, the effects at least 6 dB under it and within a few dB of each
// other, the looped music about 10 dB under it.
TEST_F(PackSounds, SpeechStandsAboveTheEffectsAndTheMusic) {
  std::vector<std::pair<double, std::string>> speech;
  for (const auto& l : spokenLines()) speech.push_back({loudnessDb(SpokenLines::load(l)), l.file});
  std::vector<double> sp;
  for (const auto& [db, file] : speech) sp.push_back(db);
  const double s = median(sp);
  EXPECT_GT(s, -20.0);
  for (const auto& [db, file] : speech) {
    SCOPED_TRACE(file);
    EXPECT_NEAR(db, s, 5.0) << "a spoken line far quieter or louder than the others";
  }
  std::vector<std::pair<double, std::string>> effects;
  for (const auto& snd : packSounds())
    if (snd.kind == "effect") effects.push_back({loudnessDb(load(snd.file)), snd.file});
  ASSERT_GT(effects.size(), 30u);
  std::vector<double> fx;
  for (const auto& [db, file] : effects) fx.push_back(db);
  const double e = median(fx);
  for (const auto& [db, file] : effects) {
    SCOPED_TRACE(file);
    EXPECT_LE(db, s - 6.0) << "an effect as loud as the speech";
    EXPECT_NEAR(db, e, 3.0) << "an effect far louder or quieter than the others";
  }
  for (const auto& file : loopedMusic()) {
    SCOPED_TRACE(file);
    const double db = loudnessDb(load(file));
    EXPECT_NEAR(db, s - 10.0, 3.0) << "the music should sit about 10 dB under the speech";
  }
  std::printf("loudness: speech median %.1f dB, effects median %.1f dB\n", s, e);
}

// A looped track repeats no sooner than 45 s.
TEST_F(PackSounds, MusicPlaysAtLeast45SecondsBeforeItRepeats) {
  const auto tracks = loopedMusic();
  ASSERT_GE(tracks.size(), 3u) << "the game's looped music was not found";
  for (const auto& file : tracks) {
    SCOPED_TRACE(file);
    const Sound s = load(file);
    ASSERT_GT(s.rate, 0) << "not decodable";
    EXPECT_GE(s.seconds(), 45.0);
  }
}

// Effects that mean different things ("Light on" and "light off", the spray
// and the water sprayer) never sound the same: neither the same samples nor
// the same sound at another level.
TEST_F(PackSounds, EffectsOfDifferentMeaningsSoundDifferent) {
  std::vector<std::pair<PackSound, Sound>> effects;
  for (const auto& snd : packSounds())
    if (snd.kind == "effect") effects.push_back({snd, load(snd.file)});
  ASSERT_GT(effects.size(), 30u);
  for (size_t i = 0; i < effects.size(); ++i)
    for (size_t j = i + 1; j < effects.size(); ++j) {
      const auto& [a, sa] = effects[i];
      const auto& [b, sb] = effects[j];
      if (a.meaning == b.meaning) continue;
      SCOPED_TRACE(a.file + " (" + a.meaning + ") and " + b.file + " (" + b.meaning + ")");
      const size_t n = std::min(sa.samples.size(), sb.samples.size());
      double ab = 0, aa = 0, bb = 0;
      for (size_t k = 0; k < n; ++k) {
        ab += double(sa.samples[k]) * sb.samples[k];
        aa += double(sa.samples[k]) * sa.samples[k];
        bb += double(sb.samples[k]) * sb.samples[k];
      }
      const double lengthRatio =
          double(std::max(sa.samples.size(), sb.samples.size())) / double(std::max<size_t>(n, 1));
      const double likeness = ab / std::sqrt(aa * bb + 1e-12);
      EXPECT_FALSE(likeness > 0.98 && lengthRatio < 1.05)
          << "the same sound, likeness " << likeness;
    }
}

}  // namespace
