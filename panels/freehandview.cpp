/*
 * Renders the layer into the framed 258 x 258 view and maps panel points back to canvas points
 * with the same placement: the zoomed picture sits centred in the 256-pixel inside, shifted by the
 * pan, one pixel in from the frame. Build clamps the pan, and DrawGrid and ToCanvas read it as
 * Build left it. The undo ring keeps pictures in slots of one temporary file: m_slot is the file
 * slot of the current state, m_pos its step and m_top the newest step. Any failed read or write
 * clears m_ok until the next Open.
 */
#include "freehandview.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "fixmath.h"
#include "imagestore.h"

namespace {

constexpr int kSide = FreehandView::kSide;
constexpr uint32_t kGridXor = 0xA0A0A0;

void XorPixel(uint32_t* view, int64_t x, int64_t y) { view[y * kSide + x] ^= kGridXor; }

QString g_undoFolder;
int64_t g_writeLimit = -1;

}  // namespace

int32_t FreehandView::ZoomedWidth() const { return TruncToInt32(static_cast<float>(g_canvasWidth) * zoom); }
int32_t FreehandView::ZoomedHeight() const { return TruncToInt32(static_cast<float>(g_canvasHeight) * zoom); }

void FreehandView::Build(uint32_t* view) {
    FillBytes(view, 95, size_t(kSide) * kSide * 4);
    const int32_t sw = ZoomedWidth(), sh = ZoomedHeight();
    // Example: a canvas 100 wide at zoom 4 is 400 wide, half is 72, so the pan stays in -72..72.
    // At zoom 2 it is 200 < 256, so the pan is 0.
    const auto limit = [](int32_t& pan, int32_t zoomed) {
        if (zoomed < 256) {
            pan = 0;
        } else {
            const int32_t half = (zoomed - 256) / 2;
            pan = std::clamp(pan, -half, half);
        }
    };
    limit(panX, sw);
    limit(panY, sh);
    // The +1 skips the frame's column and row. At pan 0 a picture 200 wide starts at view x 29.
    if (g_layerDibBits)
        StretchCopy32((256 - sw) / 2 - panX + 1, (256 - sh) / 2 - panY + 1, g_canvasWidth, g_canvasHeight, sw, sh,
                      kSide, kSide, reinterpret_cast<const uint32_t*>(g_layerDibBits), view);
    DrawViewLine(0, 0, 257, 0, 1, view);
    DrawViewLine(0, 257, 258, 257, 1, view);
    DrawViewLine(0, 0, 0, 257, 1, view);
    DrawViewLine(257, 0, 257, 257, 1, view);
}

void FreehandView::DrawGrid(uint32_t* view) const {
    const float w = static_cast<float>(g_canvasWidth) * zoom, h = static_cast<float>(g_canvasHeight) * zoom;
    const float ox = (256.0f - w) * 0.5f, oy = (256.0f - h) * 0.5f;
    const int64_t x0 = TruncToInt32(ox + 1.0f - static_cast<float>(panX));
    const int64_t y0 = TruncToInt32(oy + 1.0f - static_cast<float>(panY));
    const int64_t right = w >= 256.0f ? 257 : TruncToInt32(ox + w + 2.0f);
    const int64_t bottom = h >= 256.0f ? 257 : TruncToInt32(oy + h + 2.0f);
    // Zoom and spacings are whole numbers, so the steps are exact; at least 1
    // so that no setting stops the walk.
    const int64_t stepX = std::max<int64_t>(TruncToInt32(static_cast<float>(gridX) * zoom), 1);
    const int64_t stepY = std::max<int64_t>(TruncToInt32(static_cast<float>(gridY) * zoom), 1);
    const int64_t width = TruncToInt32(w);
    // Vertical dashes are two pixels shorter than a grid row, which leaves a gap where they cross
    // each horizontal line. At zoom 2 with gridY 16, stepY is 32 and segment 30, so a dash covers
    // r + 2 .. r + 31.
    const int64_t segment = TruncToInt32(static_cast<float>(gridY) * zoom - 2.0f);
    const auto hline = [&](int64_t x, int64_t y, int64_t length) {
        if (y <= 0 || y >= bottom) return;
        if (x <= 0) {
            length += x;
            x = 1;
        }
        if (x + length > right) length = right - x;
        if (length < 2) return;
        for (int64_t i = 0; i < length / 2; ++i) XorPixel(view, x + 2 * i, y);
    };
    const auto vline = [&](int64_t x, int64_t y, int64_t length) {
        if (x <= 0 || x >= right) return;
        if (y <= 0) {
            length += y;
            y = 1;
        }
        if (y + length > bottom) length = bottom - y;
        if (length < 2) return;
        for (int64_t i = 0; i < length / 2; ++i) XorPixel(view, x, y + 2 * i);
    };
    // The first grid line at or after `from`: lines before it draw nothing.
    const auto first = [](int64_t origin, int64_t step, int64_t from) {
        // Example: origin -50, step 16 and from 0 give -50 + 3 * 16 = -2. That line lies above the
        // view and hline skips it; the next line is 14.
        return origin >= from ? origin : origin + (from - origin) / step * step;
    };
    const double endY = double(y0) + h, endX = double(x0) + w;
    for (int64_t y = first(y0, stepY, 0); double(y) < endY && y < bottom; y += stepY) hline(x0, y, width);
    // Rows start from -segment - 2, so a dash that begins above the view but reaches into it is
    // still drawn.
    for (int64_t r = first(y0, stepY, -segment - 2); double(r) < endY && r + 2 < bottom; r += stepY)
        for (int64_t x = first(x0, stepX, 0); double(x) < endX && x < right; x += stepX) vline(x, r + 2, segment);
}

QPoint FreehandView::ToCanvas(QPoint panel) const {
    const int32_t a = panel.x() - kAt.x() - 1, b = panel.y() - kAt.y() - 1;
    const int32_t sw = ZoomedWidth(), sh = ZoomedHeight();
    const auto axis = [this](int32_t v, int32_t zoomed, int32_t pan) {
        const int32_t margin = (256 - zoomed) / 2;
        // Example: canvas 100 at zoom 4 gives margin -72. At pan 0, f = 72/4 + v/4 = 18 + v/4. At
        // pan 72, f = 36 + v/4, the canvas column that Build puts at view x 1 (picture pixel 144).
        const float f = zoomed < 256 ? static_cast<float>(v - margin) / zoom
                                     : static_cast<float>(std::abs(int64_t(margin) - pan)) / zoom +
                                           static_cast<float>(v) / zoom;
        return TruncToInt32(f);
    };
    int32_t x = axis(a, sw, panX), y = axis(b, sh, panY);
    if (snap) {
        const auto snapTo = [](int32_t v, int32_t spacing) {
            if (spacing <= 0) return v;
            // Rounds to the nearest multiple, halves upward: with spacing 16, 23 gives 16 and 24
            // gives 32.
            return TruncToInt32(std::floor(double(v) / spacing + 0.5) * spacing);
        };
        x = snapTo(x, gridX);
        y = snapTo(y, gridY);
    }
    return {x, y};
}

QRect FreehandView::PictureArea() const {
    int left = kAt.x() + 1, top = kAt.y() + 1, right = kAt.x() + kSide - 1, bottom = kAt.y() + kSide - 1;
    const int32_t sw = ZoomedWidth(), sh = ZoomedHeight();
    if (sw < 256) {
        left += (256 - sw) / 2;
        right -= (256 - sw) / 2;
    }
    if (sh < 256) {
        top += (256 - sh) / 2;
        bottom -= (256 - sh) / 2;
    }
    // The two-point QRect is inclusive, hence the -1. At zoom 1 a 100 x 100 canvas gives left 92
    // and right 191, which is 100 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void FreehandUndoRing::SetFolderForTests(const QString& folder) { g_undoFolder = folder; }
void FreehandUndoRing::SetWriteLimitForTests(int64_t bytes) { g_writeLimit = bytes; }

bool FreehandUndoRing::Open(const uint8_t* picture, uint64_t bytes) {
    Close();
    m_slot = m_pos = m_top = 0;
    m_bytes = bytes;
    m_written = 0;
    const QString folder = g_undoFolder.isEmpty() ? QDir::tempPath() : g_undoFolder;
    // mkstemp needs the template to end in six X characters and rewrites them in the buffer, which
    // then holds the path.
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("vefXXXXXX")));
    // mkstemp makes the file new, exclusive and readable by its owner only.
    m_fd = mkstemp(name.data());
    if (m_fd < 0) return false;
    m_path = QFile::decodeName(name);
    // All eleven slots are claimed at once where the file system can, so a
    // full disk shows now rather than in the middle of painting.
    const int reserve = posix_fallocate(m_fd, 0, static_cast<off_t>(bytes * kSlots));
    if (reserve == ENOSPC || reserve == EFBIG) return false;
    m_ok = true;
    return WriteSlot(0, picture);
}

void FreehandUndoRing::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
    }
    m_ok = false;
}

bool FreehandUndoRing::WriteSlot(int32_t slot, const uint8_t* picture) {
    if (!m_ok) return false;
    uint64_t done = 0;
    const off_t at = static_cast<off_t>(uint64_t(slot) * m_bytes);
    while (done < m_bytes) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(m_bytes - done, 1u << 30));
        // The test limit trims the chunk to what is left under it. At 0 the chunk is empty, which
        // takes the failure path below.
        if (g_writeLimit >= 0) chunk = static_cast<size_t>(std::clamp<int64_t>(g_writeLimit - m_written, 0, int64_t(chunk)));
        const ssize_t n = chunk ? ::pwrite(m_fd, picture + done, chunk, at + static_cast<off_t>(done)) : -1;
        // A zero-byte write, or any error other than an interrupted call, clears m_ok, and only a
        // new Open sets it again.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            m_ok = false;
            return false;
        }
        done += uint64_t(n);
        m_written += n;
    }
    return true;
}

bool FreehandUndoRing::ReadSlot(int32_t slot, uint8_t* picture) {
    if (!m_ok) return false;
    uint64_t done = 0;
    const off_t at = static_cast<off_t>(uint64_t(slot) * m_bytes);
    while (done < m_bytes) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(m_bytes - done, 1u << 30));
        const ssize_t n = ::pread(m_fd, picture + done, chunk, at + static_cast<off_t>(done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            m_ok = false;
            return false;
        }
        done += uint64_t(n);
    }
    return true;
}

bool FreehandUndoRing::Snapshot(const uint8_t* picture) {
    if (!m_ok) return false;
    // A stroke after undoing drops the redo states above the current one.
    if (m_pos != m_top) m_top = m_pos;
    m_slot = m_slot == kSlots - 1 ? 0 : m_slot + 1;
    // m_top stops at 10, so at most ten steps can be undone. The 11th snapshot wraps to slot 0 and
    // overwrites the first state; undoing ten times from there ends at slot 1.
    m_top = std::min(m_top + 1, kSlots - 1);
    m_pos = m_top;
    return WriteSlot(m_slot, picture);
}

bool FreehandUndoRing::Undo(uint8_t* picture) {
    if (!CanUndo()) return false;
    m_pos -= 1;
    m_slot = m_slot == 0 ? kSlots - 1 : m_slot - 1;
    return ReadSlot(m_slot, picture);
}

bool FreehandUndoRing::Redo(uint8_t* picture) {
    if (!CanRedo()) return false;
    m_slot = m_slot == kSlots - 1 ? 0 : m_slot + 1;
    m_pos += 1;
    return ReadSlot(m_slot, picture);
}
