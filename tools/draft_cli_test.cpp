// volan-draft as a Unix program, and on the drafts the suite's programs write.
#include <gtest/gtest.h>

#include "draft/formats.h"
#include "draft/wif.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;

// The draft the other tests build on: eight threads on harnesses 1 2 3 4 1 2 3 4, and four picks
// that each press one treadle. Bit 0 of a mask is harness or treadle 1, so the first pick presses
// treadle 1, whose tie-up 0b0011 lifts harnesses 1 and 2, and threads 1, 2, 5 and 6 come up:
// "XX..XX..". Changing it changes the expected text below, and twill_dtx and twill_wpo() have to
// stay the same draft.
draft::Draft straight_twill() {
  draft::Draft d;
  d.title = "Twill";
  d.program = "TEST";
  d.harnesses = 4;
  d.treadles = 4;
  for (int t = 0; t < 8; ++t) d.threading.push_back(draft::Mask{1} << (t % 4));
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  for (int p = 0; p < 4; ++p) d.picks.push_back(draft::Mask{1} << p);
  return d;
}

// Each test starts with twill.wif in its folder, which is why that name stands in every list
// compared with files().
class VolanDraft : public ScratchFolder {
 protected:
  // GoogleTest calls only the most derived SetUp, so the base's has to be called here, before the
  // file is written.
  void SetUp() override {
    ScratchFolder::SetUp();
    write_file(path("twill.wif"), draft::format_wif(straight_twill()));
  }
};

TEST_F(VolanDraft, HelpAndVersion) {
  Shell help = tool("volan-draft", "--help");
  EXPECT_EQ(help.status, 0);
  // Each part is looked for by itself, so the help may be reordered or reworded around them; the
  // defaults shown in brackets are part of what is checked.
  for (const char* part :
       {"Usage: volan-draft [OPTIONS] FILE", "--text", "-o", "volan-draft --text rosepath.wif",
        "every fourth", "where the weft is [default: off]", "--structure", "--colour,--color",
        "--pick1 TEXT:{top,bottom}", "read upwards from above the threading [default: top]",
        "--paper TEXT:{letter,a4}", "letter or a4 [default: letter]",
        "volan-draft --paper a4 --pick1 bottom rosepath.wif -o rosepath.pdf"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  EXPECT_EQ(tool("volan-draft", "--version").out, "volan-draft 1.0.0\n");
}

TEST_F(VolanDraft, TextPngSvgPdf) {
  Shell text = tool("volan-draft", "--text twill.wif");
  EXPECT_EQ(text.status, 0);
  // One line a pick, the first pick on top, X where the warp shows. The fourth pick's tie-up
  // 0b1001 lifts harnesses 1 and 4, which gives "X..XX..X".
  EXPECT_EQ(text.out, "XX..XX..\n.XX..XX.\n..XX..XX\nX..XX..X\n");
  EXPECT_EQ(tool("volan-draft", "twill.wif").status, 0);  // beside it, .wif made .png
  // The signature of a PNG file begins with a byte that is not text; the letters follow from
  // offset 1.
  EXPECT_EQ(read_file(path("twill.png")).substr(1, 3), "PNG");
  EXPECT_EQ(tool("volan-draft", "twill.wif -o twill.svg").status, 0);
  EXPECT_EQ(tool("volan-draft", "twill.wif -o twill.pdf").status, 0);
  EXPECT_EQ(read_file(path("twill.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(tool("volan-draft", "--paper a4 --pick1 bottom --color twill.wif -o a4.pdf").status, 0);
  if (have("pdftotext")) {  // titled, and on A4
    EXPECT_EQ(shell("pdftotext a4.pdf - | head -1").out, "Twill\n");
    EXPECT_NE(shell("pdfinfo a4.pdf").out.find("(A4)"), std::string::npos);
  }
  // Removed so that the list below is the same whether or not the PDF tools are installed.
  std::filesystem::remove(path("a4.pdf"));
  EXPECT_EQ(files(),
            (std::vector<std::string>{"twill.pdf", "twill.png", "twill.svg", "twill.wif"}));
}

TEST_F(VolanDraft, BadUsageIsStatusTwo) {
  // Among the cases are no file at all, two files, an ending that is no output format, and options
  // that do not go together: --paper without a PDF to write, or --text with options for a picture.
  // Each must end in 2, not in the 1 of a bad draft.
  for (const char* arguments :
       {"", "twill.wif -o twill.gif", "twill.wif --text -o twill.png",
        "twill.wif -o twill.wif.png --size 3", "twill.wif twill.wif", "twill.wif --paper a4",
        "twill.wif -o twill.svg --paper letter", "twill.wif -o twill.pdf --paper a5",
        "twill.wif --pick1 left", "twill.wif --structure --colour", "--text --structure twill.wif",
        "--text --pick1 bottom twill.wif"}) {
    Shell r = tool("volan-draft", arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
  // A draft under a picture's name, so that the output's ending is acceptable and only its being
  // the input can be refused. The output is spelled ./odd.svg, so comparing the two names as text
  // would not find the match.
  write_file(path("odd.svg"), draft::format_wif(straight_twill()));
  EXPECT_EQ(tool("volan-draft", "odd.svg -o ./odd.svg").status, 2);  // never written over
  // Both redirections open the file without emptying it; a plain > would have the shell truncate
  // the draft before the tool started.
  for (const char* arguments : {"--text odd.svg 1<>odd.svg", "--text odd.svg >>odd.svg"}) {
    Shell r = tool("volan-draft", arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.err, "volan-draft: standard output: is the input file\n") << arguments;
  }
  EXPECT_EQ(read_file(path("odd.svg")), draft::format_wif(straight_twill()));
  // No picture beside the two drafts: none of the refused commands above left an output behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"odd.svg", "twill.wif"}));
}

TEST_F(VolanDraft, BadDraftIsOneLineAndNoPicture) {
  write_file(path("notes.wif"), "warp: 8/2 cotton\n");
  // A sound draft of eight threads with a second [THREADING] section added, which puts a ninth
  // thread on harness -1.
  write_file(path("zero.wif"), draft::format_wif(straight_twill()) + "[THREADING]\n9=-1\n");
  struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"notes.wif", "volan-draft: notes.wif: THERE IS NO [WEAVING] SECTION\n"},
      {"absent.wif -o a.svg",
       "volan-draft: absent.wif: CANNOT OPEN IT: NO SUCH FILE OR DIRECTORY\n"},
      {"--text notes.wif", "volan-draft: notes.wif: THERE IS NO [WEAVING] SECTION\n"},
  };
  for (const auto& c : cases) {
    Shell r = tool("volan-draft", c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  Shell zero = tool("volan-draft", "zero.wif");
  EXPECT_EQ(zero.status, 1);
  // Only the 23 characters of "volan-draft: zero.wif: " are compared, so the wording of the fault
  // itself is left open.
  EXPECT_EQ(zero.err.substr(0, 23), "volan-draft: zero.wif: ");
  EXPECT_EQ(files(), (std::vector<std::string>{"notes.wif", "twill.wif", "zero.wif"}));
}

// A draft read with what it lacks said on standard error, one line each.
TEST_F(VolanDraft, WarningsGoToStandardErrorNamingTheFile) {
  // With neither treadling nor tie-up nothing is lifted, so the two picks of two threads come out
  // as dots. The weft's colour 0 has no entry in a table that holds only colour 1. Both are
  // warnings: the status stays 0 and the drawdown on standard output is unmixed with them.
  write_file(path("bare.wif"),
             "[WEAVING]\nShafts=2\n[WARP]\nThreads=2\n[WEFT]\nThreads=2\nColor=0\n"
             "[COLOR TABLE]\n1=0,0,0\n[THREADING]\n1=1\n2=2\n");
  Shell r = tool("volan-draft", "--text bare.wif");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "..\n..\n");
  EXPECT_EQ(r.err,
            "volan-draft: bare.wif: THE FILE HAS NO TREADLING\n"
            "volan-draft: bare.wif: THE WEFT'S COLOUR 0 IS NOT IN THE COLOUR TABLE: BLUE IS "
            "TAKEN\n");
  EXPECT_EQ(tool("volan-draft", "twill.wif -o twill.svg").err, "");
}

// The twill of straight_twill() as Fiberworks and WeavePoint save it.
const char* const twill_dtx =
    "@@StartDTX\r\n@@Description\r\nTwill\r\n@@Info\r\n%%shafts 4\r\n%%treadles 4\r\n"
    "@@Threading\r\n1 2 3 4 1 2 3 4\r\n@@Tieup\r\n0011\r\n0110\r\n1100\r\n1001\r\n"
    "@@Treadling\r\n1 2 3 4\r\n@@EndDTX\r\n";
// Built as a std::string because the data holds zero bytes, at which a C string would end. The
// resize pads the first run to 24 bytes, so the next run starts at offset 24; bytes added or
// dropped before it would shift the offset that the refusal test changes and expects to see named.
std::string twill_wpo() {
  std::string b = {123, 7, 101, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 4};
  b.resize(24, 0);
  b += {0, 8, 1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 0, 0, 3, 6, 12, 9, 0, 4, 1, 2, 3, 4};
  return b + std::string(66, 0) + std::string(1, 0);
}

TEST_F(VolanDraft, DrawsAndConvertsFiberworksAndWeavePointFiles) {
  write_file(path("twill.dtx"), twill_dtx);
  write_file(path("twill.wpo"), twill_wpo());
  for (const char* file : {"twill.dtx", "twill.wpo"}) {
    Shell text = tool("volan-draft", std::string("--text ") + file);
    EXPECT_EQ(text.status, 0) << file << text.err;
    EXPECT_EQ(text.out, "XX..XX..\n.XX..XX.\n..XX..XX\nX..XX..X\n") << file;
    EXPECT_EQ(text.err, "") << file;
  }
  EXPECT_EQ(tool("volan-draft", "twill.dtx").status, 0);  // beside it, .dtx made .png
  EXPECT_EQ(read_file(path("twill.png")).substr(1, 3), "PNG");
  for (const char* file : {"twill.dtx", "twill.wpo"}) {
    // The whole input name is kept, so the two conversions do not overwrite each other; the last
    // ending, .wif, picks the format.
    std::string wif = std::string("from-") + file + ".wif";
    Shell convert = tool("volan-draft", std::string(file) + " -o " + wif);
    EXPECT_EQ(convert.status, 0) << file << convert.err;
    draft::ReadResult back = draft::parse_wif(read_file(path(wif)));
    // An assertion that ends the test, since the lines after it dereference the draft.
    ASSERT_TRUE(back.draft) << file;
    draft::Draft want = straight_twill();
    EXPECT_EQ(back.draft->threading, want.threading) << file;
    EXPECT_EQ(back.draft->tieup, want.tieup) << file;
    EXPECT_EQ(back.draft->picks, want.picks) << file;
    EXPECT_EQ(tool("volan-draft", "--text " + wif).out, "XX..XX..\n.XX..XX.\n..XX..XX\nX..XX..X\n");
  }
  EXPECT_EQ(files(),
            (std::vector<std::string>{"from-twill.dtx.wif", "from-twill.wpo.wif", "twill.dtx",
                                      "twill.png", "twill.wif", "twill.wpo"}));
}

TEST_F(VolanDraft, SaysWhatADraftLacksAndWhereItIsRefused) {
  write_file(path("bare.dtx"), "@@Threading\n1 2\n");
  std::string bad = twill_wpo();
  // Offsets count from 0, as in the message expected below. 65 is the first number past the limit
  // of 64 harnesses.
  bad[27] = 65;
  write_file(path("bad.wpo"), bad);
  Shell bare = tool("volan-draft", "--text bare.dtx");
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.err, "volan-draft: bare.dtx: THE FILE HAS NO TREADLING\n");
  Shell refused = tool("volan-draft", "bad.wpo -o bad.wif");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "volan-draft: bad.wpo: [THREADING]: BYTE 27: HARNESS 65 IS BEYOND THE LIMIT OF 64 "
            "HARNESSES\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"bad.wpo", "bare.dtx", "twill.wif"}));
}

// A picture that cannot be written names the output, not the draft; the
// device is written into, never replaced.
TEST_F(VolanDraft, AnOutputThatCannotBeWrittenIsNamed) {
  draft::Draft wide = straight_twill();
  // Goes on from the eight threads and four picks already there, so the twill runs unbroken to 400
  // by 400.
  for (int t = 8; t < 400; ++t) wide.threading.push_back(draft::Mask{1} << (t % 4));
  for (int p = 4; p < 400; ++p) wide.picks.push_back(draft::Mask{1} << (p % 4));
  write_file(path("wide.wif"), draft::format_wif(wide));
  for (const char* name : {"full.svg", "full.png"}) {
    // Writing to /dev/full fails as on a full disk. The link lends the device a name whose ending
    // chooses the picture's format.
    std::filesystem::create_symlink("/dev/full", path(name));
    Shell r = tool("volan-draft", std::string("wide.wif -o ") + name);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, std::string("volan-draft: ") + name + ": the picture cannot be written\n");
    // Still a link, so no finished file was renamed over it.
    EXPECT_TRUE(std::filesystem::is_symlink(path(name))) << name;
  }
}

// Built with the address sanitizer, which needs far more address space
// than any limit on it leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC by defining __SANITIZE_ADDRESS__. The question is
// nested in an #if of its own because a preprocessor without __has_feature could not parse it.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A draft within the limits whose picture needs more memory than the
// machine gives: a failure said in one line, not an abort.
TEST_F(VolanDraft, APictureTooLargeForTheMemoryIsOneLine) {
  if (sanitized) GTEST_SKIP() << "the address sanitizer needs its address space";
  draft::Draft big = straight_twill();
  // Only threads and picks are replaced; the four harnesses and the tie-up stay, so i % 4 keeps
  // within them.
  big.threading.clear();
  big.picks.clear();
  for (int i = 0; i < 5400; ++i) {
    big.threading.push_back(draft::Mask{1} << (i % 4));
    big.picks.push_back(draft::Mask{1} << (i % 4));
  }
  write_file(path("big.wif"), draft::format_wif(big));
  // About 260 MB of pixels at a byte each, in 200 MB of address space.
  Shell r = shell("ulimit -v 200000 && " + bin("volan-draft") + " big.wif -o big.png 2>&1");
  EXPECT_EQ(r.status, 1);
  // Standard error is joined to standard output in the command, so this one line is all that the
  // tool said on either.
  EXPECT_EQ(r.out, "volan-draft: big.png: out of memory\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"big.wif", "twill.wif"}));
}

// What each program showed for its worked example, as the drawdown's text:
// TREVALST's and TREVANS's typed rows (1 where the weft crosses over), and
// TARKE's rows (the warp on top where a row shows 1).
TEST_F(VolanDraft, TextOfEachProgramsDraftIsWhatTheProgramShowed) {
  // The typed row 10101 has the weft over threads 1, 3 and 5, so the warp shows on 2 and 4:
  // ".X.X.". TARKE's 1212 reads the other way, 1 being the warp on top: "X.X.".
  struct {
    const char* program;
    const char* answers;
    const char* drawdown;
  } cases[] = {
      {"TREVALST", "4\n5\n10101\n01110\n11011\n10101\n0\n", ".X.X.\nX...X\n..X..\n.X.X.\n"},
      {"TREVANS", "4\n5\n10101\n01110\n11011\n10101\n0\n", ".X.X.\nX...X\n..X..\n.X.X.\n"},
      {"TARKE", "1212\n2121\n1212\n\n0\n", "X.X.\n.X.X\nX.X.\n"},
  };
  int written = 0;
  for (const auto& c : cases) {
    // A folder for each program, so that every file found in it can be held against that program's
    // drawdown.
    std::filesystem::path drafts = dir_ / (std::string(c.program) + "-drafts");
    std::filesystem::create_directory(drafts);
    write_file(path("answers"), c.answers);
    Shell run = shell("VOLAN_DRAFTS=" + drafts.string() + " VOLAN_PRINTER=printer.prn " +
                      bin(c.program) + " <answers >/dev/null");
    EXPECT_EQ(run.status, 0) << c.program;
    for (const auto& file : std::filesystem::directory_iterator(drafts)) {
      ++written;
      Shell text = tool("volan-draft", "--text " + file.path().string());
      EXPECT_EQ(text.status, 0) << file.path() << text.err;
      EXPECT_EQ(text.out, c.drawdown) << c.program;
    }
  }
  // Counted over all the programs together; with no draft at all the loop has compared nothing,
  // and a skip says so where a pass would not.
  if (written == 0) GTEST_SKIP() << "the programs write no drafts in this build";
}

}  // namespace
}  // namespace volan::tools
