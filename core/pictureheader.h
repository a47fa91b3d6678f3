// The picture size that a file's own header declares, for the formats that
// FreeImage reads only whole or unchecked.
//
// FreeImage gives the size of most formats without decoding their pixels.
// IFF/LBM, WBMP, SGI, DDS, JPEG 2000 (J2K, JP2), MNG, XBM and Koala it
// allocates and decodes whole before anyone can look at the size: a file of
// a few hundred bytes that declares a huge picture costs gigabytes and
// minutes there, an IFF whose chunks run past the end of the file, or an XBM
// with fewer values than it declares, is never finished, and a cut Koala
// picture is filled from memory FreeImage never wrote. These readers take
// the size from the header the way FreeImage does, so that the loader
// refuses such a file before FreeImage sees it. PSD, Targa and ICO FreeImage
// sizes without decoding, but it unpacks a PSD's rows and a Targa's packets
// past the end of the picture or the file, and trusts the bitmap header of
// an icon: these readers check that every section, row, packet and bitmap
// is whole and fits the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class HeaderFormat { Iff, Wbmp, Sgi, Dds, J2k, Jp2, Mng, Xbm, Psd, Koala, Targa, Icon };

struct DeclaredSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The sizes that the header of the file at path declares: one, or for an IFF
// every BMHD chunk before its BODY, for an MNG every embedded picture's.
// False when the header is missing or damaged (a wrong form, type or
// signature, an IFF that reaches the end of the file before its BODY, a
// WBMP with extension headers, a JP2 without a codestream, an XBM whose
// values are fewer than its size needs or not plain numbers between commas,
// a PSD that ends early or whose packed rows do not unpack to whole rows, a
// Targa whose packets overrun the picture or the file, an icon whose bitmap
// header is not one of an uncompressed bitmap of the icon's size within its
// image, a Koala picture shorter than one):
// FreeImage could not load such a file or would never finish reading it.
[[nodiscard]] bool ReadDeclaredSizes(HeaderFormat format, const std::string& path, std::vector<DeclaredSize>& sizes);
