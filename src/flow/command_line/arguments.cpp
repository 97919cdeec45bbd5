#include "flow/command_line/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

namespace swapdoc {

namespace {

enum class Option {
  Output,
  OutputDirectory,
  Force,
  Jobs,
  Quiet,
  LinuxText,
  StripDots,
  MarkEnhancements,
  Underline,
  Json,
  Help,
  Version
};

// The commands an option is for, as bits.
constexpr unsigned TO_WS = 1;
constexpr unsigned TO_DOS = 2;
constexpr unsigned TO_MD = 4;
constexpr unsigned INFO = 8;
constexpr unsigned CONVERSIONS = TO_WS | TO_DOS | TO_MD;
constexpr unsigned ALL = CONVERSIONS | INFO;

struct KnownOption {
  char shortName;  // 0 for none
  std::string_view longName;
  bool takesValue;
  unsigned commands;
  Option option;
};

constexpr std::array<KnownOption, 12> OPTIONS{{
    {'o', "output", true, CONVERSIONS, Option::Output},
    {'d', "output-dir", true, CONVERSIONS, Option::OutputDirectory},
    {'f', "force", false, CONVERSIONS, Option::Force},
    {'j', "jobs", true, ALL, Option::Jobs},
    {'q', "quiet", false, ALL, Option::Quiet},
    {0, "unix", false, TO_WS | TO_DOS, Option::LinuxText},
    {0, "strip-dots", false, TO_DOS | TO_MD, Option::StripDots},
    {0, "mark-enhancements", false, TO_DOS, Option::MarkEnhancements},
    {0, "underline", true, TO_MD, Option::Underline},
    {0, "json", false, INFO, Option::Json},
    {'h', "help", false, ALL, Option::Help},
    {'V', "version", false, ALL, Option::Version},
}};

unsigned commandBit(Direction direction) {
  switch (direction) {
    case Direction::ToWordStar:
      return TO_WS;
    case Direction::ToDos:
      return TO_DOS;
    case Direction::ToMarkdown:
      return TO_MD;
    case Direction::Info:
      return INFO;
  }
  return 0;
}

// "to-dos", "to-dos and to-md" and the like.
std::string commandsNamed(unsigned commands) {
  constexpr std::array<std::pair<unsigned, std::string_view>, 4> NAMES{
      {{TO_WS, "to-ws"}, {TO_DOS, "to-dos"}, {TO_MD, "to-md"}, {INFO, "info"}}};
  std::vector<std::string_view> names;
  for (const auto& [bit, name] : NAMES) {
    if ((commands & bit) != 0) names.push_back(name);
  }
  std::string named;
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (at > 0) named += at + 1 == names.size() ? " and " : ", ";
    named += names[at];
  }
  return named;
}

const KnownOption* longOption(std::string_view name) {
  const auto found = std::find_if(OPTIONS.begin(), OPTIONS.end(),
                                  [&](const KnownOption& known) { return known.longName == name; });
  return found == OPTIONS.end() ? nullptr : &*found;
}

const KnownOption* shortOption(char name) {
  const auto found = std::find_if(OPTIONS.begin(), OPTIONS.end(), [&](const KnownOption& known) {
    return known.shortName == name;
  });
  return found == OPTIONS.end() || name == 0 ? nullptr : &*found;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

[[noreturn]] void unknownOption(std::string_view option) {
  throw UsageError("unknown option " + quoted(option));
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
    const std::string_view name = text.substr(0, equals);
    const KnownOption* known = longOption(name);
    const std::string shown = "--" + std::string(name);
    if (known == nullptr) unknownOption(shown);
    if (equals != std::string_view::npos) {
      if (!known->takesValue) throw UsageError("option " + quoted(shown) + " takes no value");
      apply(*known, shown, text.substr(equals + 1));
    } else {
      apply(*known, shown, known->takesValue ? nextValue(shown) : std::string_view());
    }
  }

  void parseShortCluster(std::string_view cluster) {
    for (std::size_t i = 0; i < cluster.size() && !finished(); ++i) {
      const std::string shown = std::string("-") + cluster[i];
      const KnownOption* known = shortOption(cluster[i]);
      if (known == nullptr) unknownOption(shown);
      if (!known->takesValue) {
        apply(*known, shown, {});
        continue;
      }
      const std::string_view rest = cluster.substr(i + 1);
      apply(*known, shown, rest.empty() ? nextValue(shown) : rest);
      return;
    }
  }

  std::string_view nextValue(const std::string& shown) {
    if (at_ == arguments_.size()) throw UsageError("option " + quoted(shown) + " needs a value");
    return arguments_[at_++];
  }

  void apply(const KnownOption& known, const std::string& shown, std::string_view value) {
    if ((known.commands & commandBit(invocation_.choice.direction)) == 0) {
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
      case Option::Json:
        invocation_.choice.json = true;
        break;
      case Option::Help:
        invocation_.request = Invocation::Request::Help;
        break;
      case Option::Version:
        invocation_.request = Invocation::Request::Version;
        break;
    }
  }

  std::span<const std::string> arguments_;
  Invocation& invocation_;
  std::size_t at_ = 0;
};

// The first argument: a command, or help or the version on their own.
Invocation command(const std::string& first) {
  Invocation invocation;
  if (first == "--help" || first == "-h") {
    invocation.request = Invocation::Request::Help;
  } else if (first == "--version" || first == "-V") {
    invocation.request = Invocation::Request::Version;
  } else if (first == "to-ws") {
    invocation.choice.direction = Direction::ToWordStar;
  } else if (first == "to-dos") {
    invocation.choice.direction = Direction::ToDos;
  } else if (first == "to-md") {
    invocation.choice.direction = Direction::ToMarkdown;
  } else if (first == "info") {
    invocation.choice.direction = Direction::Info;
  } else if (first.size() > 1 && first[0] == '-') {
    const std::string_view name = std::string_view(first).substr(0, first.find('='));
    const bool known = name.rfind("--", 0) == 0 ? longOption(name.substr(2)) != nullptr
                                                : shortOption(name[1]) != nullptr;
    if (!known) unknownOption(name.rfind("--", 0) == 0 ? name : name.substr(0, 2));
    throw UsageError("the command, to-ws, to-dos, to-md or info, comes before " + quoted(first));
  } else {
    throw UsageError("unknown command " + quoted(first));
  }
  return invocation;
}

void checkTogether(const Invocation& invocation) {
  if (invocation.output && invocation.outputDirectory) {
    throw UsageError("options '--output' and '--output-dir' exclude each other");
  }
  if (invocation.output && invocation.files.size() > 1) {
    throw UsageError("option '--output' takes one FILE only");
  }
  if (std::count(invocation.files.begin(), invocation.files.end(), "-") > 1) {
    throw UsageError("standard input '-' is named more than once");
  }
}

}  // namespace

Invocation parseArguments(std::span<const std::string> arguments) {
  if (arguments.empty()) throw UsageError("no command: to-ws, to-dos, to-md or info");
  Invocation invocation = command(arguments.front());
  if (invocation.request != Invocation::Request::Convert) return invocation;
  Parser(arguments.subspan(1), invocation).parse();
  if (invocation.request == Invocation::Request::Convert) checkTogether(invocation);
  return invocation;
}

}  // namespace swapdoc
