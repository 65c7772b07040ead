// SPDX-License-Identifier: GPL-3.0-or-later
// The web link's address as every window hands it to the browser. Plain
// C++, no toolkit.
#pragma once

#include <string>

namespace ordnerpack {

// "http://" in front unless the address already starts with it (exactly,
// in lower case); a bare host name thus becomes a web address.
inline std::string AddressWithHttpScheme(std::string sURL) {
  const std::string scheme = "http://";
  if (sURL.compare(0, scheme.size(), scheme) != 0) sURL.insert(0, scheme);
  return sURL;
}

}  // namespace ordnerpack
