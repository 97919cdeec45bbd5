#include "host/terminfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/shell.h"

namespace swapdoc::host {
namespace {

namespace fs = std::filesystem;
using testing::installed;
using testing::runShell;
using testing::shellQuoted;
using testing::TemporaryDirectory;

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string textOf(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What infocmp, the database's own reader, says of the four facts.
TerminfoEntry asInfocmpSaysOf(const fs::path& file, const TemporaryDirectory& scratch) {
  const fs::path out = scratch.file("infocmp.txt");
  const std::string command =
      "infocmp -x -1 -A " + shellQuoted(file.parent_path().parent_path().string()) + " " +
      shellQuoted(file.filename().string()) + " > " + shellQuoted(out.string()) + " 2>/dev/null";
  EXPECT_EQ(runShell(command), 0) << command;
  const std::string text = textOf(out);
  const auto has = [&](const std::string& capability) {
    return text.find("\t" + capability) != std::string::npos;
  };
  return {!has("gn,") && !has("hc,"), has("cup="), has("el="), has("Ss=")};
}

void expectSame(const TerminfoEntry& read, const TerminfoEntry& expected, const std::string& what) {
  EXPECT_EQ(read.usable, expected.usable) << what;
  EXPECT_EQ(read.cursorAddress, expected.cursorAddress) << what;
  EXPECT_EQ(read.clearToLineEnd, expected.clearToLineEnd) << what;
  EXPECT_EQ(read.cursorStyle, expected.cursorStyle) << what;
}

// An entry compiled by tic from `source`, in the database under `directory`.
fs::path compiled(const fs::path& directory, const std::string& name, const std::string& source) {
  const fs::path sourceFile = directory / (name + ".src");
  std::ofstream(sourceFile) << source;
  const std::string command = "tic -x -o " + shellQuoted(directory.string()) + " " +
                              shellQuoted(sourceFile.string()) + " 2>/dev/null";
  EXPECT_EQ(runShell(command), 0) << command;
  return directory / name.substr(0, 1) / name;
}

TEST(Terminfo, EveryInstalledEntryReadsAsInfocmpReadsIt) {
  ASSERT_TRUE(installed("infocmp")) << "infocmp is not installed: install the package ncurses-bin";
  const TemporaryDirectory scratch;
  int entries = 0;
  for (const char* database : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (!fs::is_directory(database)) continue;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(database)) {
      if (!file.is_regular_file() || file.path().parent_path() == database) continue;
      const std::optional<TerminfoEntry> read = parseTerminfo(bytesOf(file.path()));
      ASSERT_TRUE(read) << file.path();
      expectSame(*read, asInfocmpSaysOf(file.path(), scratch), file.path().string());
      ++entries;
    }
  }
  ASSERT_GT(entries, 0) << "no terminfo database: install the package ncurses-base";
}

// Entries of our own make each feature show in both formats: the legacy one
// and the one with wide numbers that a number above 32,767 asks for.
TEST(Terminfo, EntriesOfEachFormatWithAndWithoutTheFeatures) {
  ASSERT_TRUE(installed("tic")) << "tic is not installed: install the package ncurses-bin";
  struct Case {
    std::string source;
    TerminfoEntry expected;
  };
  const std::vector<Case> cases{
      {"sd-full|all four, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, Ss=\\E[%p1%d q,\n",
       {true, true, true, true}},
      {"sd-plain|no extended part, cup=\\E[%i%p1%d;%p2%dH,\n", {true, true, false, false}},
      {"sd-wide|wide numbers, pairs#65536, el=\\E[K, Ss=\\E[%p1%d q, Se=\\E[2 q,\n",
       {true, false, true, true}},
      {"sd-other|other extended strings only, cup=\\E[H, Se=\\E[2 q, XT,\n",
       {true, true, false, false}},
      {"sd-generic|a generic type, gn, cup=\\E[H,\n", {false, true, false, false}},
      {"sd-paper|a hardcopy terminal, hc,\n", {false, false, false, false}},
  };
  const TemporaryDirectory database;
  for (const Case& c : cases) {
    const std::string name = c.source.substr(0, c.source.find('|'));
    const std::optional<TerminfoEntry> read =
        parseTerminfo(bytesOf(compiled(database.path(), name, c.source)));
    ASSERT_TRUE(read) << name;
    expectSame(*read, c.expected, name);
  }
  const std::vector<std::uint8_t> wide = bytesOf(database.file("s/sd-wide"));
  ASSERT_GE(wide.size(), 2u);
  EXPECT_EQ(wide[0] | wide[1] << 8, 01036) << "tic wrote the legacy format";
}

// A cut-short or spoilt entry is no entry, and reading it stays inside it
// (the sanitizers' build watches every read).
TEST(Terminfo, DamagedEntriesAreNone) {
  ASSERT_TRUE(installed("tic")) << "tic is not installed: install the package ncurses-bin";
  const TemporaryDirectory database;
  const std::vector<std::uint8_t> whole = bytesOf(compiled(
      database.path(), "sd-cut", "sd-cut|cut, cup=\\E[H, el=\\E[K, Ss=\\E[%p1%d q, Se=\\E[2 q,\n"));
  ASSERT_TRUE(parseTerminfo(whole));
  std::size_t standardEnd = 0;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
    const std::optional<TerminfoEntry> read = parseTerminfo(cut);
    // Once the standard part is whole, a cut only loses extended strings.
    if (read && standardEnd == 0) standardEnd = size;
    if (standardEnd == 0) {
      EXPECT_FALSE(read) << size;
    } else {
      ASSERT_TRUE(read) << size;
      EXPECT_TRUE(read->cursorAddress && read->clearToLineEnd) << size;
    }
  }
  EXPECT_GT(standardEnd, 12u);
  std::vector<std::uint8_t> badMagic = whole;
  badMagic[0] ^= 0xFF;
  EXPECT_FALSE(parseTerminfo(badMagic));
  std::vector<std::uint8_t> negativeCount = whole;
  negativeCount[5] = 0xFF;  // the flags' count below zero
  EXPECT_FALSE(parseTerminfo(negativeCount));
}

// A legacy entry made byte by byte: its flags as given, no numbers, and
// the string offsets as given over a table of `tableSize` bytes.
std::vector<std::uint8_t> entryOf(const std::vector<std::uint8_t>& flags,
                                  const std::vector<int>& offsets, std::size_t tableSize) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  const std::string names = "sd-made|made";
  for (const int value : {0432, static_cast<int>(names.size() + 1), static_cast<int>(flags.size()),
                          0, static_cast<int>(offsets.size()), static_cast<int>(tableSize)}) {
    put(value);
  }
  bytes.insert(bytes.end(), names.begin(), names.end());
  bytes.push_back(0);
  bytes.insert(bytes.end(), flags.begin(), flags.end());
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  for (const int offset : offsets) put(offset);
  for (std::size_t at = 0; at < tableSize; ++at) bytes.push_back(at + 1 == tableSize ? 0 : 'x');
  return bytes;
}

// As infocmp reads them: a flag's byte is signed, set above zero (tic writes
// 1), absent at zero or -1 and cancelled below; a string has a value where
// its offset lies inside the table, and none where it is absent (-1),
// cancelled (-2) or past the table. Flags and strings past their counts
// are unset.
TEST(Terminfo, OddFlagBytesAndStringOffsetsReadAsTheDatabaseMeansThem) {
  constexpr std::size_t HARD_COPY = 7;
  constexpr std::size_t GENERIC = 6;
  for (const int value : {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF}) {
    for (const std::size_t flag : {GENERIC, HARD_COPY}) {
      std::vector<std::uint8_t> flags(8, 0);
      flags[flag] = static_cast<std::uint8_t>(value);
      const std::optional<TerminfoEntry> read = parseTerminfo(entryOf(flags, {}, 0));
      ASSERT_TRUE(read) << value;
      EXPECT_EQ(read->usable, value == 0 || value >= 0x80) << "flag " << flag << " byte " << value;
    }
  }
  const std::optional<TerminfoEntry> fewFlags = parseTerminfo(entryOf({1, 1, 1, 1, 1, 1}, {}, 0));
  ASSERT_TRUE(fewFlags);
  EXPECT_TRUE(fewFlags->usable) << "neither gn nor hc among six flags";
  EXPECT_FALSE(fewFlags->cursorAddress);

  constexpr std::size_t TABLE = 8;
  const std::pair<int, bool> offsets[] = {{0, true},       {TABLE - 1, true}, {TABLE, false},
                                          {-1, false},     {-2, false},       {0x7FFF, false},
                                          {-0x8000, false}};
  for (const auto& [offset, present] : offsets) {
    // el is string 6, cup string 10.
    std::vector<int> strings(11, -1);
    strings[10] = offset;
    strings[6] = offset;
    const std::optional<TerminfoEntry> read = parseTerminfo(entryOf({}, strings, TABLE));
    ASSERT_TRUE(read) << offset;
    EXPECT_EQ(read->cursorAddress, present) << offset;
    EXPECT_EQ(read->clearToLineEnd, present) << offset;
    EXPECT_TRUE(read->usable);
  }
  std::vector<int> tooFew(10, 0);
  const std::optional<TerminfoEntry> noCup = parseTerminfo(entryOf({}, tooFew, TABLE));
  ASSERT_TRUE(noCup);
  EXPECT_FALSE(noCup->cursorAddress) << "cup lies past ten strings";
  EXPECT_TRUE(noCup->clearToLineEnd);
  // Every cut of a made entry is none, and the whole one reads.
  const std::vector<std::uint8_t> whole = entryOf({0, 0, 0, 0, 0, 0, 0, 1}, tooFew, TABLE);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(parseTerminfo(std::vector<std::uint8_t>(whole.begin(), whole.begin() + size)))
        << size;
  }
  EXPECT_TRUE(parseTerminfo(whole));
}

TEST(Terminfo, PlacesFollowTheEnvironment) {
  struct Case {
    const char* what;
    std::string term;
    TerminfoPlaces places;
    std::vector<std::string> directories;
  };
  const std::vector<std::string> system{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  const auto with = [&](std::vector<std::string> first) {
    for (const std::string& directory : system) {
      if (std::find(first.begin(), first.end(), directory) == first.end()) {
        first.push_back(directory);
      }
    }
    return first;
  };
  const std::vector<Case> cases{
      {"nothing set", "xterm", {}, system},
      {"TERMINFO alone", "xterm", {"/my/db", "/home/u", "/x"}, {"/my/db"}},
      {"an empty TERMINFO", "xterm", {"", "/home/u", std::nullopt}, with({"/home/u/.terminfo"})},
      {"HOME first", "xterm", {std::nullopt, "/home/u", std::nullopt}, with({"/home/u/.terminfo"})},
      {"TERMINFO_DIRS, an empty one the system's",
       "xterm",
       {std::nullopt, std::nullopt, "/a::/b"},
       with({"/a", "/etc/terminfo", "/b"})},
      {"no name twice",
       "xterm",
       {std::nullopt, std::nullopt, "/lib/terminfo:/a"},
       with({"/lib/terminfo", "/a"})},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& directory : c.directories) {
      expected.push_back(directory + "/x/" + c.term);
      expected.push_back(directory + "/78/" + c.term);
    }
    EXPECT_EQ(terminfoFiles(c.term, c.places), expected) << c.what;
  }
  for (const char* outside : {"../../etc/passwd", "a/b", ".", "..", ""}) {
    EXPECT_TRUE(terminfoFiles(outside, {"/my/db", std::nullopt, std::nullopt}).empty()) << outside;
  }
}

// The environment as it was, whatever the test sets.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_) {
      ::setenv(name_, value_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(Terminfo, FoundInTheDirectoryTerminfoNames) {
  ASSERT_TRUE(installed("tic")) << "tic is not installed: install the package ncurses-bin";
  const SavedVariable saved("TERMINFO");
  const TemporaryDirectory database;
  compiled(database.path(), "sd-own", "sd-own|own, el=\\E[K,\n");
  ::setenv("TERMINFO", database.path().c_str(), 1);
  const std::optional<TerminfoEntry> own = findTerminfo("sd-own");
  ASSERT_TRUE(own);
  expectSame(*own, {true, false, true, false}, "sd-own");
  // Only that directory is searched: the system's entries are not found.
  EXPECT_FALSE(findTerminfo("xterm"));
  EXPECT_FALSE(findTerminfo("no-such-terminal"));
}

}  // namespace
}  // namespace swapdoc::host
