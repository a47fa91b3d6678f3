// Image files in and out of the program.
//
// LoadPictureFile reads a picture into the image store's layout (4 bytes a
// pixel: blue, green, red and a byte that carries nothing; rows top-down):
// files whose extension is "gif" (any case) through the program's own GIF
// reader, every other format through FreeImage. SaveImageFile writes a
// picture of that layout as BMP, JPEG, PNG or TIFF through FreeImage, or as
// GIF through FreeImage's Wu quantiser and the program's own GIF writer.
// Files are written through a temporary file renamed into place, so a
// failed save leaves the old file whole. Both report failures with a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"  // ImageFileType
#include "zeroedblock.h"

struct Picture {
    ZeroedBytes pixels;  // width x height x 4 bytes
    int32_t width = 0;
    int32_t height = 0;
};

// The text after the last '.' of the path's file name ("" when none).
std::string FileExtension(const std::string& path);

// The export format of an extension: "jpg", "bmp", "png", "tif" or "gif",
// compared without regard to case. False for any other.
bool ImageFileTypeOfExtension(const std::string& extension, ImageFileType& type);

// Loads the picture of an image file. A size outside the image store's
// limits or memory budget, a pixel type FreeImage cannot bring to a plain
// bitmap and a picture without pixels are refused, and so, before either
// reader opens it, is anything but a regular file and a file larger than any
// picture the store can take could be. False with a message in error; out
// is then left as it was.
[[nodiscard]] bool LoadPictureFile(const std::string& path, Picture& out, std::string& error);

// Writes the width x height picture (the store's layout) to path in the
// given format; JPEG at FreeImage's highest quality. False with a message in
// error; the file at path is then left as it was.
[[nodiscard]] bool SaveImageFile(const uint8_t* pixels, int width, int height, const std::string& path, ImageFileType format,
                   std::string& error);
