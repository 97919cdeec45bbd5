#pragma once

#include "services/files/content_digest.h"

namespace swapdoc::host {

// SHA-256 from the system's cryptography library, linked in.
class Sha256Maker : public DigestMaker {
 public:
  std::unique_ptr<ContentDigest> sha256() const override;
};

}  // namespace swapdoc::host
