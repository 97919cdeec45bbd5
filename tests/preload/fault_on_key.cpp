// Loaded into the program under test with LD_PRELOAD, for the tests only:
// when a read from a terminal brings the key Ctrl+] (byte 29), the process
// faults right there, as a bug of its own would (a store through a null
// pointer: SIGSEGV raised by the processor, not sent by anyone). Everything
// else is the C library's read.

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr char FAULT_KEY = 29;

using Read = ssize_t (*)(int, void*, size_t);

// Read through a volatile, so that the compiler cannot see the store below
// is through a null pointer and put a trap instruction in its place.
int* volatile nowhere = nullptr;

ssize_t faultingOnTheKey(int fd, ssize_t got, const void* bytes) {
  if (got > 0 && ::isatty(fd) == 1 &&
      std::memchr(bytes, FAULT_KEY, static_cast<std::size_t>(got)) != nullptr) {
    *nowhere = 1;
  }
  return got;
}

Read nextRead() {
  static const Read next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  return next;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* bytes, size_t count) {
  return faultingOnTheKey(fd, nextRead()(fd, bytes, count), bytes);
}

// The fortified read that a hardened build calls where it knows the buffer's
// size.
ssize_t __read_chk(int fd, void* bytes, size_t count, size_t) {
  return faultingOnTheKey(fd, nextRead()(fd, bytes, count), bytes);
}
}
