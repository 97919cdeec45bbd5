#include "flow/command_line/arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace swapdoc {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> split;
  for (std::string word; in >> word;) split.push_back(word);
  return split;
}

// The usage error's message, or "" when the line parses.
std::string usageErrorOf(const std::vector<std::string>& arguments) {
  try {
    parseArguments(arguments);
    return "";
  } catch (const UsageError& error) {
    return error.what();
  }
}

TEST(Arguments, UsageErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"LETTER.TXT"}, "unknown command 'LETTER.TXT'"},
      {{"to-wordstar"}, "unknown command 'to-wordstar'"},
      {{"-q", "to-dos"}, "the command, to-ws, to-dos, to-md or info, comes before '-q'"},
      {{"to-dos", "--bogus", "a"}, "unknown option '--bogus'"},
      {{"to-dos", "-fx", "a"}, "unknown option '-x'"},
      {{"to-dos", "-o"}, "option '-o' needs a value"},
      {{"to-dos", "--output"}, "option '--output' needs a value"},
      {{"to-dos", "--output="}, "option '--output' needs a value"},
      {{"to-dos", "-d", ""}, "option '-d' needs a value"},
      {{"to-dos", "--force=yes"}, "option '--force' takes no value"},
      {{"to-dos", "-j", "0"}, "invalid number of jobs '0'"},
      {{"to-dos", "-j", "-2"}, "invalid number of jobs '-2'"},
      {{"to-dos", "--jobs=4x"}, "invalid number of jobs '4x'"},
      {{"to-dos", "-j99999999999"}, "invalid number of jobs '99999999999'"},
      {{"to-ws", "--strip-dots"}, "option '--strip-dots' is only for to-dos and to-md"},
      {{"to-ws", "--mark-enhancements"}, "option '--mark-enhancements' is only for to-dos"},
      {{"to-md", "--mark-enhancements"}, "option '--mark-enhancements' is only for to-dos"},
      {{"to-md", "--unix"}, "option '--unix' is only for to-ws and to-dos"},
      {{"to-dos", "--underline=span"}, "option '--underline' is only for to-md"},
      {{"to-md", "--underline=bold"},
       "invalid value 'bold' for option '--underline' (emphasis or span)"},
      {{"to-md", "--json"}, "option '--json' is only for info"},
      {{"info", "-o", "x"}, "option '-o' is only for to-ws, to-dos and to-md"},
      {{"info", "-d", "x"}, "option '-d' is only for to-ws, to-dos and to-md"},
      {{"info", "--force"}, "option '--force' is only for to-ws, to-dos and to-md"},
      {{"info", "--strip-dots"}, "option '--strip-dots' is only for to-dos and to-md"},
      {{"info", "-n", "a"}, "option '-n' is only for to-ws, to-dos and to-md"},
      {{"info", "-k", "a"}, "option '-k' is only for to-ws, to-dos and to-md"},
      {{"info", "--no-c", "a"}, "option '--no-clobber' is only for to-ws, to-dos and to-md"},
      {{"info", "--unix", "a"}, "option '--unix' is only for to-ws and to-dos"},
      // A prefix is read among the command's own options first.
      {{"info", "--j", "a"}, "option '--j' is ambiguous; possibilities: '--jobs' '--json'"},
      {{"to-md", "--u=x", "a"}, "invalid value 'x' for option '--underline' (emphasis or span)"},
      {{"to-ws", "--u=span", "a"}, "option '--unix' takes no value"},
      {{"to-md", "--mark-e", "a"}, "option '--mark-enhancements' is only for to-dos"},
      {{"to-md", "--m", "a"},
       "invalid value 'a' for option '--markdown' (pandoc, gfm or commonmark)"},
      {{"to-dos", "--markdown=gfm"}, "option '--markdown' is only for to-md"},
      {{"--u"}, "option '--u' is ambiguous; possibilities: '--unix' '--underline'"},
      {{"to-dos", "-o", "x", "a", "b"}, "option '--output' takes one FILE only"},
      {{"to-dos", "-o", "x", "-d", "y", "a"},
       "options '--output' and '--output-dir' exclude each other"},
      {{"to-dos", "-", "a", "-"}, "standard input '-' is named more than once"},
      {{"to-dos", "-n", "-f", "a"}, "options '--force' and '--no-clobber' exclude each other"},
      {{"to-dos", "--no-c", "--for", "a"},
       "options '--force' and '--no-clobber' exclude each other"},
      {{"to-dos", "-d", "out"},
       "option '--output-dir' is not for standard input, whose output is standard output"},
      {{"to-dos", "-d", "out", "a", "-"},
       "option '--output-dir' is not for standard input, whose output is standard output"},
      {{"to-dos", "--o", "x", "a"},
       "option '--o' is ambiguous; possibilities: '--output' '--output-dir'"},
      {{"to-dos", "a", "--output-d"}, "option '--output-dir' needs a value"},
      {{"to-dos", "--outp=x", "a"},
       "option '--outp' is ambiguous; possibilities: '--output' '--output-dir'"},
      {{"to-dos", "--fo=1", "a"}, "option '--force' takes no value"},
      {{"to-dos", "--f", "a"},
       "option '--f' is ambiguous; possibilities: '--force' '--files0-from'"},
      {{"to-md", "-o", "x", "-r", "a"}, "option '--output' takes one FILE only"},
      {{"to-md", "--files0-from=list", "a"},
       "option '--files0-from' takes no FILE besides its list"},
      {{"info", "--all", "a"}, "option '--all' is only for to-ws, to-dos and to-md"},
      {{"info", "-v", "a"}, "option '-v' is only for to-ws, to-dos and to-md"},
      {{"to-dos", "--x", "a"}, "unknown option '--x'"},
      {{"to-dos", "--forced", "a"}, "unknown option '--forced'"},
      {{"to-ws", "--str", "a"}, "option '--strip-dots' is only for to-dos and to-md"},
      {{"--o"}, "option '--o' is ambiguous; possibilities: '--output' '--output-dir'"},
      {{"--qu"}, "the command, to-ws, to-dos, to-md or info, comes before '--qu'"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(usageErrorOf(arguments), message) << ::testing::PrintToString(arguments);
  }
}

TEST(Arguments, HelpAndVersionWinOverWhatFollows) {
  const std::pair<const char*, Invocation::Request> cases[] = {
      {"--help", Invocation::Request::Help},
      {"-h --bogus", Invocation::Request::Help},
      {"--version", Invocation::Request::Version},
      {"-V", Invocation::Request::Version},
      {"to-dos a.ws --help --bogus", Invocation::Request::Help},
      {"to-ws -qV", Invocation::Request::Version},
      {"to-dos -- --help", Invocation::Request::Convert},
      {"--he", Invocation::Request::Help},
      {"--vers", Invocation::Request::Version},
      {"to-ws a --h", Invocation::Request::Help},
  };
  for (const auto& [line, request] : cases) {
    EXPECT_EQ(parseArguments(words(line)).request, request) << line;
  }
}

TEST(Arguments, OptionsAndFilesInAnyOrder) {
  const Invocation invocation = parseArguments(
      words("to-dos a.ws -fqk --jobs 3 b.ws --strip-dots --unix -d out --mark-enhancements "
            "-- -c.ws"));
  EXPECT_EQ(invocation.request, Invocation::Request::Convert);
  EXPECT_EQ(invocation.choice.direction, Direction::ToDos);
  EXPECT_TRUE(invocation.choice.options.stripDotCommands);
  EXPECT_TRUE(invocation.choice.options.replaceEnhancements);
  EXPECT_TRUE(invocation.force);
  EXPECT_TRUE(invocation.keepDate);
  EXPECT_FALSE(invocation.noClobber);
  EXPECT_TRUE(invocation.quiet);
  EXPECT_TRUE(invocation.linuxText);
  EXPECT_EQ(invocation.jobs, 3);
  EXPECT_EQ(invocation.outputDirectory, "out");
  EXPECT_FALSE(invocation.output);
  EXPECT_EQ(invocation.files, (std::vector<std::string>{"a.ws", "b.ws", "-c.ws"}));
  EXPECT_EQ(parseArguments(words("to-ws - a -n")).files, (std::vector<std::string>{"-", "a"}));
  EXPECT_TRUE(parseArguments(words("to-ws - a -n")).noClobber);
}

TEST(Arguments, MarkdownAndInfoTakeTheirOwnOptions) {
  const Invocation markdown = parseArguments(words("to-md --strip-dots --underline=span -j2 a.ws"));
  EXPECT_EQ(markdown.choice.direction, Direction::ToMarkdown);
  EXPECT_TRUE(markdown.choice.markdown.stripDots);
  EXPECT_TRUE(markdown.choice.markdown.underlineSpan);
  EXPECT_EQ(markdown.jobs, 2);
  EXPECT_TRUE(markdown.choice.markdown.headings);
  EXPECT_FALSE(markdown.choice.markdown.comments);
  EXPECT_TRUE(parseArguments(words("to-md --comments a.ws")).choice.markdown.comments);
  EXPECT_EQ(markdown.choice.markdown.dialect, MarkdownDialect::Pandoc);
  for (const auto& [line, dialect] :
       {std::pair{"to-md --markdown=gfm a.ws", MarkdownDialect::Gfm},
        std::pair{"to-md --markdown commonmark a.ws", MarkdownDialect::CommonMark},
        std::pair{"to-md --markdown=pandoc a.ws", MarkdownDialect::Pandoc}}) {
    EXPECT_EQ(parseArguments(words(line)).choice.markdown.dialect, dialect) << line;
  }
  const Invocation plain = parseArguments(words("to-md --underline emphasis --no-h a.ws"));
  EXPECT_FALSE(plain.choice.markdown.stripDots);
  EXPECT_FALSE(plain.choice.markdown.underlineSpan);
  EXPECT_FALSE(plain.choice.markdown.headings);
  const Invocation info = parseArguments(words("info --json -q -j 4 a b"));
  EXPECT_EQ(info.choice.direction, Direction::Info);
  EXPECT_TRUE(info.choice.json);
  EXPECT_EQ(info.files, (std::vector<std::string>{"a", "b"}));
}

TEST(Arguments, ValuesJoinedOrApartAndDefaults) {
  for (const char* line : {"to-ws -oOUT.WS a", "to-ws -o OUT.WS a", "to-ws --output=OUT.WS a",
                           "to-ws --output OUT.WS a", "to-ws a -fo OUT.WS"}) {
    const Invocation invocation = parseArguments(words(line));
    EXPECT_EQ(invocation.output, "OUT.WS") << line;
    EXPECT_EQ(invocation.files, std::vector<std::string>{"a"}) << line;
  }
  const Invocation plain = parseArguments(words("to-dos"));
  EXPECT_EQ(plain.choice.direction, Direction::ToDos);
  EXPECT_FALSE(plain.choice.options.stripDotCommands) << "the dialogue's default: retain";
  EXPECT_FALSE(plain.choice.options.replaceEnhancements) << "the dialogue's default: strip";
  EXPECT_FALSE(plain.force || plain.quiet || plain.linuxText || plain.jobs);
  EXPECT_TRUE(plain.files.empty());
  EXPECT_EQ(parseArguments(words("to-ws -o - -j1")).output, "-");
  EXPECT_EQ(parseArguments(words("to-ws -j1")).jobs, 1);
}

}  // namespace
}  // namespace swapdoc

namespace swapdoc {
namespace {

TEST(Arguments, ALongOptionByAnyPrefixThatNamesItAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"to-dos --str --mark a", "stripped marked"},
      {"to-dos --s --ma a", "stripped marked"},
      {"to-dos --output-d=out a", "into out"},
      {"to-dos --output x a", "to x"},
      {"to-dos --output- out a", "into out"},
      {"to-dos --no --k --q --u --j=2 a", "no-clobber kept quiet unix 2 jobs"},
      {"to-dos --fo a", "forced"},
  };
  for (const auto& [line, meaning] : cases) {
    const Invocation invocation = parseArguments(words(line));
    std::string found;
    if (invocation.choice.options.stripDotCommands) found += " stripped";
    if (invocation.choice.options.replaceEnhancements) found += " marked";
    if (invocation.outputDirectory) found += " into " + *invocation.outputDirectory;
    if (invocation.output) found += " to " + *invocation.output;
    if (invocation.force) found += " forced";
    if (invocation.noClobber) found += " no-clobber";
    if (invocation.keepDate) found += " kept";
    if (invocation.quiet) found += " quiet";
    if (invocation.linuxText) found += " unix";
    if (invocation.jobs) found += " " + std::to_string(*invocation.jobs) + " jobs";
    EXPECT_EQ(found.substr(1), meaning) << line;
  }
}

}  // namespace
}  // namespace swapdoc
