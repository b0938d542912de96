#pragma once

// Linux executables carry no version resource, so the program embeds one of its own: the bytes
// of kFileVersionMarker, then major, minor, release and build as 16-bit little-endian numbers,
// then 0xFFFF minus each of the four, in the same order. The check half lets the reader tell the
// real block from any other copy of the marker (the reader's own, for one).
inline constexpr unsigned char kFileVersionMarker[16] = {'Q', 'v', 'F', 'i', 'l', 'e',  'V',  'e',
                                                         'r', 's', 'i', 'o', 'n', 0x00, 0x01, 0x7F};
inline constexpr int kFileVersionBlockSize = 16 + 8 + 8;
