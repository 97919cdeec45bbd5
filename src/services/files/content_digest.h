#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace swapdoc {

// A checksum of a file's bytes, fed as they are read.
class ContentDigest {
 public:
  virtual ~ContentDigest() = default;
  virtual void add(std::span<const std::uint8_t> bytes) = 0;
  // The digest in lower-case hexadecimal, once every byte has been added.
  virtual std::string hex() = 0;
};

// Makes the SHA-256 digests that `info` records. One maker serves every
// thread; each digest is one file's.
class DigestMaker {
 public:
  virtual ~DigestMaker() = default;
  virtual std::unique_ptr<ContentDigest> sha256() const = 0;
};

}  // namespace swapdoc
