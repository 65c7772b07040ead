// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace ordnerpack {

// Where bytes go, in sequence, all or error: Write puts out every byte or
// throws an Error whose message names the destination.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  virtual void Write(const char* data, std::size_t size) = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
};

}  // namespace ordnerpack
