// Batch processing without a window: the current script over a list of
// image files, each result saved in one output folder under the input's
// name with a suffix, in one chosen format.
//
// RunBatch takes the inputs in list order. For each it reports the progress,
// polls the stop request (Esc, once per input, before it is loaded), loads
// the picture, allocates the image store at its size, runs the committed
// entries over it (RunScriptOverImage, on copies of the records) and saves
// the image. The style's records, seamless flags and pictures are never
// changed; the image store is left at the last input's size and the caller
// rebuilds the style's own (at the size it had before the call).
//
// No input is overwritten and no two inputs are saved under one name: an
// output whose canonical path (or file) is one of the inputs', or one that
// an earlier input of the run has been saved to, is skipped and reported,
// as are inputs that cannot be loaded or saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host.h"  // ImageFileType, HostIcon

// The output formats in the order of the dialog's list; batchFormat is the
// position.
constexpr int32_t kBatchFormatCount = 5;
extern const char* const kBatchFormatNames[kBatchFormatCount];
// The format of a batchFormat value (JPEG for one outside 0 .. 4).
ImageFileType BatchFormatType(int32_t batchFormat);

// The input's file name (after its last '/') without its last '.' and what
// follows, then the suffix and the format's extension (".jpg", ".bmp",
// ".gif", ".png" or ".tif").
std::string BatchOutputName(const std::string& input, const std::string& suffix, int32_t batchFormat);

// Add Folder: every regular file of the folder (a link counts as the file
// it names), in the order the file system lists them, as folder + '/' +
// name. Hidden files (a leading '.'), folders, links to folders and special
// files (devices, pipes, sockets) are left out; nothing below the folder is
// looked at. Empty when the folder cannot be read.
std::vector<std::string> ListFolderFiles(const std::string& folder);

// Start!'s check of the output: folder gets a trailing '/' when it has none.
// Returns the warning to show (caption "Warning...") when the batch cannot
// start: no folder, a folder that is missing, is no folder or cannot be
// written, or a suffix holding a '/'. Empty when it may start.
std::string CheckBatchOutput(std::string& folder, const std::string& suffix);

struct BatchRun {
    std::vector<std::string> inputs;
    std::string outputFolder;  // ends with '/' (CheckBatchOutput)
    std::string suffix;
    int32_t format = 0;        // batchFormat
    // Whether Esc has been pressed since the last poll; polled once per
    // input, and also where the caller keeps its window responsive.
    std::function<bool()> stopRequested;
    // Input index (0-based) of the count, before the input is taken.
    std::function<void(int32_t index, int32_t count)> progress;
};

// An input that was not saved, and why.
struct BatchProblem {
    std::string input;
    std::string reason;
};

struct BatchReport {
    int32_t saved = 0;
    bool stopped = false;      // by the stop request
    bool outOfMemory = false;  // the store or a record could not be allocated ("Not enough memory." shown)
    int32_t smallSkipped = 0;  // inputs under 8 pixels wide or high, skipped
    std::vector<BatchProblem> problems;
};

// Runs the batch. The store's canvas size on entry is the style's: picture
// records and the size-dependent values refer to it during the run.
BatchReport RunBatch(const BatchRun& run);

// The boxes that end a batch, in order: the small-resolution warning, the
// list of problems, then "Batch processing has stopped." or "Batch
// processing is completed." (which says how many inputs were not processed,
// the small ones included). After an
// out-of-memory end only the warnings are left, since the dialog closes as
// by Exit.
struct BatchMessage {
    std::string text;
    std::string caption;
    HostIcon icon;
};
std::vector<BatchMessage> BatchEndMessages(const BatchReport& report);
