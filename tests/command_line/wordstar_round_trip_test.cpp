// WordStar 3/4 documents to Markdown and back: to-md --underline=span, then
// to-ws --from=markdown, then to-md again gives the same Markdown, and the
// second WordStar document holds the words, paragraphs, hard breaks, looks
// and dot lines of the first. A docx that pandoc makes of the Markdown
// comes back through --from=docx with the same words, paragraphs and looks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "command_line_support.h"
#include "support/project_paths.h"
#include "support/shell.h"

namespace swapdoc {
namespace {

using testing::CommandLineRun;
using testing::installed;
using testing::runShell;
using testing::shellQuoted;

using testing::SAMPLES;

std::string text(const std::string& document) {
  return document.substr(0, document.find('\x1a'));
}

// The Markdown without its dot lines, which a docx does not keep.
std::string withoutDotLines(const std::string& markdown) {
  std::string kept;
  std::size_t at = 0;
  while (at < markdown.size()) {
    const std::size_t end = std::min(markdown.find('\n', at), markdown.size() - 1) + 1;
    const std::string line = markdown.substr(at, end - at);
    at = end;
    if (line.rfind("<!-- .", 0) != 0) {
      kept += line;
    } else if (markdown.compare(at, 1, "\n") == 0) {
      ++at;
    }
  }
  return kept;
}

// Runs of blanks as one: a justified line's blanks are WordStar's, not the
// author's, and pandoc reads them as one.
std::string blanksAsOne(const std::string& markdown) {
  std::string one;
  for (const char c : markdown) {
    if (c != ' ' || one.empty() || one.back() != ' ') one += c;
  }
  return one;
}

// A WordStar 3/4 document as WordStar writes one: words filled at the
// margin of 65, each full line ending in a blank and a soft return, looks
// around whole words (a span may run over a soft line end, never over a
// hard one), a hard line break now and then, dot lines between
// paragraphs with no empty line around them.
class RandomWordStar {
 public:
  explicit RandomWordStar(std::uint32_t seed) : random_(seed) {}

  std::string document() {
    std::string out;
    if (pick(2) == 0) out += ".op\r\n";
    if (pick(2) == 0) out += ".he " + word() + " " + word() + "\r\n";
    const std::size_t paragraphs = 1 + pick(5);
    for (std::size_t at = 0; at < paragraphs; ++at) {
      if (at > 0) out += pick(4) == 0 ? ".cp " + std::to_string(2 + pick(5)) + "\r\n" : "\r\n";
      out += paragraph();
    }
    return out + "\x1a" + std::string(127 - out.size() % 128, '\0');
  }

 private:
  std::size_t pick(std::size_t count) { return random_() % count; }

  std::string word() {
    std::string letters;
    const std::size_t length = 1 + pick(9);
    for (std::size_t at = 0; at < length; ++at) letters += static_cast<char>('a' + pick(26));
    if (pick(5) == 0) letters[0] = static_cast<char>(letters[0] - 'a' + 'A');
    return letters;
  }

  // Bold, underline, italics and strikeout over a few words; superscript
  // and subscript over one.
  std::string paragraph() {
    static constexpr char LOOKS[] = {0x02, 0x13, 0x19, 0x18, 0x14, 0x16};
    std::string out;
    int column = 0;
    int wordsOnLine = 0;
    char look = 0;
    int lookLeft = 0;
    bool closed = false;
    const std::size_t count = 2 + pick(40);
    for (std::size_t at = 0; at < count; ++at) {
      std::string shown = word();
      std::string bytes = shown;
      // A plain word between two spans, which Markdown would join.
      const bool afterSpan = std::exchange(closed, false);
      if (look == 0 && at > 0 && !afterSpan && pick(6) == 0) {
        look = LOOKS[pick(6)];
        lookLeft = look == 0x14 || look == 0x16 ? 1 : 1 + static_cast<int>(pick(4));
        bytes = look + bytes;
      }
      if (look != 0 && --lookLeft == 0) {
        bytes += look;
        look = 0;
        closed = true;
      }
      if (pick(8) == 0) {
        const char mark = ",.;"[pick(3)];
        bytes += mark;
        shown += mark;
      }
      const int width = static_cast<int>(shown.size());
      if (wordsOnLine > 0 && column + 1 + width > 65) {
        out += " \x8d\n";
        column = 0;
        wordsOnLine = 0;
      }
      if (wordsOnLine > 0) {
        out += ' ';
        ++column;
      }
      out += bytes;
      column += width;
      ++wordsOnLine;
      if (look == 0 && at + 2 < count && pick(12) == 0) {
        out += "\r\n";
        column = 0;
        wordsOnLine = 0;
      }
    }
    if (look != 0) out += look;
    return out + "\r\n";
  }

  std::mt19937 random_;
};

// Whether to-md writes `.pa` as a page break that pandoc keeps apart from
// a thematic break; till then the documents that hold one cannot come back.
class RoundTrip : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    if (!installed("pandoc")) FAIL() << "these tests need pandoc (apt install pandoc)";
    std::filesystem::create_directories(drive.file("ws1"));
    for (const char* folder : {"md1", "ws2", "md2", "docx", "ws3", "md3"}) {
      std::filesystem::create_directories(drive.file(folder));
    }
  }

  std::vector<std::string> in(const std::string& folder, const std::vector<std::string>& names,
                              const std::string& extension) {
    std::vector<std::string> named;
    for (const std::string& name : names) named.push_back(folder + "/" + name + extension);
    return named;
  }

  void convert(std::vector<std::string> arguments, const std::vector<std::string>& files) {
    arguments.insert(arguments.end(), files.begin(), files.end());
    const CommandLineRun result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.errors;
  }

  // How the Markdown is read back.
  std::string fromMarkdown = "--from=markdown";

  // ws1/NAME.ws through Markdown and back, and through a docx; `seen`
  // is what of the Markdown is compared.
  void roundTrip(
      const std::vector<std::string>& names, bool throughDocx,
      std::string (*seen)(const std::string&) = [](const std::string& markdown) {
        return markdown;
      }) {
    convert({"to-md", "--underline=span", "-q", "-d", "md1"}, in("ws1", names, ".ws"));
    convert({"to-ws", fromMarkdown, "-q", "-d", "ws2"}, in("md1", names, ".md"));
    convert({"to-md", "--underline=span", "-q", "-d", "md2"}, in("ws2", names, ".ws"));
    for (const std::string& name : names) {
      EXPECT_EQ(seen(drive.read("md2/" + name + ".md")), seen(drive.read("md1/" + name + ".md")))
          << name;
    }
    if (!throughDocx) return;
    for (const std::string& name : names) {
      const std::string command = "cd " + shellQuoted(drive.path().string()) +
                                  " && pandoc -f markdown -o docx/" + name + ".docx md1/" + name +
                                  ".md";
      ASSERT_EQ(runShell(command), 0) << name;
    }
    convert({"to-ws", "--from=docx", "-q", "-d", "ws3"}, in("docx", names, ".docx"));
    convert({"to-md", "--underline=span", "-q", "-d", "md3"}, in("ws3", names, ".ws"));
    for (const std::string& name : names) {
      EXPECT_EQ(seen(drive.read("md3/" + name + ".md")),
                seen(withoutDotLines(drive.read("md1/" + name + ".md"))))
          << name << " through a docx";
    }
  }
};

TEST_F(RoundTrip, RandomDocumentsComeBackByteForByte) {
  std::vector<std::string> names;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    const std::string name = "r" + std::to_string(seed);
    drive.write("ws1/" + name + ".ws", RandomWordStar(seed).document());
    names.push_back(name);
  }
  roundTrip(names, false);
  for (const std::string& name : names) {
    EXPECT_EQ(text(drive.read("ws2/" + name + ".ws")), text(drive.read("ws1/" + name + ".ws")))
        << name;
  }
}

TEST_F(RoundTrip, RandomDocumentsComeBackThroughADocx) {
  std::vector<std::string> names;
  for (std::uint32_t seed = 101; seed <= 108; ++seed) {
    const std::string name = "d" + std::to_string(seed);
    drive.write("ws1/" + name + ".ws", RandomWordStar(seed).document());
    names.push_back(name);
  }
  roundTrip(names, true);
}

// The samples by whether they hold a page break.
std::vector<std::filesystem::path> samples(bool withPageBreaks) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLES)) {
    if (entry.path().extension() != ".WS") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool pageBreak = bytes.rfind(".pa", 0) == 0 || bytes.rfind(".PA", 0) == 0 ||
                           bytes.find("\n.pa") != std::string::npos ||
                           bytes.find("\n.PA") != std::string::npos;
    if (pageBreak == withPageBreaks) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(RoundTrip, TheSamplesComeBack) {
  if (!std::filesystem::exists(SAMPLES)) GTEST_SKIP() << "no samples at " << SAMPLES;
  std::vector<std::string> names;
  for (const auto& sample : samples(false)) {
    names.push_back(sample.stem().string());
    std::filesystem::copy_file(sample, drive.file("ws1/" + names.back() + ".ws"));
  }
  roundTrip(names, true, blanksAsOne);
}

TEST_F(RoundTrip, TheSamplesWithPageBreaksComeBack) {
  if (!std::filesystem::exists(SAMPLES)) GTEST_SKIP() << "no samples at " << SAMPLES;
  std::vector<std::string> names;
  for (const auto& sample : samples(true)) {
    names.push_back(sample.stem().string());
    std::filesystem::copy_file(sample, drive.file("ws1/" + names.back() + ".ws"));
  }
  // PROJECT.WS quotes a blank at a string's end ("SPOOL "), which pandoc's
  // smart punctuation drops; its page breaks are what this is about.
  fromMarkdown = "--from=markdown-smart";
  roundTrip(names, false, blanksAsOne);
}

}  // namespace
}  // namespace swapdoc
