// swapdoc: converts between DOS text and WordStar documents, one file at a
// time, through the menu dialogue of the PC utility it re-creates.
//
// The top of the house: the only place that knows both the program (flow)
// and the Linux side (host), and wires the one to the other.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "flow/command_line/command_line.h"
#include "flow/program.h"
#include "host/host_session.h"
#include "host/linux_pandoc.h"
#include "host/linux_paths.h"
#include "host/linux_streams.h"
#include "host/processors.h"
#include "host/sha256_digest.h"
#include "host/signals.h"
#include "services/console/host_stop.h"

namespace {

// The program could not start: the terminal cannot show its screen.
constexpr int CANNOT_START_STATUS = 2;
constexpr int INTERNAL_ERROR_STATUS = 70;

// swapdoc started with arguments: the command line front end on Linux's
// paths and standard streams. The terminal's modes are not touched.
int commandLineRun(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  swapdoc::host::LinuxPaths paths;
  swapdoc::host::LinuxStreams streams;
  const swapdoc::host::Sha256Maker digests;
  try {
    const std::unique_ptr<swapdoc::Pandoc> pandoc = swapdoc::host::makeLinuxPandoc();
    return swapdoc::runCommandLine(
        arguments, {paths, streams, swapdoc::host::usableProcessors(), pandoc.get(), &digests});
  } catch (const std::exception& error) {
    streams.writeError(std::string("swapdoc: internal error: ") + error.what() + "\n");
    return INTERNAL_ERROR_STATUS;
  }
}

// The menu dialogue on the terminal, or on whatever standard input and
// output are.
int dialogueRun() {
  using swapdoc::host::HostSession;
  std::unique_ptr<HostSession> session = HostSession::open();
  if (!session) return CANNOT_START_STATUS;

  int status = 0;
  int stopSignal = 0;
  {
    swapdoc::Program program(session->facilities());
    session->attach(program.screen());
    try {
      status = program.run();
    } catch (const swapdoc::HostStop& stop) {
      session->ending();
      stopSignal = stop.signal();
      if (stop.isBreak()) {
        program.breakAbruptly();
      } else {
        program.endAbruptly();
      }
    } catch (const std::exception& error) {
      session->ending();
      program.endAbruptly();
      session->finish();
      std::fprintf(stderr, "swapdoc: internal error: %s\n", error.what());
      status = INTERNAL_ERROR_STATUS;
    }
    // The last frame is painted from the program's screen, so before it goes.
    session->finish();
  }
  session.reset();
  if (stopSignal != 0) swapdoc::host::signals::endBySignal(stopSignal);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments ask for the command line; without any the dialogue runs as
  // it always has.
  return argc > 1 ? commandLineRun(argc, argv) : dialogueRun();
}
