// volan-print as a Unix program: its arguments, exit statuses and files, and
// as the suite's printer command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;

class VolanPrint : public ScratchFolder {
 protected:
  Shell run(const std::string& arguments) {
    Shell r = tool("volan-print", arguments);
    err_ = r.err;
    return r;
  }
  std::string err_;
};

TEST_F(VolanPrint, HelpAndVersion) {
  Shell help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"Usage: volan-print [OPTIONS] [FILE]", "60 lines a page",
                           "VOLAN_PRINTER='|volan-print | lp'", "--paper", "letter", "-o"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  Shell version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "volan-print 1.0.0\n");
}

TEST_F(VolanPrint, BadUsageIsStatusTwo) {
  write_file(path("in.prn"), "A\r\n");
  for (const char* arguments :
       {"--paper legal in.prn -o a.pdf", "--colour in.prn -o a.pdf", "in.prn in.prn -o a.pdf",
        "in.prn -o in.prn", "in.prn -o ./in.prn"}) {
    EXPECT_EQ(run(arguments).status, 2) << arguments;
    EXPECT_FALSE(err_.empty()) << arguments;
  }
  EXPECT_EQ(read_file(path("in.prn")), "A\r\n");  // never written over
  EXPECT_EQ(files(), std::vector<std::string>{"in.prn"});
}

TEST_F(VolanPrint, BadInputFileIsOneLineAndNoOutput) {
  std::filesystem::create_directory(path("folder"));
  struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"absent.prn -o out.pdf", "volan-print: absent.prn: No such file or directory\n"},
      {"folder -o out.pdf", "volan-print: folder: Is a directory\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments).status, 1) << c.arguments;
    EXPECT_EQ(err_, c.message);
  }
  EXPECT_EQ(run("in.prn -o nofolder/out.pdf").status, 1);
  EXPECT_EQ(files(), std::vector<std::string>{"folder"});
}

TEST_F(VolanPrint, StandardInputToStandardOutputOrAFile) {
  write_file(path("in.prn"), "HELLO\r\n");
  Shell piped = run("<in.prn");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out.substr(0, 5), "%PDF-");
  EXPECT_EQ(piped.out.substr(piped.out.size() - 6), "%%EOF\n");
  Shell dash = run("- -o out.pdf <in.prn");
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(read_file(path("out.pdf")).substr(0, 5), "%PDF-");
  // "-o -" is standard output too, as "-" is standard input: no file "-".
  Shell to_dash = run("in.prn -o -");
  EXPECT_EQ(to_dash.status, 0);
  EXPECT_EQ(to_dash.out.substr(0, 5), "%PDF-");
  EXPECT_EQ(files(), (std::vector<std::string>{"in.prn", "out.pdf"}));
  // Written over an older file in one step; no temporary file left.
  EXPECT_EQ(run("in.prn -o out.pdf").status, 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.prn", "out.pdf"}));
}

// An output that is a pipe or a device is written into, never renamed over:
// as root, renaming over /dev/full or /dev/stdout would replace the device.
TEST_F(VolanPrint, AnOutputThatIsAPipeIsWrittenIntoNotReplaced) {
  write_file(path("in.prn"), "HELLO\r\n");
  ASSERT_EQ(mkfifo(path("pipe.pdf").c_str(), 0600), 0);
  Shell r = shell("cd " + dir_.string() + " && (timeout 10 cat pipe.pdf >got.pdf &) && " +
                  bin("volan-print") + " in.prn -o pipe.pdf; echo $?; sleep 0.2");
  EXPECT_EQ(r.out, "0\n");
  struct stat st;
  ASSERT_EQ(stat(path("pipe.pdf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(read_file(path("got.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(files(), (std::vector<std::string>{"got.pdf", "in.prn", "pipe.pdf"}));
}

// Standard input that is the output file (by any name), closed standard
// streams, and standard output that cannot be written: never a PDF over its
// own input, never success for a stream not read or a PDF not written.
TEST_F(VolanPrint, StandardStreamsThatCannotServe) {
  write_file(path("in.prn"), "A\x1b@\r\n");
  std::filesystem::create_symlink("in.prn", path("link.pdf"));
  struct {
    const char* arguments;
    int status;
    const char* message;
  } cases[] = {
      {"-o in.prn <in.prn", 2, "volan-print: in.prn: is the input file\n"},
      {"- -o link.pdf <in.prn", 2, "volan-print: link.pdf: is the input file\n"},
      // Standard output opened on the input: the PDF would go over the
      // stream being read, or after it and be read back as more stream.
      {"in.prn 1<>in.prn", 2, "volan-print: standard output: is the input file\n"},
      {"in.prn >>link.pdf", 2, "volan-print: standard output: is the input file\n"},
      {"<in.prn >>in.prn", 2, "volan-print: standard output: is the input file\n"},
      {"-o out.pdf <&-", 1, "volan-print: standard input: is closed\n"},
      {"-o out.pdf <.", 1, "volan-print: standard input: Is a directory\n"},
      {"<.", 1, "volan-print: standard input: Is a directory\n"},
      {"in.prn >&-", 1, "volan-print: standard output: is closed\n"},
      {"in.prn >/dev/full", 1, "volan-print: standard output: the PDF cannot be written\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments).status, c.status) << c.arguments;
    EXPECT_EQ(err_, c.message) << c.arguments;
    EXPECT_EQ(read_file(path("in.prn")), "A\x1b@\r\n") << c.arguments;
    EXPECT_EQ(files(), (std::vector<std::string>{"in.prn", "link.pdf"})) << c.arguments;
  }
  // With standard error closed the warning goes nowhere, not into the PDF.
  Shell quiet = shell("cd " + dir_.string() + " && " + bin("volan-print") +
                      " in.prn -o out.pdf 2>&- && tail -c 6 out.pdf");
  EXPECT_EQ(quiet.out, "%%EOF\n");
}

// One device as input and output is no file written over its own input.
TEST_F(VolanPrint, ADeviceMayBeBothInputAndOutput) {
  for (const char* arguments : {"/dev/null -o /dev/null", "-o /dev/null </dev/null"}) {
    EXPECT_EQ(run(arguments).status, 0) << arguments;
    EXPECT_EQ(err_, "") << arguments;
  }
}

TEST_F(VolanPrint, UnknownPrinterCommandsAreOneWarning) {
  write_file(path("in.prn"),
             "\x1b@A\x1b"
             "4B\x1b"
             "5\r\n");
  EXPECT_EQ(run("in.prn -o out.pdf").status, 0);
  EXPECT_EQ(err_, "volan-print: in.prn: 3 printer command(s) not known, printed nothing\n");
}

// What all three tools share: help or version text that is not written
// is a failure, not success.
using Tools = ScratchFolder;
TEST_F(Tools, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* name : {"volan-print", "volan-picture", "volan-draft"})
    for (const char* option : {"--help", "--version"}) {
      Shell r = tool(name, std::string(option) + " >/dev/full");
      EXPECT_EQ(r.status, 1) << name << " " << option;
      EXPECT_EQ(r.err, std::string(name) + ": standard output: cannot be written\n")
          << name << " " << option;
    }
}

// The suite's printer setting runs it as the printer command.
TEST_F(VolanPrint, AsThePrinterCommand) {
  if (!have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  write_file(path("answers"), "4\n5\n10101\n01110\n11011\n10101\n0\n");
  std::string tool = bin("volan-print");
  for (std::string setting : {"|" + tool + " -o listing.pdf", "|" + tool + " | cat >listing.pdf"}) {
    std::filesystem::remove(path("listing.pdf"));
    Shell r = shell("cd " + dir_.string() + " && VOLAN_PRINTER=" + shell_quoted(setting) + " " +
                    bin("TREVALST") + " <answers >/dev/null");
    EXPECT_EQ(r.status, 0) << setting;
    Shell text = shell("pdftotext " + path("listing.pdf") + " -");
    EXPECT_NE(text.out.find("TREADLING"), std::string::npos) << setting;
  }
}

}  // namespace
}  // namespace volan::tools
