// Bad input at every kind of question: each gets what the suite promises
// for it, and the program goes on to the end of its session.
#include <gtest/gtest.h>

#include "console/screen/format.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

using BadInput = InScratchDir;

const std::string not_a_number = "PLEASE TYPE A NUMBER";
const std::string not_a_pair = "PLEASE TYPE 2 VALUES SEPARATED BY COMMAS";
const std::string too_large = "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN";
// A line longer than a line holds is refused whole, whatever it holds.
const std::string too_long = "A LINE HOLDS AT MOST 255 CHARACTERS";

// A question of a session: the session's line `at` answers it.
struct Question {
  std::string program;
  size_t at;
  std::string prompt;  // its row as shown, trailing blanks dropped
  // A question that reads its number itself: the line it refuses with, and
  // an empty answer is its way back rather than refused.
  std::string own_refusal = "";
};

// The session with `typed` put before the line that answers question q.
Lines with_before(const Question& q, const std::string& typed) {
  Lines lines = session(q.program).lines;
  lines.insert(lines.begin() + q.at, typed);
  return lines;
}

// The session with `typed` in place of the answer to question q.
Lines with_instead(const Question& q, const std::string& typed) {
  Lines lines = session(q.program).lines;
  lines[q.at] = typed;
  return lines;
}

// Runs the lines and checks that the run still reaches the session's end,
// having taken every line.
ScriptRun run_to_end(const Question& q, const Lines& lines, const std::string& what) {
  const Session& s = session(q.program);
  ScriptRun run = run_bounded(s.run, lines);
  EXPECT_EQ(steps_read(run), lines.size()) << what;
  EXPECT_EQ(run.exit.kind, s.end) << what;
  EXPECT_EQ(run.exit.program, s.next) << what;
  return run;
}

// The screen waiting for the line after line `at` asks question q again,
// the cursor just after its "? ", with `message` (if any) on the row above.
// (A question asked again in its old place may still show around it what
// a long old answer left there, to be typed over.)
void expect_asked_again(const ScriptRun& run, const Question& q, const std::string& message,
                        const std::string& what) {
  ASSERT_GT(run.steps_framed(), q.at + 1) << what;
  const Screen waiting = run.step_frame(q.at + 1);
  std::string before_cursor = row(waiting, waiting.row).substr(0, waiting.column);
  before_cursor.resize(waiting.column, ' ');
  std::string asked = std::string(trim_blanks(q.prompt)) + " ";
  ASSERT_GE(before_cursor.size(), asked.size()) << what << ": " << before_cursor;
  EXPECT_EQ(before_cursor.substr(before_cursor.size() - asked.size()), asked) << what;
  if (!message.empty()) {
    ASSERT_GT(waiting.row, 0) << what;
    EXPECT_EQ(row(waiting, waiting.row - 1), message) << what;
  }
}

const std::string long_a(10000, 'a');
const std::string long_nines(10000, '9');

// A field that is no number, or a line that is not one number.
const test_support::Lines no_number = {
    "",     "   ",    "abc",  "+",         "-",
    ".",    "1e",     "e5",   "1..2",      "1 2",
    "0x10", "1,5",    "5,",   ",5",        ",",
    "NaN",  "nan",    "inf",  "-Infinity", "1e+",
    "--1",  "1-",     "$5",   "5%",        std::string(1, '\0'),
    "\x07", "\x1b[A", "\xDB", "\xFF",      std::string(255, 'x'),
    long_a,
};
// Numbers beyond single precision.
const test_support::Lines beyond = {"1e39", "-1e39", "3.5e38", std::string(255, '9'), long_nines};

// Every number question of the suite, one of each program's closing too.
const std::vector<Question> number_questions = {
    {"VOLAN", 0, "ENTER YOUR SELECTED NUMBER?"},
    {"YARNCALC", 4, "LENGTH OF ITEM (INCHES)?"},
    {"YARNCALC", 13, "NUMBER OF BALANCE THREADS  (+ OR -)?"},
    {"YARNCALC", 20, "OVERSHOT YARDS PER POUND?"},
    {"YARNCALC", 22, "MENU?"},
    {"WEAVE", 20, "MENU?"},
    {"TREVANS", 0, "NUMBER OF ROWS = ?"},
    {"TREVANS", 7, "NUMBER OF ROWS = ?"},  // the repeated run
    {"TREVANS", 6, "MENU?"},
    {"TREVALST", 1, "NUMBER OF COLUMNS = ?"},
    {"TREVALST", 6, "MENU?"},
    {"DUOWEFT", 1, " Background color (number)?"},
    {"DUOWEFT", 2, " Pattern color? (number)?"},
    {"DUOWEFT", 8, " Which row do you want to change?"},
    {"LETTERDR", 1, "MENU?"},
    {"DDLESSON", 0, "?"},
    {"DDLESSON", 39, "?"},
    {"DDLESSON", 40, "MENU?"},
    {"TARKE", 4, "MENU?"},
    {"DALWICK", 2, "NUMBER OF HARNESSES (1 TO 64)?", "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
    {"DALWICK", 3, "NUMBER OF TREADLES (1 TO 64)?", "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
    {"DALWICK", 25, "MENU?"},
};

TEST_F(BadInput, NumberQuestionsRefuseWhatIsNoNumberAndAskAgain) {
  for (const Question& q : number_questions) {
    for (const test_support::Lines* list : {&no_number, &beyond}) {
      for (const std::string& typed : *list) {
        bool own = !q.own_refusal.empty();
        if (own && trim_blanks(typed).empty()) continue;
        const std::string& message = typed.size() > 255 ? too_long
                                     : own              ? q.own_refusal
                                     : list == &beyond  ? too_large
                                                        : not_a_number;
        std::string what =
            q.program + " line " + std::to_string(q.at) + " typed \"" + typed.substr(0, 20) + "\"";
        ScriptRun run = run_to_end(q, with_before(q, typed), what);
        expect_asked_again(run, q, message, what);
      }
    }
  }
}

TEST_F(BadInput, APairQuestionWantsTwoNumbers) {
  const Question tie_up{"DDLESSON", 25, "?"};
  struct {
    std::string typed;
    const std::string& message;
  } cases[] = {
      {"1", not_a_pair},    {"1,2,3", not_a_pair}, {"1,,2", not_a_pair},  {",", not_a_pair},
      {"1;2", not_a_pair},  {"1 2", not_a_pair},   {"", not_a_pair},      {"a,b", not_a_pair},
      {"1,2,", not_a_pair}, {long_a, too_long},    {"1e39,2", too_large}, {"2,-1e39", too_large},
  };
  for (const auto& c : cases) {
    std::string what = "typed \"" + c.typed.substr(0, 20) + "\"";
    ScriptRun run = run_to_end(tie_up, with_before(tie_up, c.typed), what);
    expect_asked_again(run, tie_up, c.message, what);
  }
}

// What does read as a number is taken as the single-precision value nearest
// to it, as the printed worksheet shows.
TEST_F(BadInput, OddlyWrittenNumbersAreTaken) {
  const Question length{"YARNCALC", 4, ""};
  struct {
    std::string typed, echoed;
  } cases[] = {
      {"-0", " 0 "},
      {"+30", " 30 "},
      {"  30  ", " 30 "},
      {"30.", " 30 "},
      {"3e1", " 30 "},
      {"3E+1", " 30 "},
      {"0030", " 30 "},
      {".5", " 0.5 "},
      {"-7.25", "-7.25 "},
      {"1e-45", " 1E-45 "},
      {"1e-50", " 0 "},
      {"3.4e38", " 3.4E+38 "},
      {"1" + std::string(38, '0'), " 1E+38 "},
  };
  for (const auto& c : cases) {
    ScriptRun run = run_to_end(length, with_instead(length, c.typed), c.typed);
    std::string line = "LENGTH OF ITEM (INCHES): " + c.echoed + "\r\n";
    EXPECT_NE(run.printer.find(line), std::string::npos) << c.typed;
  }
}

// Numbers the console takes but the program's own range refuses: asked again.
TEST_F(BadInput, NumbersOutsideAProgramsRangeAreAskedAgain) {
  struct {
    Question q;
    test_support::Lines typed;
    std::string message;
  } cases[] = {
      {{"TREVANS", 0, "NUMBER OF ROWS = ?"},
       {"-0", "0", "1e-45", "0.5", "41", "-3", "1e38", "-1e38"},
       "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 40"},
      {{"TREVALST", 1, "NUMBER OF COLUMNS = ?"},
       {"-0", "1e-45", "2.0000002", "3e38"},
       "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 40"},
      {{"DUOWEFT", 1, " Background color (number)?"}, {"-1", "16", "15.5", "1e38", "-1e38"}, ""},
      {{"DALWICK", 3, "NUMBER OF TREADLES (1 TO 64)?"},
       {"-0", "0", "1e-45", "65", "2.5", "1e38", "-1e38"},
       "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {{"DUOWEFT", 8, " Which row do you want to change?"},
       {"-0", "0", "20", "1.5", "1e-45", "1e38"},
       ""},
  };
  for (const auto& c : cases) {
    for (const std::string& typed : c.typed) {
      std::string what = c.q.program + " typed " + typed;
      ScriptRun run = run_to_end(c.q, with_before(c.q, typed), what);
      expect_asked_again(run, c.q, c.message, what);
    }
  }
}

const test_support::Lines nasty_texts = {
    "",
    "   ",
    ",",
    "A,B,C",
    "1e39",
    "NaN",
    "-0",
    "yes",
    "y n",
    "\xDB\xB0\xFF",
    std::string("\0\x07\x1b", 3),
    std::string(255, 'A'),
    std::string(10000, 'B'),
};

// Questions that take any line as their answer.
TEST_F(BadInput, TextQuestionsTakeAnyLine) {
  const std::vector<Question> questions = {
      {"YARNCALC", 0, ""}, {"LETTERDR", 0, ""}, {"TREVANS", 2, ""},
      {"DUOWEFT", 3, ""},  {"DUOWEFT", 13, ""}, {"DUOWEFT", 14, ""},
      {"TARKE", 1, ""},    {"DALWICK", 18, ""},  // the name to save the draft as
  };
  for (const Question& q : questions) {
    for (const std::string& typed : nasty_texts) {
      if (q.program == "TARKE" && trim_blanks(typed).empty()) continue;  // ends the pattern
      // A name's drawdown grows as the square of its length: a long one is
      // sound but slow, and its typing is the same as at the other questions.
      if (q.program == "LETTERDR" && typed.size() > 100 && typed.size() <= 255) continue;
      std::string what =
          q.program + " line " + std::to_string(q.at) + " typed \"" + typed.substr(0, 20) + "\"";
      if (typed.size() > 255) {
        // Nothing of it is taken, cut or whole: the question again.
        ScriptRun run = run_to_end(q, with_before(q, typed), what);
        expect_asked_again(run, q, too_long, what);
        continue;
      }
      ScriptRun run = run_to_end(q, with_instead(q, typed), what);
      if (q.program == "YARNCALC") {
        // Kept as typed, outer blanks dropped, commas and all.
        std::string kept(trim_blanks(typed));
        EXPECT_NE(run.printer.find("ITEM TO BE WOVEN:" + kept + "\r\n"), std::string::npos) << what;
      }
    }
  }
}

// Questions that want one of a few answers ask again for anything else.
TEST_F(BadInput, ChoiceQuestionsAskAgain) {
  const std::vector<Question> questions = {
      {"DUOWEFT", 0, " Enter one repeat (e.g. abcba)     ?"},
      {"DUOWEFT", 4, "  yes / Y, no / N, or quit / Q?"},
      {"DUOWEFT", 7, "   Do you want to change a row Y/N?"},
      {"DUOWEFT", 12, "Do you want to save this pattern Y/N?"},
      {"DUOWEFT", 15, "       color /C or quit /Q ?"},
      {"DALWICK", 21, "THAT FILE EXISTS. REPLACE IT (Y/N)?"},
      {"DALWICK", 24, "SAVE CHANGES (Y/N)?"},
  };
  for (const Question& q : questions) {
    for (const std::string& typed : nasty_texts) {
      // A threading repeat of 1 to 50 characters is taken.
      std::string trimmed(trim_blanks(typed.substr(0, 255)));
      if (q.at == 0 && q.program == "DUOWEFT" && !trimmed.empty() && trimmed.size() <= 50) continue;
      // The editor's Y/N questions take Return as their way back.
      if (q.program == "DALWICK" && typed.size() <= 255 && trimmed.empty()) continue;
      std::string what =
          q.program + " line " + std::to_string(q.at) + " typed \"" + typed.substr(0, 20) + "\"";
      ScriptRun run = run_to_end(q, with_before(q, typed), what);
      expect_asked_again(run, q, "", what);
    }
  }
}

// The drawdown program's file to open and its typed lists: anything but an
// empty line (which types a draft, or ends a list) is refused and asked again.
TEST_F(BadInput, DrawdownFileAndListQuestionsAskAgain) {
  const std::vector<Question> questions = {
      {"DALWICK", 0, "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?"},
      {"DALWICK", 4, "?"},  // threading
      {"DALWICK", 6, "TREADLE 1?"},
      {"DALWICK", 10, "?"},  // treadling
  };
  for (const Question& q : questions) {
    for (const std::string& typed : nasty_texts) {
      if (trim_blanks(typed).empty()) continue;
      std::string what =
          q.program + " line " + std::to_string(q.at) + " typed \"" + typed.substr(0, 20) + "\"";
      ScriptRun run = run_to_end(q, with_before(q, typed), what);
      expect_asked_again(run, q, "", what);
    }
  }
  const Question threading{"DALWICK", 4, "?"};
  ScriptRun run = run_to_end(threading, with_before(threading, "1,5"), "1,5");
  expect_asked_again(run, threading, "5 IS NOT A HARNESS NUMBER FROM 1 TO 4", "1,5");
}

// The draft editor's number questions (here the float limit): anything but
// a whole number in range, or an empty line, is asked again on row 24 with
// the reason on row 25 under it.
TEST_F(BadInput, TheEditorsNumberQuestionsAskAgain) {
  const Question limit{"DALWICK", 16, "LONGEST FLOAT ALLOWED (1 TO 10000, RETURN: 7)?"};
  ASSERT_EQ(line_of(session("DALWICK").lines[limit.at]), "9");
  test_support::Lines typed = {"0", "10001", "2.5", "-3", "1e5", "NaN", "9,9", "9 9"};
  for (const std::string& t : nasty_texts)
    if (!trim_blanks(t).empty()) typed.push_back(t);
  for (const std::string& t : typed) {
    std::string what = "typed \"" + t.substr(0, 20) + "\"";
    ScriptRun run = run_to_end(limit, with_before(limit, t), what);
    expect_asked_again(run, limit, "", what);
    // (A line too long to take is refused by the console itself, in its
    // words, the question asked again under them.)
    if (t.size() > 255) continue;
    const Screen waiting = run.step_frame(limit.at + 1);
    EXPECT_EQ(waiting.row, 23) << what;
    EXPECT_EQ(row(waiting, 24), "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 10000") << what;
  }
}

// A name the viewer cannot show: the reason, then "Y" to the question after
// it asks for a name again.
TEST_F(BadInput, TheViewerOffersAnotherAfterANameThatDoesNotLoad) {
  const Question name{"DUOSHOW", 0, "What pattern do you want to see?"};
  for (const std::string& typed : nasty_texts) {
    std::string what = "typed \"" + typed.substr(0, 20) + "\"";
    Lines lines = session("DUOSHOW").lines;
    if (typed.size() > 255) {
      lines.insert(lines.begin(), typed);
      expect_asked_again(run_to_end(name, lines, what), name, too_long, what);
      continue;
    }
    lines.insert(lines.begin(), {typed, "Y"});
    ScriptRun run = run_to_end(name, lines, what);
    ASSERT_GT(run.frames.size(), 2u) << what;
    const Screen& offered = run.frames[1];
    EXPECT_EQ(row(offered, offered.row), "Do you wish another pattern?") << what;
    const Screen& asked = run.frames[2];
    EXPECT_EQ(row(asked, asked.row), "What pattern do you want to see?") << what;
  }
}

// The raw bytes of a line as a terminal or a file sends them, through the
// real executable: control bytes type nothing, and what is no character of
// the screen's code page arrives as "?".
TEST_F(BadInput, RawBytesInPlainMode) {
  struct {
    std::string program, line, shown;
  } cases[] = {
      {"LETTERDR", std::string("AB\0C", 4), "N$= ABC\n"},
      {"LETTERDR",
       "A\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x1f\x7f"
       "B",
       "N$= AB\n"},
      {"LETTERDR", "A\tB\rC", "N$= ABC\n"},
      {"LETTERDR", "A\x1b[31mB", "N$= A[31mB\n"},
      {"LETTERDR", "A\xffZ", "N$= A?Z\n"},
      {"LETTERDR", "AB\xc3", "N$= AB?\n"},
      {"LETTERDR", "A\xc3\xa9Z", "N$= A\xc3\xa9Z\n"},   // in the code page: kept
      {"LETTERDR", "A\xe2\x82\xacZ", "N$= A?Z\n"},      // the euro sign is not
      {"LETTERDR", "A\xf0\x9f\xa7\xb6Z", "N$= A?Z\n"},  // nor is a ball of yarn
      {"LETTERDR", "\xef\xbb\xbfROSE", "N$= ?ROSE\n"},  // a byte order mark
      {"LETTERDR", "A\xed\xa0\x80Z", "N$= A"},          // a lone surrogate
      {"LETTERDR", "A\xc0\xafZ", "N$= A"},              // an overlong slash
      {"LETTERDR", "A\x80\xbfZ", "N$= A"},              // continuation bytes alone
      {"VOLAN", std::string(1, '\0'), not_a_number},
      {"VOLAN", "1\xff", not_a_number},
      {"VOLAN", "\xef\xbc\x91", not_a_number},  // a full-width 1
      {"VOLAN", std::string(255, '7'), too_large},
      {"VOLAN", std::string(10000, '7'), too_long},
  };
  for (const auto& c : cases) {
    std::string closing = c.program == "VOLAN" ? "12" : "0";
    ExeRun run = run_exe(c.program, c.line + "\n" + closing + "\n", in_dir(dir_));
    std::string what = c.program + " line \"" + c.line.substr(0, 20) + "\"";
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_FALSE(run.timed_out) << what;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << what << "\n" << run.output;
    // The transcript is text: no control bytes but line ends.
    for (unsigned char b : run.output)
      if (b < 0x20 && b != '\n') ADD_FAILURE() << what << ": byte " << int(b) << " written";
  }
}

// Piped lines longer than a line holds, through the real executable: each
// is refused whole with one line and its question asked again, so neither
// a threading nor a file name is ever taken cut short.
TEST_F(BadInput, ALongPipedLineIsRefusedAndAskedAgain) {
  std::string threading;  // 134 threads, 300 characters, a comma after the 255th
  for (int i = 0; i < 134; ++i) threading += (i ? "," : "") + std::to_string((7 + i) % 12 + 1);
  ASSERT_EQ(threading.size(), 300u);
  const std::string name = std::string(291, 'n') + "-long.wif";
  std::string input = "\n12\n2\n" + threading + "\n" + threading.substr(0, 255) + "\n" +
                      threading.substr(256) + "\n\n1,3,5\n2,4\n1,2\n\nS" + name +
                      "\nshort.wif\nQ0\n";
  ExeRun run = run_exe("DALWICK", input, in_dir(dir_));
  EXPECT_EQ(run.status, 0);
  const std::string& out = run.output;
  EXPECT_NE(out.find("A LINE HOLDS AT MOST 255 CHARACTERS\n? " + threading.substr(0, 78) + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("A LINE HOLDS AT MOST 255 CHARACTERS\nWIF FILE TO SAVE AS (RETURN: NONE)? "
                     "short.wif\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("THREAD 1 OF 134  PICK 1 OF 2  HARNESS 1 OF 12  TREADLE 1 OF 2"),
            std::string::npos)
      << out;
  EXPECT_NE(read_file("short.wif").find("Threads=134"), std::string::npos);
  // Nothing went under the name's first 255 characters either.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string()[0], 'n') << entry.path();
}

// Lines far longer than a question takes, and very many refused lines, do
// not make a program grow. (Plain mode reads its input a byte at a time, so
// the next program started on it finds the rest; the sizes are kept modest.)
class BoundedMemory : public InScratchDir {
 protected:
  void SetUp() override {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own keeping of freed memory would be measured";
    InScratchDir::SetUp();
  }
  void expect_bounded(const std::string& input) {
    long small = peak_memory_kb("VOLAN", "x\n", dir_.string());
    long peak = peak_memory_kb("VOLAN", input, dir_.string());
    ASSERT_GT(small, 0);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, small + 768);
  }
};

TEST_F(BoundedMemory, ALineOfAQuarterMillionCharacters) {
  expect_bounded(std::string(1 << 18, 'a') + "\n");
}

TEST_F(BoundedMemory, FiveThousandRefusedLines) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "x\n";
  expect_bounded(many);
}

// A line without its line end is taken as far as the input lasts.
TEST_F(BadInput, ALongLastLineWithoutItsLineEnd) {
  ExeRun run = run_exe("VOLAN", std::string(1 << 18, '7'), in_dir(dir_));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(too_long), std::string::npos);
}

}  // namespace
}  // namespace volan::reliability
