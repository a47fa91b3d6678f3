// The freehand editor's zoomed view, grid and undo ring, headless.
//
// The view is a 258 x 258 picture shown at client (13, 6) of the panel: the
// layer stretched by a whole zoom factor 1..32, centred and scrolled by the
// pan, on grey, in a one-pixel frame; the grid is XORed over it. The mapping
// from panel points to canvas points follows the same placement, with
// optional snapping to the grid.
//
// The undo ring keeps the last eleven states of the picture in one exclusive
// temporary file of eleven slots of width x height x 4 bytes. Every read and
// write is checked; once one fails the ring is out of order: Undo and Redo
// stay disabled while the panel is shown, and painting goes on.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>

struct FreehandView {
    static constexpr int kSide = 258;
    static constexpr QPoint kAt{13, 6};  // the view's place in the panel

    float zoom = 1.0f;
    int32_t panX = 0, panY = 0;
    int32_t gridX = 16, gridY = 16;
    bool grid = false, snap = false;

    // The zoomed picture's size, trunc(canvas side x zoom).
    int32_t ZoomedWidth() const;
    int32_t ZoomedHeight() const;
    // Renders the layer (g_layerDibBits) into the 258 x 258 view (no grid);
    // brings the pan into its limits.
    void Build(uint32_t* view);
    // XORs the dotted grid over a freshly built view.
    void DrawGrid(uint32_t* view) const;
    // The canvas point of a panel point, snapped when Snap to Grid is on.
    QPoint ToCanvas(QPoint panel) const;
    // Where presses paint: the view shrunk by its frame and the grey margins.
    QRect PictureArea() const;
};

class FreehandUndoRing {
public:
    static constexpr int kSlots = 11;

    ~FreehandUndoRing() { Close(); }

    // A new ring holding `picture` (bytes long) as its only state; false
    // when the file cannot be made or written (the ring is out of order).
    bool Open(const uint8_t* picture, uint64_t bytes);
    // Closes and removes the file.
    void Close();
    // The state after a stroke; false when the write failed.
    bool Snapshot(const uint8_t* picture);
    // One step back or forward into `picture`; false when there is none or
    // the read failed (picture unchanged then).
    bool Undo(uint8_t* picture);
    bool Redo(uint8_t* picture);

    bool CanUndo() const { return m_ok && m_pos > 0; }
    bool CanRedo() const { return m_ok && m_pos < m_top; }
    bool Broken() const { return !m_ok; }
    int32_t Slot() const { return m_slot; }
    int32_t Pos() const { return m_pos; }
    int32_t Top() const { return m_top; }
    const QString& Path() const { return m_path; }

    // Tests: where the next file is made (empty: the system's temporary
    // folder), and a write limit in bytes after which writes fail (-1 none).
    static void SetFolderForTests(const QString& folder);
    static void SetWriteLimitForTests(int64_t bytes);

private:
    bool WriteSlot(int32_t slot, const uint8_t* picture);
    bool ReadSlot(int32_t slot, uint8_t* picture);

    int m_fd = -1;
    QString m_path;
    uint64_t m_bytes = 0;
    bool m_ok = false;
    int32_t m_slot = 0, m_pos = 0, m_top = 0;
    int64_t m_written = 0;
};
