#include "flow/command_line/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace swapdoc {

namespace {

struct Command {
  std::string_view name;
  Direction direction;
};

constexpr std::array<Command, 4> COMMANDS{{
    {"to-ws", Direction::ToWordStar},
    {"to-dos", Direction::ToDos},
    {"to-md", Direction::ToMarkdown},
    {"info", Direction::Info},
}};

enum class Option {
  Output,
  OutputDirectory,
  Force,
  NoClobber,
  KeepDate,
  Jobs,
  Quiet,
  LinuxText,
  StripDots,
  MarkEnhancements,
  Underline,
  NoHeadings,
  Comments,
  Dialect,
  Json,
  Recursive,
  All,
  Verbose,
  FilesFrom,
  From,
  Width,
  Emphasis,
  Help,
  Version
};

// The commands an option is for, one bit a direction.
using Commands = unsigned;
constexpr Commands EVERY = ~0u;
constexpr Commands only(Direction direction) {
  return 1u << static_cast<unsigned>(direction);
}
// The commands that write an output.
constexpr Commands CONVERSIONS =
    only(Direction::ToWordStar) | only(Direction::ToDos) | only(Direction::ToMarkdown);

struct KnownOption {
  char shortName;  // 0 for none
  std::string_view longName;
  bool takesValue;
  Commands commands;
  Option option;
};

constexpr std::array<KnownOption, 24> OPTIONS{{
    {'o', "output", true, CONVERSIONS, Option::Output},
    {'d', "output-dir", true, CONVERSIONS, Option::OutputDirectory},
    {'f', "force", false, CONVERSIONS, Option::Force},
    {'n', "no-clobber", false, CONVERSIONS, Option::NoClobber},
    {'k', "keep-date", false, CONVERSIONS, Option::KeepDate},
    {'j', "jobs", true, EVERY, Option::Jobs},
    {'q', "quiet", false, EVERY, Option::Quiet},
    {0, "unix", false, only(Direction::ToWordStar) | only(Direction::ToDos), Option::LinuxText},
    {0, "strip-dots", false, only(Direction::ToDos) | only(Direction::ToMarkdown),
     Option::StripDots},
    {0, "mark-enhancements", false, only(Direction::ToDos), Option::MarkEnhancements},
    {0, "underline", true, only(Direction::ToMarkdown), Option::Underline},
    {0, "no-headings", false, only(Direction::ToMarkdown), Option::NoHeadings},
    {0, "comments", false, only(Direction::ToMarkdown), Option::Comments},
    {0, "markdown", true, only(Direction::ToMarkdown), Option::Dialect},
    {0, "json", false, only(Direction::Info), Option::Json},
    // whole trees, and lists of names
    {'r', "recursive", false, EVERY, Option::Recursive},
    {0, "all", false, CONVERSIONS, Option::All},
    {'v', "verbose", false, CONVERSIONS, Option::Verbose},
    {0, "files0-from", true, EVERY, Option::FilesFrom},
    // to-ws from a modern document
    {0, "from", true, only(Direction::ToWordStar), Option::From},
    {0, "width", true, only(Direction::ToWordStar), Option::Width},
    {0, "emphasis", true, only(Direction::ToWordStar), Option::Emphasis},
    {'h', "help", false, EVERY, Option::Help},
    {'V', "version", false, EVERY, Option::Version},
}};

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

[[noreturn]] void unknownOption(std::string_view option) {
  throw UsageError("unknown option " + quoted(option));
}

// The long option `name` names: itself, or the one option it begins.
// A prefix is read among the options of `commands` first, so that
// "to-md --u" is --underline whatever other commands have; one that begins
// none of theirs names another command's option, which is then refused
// with the commands it is for. Raises UsageError naming the candidates
// when it begins several.
const KnownOption& longOption(std::string_view name, Commands commands) {
  const auto exact = std::find_if(OPTIONS.begin(), OPTIONS.end(),
                                  [&](const KnownOption& known) { return known.longName == name; });
  if (exact != OPTIONS.end()) return *exact;
  for (const Commands among : {commands, EVERY}) {
    const KnownOption* found = nullptr;
    int count = 0;
    std::string candidates;
    for (const KnownOption& known : OPTIONS) {
      if (name.empty() || known.longName.rfind(name, 0) != 0 || (known.commands & among) == 0) {
        continue;
      }
      found = &known;
      ++count;
      candidates += " " + quoted("--" + std::string(known.longName));
    }
    if (count > 1) {
      throw UsageError("option " + quoted("--" + std::string(name)) +
                       " is ambiguous; possibilities:" + candidates);
    }
    if (count == 1) return *found;
  }
  unknownOption("--" + std::string(name));
}

const KnownOption& shortOption(char name) {
  const auto found = std::find_if(OPTIONS.begin(), OPTIONS.end(), [&](const KnownOption& known) {
    return known.shortName == name;
  });
  if (found == OPTIONS.end() || name == 0) unknownOption(std::string("-") + name);
  return *found;
}

// The commands among COMMANDS: "to-dos", "to-dos and to-md", "to-ws,
// to-dos and to-md", with `last` before the last of several.
std::string commandsNamed(Commands commands, std::string_view last = " and ") {
  std::vector<std::string_view> names;
  for (const Command& command : COMMANDS) {
    if ((commands & only(command.direction)) != 0) names.push_back(command.name);
  }
  std::string named;
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (at > 0) named += at + 1 == names.size() ? last : ", ";
    named += names[at];
  }
  return named;
}

int jobCount(std::string_view value) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (error != std::errc() || end != value.data() + value.size() || jobs < 1) {
    throw UsageError("invalid number of jobs " + quoted(value));
  }
  return jobs;
}

// --underline=emphasis (the default) or --underline=span.
bool underlineAsSpan(std::string_view value) {
  if (value == "span") return true;
  if (value == "emphasis") return false;
  throw UsageError("invalid value " + quoted(value) +
                   " for option '--underline' (emphasis or span)");
}

// --markdown=pandoc (the default), --markdown=gfm or --markdown=commonmark.
MarkdownDialect markdownDialect(std::string_view value) {
  if (value == "pandoc") return MarkdownDialect::Pandoc;
  if (value == "gfm") return MarkdownDialect::Gfm;
  if (value == "commonmark") return MarkdownDialect::CommonMark;
  throw UsageError("invalid value " + quoted(value) +
                   " for option '--markdown' (pandoc, gfm or commonmark)");
}

// A format name as pandoc spells them, with its extensions
// (markdown+smart-raw_html): nothing that could read as an option or more.
std::string documentFormat(std::string_view value) {
  const auto part = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  bool valid = !value.empty() && part(value.front()) && part(value.back());
  for (std::size_t at = 0; valid && at < value.size(); ++at) {
    const bool sign = value[at] == '+' || value[at] == '-';
    valid = part(value[at]) || (sign && part(value[at + 1]));
  }
  if (!valid) throw UsageError("invalid format " + quoted(value) + " for option '--from'");
  return std::string(value);
}

// The right margin: room for a word, and within what WordStar sets.
int marginWidth(std::string_view value) {
  constexpr int NARROWEST = 10;
  constexpr int WIDEST = 255;
  int width = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
  if (error != std::errc() || end != value.data() + value.size() || width < NARROWEST ||
      width > WIDEST) {
    throw UsageError("invalid width " + quoted(value) + " for option '--width' (10 to 255)");
  }
  return width;
}

// --emphasis=italic (the default) or --emphasis=underline.
bool emphasisUnderlined(std::string_view value) {
  if (value == "underline") return true;
  if (value == "italic") return false;
  throw UsageError("invalid value " + quoted(value) +
                   " for option '--emphasis' (italic or underline)");
}

// The options and FILEs after the command.
class Parser {
 public:
  Parser(std::span<const std::string> arguments, Invocation& invocation)
      : arguments_(arguments), invocation_(invocation) {}

  void parse() {
    bool optionsEnded = false;
    while (at_ < arguments_.size() && !finished()) {
      const std::string& argument = arguments_[at_++];
      if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
        invocation_.files.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument.rfind("--", 0) == 0) {
        parseLong(std::string_view(argument).substr(2));
      } else {
        parseShortCluster(std::string_view(argument).substr(1));
      }
    }
  }

 private:
  bool finished() const { return invocation_.request != Invocation::Request::Convert; }

  void parseLong(std::string_view text) {
    const std::size_t equals = text.find('=');
    const KnownOption& known =
        longOption(text.substr(0, equals), only(invocation_.choice.direction));
    const std::string shown = "--" + std::string(known.longName);
    if (equals != std::string_view::npos) {
      if (!known.takesValue) throw UsageError("option " + quoted(shown) + " takes no value");
      apply(known, shown, text.substr(equals + 1));
    } else {
      apply(known, shown, known.takesValue ? nextValue(shown) : std::string_view());
    }
  }

  void parseShortCluster(std::string_view cluster) {
    for (std::size_t i = 0; i < cluster.size() && !finished(); ++i) {
      const std::string shown = std::string("-") + cluster[i];
      const KnownOption& known = shortOption(cluster[i]);
      if (!known.takesValue) {
        apply(known, shown, {});
        continue;
      }
      const std::string_view rest = cluster.substr(i + 1);
      apply(known, shown, rest.empty() ? nextValue(shown) : rest);
      return;
    }
  }

  std::string_view nextValue(const std::string& shown) {
    if (at_ == arguments_.size()) throw UsageError("option " + quoted(shown) + " needs a value");
    return arguments_[at_++];
  }

  void apply(const KnownOption& known, const std::string& shown, std::string_view value) {
    if ((known.commands & only(invocation_.choice.direction)) == 0) {
      throw UsageError("option " + quoted(shown) + " is only for " + commandsNamed(known.commands));
    }
    if (known.takesValue && value.empty()) {
      throw UsageError("option " + quoted(shown) + " needs a value");
    }
    switch (known.option) {
      case Option::Output:
        invocation_.output = std::string(value);
        break;
      case Option::OutputDirectory:
        invocation_.outputDirectory = std::string(value);
        break;
      case Option::Force:
        invocation_.force = true;
        break;
      case Option::NoClobber:
        invocation_.noClobber = true;
        break;
      case Option::KeepDate:
        invocation_.keepDate = true;
        break;
      case Option::Jobs:
        invocation_.jobs = jobCount(value);
        break;
      case Option::Quiet:
        invocation_.quiet = true;
        break;
      case Option::LinuxText:
        invocation_.linuxText = true;
        break;
      case Option::StripDots:
        invocation_.choice.options.stripDotCommands = true;
        invocation_.choice.markdown.stripDots = true;
        break;
      case Option::MarkEnhancements:
        invocation_.choice.options.replaceEnhancements = true;
        break;
      case Option::Underline:
        invocation_.choice.markdown.underlineSpan = underlineAsSpan(value);
        break;
      case Option::NoHeadings:
        invocation_.choice.markdown.headings = false;
        break;
      case Option::Comments:
        invocation_.choice.markdown.comments = true;
        break;
      case Option::Dialect:
        invocation_.choice.markdown.dialect = markdownDialect(value);
        break;
      case Option::Json:
        invocation_.choice.json = true;
        break;
      case Option::Recursive:
        invocation_.recursive = true;
        break;
      case Option::All:
        invocation_.all = true;
        break;
      case Option::Verbose:
        invocation_.verbose = true;
        break;
      case Option::FilesFrom:
        invocation_.filesFrom = std::string(value);
        break;
      case Option::From:
        document().format = documentFormat(value);
        break;
      case Option::Width:
        document().layout.margin = marginWidth(value);
        break;
      case Option::Emphasis:
        document().layout.emphasisUnderlined = emphasisUnderlined(value);
        break;
      case Option::Help:
        invocation_.request = Invocation::Request::Help;
        break;
      case Option::Version:
        invocation_.request = Invocation::Request::Version;
        break;
    }
  }

  FromDocument& document() {
    if (!invocation_.choice.from) invocation_.choice.from.emplace();
    return *invocation_.choice.from;
  }

  std::span<const std::string> arguments_;
  Invocation& invocation_;
  std::size_t at_ = 0;
};

std::string commandList() {
  return commandsNamed(EVERY, " or ");
}

// The first argument: a command, or help or the version on their own.
Invocation command(const std::string& first) {
  Invocation invocation;
  const auto named = std::find_if(COMMANDS.begin(), COMMANDS.end(),
                                  [&](const Command& command) { return command.name == first; });
  if (named != COMMANDS.end()) {
    invocation.choice.direction = named->direction;
    return invocation;
  }
  if (first.size() < 2 || first[0] != '-') throw UsageError("unknown command " + quoted(first));
  const std::string_view name = std::string_view(first).substr(0, first.find('='));
  const KnownOption& option =
      name[1] == '-' ? longOption(name.substr(2), EVERY) : shortOption(name[1]);
  if (option.option == Option::Help) {
    invocation.request = Invocation::Request::Help;
  } else if (option.option == Option::Version) {
    invocation.request = Invocation::Request::Version;
  } else {
    throw UsageError("the command, " + commandList() + ", comes before " + quoted(first));
  }
  return invocation;
}

// --width and --emphasis shape what --from reads; DOS text is written as
// the dialogue writes it.
void checkDocument(const Invocation& invocation) {
  const auto& from = invocation.choice.from;
  if (!from) return;
  if (from->format.empty()) throw UsageError("options '--width' and '--emphasis' need '--from'");
  if (invocation.linuxText) throw UsageError("option '--unix' is not for '--from'");
}

void checkTogether(const Invocation& invocation) {
  checkDocument(invocation);
  if (invocation.output && invocation.outputDirectory) {
    throw UsageError("options '--output' and '--output-dir' exclude each other");
  }
  if (invocation.force && invocation.noClobber) {
    throw UsageError("options '--force' and '--no-clobber' exclude each other");
  }
  if (invocation.output &&
      (invocation.files.size() > 1 || invocation.recursive || invocation.filesFrom)) {
    throw UsageError("option '--output' takes one FILE only");
  }
  if (invocation.filesFrom && !invocation.files.empty()) {
    throw UsageError("option '--files0-from' takes no FILE besides its list");
  }
  const auto standardInputs = std::count(invocation.files.begin(), invocation.files.end(), "-");
  if (standardInputs > 1) throw UsageError("standard input '-' is named more than once");
  if (invocation.outputDirectory &&
      ((invocation.files.empty() && !invocation.filesFrom) || standardInputs > 0)) {
    throw UsageError(
        "option '--output-dir' is not for standard input, whose output is "
        "standard output");
  }
}

}  // namespace

Invocation parseArguments(std::span<const std::string> arguments) {
  if (arguments.empty()) throw UsageError("no command: " + commandList());
  Invocation invocation = command(arguments.front());
  if (invocation.request != Invocation::Request::Convert) return invocation;
  Parser(arguments.subspan(1), invocation).parse();
  if (invocation.request == Invocation::Request::Convert) checkTogether(invocation);
  return invocation;
}

}  // namespace swapdoc
