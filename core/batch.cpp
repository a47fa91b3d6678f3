/*
 * Runs the current script over a list of image files, saves each result, then turns the outcome
 * into end-of-batch messages. RunBatch takes each input in turn through progress, the stop poll,
 * checks on the input and its output name, loading, the image store, the script and saving. A
 * skipped input adds a BatchProblem or a count to the BatchReport, and running out of memory ends
 * the loop. Outputs are compared with inputs and with earlier outputs through FileKey. The run
 * works on shared globals: the picture, style and canvas sizes, the image store and g_hostPicture,
 * which stays hidden for the whole call.
 */
#include "batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <utility>

#include "executor.h"
#include "imagefile.h"
#include "imagestore.h"
#include "picture.h"
#include "render.h"

// Kept in the same order as kBatchFormats, so one batchFormat index picks both a name and its
// type.
const char* const kBatchFormatNames[kBatchFormatCount] = {
    "JPEG (*.JPG)", "Windows Bitmap Files (*.BMP)", "CompuServe GIF (*.GIF)",
    "Portable Network Graphics (*.PNG)", "Tagged Image File Format (*.TIF)",
};

namespace {

namespace fs = std::filesystem;

constexpr ImageFileType kBatchFormats[kBatchFormatCount] = {ImageFileType::Jpeg, ImageFileType::Bmp,
                                                            ImageFileType::Gif, ImageFileType::Png,
                                                            ImageFileType::Tiff};
// Inputs below this width or height are skipped.
constexpr int32_t kMinBatchSide = 8;
// Problems listed by name in the end message; the rest are counted.
constexpr size_t kListedProblems = 10;

// The file a path names, to compare with others: its canonical form (links
// and "." and ".." resolved, as far as the path exists), and the device and
// inode when the file exists.
struct FileKey {
    std::string canonical;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Falls back to the path as given when it cannot be made absolute, and to its lexical normal form
// when weakly_canonical fails. stat follows links, so a link and the file it names share a device
// and inode.
FileKey KeyOf(const std::string& path) {
    FileKey key;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    const fs::path canonical = fs::weakly_canonical(p, ec);
    key.canonical = (ec ? p.lexically_normal() : canonical).string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        key.exists = true;
        key.device = st.st_dev;
        key.inode = st.st_ino;
    }
    return key;
}

// Equal canonical paths catch an output that does not exist yet. Device and inode catch hard links
// and other spellings, but only when both files exist.
bool SameFile(const FileKey& a, const FileKey& b) {
    return a.canonical == b.canonical || (a.exists && b.exists && a.device == b.device && a.inode == b.inode);
}

bool AnySameFile(const std::vector<FileKey>& keys, const FileKey& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const FileKey& k) { return SameFile(k, key); });
}

// One line of the problem list: newlines of a reader's text become spaces.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The batch run never starts from the plug-in's host picture: every input is
// its own base, and a store of the host's size does not copy it in.
class HostPictureHidden {
public:
    // Takes g_hostPicture and leaves it null; the destructor puts it back on every way out of
    // RunBatch, breaks included.
    HostPictureHidden() : m_picture(std::exchange(g_hostPicture, nullptr)) {}
    ~HostPictureHidden() { g_hostPicture = m_picture; }
    HostPictureHidden(const HostPictureHidden&) = delete;
    HostPictureHidden& operator=(const HostPictureHidden&) = delete;

private:
    const uint8_t* m_picture;
};

}  // namespace

ImageFileType BatchFormatType(int32_t batchFormat) {
    // A value such as 7 or -1 becomes 0, which gives JPEG.
    if (batchFormat < 0 || batchFormat >= kBatchFormatCount) batchFormat = 0;
    return kBatchFormats[batchFormat];
}

// For example, "/in/photo.tar.png" with suffix "_v" and format 3 gives "photo.tar_v" plus the PNG
// extension. A name ".x" loses everything from its only dot, which leaves just the suffix and the
// extension.
std::string BatchOutputName(const std::string& input, const std::string& suffix, int32_t batchFormat) {
    const size_t slash = input.find_last_of('/');
    std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.erase(dot);
    return base + suffix + "." + ExtensionOfImageFileType(BatchFormatType(batchFormat));
}

std::vector<std::string> ListFolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    std::error_code ec;
    // An error stops the walk but keeps the names found before it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;  // follows a link to what it names
        files.push_back(prefix + name);
    }
    return files;
}

std::string CheckBatchOutput(std::string& folder, const std::string& suffix) {
    if (folder.empty()) return "Please specify an output path.";
    // folder is changed for the caller, so output names can be appended to it directly.
    if (folder.back() != '/') folder += '/';
    if (suffix.find('/') != std::string::npos)
        return "The string added to the file names must not contain \"/\".";
    struct stat st {};
    const std::string notFolder = "The output path " + folder + " is not a folder.";
    // stat fails with ENOTDIR when a part of the path is a file, so that case gets the "not a
    // folder" message rather than "does not exist".
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOTDIR ? notFolder : "The output path " + folder + " does not exist.";
    if (!S_ISDIR(st.st_mode)) return notFolder;
    // Creating files in the folder needs both write and search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "The output path " + folder + " cannot be written to.";
    return {};
}

BatchReport RunBatch(const BatchRun& run) {
    BatchReport report;
    // Picture records were made at the style's size and keep it.
    g_pictureWidth = g_styleWidth = g_canvasWidth;
    g_pictureHeight = g_styleHeight = g_canvasHeight;
    const HostPictureHidden hidden;

    std::vector<FileKey> inputKeys;
    inputKeys.reserve(run.inputs.size());
    // All inputs are keyed before the loop, so an output that names a later input is refused as
    // well.
    for (const std::string& input : run.inputs) inputKeys.push_back(KeyOf(input));
    std::vector<FileKey> written;

    const int32_t n = static_cast<int32_t>(run.inputs.size());
    for (int32_t i = 0; i < n; ++i) {
        const std::string& input = run.inputs[static_cast<size_t>(i)];
        // Progress comes before the stop poll, so a stop at index i has already reported i of n.
        if (run.progress) run.progress(i, n);
        if (run.stopRequested && run.stopRequested()) {
            report.stopped = true;
            break;
        }
        const std::string output = run.outputFolder + BatchOutputName(input, run.suffix, run.format);
        auto problem = [&](std::string reason) { report.problems.push_back({input, OneLine(std::move(reason))}); };

        struct stat st {};
        if (::stat(input.c_str(), &st) != 0) {
            problem("Unable to open " + input + ".");
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            problem(input + " is not a file.");
            continue;
        }
        const FileKey outputKey = KeyOf(output);
        if (AnySameFile(inputKeys, outputKey)) {
            problem(input + " is not processed: its output " + output + " would replace an input file.");
            continue;
        }
        if (AnySameFile(written, outputKey)) {
            problem(input + " is not processed: another input has been saved as " + output + ".");
            continue;
        }

        Picture picture;
        std::string error;
        if (!LoadPictureFile(input, picture, error)) {
            // A reader message that already names the input is kept as it is, so the path is not
            // repeated.
            problem(error.find(input) != std::string::npos ? error : "Unable to load " + input + ": " + error);
            continue;
        }
        // Small inputs are only counted; they are not listed as problems.
        if (picture.width < kMinBatchSide || picture.height < kMinBatchSide) {
            ++report.smallSkipped;
            continue;
        }
        // A nonzero result is taken as failure, and it ends the whole run, as a failed script run
        // does below.
        if (AllocImageStore(picture.width, picture.height)) {
            report.outOfMemory = true;
            break;
        }
        FastCopy(g_image, picture.pixels.data(), static_cast<size_t>(g_imageBytes));
        if (!RunScriptOverImage()) {
            report.outOfMemory = true;
            break;
        }
        if (!SaveImageFile(g_image, g_canvasWidth, g_canvasHeight, output, BatchFormatType(run.format), error)) {
            problem(error);
            continue;
        }
        ++report.saved;
        // Only a saved output is keyed, after the save, so its inode is known and a later input
        // aimed at the same file is refused.
        written.push_back(KeyOf(output));
    }
    return report;
}

std::vector<BatchMessage> BatchEndMessages(const BatchReport& report) {
    std::vector<BatchMessage> boxes;
    if (report.smallSkipped)
        boxes.push_back({"Some file(s) are not processed because of small resolution.", "Warning...",
                         HostIcon::Exclamation});
    const size_t failed = report.problems.size();
    if (failed > 0) {
        std::string text = std::to_string(failed) + " file(s) could not be processed:\n";
        // At most kListedProblems reasons are listed: 13 problems give 10 lines and then "... and
        // 3 more.".
        for (size_t i = 0; i < failed && i < kListedProblems; ++i) text += "\n" + report.problems[i].reason;
        if (failed > kListedProblems) text += "\n... and " + std::to_string(failed - kListedProblems) + " more.";
        boxes.push_back({text, "Warning...", HostIcon::Exclamation});
    }
    // After running out of memory only the warnings are returned, with no final box.
    if (report.outOfMemory) return boxes;
    // The final count adds the small skips to the listed problems. A stop takes precedence and
    // gives no count.
    const size_t notProcessed = failed + static_cast<size_t>(report.smallSkipped);
    if (report.stopped)
        boxes.push_back({"Batch processing has stopped.", "", HostIcon::Information});
    else if (notProcessed > 0)
        boxes.push_back({"Batch processing is completed, but " + std::to_string(notProcessed) +
                             " file(s) could not be processed.",
                         "", HostIcon::Information});
    else
        boxes.push_back({"Batch processing is completed.", "", HostIcon::Information});
    return boxes;
}
