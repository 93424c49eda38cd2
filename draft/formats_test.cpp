#include "draft/formats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "console/testing/temp_folder.h"

namespace volan::draft {
namespace {

const char* const wif_text =
    "[WIF]\nVersion=1.1\nSource Program=Weaver\n[NOTES]\n1=@@Threading in a note\n"
    "[WEAVING]\nShafts=2\nTreadles=2\n[THREADING]\n1=1\n2=2\n[TIEUP]\n1=1\n2=2\n"
    "[TREADLING]\n1=1\n2=2\n";
const char* const dtx_text =
    "@@StartDTX\n@@Imprint\nPCW 4.2.0\n@@Threading\n1 2\n@@Tieup\n01\n10\n"
    "@@Treadling\n1 2\n@@EndDTX\n";
const std::string wpo_bytes = [] {
  std::string b(24, '\0');
  b[0] = 123, b[1] = 7, b[2] = 101, b[4] = 2, b[5] = 2, b[14] = 2, b[16] = 2;
  b += std::string{0, 2, 1, 2, 0, 0, 0, 0, 1, 2, 0, 2, 1, 2};
  return b + std::string(66, '\0') + '\0';
}();

// Which reader read it, by the program it names, or the refusal.
std::string read_by(std::string_view bytes) {
  ReadResult r = parse_draft(bytes);
  return r.draft ? r.draft->program : describe(r.refusal, "f");
}

TEST(ParseDraft, ChoosesTheReaderByTheBytes) {
  struct Case {
    std::string bytes;
    const char* read_by;
  } cases[] = {
      {wif_text, "Weaver"},
      {dtx_text, "Fiberworks PCW"},
      {"\xEF\xBB\xBF\r\n  \t\n" + std::string(dtx_text), "Fiberworks PCW"},
      {wpo_bytes, "WeavePoint"},
      // A first byte of 123 is a .wpo, whatever follows.
      {"{\"threading\": [1, 2]}",
       "f: [HEADER]: BYTE 2: DRAFT KIND 116 IS NEITHER A LIFTPLAN (100) "
       "NOR A TIE-UP (101, 102)"},
      {"Dear weaver,\n@@Threading\n1 2\n", "f: THERE IS NO [WEAVING] SECTION"},
      {"", "f: THERE IS NO [WEAVING] SECTION"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_by(c.bytes), c.read_by) << c.bytes;
}

TEST(ParseDraft, TheLimitIsTheLargestOfTheReaders) {
  EXPECT_GE(max_draft_bytes, max_wif_bytes);
  EXPECT_GE(max_draft_bytes, max_dtx_bytes);
  EXPECT_GE(max_draft_bytes, max_wpo_bytes);
}

class DraftFile : public test_support::InTempFolder {};

TEST_F(DraftFile, TheNameDoesNotChooseTheReader) {
  test_support::write_file("rose.wif", dtx_text);
  test_support::write_file("rose.dtx", wpo_bytes);
  test_support::write_file("rose.wpo", wif_text);
  EXPECT_EQ(read_draft_file("rose.wif").draft.value().program, "Fiberworks PCW");
  EXPECT_EQ(read_draft_file("rose.dtx").draft.value().program, "WeavePoint");
  EXPECT_EQ(read_draft_file("rose.wpo").draft.value().program, "Weaver");
}

TEST_F(DraftFile, RefusesWhatIsNoFileOrTooLarge) {
  ASSERT_EQ(mkdir("folder.dtx", 0700), 0);
  test_support::write_file("large.dtx", std::string(max_draft_bytes + 1, '\n'));
  EXPECT_EQ(describe(read_draft_file("folder.dtx").refusal, "folder.dtx"),
            "folder.dtx: IT IS A FOLDER, NOT A FILE");
  EXPECT_EQ(describe(read_draft_file("large.dtx").refusal, "large.dtx"),
            "large.dtx: THE FILE IS LARGER THAN " + std::to_string(max_draft_bytes >> 20) + " MB");
  EXPECT_EQ(describe(read_draft_file("none.wpo").refusal, "none.wpo"),
            "none.wpo: CANNOT OPEN IT: NO SUCH FILE OR DIRECTORY");
}

}  // namespace
}  // namespace volan::draft
