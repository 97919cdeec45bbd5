#include "host/sha256_digest.h"

#include <array>
#include <cstdio>

// The plain digest calls, which need none of the library's providers and so
// link in a few kilobytes rather than the whole library.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace swapdoc::host {

namespace {

class Sha256 : public ContentDigest {
 public:
  Sha256() { SHA256_Init(&context_); }
  void add(std::span<const std::uint8_t> bytes) override {
    SHA256_Update(&context_, bytes.data(), bytes.size());
  }
  std::string hex() override {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256_Final(digest.data(), &context_);
    std::string out;
    for (const unsigned char byte : digest) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", byte);
      out += pair;
    }
    return out;
  }

 private:
  SHA256_CTX context_{};
};

}  // namespace

std::unique_ptr<ContentDigest> Sha256Maker::sha256() const {
  return std::make_unique<Sha256>();
}

}  // namespace swapdoc::host
