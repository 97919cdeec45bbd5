// Any document through either direction of the whole program. DOS to
// WordStar keeps every line's bytes, in order, each followed by one line end;
// WordStar to DOS writes only bytes 31 to 127 inside its lines, CR LF after
// each. Every output ends with the end mark and is filled to whole records.

#include <cstdint>
#include <string>

#include "flow/program.h"
#include "fuzz_support.h"
#include "services/console/console.h"
#include "services/files/channel_io.h"
#include "services/files/channel_table.h"

namespace {

using namespace swapdoc;

// The text of an output file: everything before its end mark, which must
// come in the last record, followed by nothing but filler.
std::string textOf(const std::string& file) {
  REQUIRE(!file.empty() && file.size() % 128 == 0);
  const std::size_t mark = file.rfind('\x1a');
  REQUIRE(mark != std::string::npos && mark >= file.size() - 128);
  return file.substr(0, mark);
}

// The lines of a DOS text as the converter reads them.
std::vector<std::string> linesOf(const std::string& document) {
  fuzzing::ChannelsOnFile on(document);
  std::vector<std::string> lines;
  while (!atEndOfFile(on.channels, 1)) lines.emplace_back(readLine(on.channels, 1).bytes());
  return lines;
}

void checkWordStar(const std::string& document, const std::string& output) {
  std::string_view rest = output;
  for (const std::string& line : linesOf(document)) {
    REQUIRE(rest.substr(0, line.size()) == line);
    rest.remove_prefix(line.size());
    REQUIRE(rest.substr(0, 2) == "\r\n" || rest.substr(0, 2) == "\x8d\n");
    rest.remove_prefix(2);
  }
  REQUIRE(rest.empty());
  REQUIRE(output.empty() || output.substr(output.size() - 2) == "\r\n");
}

void checkDos(const std::string& output) {
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find("\r\n", start);
    REQUIRE(end != std::string::npos);
    for (std::size_t i = start; i < end; ++i) {
      const auto byte = static_cast<std::uint8_t>(output[i]);
      REQUIRE(byte >= 31 && byte <= 127);
    }
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzing::QuietHost host;
  fuzzing::MemoryDisk disk;
  disk.put("IN", document);
  const bool toWordStar = (data[0] & 1) != 0;
  if (toWordStar) {
    host.type("1\nIN\nOUT\nx\n");
  } else {
    host.type(std::string("2\n") + ((data[0] & 2) != 0 ? "s" : "r") + "\n" +
              ((data[0] & 4) != 0 ? "r" : "s") + "\nIN\nOUT\nx\n");
  }
  Program program(HostFacilities{host, host, host, host, disk});
  REQUIRE(program.run() == 0);
  const std::string* output = disk.get("OUT");
  REQUIRE(output != nullptr);
  REQUIRE(*disk.get("IN") == document);
  const std::string text = textOf(*output);
  if (toWordStar) {
    checkWordStar(document, text);
  } else {
    checkDos(text);
  }
  return 0;
}
