// SPDX-License-Identifier: MIT
#pragma once

namespace zubrik {

// Sets Exiv2 up once for reading on any number of threads: its complaints about a malformed
// file silenced (a hostile file would flood standard error), its XMP toolkit started (a TIFF's
// XMP packet is parsed on the way, and a start on first use is not thread-safe), and the
// ISO media formats read (a CR3 is one). Cheap after the first call.
void prepareExiv2();

}  // namespace zubrik
