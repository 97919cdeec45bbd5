/*
 * Carries one swapdoc command line from its arguments to its exit status. The arguments are parsed
 * into an Invocation first, and its request decides between help, the version and a run over
 * FILEs. Help is put together from text pieces that the whole help and each command's help share,
 * so an option is described in one place. A run is first checked for what would spoil it as a
 * whole: the pandoc format, the output directory and, for info, standard output. Only then are the
 * settings, the claims on outputs, the task source and the batch tied together, and the batch's
 * result becomes the exit status.
 */
#include "flow/command_line/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "flow/command_line/arguments.h"
#include "flow/command_line/batch.h"
#include "flow/command_line/shown_names.h"
#include "services/errors/error_messages.h"
#include "services/errors/run_error.h"

namespace swapdoc {

namespace {

// SWAPDOC_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
constexpr std::string_view VERSION =
    "swapdoc " SWAPDOC_VERSION
    "\n"
    "Copyright (C) 2026 the swapdoc authors\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The help in pieces: `swapdoc --help` shows them all, a command's own
// help (`swapdoc to-md --help`) its usage and its options first.
constexpr std::string_view USAGE[] = {
    "swapdoc to-ws  [OPTION]... [FILE]...  DOS text to WordStar documents\n",
    "swapdoc to-dos [OPTION]... [FILE]...  WordStar documents to DOS text\n",
    "swapdoc to-md  [OPTION]... [FILE]...  WordStar documents to Markdown\n",
    "swapdoc info   [-j N] [-q] [-r] [--json] [FILE]...  what each FILE is\n",
};

// Part of the whole help and of each conversion's own help. The help of info leaves it out,
// because it speaks of output files.
constexpr std::string_view DESCRIPTION =
    "Converts each FILE exactly as the menu dialogue would, into a file beside it\n"
    "whose last extension is replaced by .WS (to-ws), .TXT (to-dos) or .MD\n"
    "(to-md), in lower case when the old extension is: memo.ws -> memo.txt,\n"
    "LETTER.TXT -> LETTER.WS, notes -> notes.ws; an extension of digits only is\n"
    "kept: CHAP.001 -> CHAP.001.TXT. With no FILE, or for FILE -, reads standard\n"
    "input and writes standard output. An output has its FILE's permissions,\n"
    "never set-id bits; one from standard input has a new file's.\n";

// Like the other option pieces it ends in a newline and brings its own indentation, so pieces can
// be set one after another with no separator. A piece without the last newline would run into the
// next one.
constexpr std::string_view OUTPUT_OPTIONS =
    "  -o, --output=PATH     write the output to PATH (one FILE only; - is\n"
    "                        standard output)\n"
    "  -d, --output-dir=DIR  write the outputs into DIR (FILEs only, not standard\n"
    "                        input)\n"
    "  -f, --force           replace outputs that exist already\n"
    "  -n, --no-clobber      skip each FILE whose output exists already, whatever\n"
    "                        stands there\n"
    "  -k, --keep-date       give each output its FILE's modification time\n";

// Of every command: -r and the list of names.
constexpr std::string_view TREE_OPTIONS =
    "  -r, --recursive       a FILE that is a directory stands for the regular files\n"
    "                        below it, symbolic links not followed; with -d their\n"
    "                        outputs keep the tree below DIR, the directory's own\n"
    "                        name first. Of the files found, to-dos and to-md take\n"
    "                        those info calls WordStar documents, to-ws those it\n"
    "                        calls DOS or Linux text; the others are passed over\n"
    "                        and counted. A FILE named is always converted\n"
    "      --files0-from=F   read the FILEs as names ended by NUL from F (- is\n"
    "                        standard input), as find -print0 writes them\n";

// info's: it reads every file it finds.
constexpr std::string_view INFO_TREE_OPTIONS =
    "  -r, --recursive       a FILE that is a directory stands for the regular files\n"
    "                        below it, symbolic links not followed\n"
    "      --files0-from=F   read the FILEs as names ended by NUL from F (- is\n"
    "                        standard input), as find -print0 writes them\n";

// Of the conversions only, with -r.
constexpr std::string_view CHOICE_OPTIONS =
    "      --all             under -r, take every regular file found\n"
    "  -v, --verbose         name each file passed over\n";

// The one set of run options that info shares with the conversions. The default stated for -j is
// the one convert() fills in from the host's processor count.
constexpr std::string_view RUN_OPTIONS =
    "  -j, --jobs=N          convert N files at once (default: the number of\n"
    "                        processors this process may run on)\n"
    "  -q, --quiet           no progress and no summary, only failures and warnings\n";

// A piece of its own because two commands take it: the help of to-ws and that of to-dos both
// include it, while the whole help shows it once.
constexpr std::string_view UNIX_OPTION =
    "      --unix            a Linux text file on the DOS side: for to-ws, input\n"
    "                        lines may end in LF alone; for to-dos, lines end in\n"
    "                        LF alone, with no end mark and no record filler, and\n"
    "                        PC characters 128-255 (from WordStar 5-7 documents)\n"
    "                        are written in UTF-8\n";

constexpr std::string_view TO_DOS_OPTIONS =
    "      --strip-dots         drop the lines of the 19 dot commands (.pa, .he,\n"
    "                           ...); the dialogue's \"s\" to its first question\n"
    "      --mark-enhancements  underline, boldface, superscript and subscript\n"
    "                           become << >>, <<< >>>, <^ ^> and <_ _>; the\n"
    "                           dialogue's \"r\" to its second question\n";

// Kept out of USAGE, which is indexed by direction: a second to-ws line in there would shift the
// entries after it, and those commands would show the wrong usage.
constexpr std::string_view FROM_USAGE =
    "swapdoc to-ws --from=FORMAT [OPTION]... [FILE]...  other formats too\n";

// Needed only in the whole help. The help of to-ws puts the same options under its own heading.
constexpr std::string_view FROM_HEADING =
    "  to-ws only (WordStar 3/4 documents from another format):\n";

constexpr std::string_view FROM_OPTIONS =
    "      --from=FORMAT        read FILE as FORMAT through pandoc (markdown, docx,\n"
    "                           odt, html, latex, ...; pandoc --list-input-formats\n"
    "                           names them) or as pandoc's own json\n"
    "      --width=N            with --from: fill to a right margin of N, not 65\n"
    "      --emphasis=underline with --from: emphasis as underline, not italics\n";

constexpr std::string_view TO_MD_OPTIONS =
    "      --strip-dots         drop dot-command lines instead of keeping each\n"
    "                           as an HTML comment (.pa stays a page break)\n"
    "      --underline=span     underline as [text]{.underline}, not *emphasis*\n"
    "      --no-headings        keep short bold, underlined or centred blocks\n"
    "                           paragraphs instead of making them headings\n"
    "      --comments           WordStar 5-7 comments as pandoc comment spans\n"
    "                           (Word comments in a docx), not HTML comments\n"
    "      --markdown=DIALECT   write gfm (GitHub's) or commonmark (spans beyond\n"
    "                           emphasis as HTML tags, notes as a list), not pandoc\n";

constexpr std::string_view INFO_OPTIONS =
    "      --json               one JSON object per FILE instead of a line\n";

// "The other options above" holds only while the whole help places this after the options of the
// conversions. The help of info uses a shorter heading instead.
constexpr std::string_view INFO_HEADING =
    "  info reads each FILE and writes one line about it to standard output, and\n"
    "  takes -j, -q, -r and --files0-from but none of the other options above:\n";

constexpr std::string_view HELP_OPTIONS =
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n";

// The exit statuses promised here are the ones the functions below and Batch::run return, so a
// change to either side must be made in both.
constexpr std::string_view CLOSING =
    "The input is never replaced, and no output is written through a symbolic\n"
    "link or over anything but a regular file. A FILE that fails is reported as\n"
    "'swapdoc: FILE: MESSAGE' and leaves no output behind; the others are still\n"
    "converted. Exit status: 0 when every FILE was converted or skipped (for\n"
    "info: read), 1 when any failed, 2 for a wrong command line.\n";

// The pieces are only views and need to live no longer than the call; the result owns its text.
// Nothing is put between them.
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

std::string wholeHelp() {
  std::string help = "Usage: swapdoc                             the menu dialogue\n";
  // The first usage line is the bare program, so each command's line follows with "or:". The to-ws
  // entry, found by comparing its text with USAGE[0], brings the --from form directly after it.
  for (const std::string_view usage : USAGE) {
    help += join({"  or:  ", usage});
    if (usage == USAGE[0]) help += join({"  or:  ", FROM_USAGE});
  }
  return help + join({"  or:  swapdoc --help | --version\n",
                      "\n",
                      DESCRIPTION,
                      "\n",
                      OUTPUT_OPTIONS,
                      RUN_OPTIONS,
                      TREE_OPTIONS,
                      CHOICE_OPTIONS,
                      "  to-ws and to-dos only:\n",
                      UNIX_OPTION,
                      "  to-dos only:\n",
                      TO_DOS_OPTIONS,
                      FROM_HEADING,
                      FROM_OPTIONS,
                      "  to-md only (UTF-8 Markdown for pandoc and CommonMark readers):\n",
                      TO_MD_OPTIONS,
                      INFO_HEADING,
                      INFO_OPTIONS,
                      HELP_OPTIONS,
                      "\n",
                      CLOSING});
}

// A command's own help: its usage, its own options, then those it shares.
std::string commandHelp(Direction direction) {
  // The direction's numeric value picks the line, so USAGE must keep the order of the Direction
  // enumerators: a new or moved enumerator needs its usage line in the same place.
  const std::string_view usage = USAGE[static_cast<std::size_t>(direction)];
  const std::string head = join({"Usage: ", usage, "\n"});
  const std::string shared = join({"  options of every conversion:\n", OUTPUT_OPTIONS, RUN_OPTIONS,
                                   TREE_OPTIONS, CHOICE_OPTIONS, HELP_OPTIONS});
  // Starts with a newline, which sets the description apart from the last option.
  const std::string tail = join({"\n", DESCRIPTION, "\n", CLOSING});
  switch (direction) {
    // Does not use `head`, which already ends in the blank line: the --from usage has to come
    // before that line, directly under the first usage.
    case Direction::ToWordStar:
      return join({"Usage: ", usage, "  or:  ", FROM_USAGE, "\n", "  to-ws options:\n", UNIX_OPTION,
                   FROM_OPTIONS}) +
             shared + tail;
    case Direction::ToDos:
      return head + join({"  to-dos options:\n", UNIX_OPTION, TO_DOS_OPTIONS}) + shared + tail;
    case Direction::ToMarkdown:
      return head +
             join({"  to-md options (UTF-8 Markdown for pandoc and CommonMark readers):\n",
                   TO_MD_OPTIONS}) +
             shared + tail;
    // Takes neither `shared` nor `tail`: info writes no output files, so their options and the
    // description are left out, and -r is described without the sorting by kind that the
    // conversions do.
    case Direction::Info:
      return head +
             join({"  info reads each FILE and writes one line about it to standard output:\n",
                   INFO_OPTIONS, RUN_OPTIONS, INFO_TREE_OPTIONS, HELP_OPTIONS, "\n", CLOSING});
  }
  // Reached only by a direction that is none of the four cases.
  return wholeHelp();
}

// Help and the version on standard output, which may fail as any output
// may: a message and status 1.
int writeStandardOutput(std::string_view text, const CommandLineHost& host) {
  std::string failure;
  // Asked before writing, because a closed output has no error number: passing none is what makes
  // the message "Bad file descriptor". An error raised while writing brings its own number.
  if (host.paths.standardOutputClosed()) {
    failure = standardOutputFailure(host.paths, std::nullopt);
  } else {
    try {
      host.streams.writeOutput(text);
      return 0;
    } catch (const RunError& error) {
      failure = standardOutputFailure(host.paths, error.number());
    }
  }
  host.streams.writeError("swapdoc: standard output: " + failure + "\n");
  return 1;
}

// The regular files among the FILEs named: no output may replace one.
std::vector<FileIdentity> regularInputs(const Invocation& invocation, HostPaths& paths) {
  std::vector<FileIdentity> identities;
  // With a list of names no FILE is named on the command line itself, so there is nothing to look
  // up and the result is empty.
  if (invocation.filesFrom) return identities;
  std::vector<std::string> files = invocation.files;
  // No FILE means standard input, and it counts as an input too: in "swapdoc to-md < memo.ws"
  // memo.ws is a regular file and its identity is kept. The names are copied because the
  // invocation is not to be changed.
  if (files.empty()) files.emplace_back("-");
  for (const std::string& file : files) {
    const std::optional<PathStatus> status =
        file != "-" ? paths.statusOf(file) : paths.statusOfStandardInput();
    // Directories, pipes and names with no status are left out without a message.
    if (status && status->kind == PathStatus::Kind::RegularFile) {
      identities.push_back(status->identity);
    }
  }
  return identities;
}

// A format pandoc must read is one it lists; without pandoc there is
// nothing to read it with. Returns the status to end with, or nothing.
std::optional<int> checkPandoc(const Invocation& invocation, const CommandLineHost& host) {
  const auto& from = invocation.choice.from;
  // Pandoc's own json passes without pandoc being asked, even where the host has none.
  if (!from || from->format == PANDOC_JSON) return std::nullopt;
  const std::string option = "--from=" + from->format;
  std::vector<std::string> formats;
  try {
    // Raised here so that a host without pandoc and a pandoc that reports itself missing end in
    // the same message and status 2. A pandoc that fails in another way gives 1.
    if (host.pandoc == nullptr) throw PandocMissing("not here");
    formats = host.pandoc->inputFormats();
  } catch (const PandocMissing&) {
    host.streams.writeError("swapdoc: " + option + " needs pandoc (apt install pandoc)\n");
    return 2;
  } catch (const PandocFailure& error) {
    host.streams.writeError("swapdoc: pandoc: " + std::string(error.what()) + "\n");
    return 1;
  }
  // Extensions follow the name: markdown+smart-raw_html.
  const std::string name = from->format.substr(0, from->format.find_first_of("+-"));
  // Compares the bare name: "markdown+smart-raw_html" is cut at its first "+", at position 8, to
  // "markdown", and "docx" stays whole. The message still shows the option as it was given.
  if (std::find(formats.begin(), formats.end(), name) == formats.end()) {
    host.streams.writeError("swapdoc: " + option +
                            ": pandoc reads no such format (pandoc --list-input-formats "
                            "lists those it reads)\nTry 'swapdoc --help'.\n");
    return 2;
  }
  return std::nullopt;
}

int convert(const Invocation& invocation, const CommandLineHost& host) {
  // This check and the two after it come before any task is taken, so a fault that concerns the
  // whole run gives one message, not one for each FILE.
  if (const std::optional<int> status = checkPandoc(invocation, host)) return *status;
  if (invocation.outputDirectory) {
    try {
      host.paths.checkDirectory(*invocation.outputDirectory);
    } catch (const PathError& error) {
      host.streams.writeError("swapdoc: output directory " +
                              shownName(*invocation.outputDirectory) + ": " + error.what() + "\n");
      return 1;
    }
  }
  // The results of info go to standard output, so with that closed no FILE is read. The empty text
  // is never written: the call finds the output closed, reports it and returns 1.
  if (invocation.choice.direction == Direction::Info && host.paths.standardOutputClosed()) {
    return writeStandardOutput({}, host);
  }
  TaskSettings settings{invocation.choice,    invocation.force,
                        invocation.noClobber, invocation.keepDate,
                        invocation.linuxText, regularInputs(invocation, host.paths),
                        host.digests,         invocation.verbose};
  // Shared by the source, which holds a reference, and the settings, which hold a pointer.
  // Declared before source and batch, it is destroyed after both, and it must stay so.
  OutputClaims claims;
  settings.claims = &claims;
  // May be null, but after checkPandoc() only when no --from was given or its format is pandoc's
  // json. This and the claims must be set before the settings are moved into the batch.
  settings.pandoc = host.pandoc;
  TaskSource source(invocation, host.paths, claims);
  // The count limits the jobs when neither a tree nor a list is read: with 3 FILEs and -j 8, three
  // workers start. No FILE at all still means one, standard input.
  Batch batch(source, std::move(settings), host.paths, host.streams,
              std::max<std::size_t>(1, invocation.files.size()));
  if (invocation.choice.direction == Direction::Info) batch.withoutSummary();
  // A processor count of 0 is raised to 1, so that there is always a job to do the work when -j is
  // not given.
  return batch.run(invocation.jobs.value_or(static_cast<int>(std::max(1u, host.processors))),
                   invocation.quiet);
}

}  // namespace

int runCommandLine(std::span<const std::string> arguments, const CommandLineHost& host) {
  Invocation invocation;
  // Parsing either yields the whole invocation or raises, so a wrong command line ends with status
  // 2 before any FILE is looked at.
  try {
    invocation = parseArguments(arguments);
  } catch (const UsageError& error) {
    host.streams.writeError(std::string("swapdoc: ") + error.what() + "\nTry 'swapdoc --help'.\n");
    return 2;
  }
  switch (invocation.request) {
    case Invocation::Request::Help:
      // Asked after a command, the help is that command's.
      return writeStandardOutput(!arguments.empty() && !arguments.front().starts_with("-")
                                     ? commandHelp(invocation.choice.direction)
                                     : wholeHelp(),
                                 host);
    case Invocation::Request::Version:
      return writeStandardOutput(VERSION, host);
    case Invocation::Request::Convert:
      break;
  }
  return convert(invocation, host);
}

}  // namespace swapdoc
