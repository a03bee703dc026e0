// The runner's script language: what parses, what it means, and the
// file:line messages for lines that do not.
#include <gtest/gtest.h>

#include "host/runner/script.h"

namespace mm {
namespace {

using Kind = ScriptCommand::Kind;

// One row of the error table. The text may span several lines, so a row can also check which line
// gets the blame: "wait 1\njump 3" must be reported at play.txt:2.
struct BadLine {
  const char* text;
  const char* error;  // the whole message expected
};

// Adds no state of its own; it exists so that each row runs as a separate test, and one failing
// row does not hide the others.
class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, ReportsFileLineAndReason) {
  Script s;
  std::string error;
  // The script comes from the string, so "play.txt" is only a label here, and the parser has to
  // put it in front of the message.
  EXPECT_FALSE(parseScript(GetParam().text, "play.txt", s, error));
  // Compared for equality, not searched for a part, so any change to the parser's wording, quoting
  // or limits has to be made in the table too.
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        BadLine{"wait 1\njump 3", "play.txt:2: unknown command \"jump\""},
        BadLine{"# intro\n\nWait 1", "play.txt:3: unknown command \"Wait\""},
        BadLine{"wait abc", "play.txt:1: bad number \"abc\""},
        BadLine{"wait 1.5s", "play.txt:1: bad number \"1.5s\""},
        BadLine{"wait -1", "play.txt:1: wait needs a time from 0 to 1000000 seconds"},
        BadLine{"wait 1e300", "play.txt:1: wait needs a time from 0 to 1000000 seconds"},
        BadLine{"wait", "play.txt:1: wait needs a number of seconds"},
        BadLine{"wait 1 2", "play.txt:1: unexpected \"2\" after wait"},
        BadLine{"tap", "play.txt:1: tap needs a point (X Y or @IMAGE)"},
        BadLine{"tap 10", "play.txt:1: missing y coordinate"},
        BadLine{"down 10 x", "play.txt:1: bad number \"x\""},
        BadLine{"move 1 2 3", "play.txt:1: unexpected \"3\" after move"},
        BadLine{"drag", "play.txt:1: drag needs two points"},
        BadLine{"drag 1 2", "play.txt:1: drag needs a second point"},
        BadLine{"drag 1 2 3 4 many", "play.txt:1: bad number of steps \"many\""},
        BadLine{"drag 1 2 3 4 0", "play.txt:1: drag needs 1 to 100000 steps"},
        BadLine{"drag 1 2 3 4 2000000000", "play.txt:1: drag needs 1 to 100000 steps"},
        BadLine{"drag 1 2 3 4 5 1e12", "play.txt:1: drag needs a time from 0 to 3600 seconds"},
        BadLine{"drag 1 2 3 4 5 soon", "play.txt:1: bad number \"soon\""},
        BadLine{"drag 1 2 3 4 5 1 7", "play.txt:1: unexpected \"7\" after drag"},
        BadLine{"back now", "play.txt:1: unexpected \"now\" after back"},
        BadLine{"surface 800", "play.txt:1: surface needs a width and a height in pixels"},
        BadLine{"surface 0 600", "play.txt:1: surface sizes must be 1 to 16384 pixels"},
        BadLine{"surface 800 2000000000", "play.txt:1: surface sizes must be 1 to 16384 pixels"},
        BadLine{"surface 8x0 600", "play.txt:1: bad number \"8x0\""},
        BadLine{"viewscale",
                "play.txt:1: viewscale needs the text the host reports (for example -21)"},
        BadLine{"tap \"@Tool Box.png", "play.txt:1: missing closing quote"},
        BadLine{"tap @", "play.txt:1: missing image name after @"},
        BadLine{"tap @a.png#x", "play.txt:1: bad index \"#x\" (expected #K with K from 0)"},
        BadLine{"tap @a.png#-1", "play.txt:1: bad index \"#-1\" (expected #K with K from 0)"},
        BadLine{"tap @a.png+3,y", "play.txt:1: bad offset \"+3,y\" (expected +DX,DY)"},
        BadLine{"drag @a.png 5", "play.txt:1: missing y coordinate"}));

// A long garbled word is shown cut short, with its length.
TEST(ScriptParse, AHugeBadNumberIsNotEchoedWhole) {
  Script s;
  std::string error;
  // 10 * 1024 * 1024 is the 10485760 that the message must give as the length. The final x makes
  // the word a bad number instead of merely a huge one, and it lies far beyond the 40 characters
  // shown.
  std::string word(10 * 1024 * 1024, '7');
  word.back() = 'x';
  EXPECT_FALSE(parseScript("wait " + word, "play.txt", s, error));
  EXPECT_EQ(error,
            "play.txt:1: bad number \"" + std::string(40, '7') + "...\" (10485760 characters)");
}

TEST(ScriptParse, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
  Script s;
  std::string error;
  // The mark is the three bytes EF BB BF. In the second script below, the literal is split before
  // "back" because b, a and c are hex digits and would otherwise be read as part of the \xBF
  // escape.
  ASSERT_TRUE(parseScript("\xEF\xBB\xBFwait 1\nback\n", "s", s, error)) << error;
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].kind, Kind::Wait);
  // Only at the very start: elsewhere it is an unknown command.
  EXPECT_FALSE(
      parseScript("wait 1\n\xEF\xBB\xBF"
                  "back\n",
                  "s", s, error));
}

TEST(ScriptParse, CommentsBlankLinesAndCrLfAreSkipped) {
  Script s;
  std::string error;
  ASSERT_TRUE(
      parseScript("# a comment\r\n\r\n  wait 0.5 # half a second\r\nback\r\n", "s", s, error))
      << error;
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].kind, Kind::Wait);
  EXPECT_DOUBLE_EQ(s.commands[0].seconds, 0.5);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[1].kind, Kind::Back);
  EXPECT_EQ(s.commands[1].line, 4);
}

// One point as written in a script and what it must parse to. x and y serve both forms, so the
// image field decides what they are compared with.
struct PointCase {
  const char* line;
  const char* image;  // "" for a canvas point
  int index;
  float x, y;  // canvas point, or the offset for an image point
};

class PointForms : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointForms, Parse) {
  const PointCase& c = GetParam();
  Script s;
  std::string error;
  ASSERT_TRUE(parseScript(c.line, "s", s, error)) << error;
  // An assertion, not an expectation, because the next line indexes the first command.
  ASSERT_EQ(s.commands.size(), 1u);
  const ScriptPoint& p = s.commands[0].p1;
  // Wrapped in std::string so that the characters are compared; two bare const char pointers would
  // compare addresses.
  EXPECT_EQ(p.byImage, std::string(c.image) != "");
  EXPECT_EQ(p.image, c.image);
  EXPECT_EQ(p.index, c.index);
  eng::Vec2 v = p.byImage ? p.offset : p.xy;
  EXPECT_FLOAT_EQ(v.x, c.x);
  EXPECT_FLOAT_EQ(v.y, c.y);
}

// A missing index means 0 and a missing offset means 0,0. In "#1+-2,3" the plus opens the offset
// and the minus belongs to the number, giving -2,3. In "a+b.png" the plus stays part of the name.
INSTANTIATE_TEST_SUITE_P(
    Table, PointForms,
    ::testing::Values(PointCase{"tap 12.5 -3", "", 0, 12.5f, -3},
                      PointCase{"tap @ICE.png", "ICE.png", 0, 0, 0},
                      PointCase{"down @ICE.png#2", "ICE.png", 2, 0, 0},
                      PointCase{"move @ICE.png+4,-6.5", "ICE.png", 0, 4, -6.5f},
                      PointCase{"up @ICE.png#1+-2,3", "ICE.png", 1, -2, 3},
                      // Unquoted names with spaces run to the end of the line.
                      PointCase{"tap @Tool Box.png#1+4,-2", "Tool Box.png", 1, 4, -2},
                      PointCase{"tap @Tool Box.png   # the box", "Tool Box.png", 0, 0, 0},
                      PointCase{"tap \"@Tool Box.png#1\"", "Tool Box.png", 1, 0, 0},
                      PointCase{"tap @\"Tool Box.png\"#3", "Tool Box.png", 3, 0, 0},
                      // '#' inside a word is an index, not a comment.
                      PointCase{"tap @a+b.png", "a+b.png", 0, 0, 0}));

// The first drag needs its quotes: an unquoted name with spaces runs to the end of the line and
// would take in "300 400" as well.
TEST(ScriptParse, DragTakesQuotedImagesAndOptionalStepsAndSeconds) {
  Script s;
  std::string error;
  ASSERT_TRUE(
      parseScript("drag \"@Tool Box.png#1\" 300 400\n"
                  "drag 1 2 @ICE.png+0,10 4\n"
                  "drag 1 2 3 4 6 1.25\n",
                  "s", s, error))
      << error;
  ASSERT_EQ(s.commands.size(), 3u);
  const auto& a = s.commands[0];
  EXPECT_EQ(a.p1.image, "Tool Box.png");
  EXPECT_EQ(a.p1.index, 1);
  EXPECT_FALSE(a.p2.byImage);
  EXPECT_FLOAT_EQ(a.p2.xy.x, 300);
  // Neither value was written on this line, so these are the defaults: 10 steps over half a
  // second.
  EXPECT_EQ(a.steps, 10);
  EXPECT_DOUBLE_EQ(a.seconds, 0.5);
  const auto& b = s.commands[1];
  // The words 1 2 are the first point, the image with its offset 0,10 is the second, and the 4
  // left over is the number of steps.
  EXPECT_EQ(b.p2.image, "ICE.png");
  EXPECT_FLOAT_EQ(b.p2.offset.y, 10);
  EXPECT_EQ(b.steps, 4);
  const auto& c = s.commands[2];
  EXPECT_EQ(c.steps, 6);
  EXPECT_DOUBLE_EQ(c.seconds, 1.25);
}

TEST(ScriptParse, OtherCommandsAndTheirArguments) {
  Script s;
  std::string error;
  ASSERT_TRUE(
      parseScript("surface 1136 640\nviewscale -21\nviewscale  12 px\nbackground\n"
                  "foreground\ndump\n",
                  "s", s, error))
      << error;
  ASSERT_EQ(s.commands.size(), 6u);
  EXPECT_EQ(s.commands[0].kind, Kind::Surface);
  EXPECT_EQ(s.commands[0].width, 1136);
  EXPECT_EQ(s.commands[0].height, 640);
  // The argument of viewscale is kept as text, not turned into a number. The extra space before
  // "12 px" is dropped, but the one inside it stays.
  EXPECT_EQ(s.commands[1].text, "-21");
  EXPECT_EQ(s.commands[2].text, "12 px");
  EXPECT_EQ(s.commands[3].kind, Kind::Background);
  EXPECT_EQ(s.commands[4].kind, Kind::Foreground);
  EXPECT_EQ(s.commands[5].kind, Kind::Dump);
}

TEST(ScriptParse, MissingFileIsReported) {
  Script s;
  std::string error;
  EXPECT_FALSE(loadScript("/nonexistent/dir/play.txt", s, error));
  // Nothing was parsed, so the message has the path alone, without a line number.
  EXPECT_EQ(error, "/nonexistent/dir/play.txt: cannot read the script");
}

}  // namespace
}  // namespace mm
